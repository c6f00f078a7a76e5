#include "autotracking/ATRulesWindowController.h"

#include "autotracking/ATRulesViewController.h"
#include "autotracking/RuleSetBlockingViewController.h"
#include "engine/PrefsManager.h"
#include "model/DataProvider.h"
#include "model/Task.h"
#include "platform/Observation.h"
#include "platform/store/Context.h"
#include "platform/store/SaveNotice.h"
#include "ui/LumoDarkButton.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

// The place of the editor's Cancel and Save in the window after each change of its size or
// content (off unless asked for).
Q_LOGGING_CATEGORY(lcRulesLayout, "tikora.rules.layout", QtWarningMsg)

ATRulesWindowController::ATRulesWindowController(QObject *parent) : QObject(parent) { }

ATRulesWindowController::~ATRulesWindowController()
{
    m_autoTrackingObservation.reset();
    m_taskDeletions.reset();
    m_taskBatchDeletions.reset();
    if (m_window) {
        m_window->removeEventFilter(this);
        // The editor's context goes with its window, before the store can.
        delete m_window;
    }
}

ATRulesViewController *ATRulesWindowController::ruleSetViewController() const
{
    return _ruleSetViewController;
}

RuleSetBlockingViewController *ATRulesWindowController::blockingViewController() const
{
    return _blockingViewController;
}

QWidget *ATRulesWindowController::window()
{
    if (!m_window) {
        m_window = new QWidget;
        m_window->setObjectName(QStringLiteral("ATRulesWindow"));
        m_window->setAttribute(Qt::WA_DeleteOnClose, false);
        auto *layout = new QVBoxLayout(m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        windowDidLoad();
    }
    return m_window;
}

void ATRulesWindowController::windowDidLoad()
{
    m_window->installEventFilter(this);
    showViewForAutoTrackingState();
}

QPoint ATRulesWindowController::placementBeside(const QRect &near, const QSize &size,
                                                const QRect &screen)
{
    constexpr int gap = 8;
    if (!near.isValid())
        return QPoint(screen.x() + (screen.width() - size.width()) / 2,
                      screen.y() + (screen.height() - size.height()) / 2);
    QPoint at(near.left() - gap - size.width(), near.top());
    if (at.x() < screen.left())
        at.setX(near.right() + 1 + gap);
    at.setX(std::clamp(at.x(), screen.left(),
                       std::max(screen.left(), screen.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), screen.top(),
                       std::max(screen.top(), screen.bottom() + 1 - size.height())));
    return at;
}

QSize ATRulesWindowController::fittedSize(const QSize &size, const QRect &room) const
{
    // Never taller or wider than the screen leaves room for, with the window manager's title bar
    // above it (a small screen, or one at 2x): the rule area scrolls, and Cancel and Save stay in
    // sight. Never smaller than the window's own minimum.
    const QWidget *shown = m_window.data();
    const QSize minimum = shown ? shown->minimumSizeHint() : QSize();
    return size.boundedTo(room.size() - windowFrameAllowance).expandedTo(minimum);
}

void ATRulesWindowController::showWindow(const QRect &near)
{
    QWidget *shown = window();
    if (!shown->isVisible()) {
        const QScreen *screen = nullptr;
        if (near.isValid())
            screen = QGuiApplication::screenAt(near.center());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QRect room = screen->availableGeometry();
            shown->resize(fittedSize(shown->size(), room));
            shown->move(placementBeside(near, shown->size() + windowFrameAllowance, room));
        }
    }
    shown->show();
    shown->raise();
    shown->activateWindow();
    if (!_addedATEnabledObserver) {
        _addedATEnabledObserver = true;
        m_autoTrackingObservation = platform::observe(
                PrefsManager::shared(), "autoTrackingEnabled",
                [this](const platform::ObservedChange &) { showViewForAutoTrackingState(); });
    }
}

void ATRulesWindowController::setTask(Task *task)
{
    m_task = task;
    m_taskDeletions.reset();
    m_taskBatchDeletions.reset();
    DataProvider *provider = DataProvider::shared();
    if (!task || !provider)
        return;
    // Rules of a deleted task would point at nothing once saved: the window goes with its task.
    const auto closeOnDeletion = [this](const std::vector<platform::store::ManagedObject *> &gone) {
        if (m_task && std::find(gone.begin(), gone.end(), m_task) != gone.end())
            QMetaObject::invokeMethod(
                    this, [this] { taskWasDeleted(); }, Qt::QueuedConnection);
    };
    m_taskDeletions = provider->context().onDidSave(
            [closeOnDeletion](const platform::store::SaveNotice &notice) {
                closeOnDeletion(notice.deleted);
            });
    m_taskBatchDeletions = provider->context().onDidBatchDelete(closeOnDeletion);
}

void ATRulesWindowController::taskWasDeleted()
{
    if (ATRulesViewController *editor = _ruleSetViewController)
        editor->discardChanges();
    m_task = nullptr;
    if (QWidget *shown = m_window; shown && shown->isVisible())
        shown->close();
    else
        windowWillClose();
}

void ATRulesWindowController::close()
{
    if (QWidget *shown = m_window; shown && shown->isVisible())
        shown->close();
}

void ATRulesWindowController::showViewForAutoTrackingState()
{
    if (PrefsManager::shared().autoTrackingEnabled())
        showRuleSetView();
    else
        showBlockingView();
}

void ATRulesWindowController::setContent(QWidget *content, double height)
{
    // The window read once (its callers load it first).
    QWidget *shown = m_window;
    if (!shown || m_content == content)
        return;
    auto *layout = static_cast<QVBoxLayout *>(shown->layout());
    if (m_content) {
        // Kept for later (the editor keeps its edits).
        layout->removeWidget(m_content);
        m_content->hide();
    }
    m_content = content;
    layout->addWidget(content);
    content->show();
    const int width = shown->width() > 0 && shown->testAttribute(Qt::WA_Resized) ? shown->width()
                                                                                 : contentWidth;
    const QSize size(width, int(height));
    const QScreen *screen = shown->screen();
    if (!screen) {
        shown->resize(size);
    } else {
        const QRect room = screen->availableGeometry();
        shown->resize(fittedSize(size, room));
        // A window on the screen keeps its place where its new size fits there (the editor,
        // taller than the blocking view, once auto-tracking is turned on in it); else it moves up
        // and left until its frame, as the window manager drew it, does.
        const QRect framed = shown->frameGeometry();
        if (shown->isVisible() && framed.contains(shown->geometry())) {
            shown->move(std::clamp(framed.x(), room.left(),
                                   std::max(room.left(), room.right() + 1 - framed.width())),
                        std::clamp(framed.y(), room.top(),
                                   std::max(room.top(), room.bottom() + 1 - framed.height())));
        }
    }
    shown->setWindowTitle(content->windowTitle());
}

void ATRulesWindowController::showRuleSetView()
{
    if (!m_task)
        return;
    window();
    if (!_ruleSetViewController) {
        _ruleSetViewController = new ATRulesViewController(m_task, m_window);
        _ruleSetViewController->loadView();
        connect(_ruleSetViewController, &BaseRulesViewController::closeRequested, this,
                [this] { close(); });
    }
    setContent(_ruleSetViewController, initialRuleSetContentHeight);
}

void ATRulesWindowController::showBlockingView()
{
    window();
    if (!_blockingViewController)
        _blockingViewController = new RuleSetBlockingViewController(m_window);
    setContent(_blockingViewController, initialBlockingContentHeight);
}

void ATRulesWindowController::windowDidBecomeKey()
{
    showViewForAutoTrackingState();
    if (_blockingViewController && m_content.data() == _blockingViewController.data())
        _blockingViewController->updateActivationControls();
}

void ATRulesWindowController::windowWillClose()
{
    if (m_closing)
        return;
    // Only Save keeps the edits: any other close (Cancel, the title bar, the task's deletion)
    // takes back what a refused save left in the main context, or the next save of anything
    // would store it.
    if (ATRulesViewController *editor = _ruleSetViewController; editor && !editor->isSaved())
        editor->discardChanges();
    m_closing = true;
    m_autoTrackingObservation.reset();
    _addedATEnabledObserver = false;
    if (ATRulesWindowControllerDelegate *d = delegate())
        d->rulesWindowControllerWillClose(this);
}

bool ATRulesWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::WindowActivate)
            windowDidBecomeKey();
        else if (event->type() == QEvent::Close)
            windowWillClose();
        else if (event->type() == QEvent::Show || event->type() == QEvent::Resize
                 || event->type() == QEvent::LayoutRequest)
            logLayoutSoon();
    }
    return QObject::eventFilter(watched, event);
}

void ATRulesWindowController::logLayoutSoon()
{
    if (!lcRulesLayout().isDebugEnabled() || m_layoutLogPending)
        return;
    m_layoutLogPending = true;
    QTimer::singleShot(0, this, [this] {
        m_layoutLogPending = false;
        QWidget *shown = m_window;
        ATRulesViewController *editor = _ruleSetViewController;
        if (!shown || !shown->isVisible() || !editor || m_content.data() != editor)
            return;
        QStringList facts{QStringLiteral("window %1 %2").arg(shown->width()).arg(shown->height())};
        for (const auto &[name, button] :
             {std::pair{QStringLiteral("cancel"), static_cast<QWidget *>(editor->_cancelButton)},
              std::pair{QStringLiteral("save"), static_cast<QWidget *>(editor->_saveButton)}}) {
            const QRect area(button->mapTo(shown, QPoint(0, 0)), button->size());
            facts << QStringLiteral("%1 %2 %3 %4 %5")
                             .arg(name)
                             .arg(area.x())
                             .arg(area.y())
                             .arg(area.width())
                             .arg(area.height());
        }
        qCDebug(lcRulesLayout).noquote() << "rules layout:" << facts.join(QLatin1String("; "));
    });
}

/*
 * Builds the timer window on first use, opens it under the status bar item and switches between
 * its three lists. window() creates everything on demand; callbacks given to the setters are kept
 * and handed on by updateMenuItems(), so they may arrive before or after the window is built.
 * Clicks on the item come in as delegate calls of the status bar view, keys through event filters
 * on the panel and its native window. Showing and hiding both end in windowVisibilityChanged,
 * which m_shown limits to real changes and which drives the item's highlight.
 */
#include "timerwindow/TimerWindowController.h"

#include "engine/autotracking/AutoTrackingIndicatorSource.h"
#include "engine/desktop/SoftwareUpdater.h"
#include "engine/timer/WDTimer.h"
#include "platform/Date.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/WindowSystem.h"
#include "tasks/TaskListOutlineView.h"
#include "timerwindow/AllTaskListViewController.h"
#include "timerwindow/ArchiveViewController.h"
#include "timerwindow/RecentTaskListViewController.h"
#include "timerwindow/StatusBarView.h"
#include "timerwindow/StatusBarViewController.h"
#include "timerwindow/TimerViewController.h"
#include "timerwindow/TimerWindowBackgroundView.h"
#include "timerwindow/TimerWindowToolbarViewController.h"
#include "ui/KeyMainPanel.h"
#include "ui/LumoFlatButton.h"
#include "ui/LumoSegmentedControl.h"
#include "ui/Palette.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLoggingCategory>
#include <QMenu>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWindow>

namespace {

Q_LOGGING_CATEGORY(lcTimerWindow, "tikora.timerwindow")

constexpr int switchMargin = 10;
constexpr int switchControlHeight = 24;

// Takes the full 64-bit number because a stored setting can hold anything: narrowed to int before
// the test, 4294967297 would become 1 and could pass for a mode.
bool isContentMode(qint64 mode)
{
    return mode >= TimerWindowController::allTasks && mode <= TimerWindowController::archive;
}

} // namespace

TimerWindowController::TimerWindowController(QObject *parent)
    : TimerWindowController(QDBusConnection::sessionBus(), nullptr, nullptr, parent)
{ }

TimerWindowController::TimerWindowController(const QDBusConnection &bus,
                                             AutoTrackingIndicatorSource *autoTracking,
                                             AutoTrackingMonitor *monitor, QObject *parent)
    : QObject(parent), m_autoTracking(autoTracking), m_monitor(monitor)
{
    _statusBarViewController = new StatusBarViewController(bus, autoTracking, this);
    _statusBarViewController->view()->delegate = this;
    connect(this, &TimerWindowController::windowVisibilityChanged, this,
            [this](bool visible) { _statusBarViewController->view()->setHighlighted(visible); });
}

TimerWindowController::~TimerWindowController()
{
    // The filters come off first. Deleting the panel can still produce events such as Hide, and
    // these would run windowWillClose() and emit windowVisibilityChanged from an object that is
    // being destroyed.
    if (m_windowHandle)
        m_windowHandle->removeEventFilter(this);
    if (m_window)
        m_window->removeEventFilter(this);
    // The panel is created without a parent, so it has to be deleted here. If the window was never
    // opened this deletes null, which does nothing.
    delete m_window;
}

// --- The window ---------------------------------------------------------------------------------

KeyMainPanel *TimerWindowController::window()
{
    // Code that must not create the window, such as isWindowVisible() and closeWindow(), reads
    // m_window directly instead of calling this.
    if (!m_window)
        buildWindow();
    return m_window;
}

void TimerWindowController::buildWindow()
{
    // Set before anything else is built: selectContentMode() at the end of this method calls
    // window() again, and with m_window still null that would start another build, and so on
    // without end.
    m_window = new KeyMainPanel();
    KeyMainPanel *panel = m_window;
    m_windowWidget = panel;
    panel->setObjectName(QStringLiteral("TimerWindow"));
    panel->setWindowTitle(QStringLiteral("Tikora"));
    panel->setMouseTracking(true);
    // Smooth rounded corners where a compositing manager blends them with what lies below;
    // otherwise the background view cuts the window to its shape.
    if (platform::WindowSystem::compositorPresent())
        panel->setAttribute(Qt::WA_TranslucentBackground);
    panel->resize(windowWidth, windowHeight);

    auto *outer = new QVBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    _timerBackgroundView = new TimerWindowBackgroundView(panel);
    outer->addWidget(_timerBackgroundView);
    auto *column = new QVBoxLayout(_timerBackgroundView);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _timerViewController = new TimerViewController(_timerBackgroundView, m_monitor);
    _timerViewController->setFixedHeight(TimerViewController::panelHeight);
    column->addWidget(_timerViewController);

    auto *strip = new QWidget(_timerBackgroundView);
    strip->setFixedHeight(switchHeight);
    auto *stripLayout = new QHBoxLayout(strip);
    // Equal margins above and below centre the control in the strip. With a strip 40 high, for
    // example, each would be (40 - 24) / 2 = 8.
    stripLayout->setContentsMargins(switchMargin, (switchHeight - switchControlHeight) / 2,
                                    switchMargin, (switchHeight - switchControlHeight) / 2);
    _contentModeControl = new LumoSegmentedControl(strip);
    _contentModeControl->setObjectName(QStringLiteral("ContentModeControl"));
    _contentModeControl->setFixedHeight(switchControlHeight);
    _contentModeControl->setCornerRadius(5.0);
    _contentModeControl->setBackgroundColor(Palette::withAlpha(Palette::paletteLabel(), 0.08));
    _contentModeControl->setBackgroundPressedColor(
            Palette::withAlpha(Palette::paletteLabel(), 0.16));
    _contentModeControl->setBackgroundSelectedColor(
            Palette::withAlpha(Palette::paletteLabel(), 0.2));
    _contentModeControl->setBackgroundSelectedPressedColor(
            Palette::withAlpha(Palette::paletteLabel(), 0.26));
    _contentModeControl->setTitleColor(Palette::paletteSecondaryLabel());
    _contentModeControl->setTitlePressedColor(Palette::paletteLabel());
    _contentModeControl->setTitleSelectedColor(Palette::paletteLabel());
    _contentModeControl->setTitleSelectedPressedColor(Palette::paletteLabel());
    _contentModeControl->setFlashColor(Palette::withAlpha(Palette::paletteLabel(), 0.5));
    // The number of the chosen segment is used directly as the content mode, so the titles have to
    // stay in the order of the mode values.
    _contentModeControl->setTitles(
            {tr("All"), tr("Recent"), tr("Archive")},
            {QStringLiteral("AllTab"), QStringLiteral("RecentTab"), QStringLiteral("ArchiveTab")});
    // The accessible name is the untranslated object name, for example "AllTab", so it stays the
    // same in every language while the title changes.
    for (LumoFlatButton *segment : _contentModeControl->segments())
        segment->setAccessibleName(segment->objectName());
    // A choice made by the user is stored as well as shown, the same way as one made with the
    // shortcuts.
    _contentModeControl->onChange = [this](int mode) { selectAndStore(mode); };
    stripLayout->addWidget(_contentModeControl);
    column->addWidget(strip);

    _tabView = new QStackedWidget(_timerBackgroundView);
    _allTaskListViewController = new AllTaskListViewController(_tabView);
    _recentTaskListViewController = new RecentTaskListViewController(_tabView);
    _archiveViewController = new ArchiveViewController(_tabView);
    // selectContentMode() uses the mode as the page index, so the pages are added in the order
    // all, recent, archive. Another order here would show one list while
    // currentTaskListViewController points to another.
    for (BaseTaskListViewController *list :
         {static_cast<BaseTaskListViewController *>(_allTaskListViewController),
          static_cast<BaseTaskListViewController *>(_recentTaskListViewController),
          static_cast<BaseTaskListViewController *>(_archiveViewController)}) {
        _tabView->addWidget(list);
        list->setDelegate(this);
    }
    column->addWidget(_tabView, 1);

    _toolbarViewController = new TimerWindowToolbarViewController(_timerBackgroundView);
    _toolbarViewController->setFixedHeight(TimerWindowToolbarViewController::toolbarHeight);
    column->addWidget(_toolbarViewController);
    // Comes after the lists and the toolbar are created, because updateMenuItems(), called at its
    // end, uses the toolbar and the all-tasks list without testing that list for null.
    buildMenus();

    connect(panel, &KeyPanel::resignedKey, this, &TimerWindowController::windowDidResignKey);
    panel->installEventFilter(this);
    // Called for its effect: it creates the native window, without which windowHandle() would
    // still be null in the lines below. It has to follow the translucency attribute, which only
    // takes full effect when set before the native window exists.
    panel->winId();
    m_windowHandle = panel->windowHandle();
    m_windowHandle->installEventFilter(this);
    platform::WindowSystem::setOnAllDesktops(panel->windowHandle());

    // The stored choice is shown, not written again.
    selectContentMode(storedContentMode());
}

void TimerWindowController::buildMenus()
{
    QMenu *add = _toolbarViewController->_addMenu;
    m_newTaskItem = add->addAction(tr("New Task"), this, [this] { newTask(); });
    m_newFolderItem = add->addAction(tr("New Folder"), this, [this] { newFolder(); });
    // The actions for commands look into m_commands when they are triggered, not when they are
    // made, so setCommands() can replace a callback without building the menus again.
    m_importItem = add->addAction(tr("Import CSV…"), this, [this] {
        if (m_commands.importCSV)
            m_commands.importCSV();
    });

    QMenu *settings = _toolbarViewController->_settingsMenu;
    m_preferencesItem = settings->addAction(tr("Preferences…"), this, [this] {
        if (m_commands.openPreferences)
            m_commands.openPreferences();
    });
    _checkForUpdatesMenuItem = settings->addAction(tr("Check for Updates…"), this, [this] {
        if (m_commands.checkForUpdates)
            m_commands.checkForUpdates();
    });
    _checkForUpdatesMenuItem->setObjectName(QStringLiteral("CheckForUpdatesMenuItem"));
    m_aboutItem = settings->addAction(tr("About Tikora"), this, [this] {
        if (m_commands.showAbout)
            m_commands.showAbout();
    });
    settings->addSeparator();
    m_quitItem = settings->addAction(tr("Quit Tikora"), this, [this] {
        if (m_commands.quit)
            m_commands.quit();
    });
    // The update feed is a setting that may change while the application runs.
    connect(settings, &QMenu::aboutToShow, this, &TimerWindowController::updateMenuItems);
    connect(add, &QMenu::aboutToShow, this, &TimerWindowController::updateMenuItems);
    // Applies whatever the setters received before the window was built.
    updateMenuItems();
}

void TimerWindowController::setCommands(Commands commands)
{
    m_commands = std::move(commands);
    // Without a toolbar the window is not built yet. The commands are then only kept, and
    // buildMenus() applies them later.
    if (_toolbarViewController)
        updateMenuItems();
}

void TimerWindowController::setShowInReports(std::function<void(const std::vector<Node *> &)> show)
{
    m_showInReports = std::move(show);
    if (_toolbarViewController)
        updateMenuItems();
}

void TimerWindowController::setSessionEditors(SessionEditors editors)
{
    m_sessionEditors = std::move(editors);
    if (_toolbarViewController)
        updateMenuItems();
}

void TimerWindowController::updateMenuItems()
{
    if (!_toolbarViewController)
        return;
    // An action is visible only while its callback is set, so the menus never offer a command that
    // would do nothing.
    m_importItem->setVisible(bool(m_commands.importCSV));
    m_preferencesItem->setVisible(bool(m_commands.openPreferences));
    m_aboutItem->setVisible(bool(m_commands.showAbout));
    m_quitItem->setVisible(bool(m_commands.quit));
    // Only where an update feed is configured: without one the command could only say that
    // there is nothing to check.
    _checkForUpdatesMenuItem->setVisible(bool(m_commands.checkForUpdates)
                                         && !SoftwareUpdater::feedURL().isEmpty());
    _toolbarViewController->setOpenReports(m_commands.openReports);
    _allTaskListViewController->performCSVImport = m_commands.importCSV;
    // Every callback is assigned again on each call, including empty ones, so taking a callback
    // away reaches the lists and the timer view just as setting one does.
    for (BaseTaskListViewController *list :
         {static_cast<BaseTaskListViewController *>(_allTaskListViewController),
          static_cast<BaseTaskListViewController *>(_recentTaskListViewController),
          static_cast<BaseTaskListViewController *>(_archiveViewController)})
        if (list) {
            list->showRulesWindow = m_commands.showRulesWindow;
            list->showInReports = m_showInReports;
            list->presentNewSessionEditor = m_sessionEditors.newSession;
        }
    if (_timerViewController)
        _timerViewController->setNotesEditorPresenter(m_sessionEditors.notes);
}

bool TimerWindowController::isWindowVisible() const
{
    const KeyMainPanel *shown = m_window;
    return shown && shown->isVisible();
}

void TimerWindowController::toggleWindow()
{
    if (isWindowVisible())
        closeWindow();
    else
        showWindow();
}

void TimerWindowController::showWindow()
{
    KeyMainPanel *shown = window();
    // Under the item where it was clicked; at the cursor when the panel did not say where.
    const QRect anchor = _statusBarViewController->windowAnchorRect();
    // The anchor is moved up by its own height to get the rectangle to open under: an anchor at y
    // = 24 with height 24 gives one that starts at y = 0. Without an anchor, an empty rectangle at
    // the cursor takes its place.
    const QRect item = anchor.isEmpty() ? QRect(QCursor::pos(), QSize(0, 0))
                                        : anchor.translated(0, -anchor.height());
    // Placed before show(), so that the window does not first appear at its previous position and
    // then jump.
    m_lastPlacement = platform::WindowSystem::placeUnder(shown->windowHandle(), item);
    shown->show();
    shown->raise();
    shown->activateWindow();
    // The list takes the keys.
    if (BaseTaskListViewController *list = currentTaskListViewController)
        list->outlineView()->setFocus();
    qCInfo(lcTimerWindow) << "timer window shown at" << m_lastPlacement;
    // Calling this while the window is already open places and raises it again but sends no second
    // signal.
    if (!m_shown) {
        m_shown = true;
        emit windowVisibilityChanged(true);
    }
}

void TimerWindowController::closeWindow()
{
    // m_shown is left alone here. Closing hides the panel, its Hide event reaches eventFilter(),
    // and windowWillClose() does the reporting, so a hide from any other cause is reported the
    // same way.
    if (KeyMainPanel *shown = m_window; shown && shown->isVisible())
        shown->close();
}

void TimerWindowController::windowDidResignKey()
{
    // A question of ours that took the focus (an alert over a popover of the window, a failed
    // save) is not another window becoming active: the window and its edits stay.
    if (QApplication::activeModalWidget())
        return;
    if (const KeyMainPanel *shown = m_window;
        shown && shown->closesOnKeyResign() && shown->isVisible())
        closeWindow();
}

void TimerWindowController::windowWillClose()
{
    // Runs for every Hide of the panel. The test makes repeated ones silent, so that each signal
    // with false follows one with true.
    if (!m_shown)
        return;
    m_shown = false;
    qCInfo(lcTimerWindow) << "timer window hidden";
    emit windowVisibilityChanged(false);
}

bool TimerWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // Compared as objects: the window may be on its way out.
    if (watched == m_windowHandle && event->type() == QEvent::KeyPress) {
        // Before the focused control: the list switch works wherever the focus is.
        return keyDown(static_cast<QKeyEvent *>(event));
    }
    // m_windowWidget is null once the panel is gone. Events of the native window other than key
    // presses also leave here and are delivered as usual.
    if (m_windowWidget.isNull() || watched != m_windowWidget.data())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    // Only noted, not consumed: the event goes on to the panel after the switch.
    case QEvent::Hide:
        windowWillClose();
        break;
    case QEvent::KeyPress: {
        // Keys that no control of the window took.
        auto *key = static_cast<QKeyEvent *>(event);
        // Escape together with a modifier is not taken. Returning true ends the handling of the
        // key here.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            cancelOperation();
            return true;
        }
        // The platform's own Close shortcut, commonly Ctrl+W. It gets this far because keyDown()
        // takes no other keys than Ctrl with 1, 2 or 3.
        if (key->matches(QKeySequence::Close)) {
            performClose();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// --- Content mode -------------------------------------------------------------------------------

int TimerWindowController::storedContentMode()
{
    const qint64 stored = platform::UserDefaults::standard().integerForKey(contentModeKey);
    // A number outside the modes falls back to all tasks, and the value is narrowed to int only
    // after it has passed the range test.
    return isContentMode(stored) ? int(stored) : allTasks;
}

BaseTaskListViewController *TimerWindowController::listForMode(int mode) const
{
    switch (mode) {
    case recentTasks:
        return _recentTaskListViewController;
    case archive:
        return _archiveViewController;
    // Covers allTasks and any unknown number, so the result is a list for whatever mode is passed
    // once the window is built.
    default:
        return _allTaskListViewController;
    }
}

void TimerWindowController::selectContentMode(int mode)
{
    // Builds the window if needed, so that the controls used below exist. In that case the stored
    // mode is selected first and the requested one replaces it.
    const KeyMainPanel *shown = window();
    if (!isContentMode(mode))
        mode = allTasks;
    m_contentMode = mode;
    _tabView->setCurrentIndex(mode);
    BaseTaskListViewController *list = listForMode(mode);
    currentTaskListViewController = list;
    // A hidden window gets no focus change here; showWindow() gives the focus to the current list
    // when it opens.
    if (shown && shown->isVisible() && list)
        list->outlineView()->setFocus();
    _toolbarViewController->_addButton->setHidden(mode == recentTasks);
    // Keeps the control in step when the change came from a shortcut or a command and not from a
    // click on a segment.
    _contentModeControl->setSelectedSegment(mode);
}

void TimerWindowController::storeContentMode(int mode)
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setValue(contentModeKey, mode);
    defaults.synchronize();
}

void TimerWindowController::selectAndStore(int mode)
{
    selectContentMode(mode);
    // Stores m_contentMode and not the argument, because selectContentMode() may have replaced an
    // invalid mode with allTasks.
    storeContentMode(m_contentMode);
}

void TimerWindowController::goToAllTasks()
{
    selectAndStore(allTasks);
}

void TimerWindowController::goToRecentTasks()
{
    selectAndStore(recentTasks);
}

void TimerWindowController::goToArchive()
{
    selectAndStore(archive);
}

void TimerWindowController::newTask()
{
    // May be called before the window was ever opened; the list used below exists only after this.
    window();
    // The task is created in the all-tasks list, so the window leaves Recent or Archive first. The
    // switch is stored like a choice of the user.
    if (currentTaskListViewController != _allTaskListViewController)
        selectAndStore(allTasks);
    _allTaskListViewController->newTask();
}

void TimerWindowController::newFolder()
{
    window();
    // Only the archive is left for this. In Recent the folder request goes to the list that is
    // showing, unlike in newTask().
    if (currentTaskListViewController == _archiveViewController)
        selectAndStore(allTasks);
    if (BaseTaskListViewController *list = currentTaskListViewController)
        list->newFolder();
}

void TimerWindowController::flashContentModeSegment(int index)
{
    if (!_contentModeControl)
        return;
    const auto &segments = _contentModeControl->segments();
    // Numbers outside the segments are ignored: with three titles set, 0 to 2 flash, -1 and 3 do
    // nothing. The test for negative numbers also has to precede the cast, which would turn -1
    // into a huge index.
    if (index >= 0 && index < int(segments.size()))
        segments[std::size_t(index)]->flashFill();
}

// --- Keys and commands --------------------------------------------------------------------------

bool TimerWindowController::keyDown(QKeyEvent *event)
{
    // Digits on the numeric keypad carry the keypad modifier in addition to Ctrl. Removing it lets
    // Ctrl+1 work from both places, while Ctrl+Shift+1 still differs from plain Ctrl and is
    // refused.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::ControlModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_1:
        goToAllTasks();
        return true;
    case Qt::Key_2:
        goToRecentTasks();
        return true;
    case Qt::Key_3:
        goToArchive();
        return true;
    default:
        // With false, eventFilter() lets the key go on to the focused control.
        return false;
    }
}

void TimerWindowController::editNotes()
{
    // Does not build the window, unlike newTask(): before the first opening there is no info
    // button to attach the popover to, and the call does nothing.
    if (_timerViewController)
        _timerViewController->showNotesEditor(_timerViewController->_infoButton);
}

void TimerWindowController::performClose()
{
    closeWindow();
}

void TimerWindowController::cancelOperation()
{
    closeWindow();
}

// --- The item's clicks --------------------------------------------------------------------------

void TimerWindowController::statusBarItemDidToggleStartPause()
{
    // Acts on the shared timer directly, so it works without the window ever being built or shown.
    WDTimer::shared().toggle();
}

void TimerWindowController::statusBarItemDidClick()
{
    toggleWindow();
}

void TimerWindowController::statusBarItemDidAbortCountdown()
{
    // The source is null when the controller was made with the short constructor; there is then no
    // countdown to stop from here.
    if (m_autoTracking)
        m_autoTracking->abortCountdown();
}

#include "timerwindow/TimerWindowController.h"

#include "app/KeyPanel.h"
#include "app/WDTimer.h"
#include "autotracking/AutoTrackingIndicatorSource.h"
#include "platform/Date.h"
#include "platform/desktop/WindowSystem.h"
#include "timerwindow/StatusBarView.h"
#include "timerwindow/StatusBarViewController.h"
#include "ui/WindowBackgroundView.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace {

Q_LOGGING_CATEGORY(lcTimerWindow, "tikora.timerwindow")

constexpr int windowWidth = 340;
constexpr int windowHeight = 460;
// From the corner of the work area when there is no click to open next to.
constexpr int cornerMargin = 8;

} // namespace

TimerWindowController::TimerWindowController(QObject *parent)
    : TimerWindowController(QDBusConnection::sessionBus(), nullptr, parent)
{ }

TimerWindowController::TimerWindowController(const QDBusConnection &bus,
                                             AutoTrackingIndicatorSource *autoTracking,
                                             QObject *parent)
    : QObject(parent), m_autoTracking(autoTracking)
{
    _statusBarViewController = new StatusBarViewController(bus, autoTracking, this);
    _statusBarViewController->view()->delegate = this;
    connect(this, &TimerWindowController::windowVisibilityChanged, this,
            [this](bool visible) { _statusBarViewController->view()->setHighlighted(visible); });
}

TimerWindowController::~TimerWindowController()
{
    delete m_window;
}

QWidget *TimerWindowController::window()
{
    if (!m_window) {
        m_window = new KeyPanel(nullptr, Qt::Window | Qt::FramelessWindowHint);
        m_window->setObjectName(QStringLiteral("TimerWindow"));
        m_window->setWindowTitle(QStringLiteral("Tikora"));
        m_window->setClosesOnKeyResign(false);
        m_window->resize(windowWidth, windowHeight);
        auto *layout = new QVBoxLayout(m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new WindowBackgroundView(m_window));
    }
    return m_window;
}

bool TimerWindowController::isWindowVisible() const
{
    return m_window && m_window->isVisible();
}

void TimerWindowController::toggleWindow()
{
    toggleWindow(QPoint());
}

void TimerWindowController::toggleWindow(const QPoint &anchor)
{
    if (isWindowVisible())
        closeWindow();
    else
        showWindow(anchor);
}

void TimerWindowController::showWindow(const QPoint &anchor)
{
    QWidget *shown = window();
    shown->winId(); // the native window, so that it can be placed before it shows
    if (!anchor.isNull()) {
        platform::WindowSystem::placeNear(shown->windowHandle(), anchor);
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // Under the tray, which panels keep at the top right.
        const QRect area = screen->availableGeometry();
        shown->move(area.right() - cornerMargin - shown->width(), area.top() + cornerMargin);
    }
    shown->show();
    shown->raise();
    shown->activateWindow();
    qCInfo(lcTimerWindow) << "timer window shown";
    emit windowVisibilityChanged(true);
}

void TimerWindowController::closeWindow()
{
    if (!isWindowVisible())
        return;
    m_window->close();
    qCInfo(lcTimerWindow) << "timer window hidden";
    emit windowVisibilityChanged(false);
}

void TimerWindowController::statusBarItemDidToggleStartPause()
{
    WDTimer &timer = WDTimer::shared();
    if (timer.isRunning())
        timer.pauseSession(platform::Date::now(), false);
    else
        timer.startSession(nullptr, platform::Date::now(), false);
}

void TimerWindowController::statusBarItemDidClick()
{
    // Left edge under the item where the click was; the corner of the screen when the panel
    // did not say where.
    toggleWindow(_statusBarViewController->windowAnchorRect().topLeft());
}

void TimerWindowController::statusBarItemDidAbortCountdown()
{
    if (m_autoTracking)
        m_autoTracking->abortCountdown();
}

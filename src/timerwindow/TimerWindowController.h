#pragma once

#include "timerwindow/StatusBarItemViewDelegate.h"

#include <QDBusConnection>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <memory>

class AutoTrackingIndicatorSource;
class KeyPanel;
class QWidget;
class StatusBarViewController;

// The timer window and the status item that opens it. Creating the controller puts the item in
// the tray; a click on the item shows or hides the window under the click, and the item looks
// highlighted while the window is open; the item's button starts or pauses the timer, or aborts
// auto-tracking's countdown to a start. The window is frameless and holds nothing yet.
class TimerWindowController : public QObject, public StatusBarItemViewDelegate
{
    Q_OBJECT
public:
    // The item goes on `bus` (the session bus by default); `autoTracking` (may be none) gives
    // the countdown and the blacklist the item shows, and takes the abort of a countdown.
    explicit TimerWindowController(QObject *parent = nullptr);
    explicit TimerWindowController(const QDBusConnection &bus,
                                   AutoTrackingIndicatorSource *autoTracking = nullptr,
                                   QObject *parent = nullptr);
    ~TimerWindowController() override;

    // --- The item's clicks -------------------------------------------------------------------
    // Running: pause now; otherwise start now (the current task again).
    void statusBarItemDidToggleStartPause() override;
    // The window opens under the item (where it was clicked) or closes.
    void statusBarItemDidClick() override;
    void statusBarItemDidAbortCountdown() override;

    StatusBarViewController *_statusBarViewController = nullptr;

    // Closes the window when it is visible, otherwise shows it (next to `anchor` when given, the
    // point where the status item was clicked).
    void toggleWindow();
    void toggleWindow(const QPoint &anchor);
    void showWindow(const QPoint &anchor = QPoint());
    void closeWindow();
    bool isWindowVisible() const;
    // The window, built on first use.
    QWidget *window();

signals:
    void windowVisibilityChanged(bool visible);

private:
    QPointer<KeyPanel> m_window;
    AutoTrackingIndicatorSource *m_autoTracking = nullptr;
};

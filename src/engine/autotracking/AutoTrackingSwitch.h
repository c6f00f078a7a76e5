#pragma once

#include <QString>

#include <functional>

// What the application shell needs of auto-tracking: switching the monitor on and off as the
// preference and the permission say, the permission check itself, and what stands in auto-
// tracking's way for the places that tell the user. The application installs its monitor's
// operations here at launch (a test may install others before); with none installed
// auto-tracking counts as off and switching it does nothing.
class AutoTrackingSwitch
{
public:
    // The monitor's activity state: 0 off, 1 monitoring, 2 suspended.
    enum ActivityState : int { off = 0, monitoring = 1, suspended = 2 };

    struct Monitor
    {
        std::function<int()> activityState;
        // From off: activity state monitoring, the timer observers, the sleep and wake
        // observers, and the activity client connects.
        std::function<void()> startMonitoring;
        // From monitoring or suspended: off, disconnected, countdowns and timers stopped.
        std::function<void()> stop;
    };

    // Every install…() here returns what it replaces.
    static Monitor installMonitor(Monitor monitor);
    static bool hasMonitor();
    static int activityState();
    static void startMonitoring();
    static void stop();

    // Whether other applications may be watched (platform::AccessibilityAccess by default: an
    // X11 session with a window manager); never prompts. Tests put their own answer in.
    static std::function<bool()> installTrustCheck(std::function<bool()> check);
    static bool accessibilityAccessGranted();
    // Whether the documents, folders and web addresses that rules may name can be read: the
    // desktop's accessibility bus is on (platform::AccessibilityAccess by default). Applications
    // and window titles need only the window manager. Asked, never switched on; tests put their
    // own answer in.
    static std::function<bool()> installDocumentsCheck(std::function<bool()> check);
    static bool documentsReadable();

    // Why auto-tracking could not run when it last tried (its activity service cannot be
    // reached), in words for the user; empty when nothing stood in its way. Each change is
    // posted as problemChangedNotification on the default centre.
    static QString problem();
    static void setProblem(const QString &text);
    static QString problemChangedNotification();
};

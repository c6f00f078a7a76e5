#pragma once

#include <functional>

// What the application shell needs of auto-tracking: switching the monitor on and off as the
// preference and the permission say, and the permission check itself. The monitor installs its
// operations here when it comes into being, so that the shell does not depend on it; until then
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

    static void installMonitor(Monitor monitor);
    static bool hasMonitor();
    static int activityState();
    static void startMonitoring();
    static void stop();

    // Whether other applications may be watched (platform::AccessibilityAccess by default);
    // never prompts. Tests put their own answer in.
    static void installTrustCheck(std::function<bool()> check);
    static bool accessibilityAccessGranted();
};

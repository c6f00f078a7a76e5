#pragma once

#include "platform/Clock.h"
#include "platform/Date.h"
#include "platform/desktop/IdleTimeSource.h"

#include <memory>
#include <optional>

class UserInputTrackerDelegate;

// Notices that the user has stopped using the computer. While armed it asks its idle-time source
// every timeout / 60 seconds (300 s gives a check every 5 s) when the last input anywhere in the
// session was, and once the time since then is strictly more than the timeout it disarms itself
// and tells its delegate, once, with the time of that last input. Input before the tracker was
// armed does not count: arming counts as activity.
//
// The source decides what input is (the application's reads raw input, so that a modifier key
// pressed alone is no activity). Where the source cannot tell (a Wayland session), the tracker
// never reports: it does not guess. Times go by platform::Clock. Main thread only.
class UserInputTracker
{
public:
    // `timeout` in seconds; the source is the tracker's own.
    UserInputTracker(double timeout, std::unique_ptr<platform::IdleTimeSource> source);
    ~UserInputTracker();
    UserInputTracker(const UserInputTracker &) = delete;
    UserInputTracker &operator=(const UserInputTracker &) = delete;

    UserInputTrackerDelegate *delegate = nullptr;
    // Seconds; a change applies from the next startTracking().
    double timeout = 0.0;

    // Arms the tracker, counting from now; nothing while it is armed already.
    void startTracking();
    // The source starts listening.
    void installMonitors();
    // The source stops listening; the check timer is left as it is.
    void stopTracking();
    // The periodic check.
    void checkIdle();
    // Stops the periodic check (with stopTracking(), disarms the tracker).
    void invalidateTimer() { _timer.stop(); }

    bool isArmed() const { return _timer.isActive(); }
    double checkInterval() const { return _timer.interval(); }
    std::optional<platform::Date> lastActivityDate() const { return _lastActivityDate; }
    // Whether idle time can be read in this session, and if not why.
    platform::ServiceAvailability availability() const { return m_source->availability(); }
    platform::IdleTimeSource &source() const { return *m_source; }

private:
    std::optional<platform::Date> _lastActivityDate;
    platform::Timer _timer;
    std::unique_ptr<platform::IdleTimeSource> m_source;
    bool m_listening = false;
};

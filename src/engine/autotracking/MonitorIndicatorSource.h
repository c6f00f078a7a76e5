#pragma once

#include "engine/autotracking/AutoTrackingIndicatorSource.h"

class AutoTrackingMonitor;

// The monitor as the tray item and the start buttons see it. The monitor must outlive it.
class MonitorIndicatorSource : public AutoTrackingIndicatorSource
{
public:
    explicit MonitorIndicatorSource(AutoTrackingMonitor &monitor) : m_monitor(monitor) { }

    platform::Observable &observable() override;
    ATCountdownState countdownState() const override;
    float countdownProgress() const override;
    Task *countdownTask() const override;
    bool hasBlacklistedMatches() const override;
    void abortCountdown() override;

private:
    AutoTrackingMonitor &m_monitor;
};

/*
 * Forwards each indicator call to the referenced monitor and caches nothing, so answers reflect
 * its state at the time of the call.
 */
#include "engine/autotracking/MonitorIndicatorSource.h"

#include "engine/autotracking/AutoTrackingMonitor.h"

platform::Observable &MonitorIndicatorSource::observable()
{
    // Observers attach to the monitor itself, not to this wrapper.
    return m_monitor;
}

ATCountdownState MonitorIndicatorSource::countdownState() const
{
    return m_monitor.countdownState();
}

float MonitorIndicatorSource::countdownProgress() const
{
    return m_monitor.countdownProgress();
}

Task *MonitorIndicatorSource::countdownTask() const
{
    return m_monitor.countdownTask();
}

bool MonitorIndicatorSource::hasBlacklistedMatches() const
{
    return m_monitor.hasBlacklistedMatches();
}

void MonitorIndicatorSource::abortCountdown()
{
    m_monitor.abortCountdown();
}

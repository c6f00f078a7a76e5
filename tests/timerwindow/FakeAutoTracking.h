/*
 * Stands in for the auto-tracking monitor with plain values that a test sets. Setters assign
 * inside changeValueForKey(), so observers of a key hear of the change, and the getters return the
 * values last set.
 */
#pragma once

#include "engine/autotracking/AutoTrackingIndicatorSource.h"
#include "platform/Observation.h"

namespace tikora::test {

// Auto-tracking as the tray item sees it, set by the test; each change is announced as the
// monitor announces it.
class FakeAutoTracking : public platform::Observable, public AutoTrackingIndicatorSource
{
public:
    platform::Observable &observable() override { return *this; }
    ATCountdownState countdownState() const override { return m_state; }
    float countdownProgress() const override { return m_progress; }
    Task *countdownTask() const override { return m_task; }
    bool hasBlacklistedMatches() const override { return m_blacklisted; }
    // Goes through setCountdown(), so observers hear of an abort as they do of any other change.
    void abortCountdown() override
    {
        ++abortCount;
        setCountdown(ATCountdownState::none, nullptr, 0.0f);
    }

    // The state changes last, so an observer of "countdownState" already reads the matching task
    // and progress. One that reacts to "countdownTask" still sees the old state.
    void setCountdown(ATCountdownState state, Task *task, float progress)
    {
        changeValueForKey("countdownTask", [&] { m_task = task; });
        changeValueForKey("countdownProgress", [&] { m_progress = progress; });
        changeValueForKey("countdownState", [&] { m_state = state; });
    }
    void setProgress(float progress)
    {
        changeValueForKey("countdownProgress", [&] { m_progress = progress; });
    }
    void setBlacklisted(bool on)
    {
        changeValueForKey("hasBlacklistedMatches", [&] { m_blacklisted = on; });
    }

    int abortCount = 0;

private:
    ATCountdownState m_state = ATCountdownState::none;
    float m_progress = 0.0f;
    // Not owned; the test keeps the task alive while it is set here.
    Task *m_task = nullptr;
    bool m_blacklisted = false;
};

} // namespace tikora::test

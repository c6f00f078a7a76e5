/*
 * Keeps a start time and a duration, and works out progress from the clock at each call, so late
 * or dropped timer ticks do not slow the animation.
 */
#include "ui/ClockAnimation.h"

#include <algorithm>

void ClockAnimation::start(double duration, MediaTimingFunction timing,
                           std::function<void()> onFrame)
{
    m_start = platform::Date::now();
    m_duration = duration;
    m_timing = timing;
    m_onFrame = std::move(onFrame);
    // A duration of zero or less runs onFrame once, with progress() already at 1.
    m_running = duration > 0.0;
    if (!m_running) {
        m_timer.stop();
        if (m_onFrame)
            m_onFrame();
        return;
    }
    m_timer.start(frameInterval, true, [this] { tick(); });
    if (m_onFrame)
        m_onFrame();
}

void ClockAnimation::stop()
{
    m_timer.stop();
    m_running = false;
}

bool ClockAnimation::isRunning() const
{
    return m_running && platform::Date::now() - m_start < m_duration;
}

double ClockAnimation::progress() const
{
    if (!m_running)
        return 1.0;
    const double elapsed = (platform::Date::now() - m_start) / m_duration;
    return m_timing.valueAt(std::clamp(elapsed, 0.0, 1.0));
}

void ClockAnimation::tick()
{
    // Cleared before the callback, so the last frame reads a progress of exactly 1.
    if (platform::Date::now() - m_start >= m_duration) {
        m_timer.stop();
        m_running = false;
    }
    // The callback may restart the animation, which replaces m_onFrame: call a copy.
    if (const auto onFrame = m_onFrame)
        onFrame();
}

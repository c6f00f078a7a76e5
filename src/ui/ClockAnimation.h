#pragma once

#include "platform/Clock.h"
#include "ui/MediaTimingFunction.h"

#include <functional>

// A one-shot animation over a duration, paced by platform::Clock: it asks for a new frame about
// sixty times a second until the duration has passed, and tells where it stands from the
// clock's current time, so that tests drive it with a ManualClock.
class ClockAnimation
{
public:
    static constexpr double frameInterval = 1.0 / 60.0;

    // Starts (or restarts) the animation; `onFrame` runs at every frame and once at the end.
    void start(double duration, MediaTimingFunction timing, std::function<void()> onFrame);
    void stop();

    // True from start until the duration has passed.
    bool isRunning() const;
    // The paced share of the change (0 to 1); 1 when not running.
    double progress() const;

private:
    void tick();

    platform::Timer m_timer;
    platform::Date m_start;
    double m_duration = 0.0;
    MediaTimingFunction m_timing = MediaTimingFunction::linear();
    std::function<void()> m_onFrame;
    bool m_running = false;
};

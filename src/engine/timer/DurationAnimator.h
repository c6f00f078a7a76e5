#pragma once

#include "platform/Clock.h"
#include "platform/WeakRef.h"

class DurationAnimatorDelegate : public platform::WeakReferenceable
{
public:
    virtual void durationAnimatorDidUpdate(double duration) = 0;
};

// Counts a shown duration from one value to another in 20 steps with a quadratic ease-out, so a
// label glides to its new value instead of jumping.
class DurationAnimator
{
public:
    static constexpr double defaultAnimationDuration = 0.5;
    static constexpr int stepCount = 20;

    DurationAnimator(double animationDuration, double startDuration, double endDuration);

    // Schedules the step timer: every animationDuration / 20 seconds, _onProgress.
    void start();
    // Ends the animation early: the timer stops and the progress goes back to 0.
    void stop();
    bool isRunning() const { return _timer.isActive(); }

    // One step of the animation, the action of the step timer.
    void _onProgress();

    double animationDuration;
    double startDuration;
    double endDuration;
    float currentProgress = 0.0f;
    platform::WeakRef<DurationAnimatorDelegate> delegate;
    platform::Timer _timer;
};

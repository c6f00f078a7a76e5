/*
 * Each timer tick advances the progress by 0.05 and hands the delegate the eased value between
 * start and end.
 */
#include "engine/timer/DurationAnimator.h"

#include "engine/timer/Curve.h"

DurationAnimator::DurationAnimator(double animationDuration, double startDuration,
                                   double endDuration)
    : animationDuration(animationDuration), startDuration(startDuration), endDuration(endDuration)
{ }

void DurationAnimator::start()
{
    const double step = animationDuration / stepCount;
    _timer.start(step, true, [this] { _onProgress(); });
}

void DurationAnimator::stop()
{
    _timer.stop();
    currentProgress = 0.0f;
}

void DurationAnimator::_onProgress()
{
    currentProgress += 0.05f;
    // The limit lies one step past 1, so the tick that reaches about 1.0 still reports the end
    // value before the timer stops.
    if (currentProgress >= 1.05f) {
        stop();
        return;
    }
    DurationAnimatorDelegate *target = delegate.get();
    if (!target)
        return;
    // The quadratic ease-out, in single precision.
    const float eased = CurveMath::easeOut(Curve::quadratic, currentProgress);
    // From 0 to 100, progress 0.5 eases to 0.75 and reports 75.
    target->durationAnimatorDidUpdate(startDuration + (endDuration - startDuration) * eased);
}

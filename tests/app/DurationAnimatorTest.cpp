/*
 * Runs the animator on a manual clock with a delegate that records each value, then checks the
 * easing formulas on their own. Advancing the clock is what makes the steps fire. A run of 0.5 s
 * delivers twenty values, one every 0.025 s, and one further step ends it without a value.
 */
#include "engine/timer/DurationAnimator.h"
#include "engine/timer/Curve.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using platform::ManualClock;

namespace {

struct Recorder : DurationAnimatorDelegate
{
    std::vector<double> values;
    void durationAnimatorDidUpdate(double duration) override { values.push_back(duration); }
};

// Plays a whole animation and returns its values. The clock is not passed to the animator: it
// works by existing, so it is declared first. One second outlasts the default duration, and the
// progress must be back at 0 afterwards.
std::vector<double> animate(double from, double to)
{
    ManualClock clock;
    Recorder recorder;
    DurationAnimator animator(DurationAnimator::defaultAnimationDuration, from, to);
    animator.delegate = &recorder;
    animator.start();
    clock.advance(1.0);
    EXPECT_FALSE(animator.isRunning());
    EXPECT_EQ(animator.currentProgress, 0.0f);
    return recorder.values;
}

} // namespace

TEST(DurationAnimator, DeliversTwentyEasedValuesInHalfASecond)
{
    ManualClock clock;
    Recorder recorder;
    DurationAnimator animator(0.5, 0, 100);
    animator.delegate = &recorder;
    animator.start();
    clock.advance(0.025);
    ASSERT_EQ(recorder.values.size(), 1u);
    // Quadratic ease-out at 1/20 of the way: 1 - 0.95² = 0.0975, times 100. Halfway, the tenth
    // value is 1 - 0.5² = 0.75, hence 75 below.
    EXPECT_NEAR(recorder.values[0], 9.75, 1e-4);
    // The extra microsecond keeps rounding in the step times from leaving the twentieth step just
    // out of reach.
    clock.advance(0.475 + 1e-6);
    ASSERT_EQ(recorder.values.size(), 20u);
    EXPECT_NEAR(recorder.values[9], 75.0, 1e-3);
    EXPECT_NEAR(recorder.values[19], 100.0, 1e-4);
    clock.advance(0.025); // the 21st step ends the animation
    EXPECT_FALSE(animator.isRunning());
    EXPECT_EQ(recorder.values.size(), 20u);
}

TEST(DurationAnimator, DownwardsFlatAndWithoutDelegate)
{
    const auto up = animate(0, 100);
    const auto down = animate(100, 0);
    ASSERT_EQ(down.size(), 20u);
    // Easing follows time, not direction: where the way up starts with 9.75, the way down starts
    // with 90.25.
    for (std::size_t i = 0; i < down.size(); ++i)
        EXPECT_NEAR(down[i], 100 - up[i], 1e-9);

    const auto flat = animate(42, 42);
    // Equal ends are no shortcut; all twenty steps still report.
    EXPECT_EQ(flat, std::vector<double>(20, 42.0));

    // A delegate that went away: the steps run silently to the end.
    ManualClock clock;
    auto recorder = std::make_unique<Recorder>();
    DurationAnimator animator(0.5, 0, 10);
    animator.delegate = recorder.get();
    animator.start();
    clock.advance(0.1);
    // Destroyed in mid-animation. The animator's pointer turns null by itself, so the remaining
    // steps have nobody to call.
    recorder.reset();
    clock.advance(1.0);
    EXPECT_FALSE(animator.isRunning());
    EXPECT_EQ(animator.delegate.get(), nullptr);
}

TEST(Curve, EndpointsAndKnownValues)
{
    using namespace CurveMath;
    const Curve all[]
            = {Curve::quadratic, Curve::cubic,       Curve::quartic, Curve::quintic, Curve::sine,
               Curve::circular,  Curve::exponential, Curve::elastic, Curve::back,    Curve::bounce};
    for (Curve curve : all) {
        SCOPED_TRACE(static_cast<int>(curve));
        for (auto f : {easeIn<double>, easeOut<double>, easeInOut<double>}) {
            EXPECT_NEAR(f(curve, 0.0), 0.0, 1e-3);
            EXPECT_NEAR(f(curve, 1.0), 1.0, 1e-3);
        }
        EXPECT_NEAR(easeIn<float>(curve, 0.3f), easeIn<double>(curve, 0.3), 1e-5);
    }
    // The usual formula 2^(10(t - 1)) gives about 0.00098 at 0, which the loop's tolerance lets
    // through, so the exact zero is checked here.
    EXPECT_EQ(easeIn(Curve::exponential, 0.0), 0.0);
    EXPECT_EQ(easeOut(Curve::bounce, 0.0), 0.0);
    EXPECT_NEAR(easeOut(Curve::bounce, 1.0), 1.0, 1e-12);
    // The bounce pieces meet at their borders.
    for (double border : {4.0 / 11, 8.0 / 11, 9.0 / 10})
        EXPECT_NEAR(easeOut(Curve::bounce, border - 1e-12), easeOut(Curve::bounce, border), 1e-9);
    EXPECT_DOUBLE_EQ(easeOut(Curve::quadratic, 0.5), 0.75);
    // The first half of the cubic is 4t³: 4 · 0.25³ = 0.0625.
    EXPECT_DOUBLE_EQ(easeInOut(Curve::cubic, 0.25), 0.0625);
    EXPECT_NEAR(easeOut(Curve::sine, 0.5), std::sqrt(0.5), 1e-12);
}

/*
 * Checks the round start/pause button by rendering it and sampling pixels inside and beside its
 * glyphs. Expected colours are mixed from the task colour in the same order as the button's layers
 * lie: backdrop, dimmed background, full colour, glyph. A change of state needs setState()
 * followed by updateColors() and updateIcons(), which either apply at once or animate. Animated
 * tests hold a manual clock, so they can stop in the middle of a change.
 */
#include "ui/MouseSupport.h"
#include "ui/RenderSupport.h"

#include "model/ColorSet.h"
#include "platform/Clock.h"
#include "tasks/CircledStartPauseButton.h"
#include "timerwindow/TimerStartPauseButton.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tikora::test;
using State = StartPauseButtonState;
using Layer = StartPauseButtonNew::Layer;

namespace {

// Opaque, so that each translucent layer gives one definite colour in the rendered image.
const QColor backdrop(Qt::black);

// The task colour #1E8DE8 with its dimmed background at 0.25, and what the button shows of it
// over black: the dimmed background, the full colour, and a dark glyph (black at 0.65) on it.
const ColorSet &task()
{
    return ColorSet::forColorId(6);
}
QColor full()
{
    return task().baseColor;
}
// At an alpha of 0.25 over black, (30, 141, 232) becomes about (8, 35, 58).
QColor dimmed()
{
    return over(Palette::withAlpha(full(), task().dimmedColorAlpha), backdrop);
}
// Black at 0.65 leaves 35 % of the task colour: about (11, 49, 81).
QColor dark()
{
    return over(Palette::withAlpha(Qt::black, 0.65), full());
}

// A point of a glyph, given in the glyph's own y-up coordinates, in the button's coordinates.
QPoint at(const StartPauseButtonNew &button, Layer layer, QPointF glyph)
{
    const QRectF frame = button.layerFrame(layer);
    return QPointF(frame.x() + glyph.x(), frame.bottom() - glyph.y()).toPoint();
}

// The timer panel's button as its window makes it: 64 × 64, a circle, in the task's colours.
template<typename Button = TimerStartPauseButton>
std::unique_ptr<Button> made(State state, QSize size = {64, 64}, double radius = 32)
{
    auto b = std::make_unique<Button>();
    b->resize(size);
    b->setCornerRadius(radius);
    b->awakeFromNib();
    b->setColorSet(task());
    b->setState(state);
    b->updateColors(false);
    b->updateIcons(false);
    b->show();
    return b;
}

// One sampled pixel: a place given in the coordinates of a layer's glyph, and the colour it must
// have. Places outside the glyph, even at negative coordinates, test what lies around it.
struct Probe
{
    const char *what;
    Layer layer;
    QPointF glyph;
    QColor expected;
};

// Needs a round button, because of the corner check at (2, 2): on a 64-pixel button that point is
// about 42 from the centre, outside the radius of 32. Probes allow a difference of 3 for rounding
// and smoothing.
void expectProbes(const StartPauseButtonNew &button, std::initializer_list<Probe> probes)
{
    // Only rendering needs the non-const reference.
    StartPauseButtonNew &b = const_cast<StartPauseButtonNew &>(button);
    const QImage image = render(b, backdrop);
    for (const Probe &p : probes) {
        const QPoint point = at(button, p.layer, p.glyph);
        EXPECT_TRUE(sameColor(image.pixelColor(point), p.expected, 3))
                << p.what << " at " << point.x() << ", " << point.y();
    }
    // Outside the round outline nothing shows.
    EXPECT_TRUE(sameColor(image.pixelColor(2, 2), backdrop)) << "corner";
}

} // namespace

TEST(StartPauseButton, EachStateShowsItsGlyphInTheTaskColours)
{
    platform::ManualClock clock;
    {
        SCOPED_TRACE("paused");
        auto b = made(State::paused);
        expectProbes(*b,
                     {{"inside the triangle", Layer::start, {9, 16}, full()},
                      {"above its slope", Layer::start, {22, 28}, dimmed()},
                      {"left of it", Layer::start, {-6, 16}, dimmed()}});
    }
    {
        SCOPED_TRACE("running");
        auto b = made(State::running);
        // The background looks full here because the start triangle has grown over it; the bars
        // are then drawn dark on top. The far left point lies outside the bars' own area but still
        // inside the circle.
        expectProbes(*b,
                     {{"in a bar", Layer::pause, {4.5, 16}, dark()},
                      {"in the other bar", Layer::pause, {21.5, 16}, dark()},
                      {"between the bars", Layer::pause, {13, 16}, full()},
                      // The triangle, scaled by 13, fills the whole circle.
                      {"far left", Layer::pause, {-14, 16}, full()}});
    }
    {
        SCOPED_TRACE("auto-tracking");
        auto b = made(State::autoTracking);
        expectProbes(*b,
                     {{"in the bolt", Layer::autoTracking, {12, 20}, dark()},
                      {"in its upper stroke", Layer::autoTracking, {15, 33}, dark()},
                      {"right of its upper stroke", Layer::autoTracking, {22, 33}, full()},
                      {"left of its lower stroke", Layer::autoTracking, {4, 5}, full()}});
    }
    {
        SCOPED_TRACE("start countdown");
        auto b = made(State::startCountdown);
        // The reverse of auto-tracking: the bolt is in the full colour on the dimmed background,
        // since the start triangle is scaled down to nothing.
        expectProbes(*b,
                     {{"in the bolt", Layer::autoTracking, {12, 20}, full()},
                      {"right of its upper stroke", Layer::autoTracking, {22, 33}, dimmed()},
                      {"left of its lower stroke", Layer::autoTracking, {4, 5}, dimmed()}});
        EXPECT_EQ(b->layerFill(Layer::autoTracking), full());
        EXPECT_EQ(b->layerScale(Layer::start), 0.0);
    }
}

TEST(StartPauseButton, UnderThePointerTheCountdownShowsTheAbortGlyph)
{
    platform::ManualClock clock;
    auto b = made(State::startCountdown);
    enter(*b, {32, 32});
    // Just past the animation's length, so the values are final.
    clock.advance(0.31);
    EXPECT_EQ(b->layerOpacity(Layer::abort), 1.0);
    // The timer panel's button keeps the swollen bolt faintly visible.
    EXPECT_NEAR(b->layerOpacity(Layer::autoTracking), 0.07, 1e-6);
    EXPECT_EQ(b->layerScale(Layer::autoTracking), 3.5);
    // What shows through the cross: the bolt at 0.07 of the task colour over the dimmed
    // background, not the plain background.
    const QColor faint = over(Palette::withAlpha(full(), 0.07), dimmed());
    // A disc with the cross cut out of it.
    expectProbes(*b,
                 {{"in the disc", Layer::abort, {16.5, 3}, full()},
                  {"in the disc, left", Layer::abort, {4, 16.5}, full()},
                  {"the cross's centre", Layer::abort, {16.5, 16.5}, faint}});

    // Leaving must undo the hover completely, or the abort glyph would stay over the countdown.
    leave(*b);
    clock.advance(0.31);
    EXPECT_EQ(b->layerOpacity(Layer::abort), 0.0);
    EXPECT_EQ(b->layerOpacity(Layer::autoTracking), 1.0);

    // A button that hides the bolt under the pointer, and has no abort glyph, shows only its
    // dimmed background.
    auto small = made<CircledStartPauseButton>(State::startCountdown, {28, 28}, 0);
    enter(*small, {14, 14});
    clock.advance(0.31);
    EXPECT_EQ(small->layerOpacity(Layer::autoTracking), 0.0);
    EXPECT_TRUE(sameColor(render(*small, backdrop).pixelColor(14, 14), dimmed(), 3));
}

// Hovering swaps the bolt for the pause bars, while the full-colour background stays.
TEST(StartPauseButton, UnderThePointerAutoTrackingOffersThePause)
{
    platform::ManualClock clock;
    auto b = made<CircledStartPauseButton>(State::autoTracking, {28, 28}, 0);
    EXPECT_EQ(b->cornerRadius(), 14.0);
    expectProbes(*b,
                 {{"in the bolt", Layer::autoTracking, {5.5, 8}, dark()},
                  {"beside the bolt", Layer::autoTracking, {10, 14}, full()}});
    enter(*b, {14, 14});
    clock.advance(0.31);
    expectProbes(*b,
                 {{"in a bar", Layer::pause, {2, 6}, dark()},
                  {"between the bars", Layer::pause, {5, 6}, full()}});
}

TEST(StartPauseButton, ChangesAnimateOverAThirdOfASecond)
{
    platform::ManualClock clock;
    auto b = made(State::paused);
    b->setState(State::running);
    b->updateColors(true);
    b->updateIcons(true);
    // Starting the animation changes nothing yet; the triangle still has its old scale until the
    // clock moves.
    EXPECT_EQ(b->layerScale(Layer::start), 1.0);
    // About half way: the triangle is between 1 and 13, the pause glyph between 0 and 0.65.
    clock.advance(0.15);
    EXPECT_GT(b->layerScale(Layer::start), 1.0);
    EXPECT_LT(b->layerScale(Layer::start), 13.0);
    EXPECT_GT(b->layerOpacity(Layer::pause), 0.0);
    EXPECT_LT(b->layerOpacity(Layer::pause), 0.65);
    // 0.31 s in total, so both have arrived at their end values.
    clock.advance(0.16);
    EXPECT_EQ(b->layerScale(Layer::start), 13.0);
    EXPECT_FLOAT_EQ(b->layerOpacity(Layer::pause), 0.65f);
}

// The base class brings no glyph shapes. Updating the icons must then leave the layers as they
// were, so even in the running state the triangle does not grow and the background stays dimmed.
TEST(StartPauseButton, WithoutGlyphsOnlyTheBackgroundShows)
{
    StartPauseButtonNew b;
    b.resize(40, 40);
    b.awakeFromNib();
    b.setColorSet(task());
    b.setState(State::running);
    b.updateColors(false);
    b.updateIcons(false); // nothing: no glyphs
    EXPECT_EQ(b.layerScale(Layer::start), 1.0);
    EXPECT_EQ(b.layerFrame(Layer::start), QRectF());
    const QImage image = render(b, backdrop);
    // With no corner radius set the background reaches the corners, so (1, 1) is coloured as well.
    for (const QPoint p : {QPoint(1, 1), QPoint(20, 20), QPoint(38, 30)})
        EXPECT_TRUE(sameColor(image.pixelColor(p), dimmed(), 3));
}

// The action goes out on the press, and the release only ends the dimming. Counting the actions
// through both shows that one click does not send two.
TEST(StartPauseButton, PressSendsAtOnceAndDimsUntilRelease)
{
    platform::ManualClock clock;
    auto b = made(State::paused);
    int actions = 0;
    QObject target;
    b->setTargetAction(&target, [&](QObject *sender) {
        ++actions;
        EXPECT_EQ(sender, b.get());
    });

    press(*b, {32, 32});
    EXPECT_EQ(actions, 1);
    // Without a layer argument this is the opacity of the whole button.
    EXPECT_EQ(b->layerOpacity(), 0.5);
    // The full colour of the triangle at half strength over black: about (15, 71, 116).
    EXPECT_TRUE(sameColor(render(*b, backdrop).pixelColor(at(*b, Layer::start, {9, 16})),
                          over(Palette::withAlpha(full(), 0.5), backdrop), 3));
    // The pointer has left the button by the time of the release; the dimming must end all the
    // same, without a second action.
    release(*b, {200, 200}); // outside
    EXPECT_EQ(b->layerOpacity(), 1.0);
    EXPECT_EQ(actions, 1);

    // Disabled: no action, no dimming, no hover.
    b->setEnabled(false);
    press(*b, {32, 32});
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(b->layerOpacity(), 1.0);
    enter(*b, {32, 32});
    EXPECT_FALSE(b->mouseIsOver());

    // No action without a target.
    b->setEnabled(true);
    // The button is enabled again and the action function is still set, so the missing target
    // alone stops the call.
    b->targetAction().setTarget(nullptr);
    press(*b, {32, 32});
    EXPECT_EQ(actions, 1);
}

TEST(StartPauseButton, ColoursFollowTheColourSetAndTheMenuBar)
{
    auto b = made(State::running);
    EXPECT_EQ(b->backgroundLayerColor(), full());
    EXPECT_FLOAT_EQ(b->backgroundLayerOpacity(), task().dimmedColorAlpha);
    EXPECT_EQ(b->layerFill(Layer::start), full());
    // The fill is plain black; the 0.65 that makes the bars translucent is the layer's opacity,
    // not part of this colour.
    EXPECT_EQ(b->layerFill(Layer::pause), QColor(Qt::black));
    EXPECT_EQ(b->layerFill(Layer::autoTracking), QColor(Qt::black));
    EXPECT_EQ(b->layerFill(Layer::abort), full());

    b->setAdjustColorsForStatusBarItem(true);
    b->setDarkMode(true);
    // Setting the two flags is followed by an update, which brings the adjusted colours to the
    // layers.
    b->updateColors(false);
    const QColor adjusted = Palette::adjustedForDarkMode(full(), true);
    // Compared as 8-bit values, because QColor's own comparison also takes in the colour model and
    // finer component values.
    EXPECT_EQ(b->backgroundLayerColor().rgba(), adjusted.rgba());
    EXPECT_EQ(b->layerFill(Layer::start).rgba(), adjusted.rgba());
}

TEST(StartPauseButton, StateRuleAndRawValues)
{
    struct Case
    {
        bool countdown, running, autotracked;
        State state;
    };
    // Running is looked at first, then autotracked picks between the two running states; the
    // countdown matters only when nothing runs.
    const Case cases[] = {
            {false, false, false, State::paused},
            {true, false, false, State::startCountdown},
            {false, true, false, State::running},
            {false, true, true, State::autoTracking},
            // A running session wins over a countdown.
            {true, true, false, State::running},
            {true, true, true, State::autoTracking},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StartPauseButtonNew::stateFor(c.countdown, c.running, c.autotracked), c.state)
                << c.countdown << c.running << c.autotracked;

    // Raw values from 0 to 3 stand for states. Those just outside, 4 and -1, must give an empty
    // result instead of a state.
    EXPECT_EQ(startPauseButtonState(3), State::startCountdown);
    EXPECT_EQ(startPauseButtonState(0), State::paused);
    EXPECT_FALSE(startPauseButtonState(4));
    EXPECT_FALSE(startPauseButtonState(-1));
}

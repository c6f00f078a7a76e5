#include "MouseSupport.h"
#include "RenderSupport.h"

#include "platform/Clock.h"
#include "ui/LumoSwitch.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tikora::test;

namespace {

// Records what the switch tells its delegate.
struct Recorder : LumoSwitchDelegate
{
    void switchDidChange(LumoSwitch *, bool on) override { changes.push_back(on); }
    std::vector<bool> changes;
};

// A 38 × 22 switch in a window, with a delegate and a manual clock: the handle is 20 across and
// travels 16, so a drag of 1.6 px moves it a tenth of the way.
struct SwitchFixture : ::testing::Test
{
    SwitchFixture()
    {
        window.resize(80, 40);
        control = new LumoSwitch(QRect(10, 10, 38, 22), &window);
        control->setDelegate(&recorder);
        window.show();
    }

    void dragBy(double start, std::initializer_list<double> moves)
    {
        press(*control, {start, 11});
        drag(*control, {start, 11}); // the first move marks the start of the drag
        for (double dx : moves)
            drag(*control, {start + dx, 11});
    }

    platform::ManualClock clock;
    QWidget window;
    LumoSwitch *control = nullptr;
    Recorder recorder;
};

} // namespace

TEST_F(SwitchFixture, GeometryComesFromTheFrame)
{
    EXPECT_EQ(control->handleFrame(), QRectF(1, 1, 20, 20));
    control->setOn(true, false);
    EXPECT_EQ(control->handleFrame(), QRectF(17, 1, 20, 20));
    EXPECT_EQ(control->size(), QSize(38, 22));
    EXPECT_EQ(control->sizeHint(), QSize(38, 22));
}

TEST_F(SwitchFixture, AClickTogglesWithAnAnimationAndTellsTheDelegateOnce)
{
    click(*control, {19, 11});
    EXPECT_TRUE(control->on());
    EXPECT_EQ(recorder.changes, std::vector<bool>{true});
    EXPECT_EQ(control->handlePosition(), 1.0);
    EXPECT_EQ(control->shownHandlePosition(), 0.0);
    clock.advance(0.15);
    EXPECT_GT(control->shownHandlePosition(), 0.2);
    EXPECT_LT(control->shownHandlePosition(), 1.0);
    clock.advance(0.16);
    EXPECT_EQ(control->shownHandlePosition(), 1.0);
    EXPECT_EQ(control->activeTrackOpacity(), 1.0);

    click(*control, {19, 11});
    EXPECT_FALSE(control->on());
    EXPECT_EQ(recorder.changes, (std::vector<bool>{true, false}));
}

TEST_F(SwitchFixture, ADragBelowTheThresholdIsAClick)
{
    dragBy(10, {1, 2});
    EXPECT_EQ(control->interactionState(), LumoSwitchState::inThreshold);
    EXPECT_TRUE(control->showsPressedHandle());
    release(*control, {12, 11});
    EXPECT_EQ(control->interactionState(), LumoSwitchState::none);
    EXPECT_FALSE(control->showsPressedHandle());
    EXPECT_TRUE(control->on());
    EXPECT_EQ(recorder.changes, std::vector<bool>{true});
}

TEST_F(SwitchFixture, ADragLetGoBetweenTheEndsGoesToTheNearerEnd)
{
    struct Case
    {
        double share; // of the handle's travel, from off
        bool on;
    };
    for (const Case c : {Case{0.4, false}, Case{0.6, true}}) {
        SCOPED_TRACE(c.share);
        control->setOn(false, false);
        recorder.changes.clear();
        dragBy(10, {4, 16 * c.share});
        EXPECT_EQ(control->interactionState(), LumoSwitchState::dragging);
        EXPECT_NEAR(control->shownHandlePosition(), c.share, 1e-9); // follows the pointer
        EXPECT_TRUE(recorder.changes.empty());
        release(*control, {10 + 16 * c.share, 11});
        EXPECT_EQ(control->on(), c.on);
        EXPECT_EQ(recorder.changes.size(), c.on ? 1u : 0u);
        clock.advance(0.31); // the handle runs to its end
        EXPECT_EQ(control->shownHandlePosition(), c.on ? 1.0 : 0.0);
    }
}

TEST_F(SwitchFixture, ADragPastTheEndSetsTheValueBeforeRelease)
{
    dragBy(10, {8, 30});
    EXPECT_TRUE(control->on()); // the button is still down
    EXPECT_EQ(recorder.changes, std::vector<bool>{true});
    EXPECT_EQ(control->shownHandlePosition(), 1.0);
    release(*control, {40, 11});
    EXPECT_TRUE(control->on());
    EXPECT_EQ(recorder.changes, std::vector<bool>{true}); // nobody told again

    // And back: dragged left past the off end.
    dragBy(30, {-8, -30});
    EXPECT_FALSE(control->on());
    release(*control, {0, 11});
    EXPECT_EQ(recorder.changes, (std::vector<bool>{true, false}));
}

TEST_F(SwitchFixture, SetOnFromCode)
{
    // The same value tells nobody, but the handle goes to its end.
    dragBy(10, {4, 8});
    release(*control, {18, 11}); // halfway: goes back off without a change
    control->setOn(false, false);
    EXPECT_EQ(control->shownHandlePosition(), 0.0);
    EXPECT_TRUE(recorder.changes.empty());

    // Refused while the user holds the switch.
    press(*control, {19, 11});
    control->setOn(true, false);
    EXPECT_FALSE(control->on());
    EXPECT_EQ(control->handlePosition(), 0.0);
    release(*control, {19, 11}); // a click, which toggles
    EXPECT_TRUE(control->on());
    clock.advance(0.31);

    // Animated from code: the delegate hears at once, the handle takes 0.3 s.
    control->setOn(false, true);
    EXPECT_EQ(recorder.changes, (std::vector<bool>{true, false}));
    EXPECT_EQ(control->shownHandlePosition(), 1.0);
    clock.advance(0.31);
    EXPECT_EQ(control->shownHandlePosition(), 0.0);
}

TEST_F(SwitchFixture, DrawsTheTrackAndTheHandleWhereTheyStand)
{
    const QColor backdrop(0x32, 0x32, 0x32);
    QImage image = render(window, backdrop);
    // Off: the grey track at the right, the light handle at the left.
    EXPECT_TRUE(sameColor(image.pixelColor(10 + 30, 21), QColor(0xa5, 0xa5, 0xa5), 4));
    EXPECT_GT(image.pixelColor(10 + 11, 21).lightness(), 225);

    control->setOn(true, false);
    image = render(window, backdrop);
    EXPECT_TRUE(sameColor(image.pixelColor(10 + 8, 21), QColor(0x28, 0xc3, 0x5b), 4));
    EXPECT_GT(image.pixelColor(10 + 27, 21).lightness(), 225);
    // The shadow shows below the switch's bottom edge, under the handle.
    EXPECT_LT(image.pixelColor(10 + 27, 33).lightness(), backdrop.lightness());
}

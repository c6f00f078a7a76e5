/*
 * Drives a container button through hover, press, release and leave while a hand-moved clock steps
 * its colour animation. The fixture gives each look its own plain colour, so one channel tells how
 * far a change has run. Two colours matter throughout: the one shown now and the target it is
 * moving to.
 */
#include "MouseSupport.h"

#include "platform/Clock.h"
#include "ui/LumoContainerButton.h"
#include "ui/Palette.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace tikora::test;

namespace {

// Holds a button that is set up and shown before each test. Members are destroyed in reverse
// order, so the clock outlives the button that animates by it.
class ContainerButton : public testing::Test
{
protected:
    void SetUp() override
    {
        button.resize(200, 36);
        // The button is the parent and so owns the label; the fixture must not delete it.
        caret = new QLabel(QStringLiteral("⌄"), &button);
        button.setBackgroundColor(Qt::black);
        button.setHoveredBackgroundColor(Qt::blue);
        button.setHighlightedBackgroundColor(Qt::red);
        button.setHoverViews({caret});
        button.setOnClick([this] {
            ++clicks;
            // Reads the target, not the shown colour: at the moment of the press the animation has
            // not yet reached red.
            clickedWhilePressed = button.layerTargetColor() == QColor(Qt::red);
        });
        // Comes after the colours and hover views are given; the tests count on a black button and
        // a hidden caret before the first event.
        button.awakeFromNib();
        button.show();
    }

    platform::ManualClock clock;
    LumoContainerButton button;
    QLabel *caret = nullptr;
    int clicks = 0;
    bool clickedWhilePressed = false;
};

} // namespace

TEST_F(ContainerButton, DefaultsAndSetUp)
{
    LumoContainerButton fresh;
    EXPECT_EQ(fresh.backgroundColor(), QColor(Qt::white));
    EXPECT_EQ(fresh.highlightedBackgroundColor(), Palette::grayColor());
    EXPECT_EQ(fresh.hoveredBackgroundColor(), Palette::grayColor());
    EXPECT_EQ(fresh.backgroundCornerRadius(), 4.0);
    EXPECT_EQ(fresh.animationDuration(), 0.1);
    // Goes through Qt's property system by name. An undeclared name would only add a dynamic
    // property and leave the getter at 0.1.
    fresh.setProperty("animationDuration", 0.25);
    EXPECT_EQ(fresh.animationDuration(), 0.25);
    EXPECT_FALSE(fresh.onClick());

    // Set up: the resting colour at once, the hover views hidden.
    EXPECT_EQ(button.layerBackgroundColor(), QColor(Qt::black));
    EXPECT_EQ(button.layerCornerRadius(), 4.0);
    EXPECT_TRUE(caret->isHidden());
}

TEST_F(ContainerButton, HoverPressAndReleaseOutside)
{
    enter(button, {20, 10});
    EXPECT_TRUE(caret->isVisible());
    EXPECT_TRUE(button.isAnimating());
    clock.advance(0.05);
    const QColor halfway = button.layerBackgroundColor();
    EXPECT_GT(halfway.blue(), 0);
    EXPECT_LT(halfway.blue(), 255);
    // 0.05 + 0.06 = 0.11 seconds, just past the 0.1 second duration, so the colour has arrived.
    clock.advance(0.06);
    EXPECT_EQ(button.layerBackgroundColor(), QColor(Qt::blue));

    // The action runs on the press, once, before the release.
    press(button, {20, 10});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(clickedWhilePressed);
    clock.advance(0.2);
    EXPECT_EQ(button.layerBackgroundColor(), QColor(Qt::red));
    // Released outside: still the hovered colour until the pointer leaves.
    release(button, {500, 500});
    EXPECT_EQ(clicks, 1);
    clock.advance(0.2);
    EXPECT_EQ(button.layerBackgroundColor(), QColor(Qt::blue));

    leave(button);
    EXPECT_TRUE(caret->isHidden());
    clock.advance(0.2);
    EXPECT_EQ(button.layerBackgroundColor(), QColor(Qt::black));
}

TEST_F(ContainerButton, ASecondChangeStartsFromTheFirstOnesTarget)
{
    enter(button, {20, 10});
    clock.advance(0.02); // shown: a little blue
    press(button, {20, 10});
    // The hover animation is gone; the press runs from blue (the colour last set), not from
    // the mix shown a moment ago.
    EXPECT_EQ(button.layerBackgroundColor(), QColor(Qt::blue));
    EXPECT_EQ(button.layerTargetColor(), QColor(Qt::red));
    clock.advance(0.05);
    const QColor mid = button.layerBackgroundColor();
    // Half of 0.1 seconds has passed, so red has climbed to about 128 as blue fell to about 128. A
    // start from the faint blue shown earlier would leave blue much lower.
    EXPECT_NEAR(mid.red(), 128, 3);
    EXPECT_NEAR(mid.blue(), 128, 3);

    // The owner resets the look when its chooser closes.
    button.animateBackgroundColor(button.backgroundColor());
    clock.advance(0.2);
    EXPECT_EQ(button.layerBackgroundColor(), QColor(Qt::black));
}

TEST_F(ContainerButton, ADisabledControlIgnoresThePointer)
{
    button.setEnabled(false);
    enter(button, {20, 10});
    press(button, {20, 10});
    release(button, {20, 10});
    clock.advance(0.2);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(button.layerBackgroundColor(), QColor(Qt::black));
    EXPECT_TRUE(caret->isHidden());
    // No animation may even have started, which the unchanged colour alone would not prove.
    EXPECT_FALSE(button.isAnimating());
}

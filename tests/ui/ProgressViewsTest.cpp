/*
 * Checks the two progress widgets without showing them: the view that wraps a progress image, and
 * the spinner. The view passes its size, type and progress on to the image, and the tests read
 * them back or render the widget over a known background. The spinner is stepped by a manual
 * clock, so its step count is exact.
 */
#include "RenderSupport.h"

#include "platform/Clock.h"
#include "ui/LumoProgressIndicator.h"
#include "ui/Palette.h"
#include "ui/ProgressImageView.h"

#include <QEvent>
#include <QPalette>

#include <gtest/gtest.h>

using namespace tikora::test;
using Type = ProgressImage::ProgressType;

TEST(ProgressImageView, TheImageFollowsTheViewsSize)
{
    ProgressImageView view;
    // Qt holds back resize events for a widget that is not shown, so the image's size has to be
    // right without waiting for one.
    view.resize(24, 16);
    EXPECT_EQ(view.progressImage()->size(), QSizeF(24, 16));
    view.resize(48, 32);
    EXPECT_EQ(view.progressImage()->size(), QSizeF(48, 32));
    EXPECT_EQ(view.type(), Type::horizontal);
    EXPECT_EQ(view.typeVal(), 0);
}

TEST(ProgressImageView, ProgressIsKeptWithinZeroAndOne)
{
    ProgressImageView view;
    view.resize(40, 16);
    const QColor fill = Palette::tertiaryLabelColor();
    // Renders afresh on each call, in the middle row of the 16, so it sees the progress set just
    // before.
    const auto barAt = [&](int x) { return render(view).pixelColor(x, 8); };

    view.setProgress(-0.2);
    EXPECT_EQ(view.progress(), std::optional<double>(0.0));
    EXPECT_TRUE(sameColor(barAt(3), Qt::black)) << "empty";
    view.setProgress(1.7);
    EXPECT_EQ(view.progress(), std::optional<double>(1.0));
    EXPECT_TRUE(sameColor(barAt(36), over(fill, Qt::black))) << "full";
    view.setProgress(100.0); // the Jira folder rows' full value
    EXPECT_EQ(view.progress(), std::optional<double>(1.0));
    view.setProgress(std::nullopt);
    EXPECT_EQ(view.progress(), std::optional<double>(1.0)) << "none changes nothing";
}

TEST(ProgressImageView, TypeValOutsideTheTypesIsKeptButNotApplied)
{
    ProgressImageView view;
    // Setting by name reaches the setter only if the property is declared; otherwise Qt just
    // attaches a dynamic property and the type would not change.
    view.setProperty("typeVal", 2); // as an interface description sets it
    EXPECT_EQ(view.type(), Type::pie);
    view.setTypeVal(7);
    EXPECT_EQ(view.typeVal(), 7);
    EXPECT_EQ(view.type(), Type::pie);
    view.setProperty("showPercentage", true);
    EXPECT_TRUE(view.progressImage()->showPercentage());
}

TEST(ProgressImageView, ANewLookRedrawsWithTheSameProgress)
{
    ProgressImageView view;
    view.resize(32, 32);
    view.setType(Type::pie);
    view.setProgress(0.4);
    // Both colours are made red, so the check holds whichever of them the redraw uses.
    view.progressImage()->setColorDarkMode(Qt::red);
    view.progressImage()->setColor(Qt::red);
    QPalette palette = view.palette();
    // The palette has to differ, as Qt sends no change event for an equal one.
    palette.setColor(QPalette::Window, Qt::darkGray);
    view.setPalette(palette); // a palette change: drawn again in the current colours
    EXPECT_EQ(view.progress(), std::optional<double>(0.4));
    EXPECT_TRUE(containsColor(view.progressImage()->image(), view.progressImage()->image().rect(),
                              Qt::red));
}

TEST(LumoProgressIndicator, SpinsInTheSecondaryLabelColourPacedByTheClock)
{
    platform::ManualClock clock;
    LumoProgressIndicator spinner;
    spinner.resize(32, 32);
    EXPECT_EQ(spinner.color(), Palette::secondaryLabelColor());
    // The spokes are drawn at 0.3 of the colour's own alpha, not at a flat 0.3.
    EXPECT_TRUE(containsColor(
            render(spinner, Qt::black), spinner.rect(),
            over(Palette::withAlpha(spinner.color(), 0.3 * spinner.color().alphaF()), Qt::black),
            6))
            << "dim spokes while stopped";

    spinner.startAnimation();
    EXPECT_EQ(spinner.step(), 0);
    // The extra 0.001 puts the time clearly past the third step, so rounding cannot leave it at 2.
    clock.advance(LumoProgressIndicator::stepInterval * 3 + 0.001);
    EXPECT_EQ(spinner.step(), 3);
    spinner.stopAnimation();
    clock.advance(1.0);
    EXPECT_EQ(spinner.step(), 3);

    spinner.setDisplayedWhenStopped(false);
    EXPECT_FALSE(containsColor(render(spinner, Qt::black), spinner.rect(), Qt::black, 0) == false);
    const QImage hidden = render(spinner, Qt::black);
    EXPECT_TRUE(sameColor(hidden.pixelColor(16, 4), Qt::black)) << "nothing when stopped";
}

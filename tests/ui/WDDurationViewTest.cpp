#include "ui/WDDurationView.h"
#include "ui/AnimationContext.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include "platform/Clock.h"
#include "support/PoolThreads.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>

namespace {

struct Boundary
{
    double seconds;
    const char *hoursAndMinutes;
    const char *seconds2;
};

} // namespace

TEST(WDDurationView, TextsAtTheBoundaries)
{
    const Boundary cases[] = {
            {0.0, "00:00", "00"},       {59.9, "00:00", "59"},
            {3599.9, "00:59", "59"}, // below one hour
            {3600.0, "01:00", "00"}, // from one hour
            {3909.0, "01:05", "09"},    {86399.0, "23:59", "59"},
            {90000.0, "25:00", "00"}, // past 24 hours: not wrapped
            {360000.0, "100:00", "00"},
    };
    WDDurationView view;
    for (const Boundary &c : cases) {
        view.setDuration(c.seconds);
        EXPECT_EQ(view._durationLabel().text, QString::fromLatin1(c.hoursAndMinutes)) << c.seconds;
        EXPECT_EQ(view._secondsLabel().text, QString::fromLatin1(c.seconds2)) << c.seconds;
    }
    EXPECT_EQ(view._colonLabel().text, QStringLiteral(":"));
}

TEST(WDDurationView, AllThreeTextsShareTheTimerFontOfTheLaidOutSize)
{
    for (double size : {11.0, 13.0, 18.0}) {
        WDDurationView view;
        view.setFontSize(size);
        view.awakeFromNib();
        const QFont expected = Fonts::timerFont(size, QFont::Normal);
        for (const WDDurationView::Label &label :
             {view._durationLabel(), view._secondsLabel(), view._colonLabel()}) {
            EXPECT_EQ(label.font, expected) << size;
            EXPECT_EQ(label.font.pixelSize(), int(size));
            EXPECT_EQ(label.font.weight(), QFont::Normal);
            EXPECT_TRUE(Fonts::hasTabularDigits(label.font));
        }
        // Laid out, every text is in the label colour.
        view.resize(80, 20);
        EXPECT_EQ(view._secondsLabel().textColor, Palette::paletteLabel());
    }
}

TEST(WDDurationView, ShowingAndHidingTheSecondsAtOnce)
{
    platform::ManualClock clock;
    WDDurationView view;
    view.resize(80, 20);
    view.setDuration(3909);

    view.showSeconds(false, 1.0, 19.5, 0.4);
    EXPECT_FALSE(view._secondsLabel().hidden);
    EXPECT_FALSE(view._colonLabel().hidden);
    EXPECT_DOUBLE_EQ(view._durationLabel().alpha, 1.0);
    EXPECT_DOUBLE_EQ(view._secondsLabel().alpha, 0.4);
    EXPECT_DOUBLE_EQ(view._colonLabel().alpha, 0.4);
    EXPECT_DOUBLE_EQ(view._durationLabelRight().constant(), 19.5);
    // The hours and minutes end where the colon begins: room for ":09".
    EXPECT_NEAR(view.durationLabelFrame().right(), view.colonLabelFrame().left(), 1.5);
    EXPECT_DOUBLE_EQ(view.secondsLabelFrame().right(), 80.0);

    view.hideSeconds(false, 0.7, 0.0);
    // Hidden seconds stay in place, unhidden and fully transparent.
    EXPECT_FALSE(view._secondsLabel().hidden);
    EXPECT_FALSE(view._colonLabel().hidden);
    EXPECT_DOUBLE_EQ(view._secondsLabel().alpha, 0.0);
    EXPECT_DOUBLE_EQ(view._colonLabel().alpha, 0.0);
    EXPECT_DOUBLE_EQ(view._durationLabel().alpha, 0.7);
    EXPECT_DOUBLE_EQ(view.durationLabelFrame().right(), 80.0);
}

TEST(WDDurationView, TheAnimationGroupRunsAThirdOfASecondEasingInAndOut)
{
    platform::ManualClock clock;
    WDDurationView view;
    view.resize(80, 20);
    view.hideSeconds(false, 0.7, 0.0);

    bool hideCalled = false;
    AnimationContext::runAnimationGroup([&](AnimationContext &context) {
        WDDurationView::runSecondsAnimation(
                context, true,
                [&](bool animated) {
                    EXPECT_TRUE(animated);
                    EXPECT_DOUBLE_EQ(context.duration, 0.3);
                    view.showSeconds(animated, 1.0, 19.5, 0.4);
                },
                [&](bool) { hideCalled = true; });
    });
    EXPECT_FALSE(hideCalled);
    // At once only the hidden flags change; the rest moves from where it stood.
    EXPECT_FALSE(view._secondsLabel().hidden);
    EXPECT_DOUBLE_EQ(view._secondsLabel().alpha, 0.0);
    EXPECT_DOUBLE_EQ(view._durationLabelRight().constant(), 0.0);

    // Halfway in time is halfway in value for ease-in-ease-out, which is symmetric; a quarter
    // in is less than a quarter of the way.
    clock.advance(0.075);
    const double quarter = view._durationLabelRight().constant();
    EXPECT_GT(quarter, 0.0);
    EXPECT_LT(quarter, 19.5 / 4);
    clock.advance(0.075);
    EXPECT_NEAR(view._durationLabelRight().constant(), 19.5 / 2, 0.1);
    EXPECT_NEAR(view._secondsLabel().alpha, 0.2, 0.01);
    EXPECT_NEAR(view._durationLabel().alpha, 0.85, 0.01);
    clock.advance(0.2);
    EXPECT_DOUBLE_EQ(view._durationLabelRight().constant(), 19.5);
    EXPECT_DOUBLE_EQ(view._colonLabel().alpha, 0.4);
    EXPECT_FALSE(view._durationLabelRight().isAnimating());

    // The hide action of a group that hides.
    bool showCalled = false;
    AnimationContext::runAnimationGroup([&](AnimationContext &context) {
        WDDurationView::runSecondsAnimation(
                context, false, [&](bool) { showCalled = true; },
                [&](bool animated) { view.hideSeconds(animated, 0.7, 0.0); });
    });
    EXPECT_FALSE(showCalled);
    EXPECT_TRUE(view._durationLabelRight().isAnimating());
    clock.advance(0.31);
    EXPECT_DOUBLE_EQ(view._durationLabelRight().constant(), 0.0);
    EXPECT_DOUBLE_EQ(view._secondsLabel().alpha, 0.0);
}

// A running row's view at twice the scale, painted as at each tick of its seconds: its dimmed
// texts wake none of Qt's painting threads (text under a painter's opacity is blended span by
// span, which large glyphs share out among them).
TEST(WDDurationView, ATickAtTwiceTheScaleWakesNoPaintingThread)
{
    WDDurationView view;
    view.setFontSize(13.0);
    view.awakeFromNib();
    view.resize(80, 20);
    view.setDuration(3909);
    view.showSeconds(false, 0.6, 19.5, 0.4);
    QImage image(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2.0);

    const qint64 before = tikora::test::poolThreadSwitches();
    for (int tick = 0; tick < 20; ++tick) {
        view.setDuration(3909 + tick);
        image.fill(Qt::black);
        view.render(&image);
    }
    EXPECT_EQ(tikora::test::poolThreadSwitches() - before, 0)
            << "context switches of pool threads in 20 ticks";
}

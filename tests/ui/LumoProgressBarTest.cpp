#include "RenderSupport.h"

#include "platform/Clock.h"
#include "ui/LumoProgressBar.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

using namespace tikora::test;

TEST(LumoProgressBar, ShowsProgressAtOnceOrOverAThirdOfASecond)
{
    platform::ManualClock clock;
    LumoProgressBar bar;
    bar.resize(200, 4);
    bar.show();
    EXPECT_EQ(bar.barRect(), QRectF(0, 0, 0, 4)) << "a new bar has no width";

    bar.setProgress(0.5f);
    EXPECT_EQ(bar.barRect().width(), 0.0) << "nothing shows until asked";
    bar.updateProgress(false);
    EXPECT_EQ(bar.barRect(), QRectF(0, 0, 100, 4));

    bar.setProgress(1.0f);
    bar.updateProgress(true);
    EXPECT_EQ(bar.barRect().width(), 100.0);
    clock.advance(0.15);
    EXPECT_GT(bar.barRect().width(), 100.0);
    EXPECT_LT(bar.barRect().width(), 200.0);
    clock.advance(0.15);
    EXPECT_FALSE(bar.isAnimating());
    EXPECT_EQ(bar.barRect(), QRectF(0, 0, 200, 4));

    // The end state as painted: the bar in the system blue over a clear background.
    bar.setProgress(0.25f);
    bar.updateProgress(true);
    clock.advance(0.3);
    const QImage image = render(bar);
    EXPECT_TRUE(sameColor(image.pixelColor(49, 2), Palette::systemBlueColor()));
    EXPECT_TRUE(sameColor(image.pixelColor(51, 2), Qt::black));
}

TEST(LumoProgressBar, ResizeKeepsTheShareWithoutAnimation)
{
    platform::ManualClock clock;
    LumoProgressBar bar;
    bar.resize(200, 4);
    bar.show();
    bar.setProgress(0.5f);
    bar.updateProgress(true);
    clock.advance(0.1);
    bar.resize(300, 6); // mid-animation: the bar jumps to its share of the new width
    EXPECT_FALSE(bar.isAnimating());
    EXPECT_EQ(bar.barRect(), QRectF(0, 0, 150, 6));

    bar.setBackgroundColor(Qt::darkGray);
    bar.setBarColor(Qt::green);
    QImage image = render(bar);
    EXPECT_TRUE(sameColor(image.pixelColor(100, 3), QColor(Qt::green)));
    EXPECT_TRUE(sameColor(image.pixelColor(200, 3), QColor(Qt::darkGray)));
    bar.setBarColor(std::nullopt);
    image = render(bar);
    EXPECT_TRUE(sameColor(image.pixelColor(100, 3), Palette::systemBlueColor()));
}

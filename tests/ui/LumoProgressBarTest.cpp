#include "RenderSupport.h"

#include "platform/Clock.h"
#include "ui/LumoProgressBar.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <cmath>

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

namespace {

// Counts the paints of the widget it watches.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// A countdown asks the bar every second for its new share, animated. Over a long countdown the
// share moves a fraction of a pixel a second: each of those asks costs neither an animation (a
// wake-up sixty times a second for a third of a second) nor a repaint of the same pixels; the
// bar draws again as its edge reaches another device pixel, and animates only a move of more
// than one pixel of the interface. The suite runs this at scales 1 and 2 (UiTestsAt2x), where a
// pixel of the interface is two device pixels.
TEST(LumoProgressBar, DrawsAgainOnlyWhenItsEdgeMovesToAnotherPixel)
{
    const struct
    {
        const char *name;
        int width;
        float step; // the share added each second
        bool animates;
    } cases[] = {
            // A five-minute countdown on a bar of 100 pixels: 10 pixels in 30 s.
            {"a third of a pixel a second", 100, 1.0f / 300.0f, false},
            {"a pixel a second", 300, 1.0f / 300.0f, false},
            {"eight pixels a second", 400, 0.02f, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        platform::ManualClock clock;
        LumoProgressBar bar;
        bar.resize(c.width, 4);
        bar.show();
        PaintCounter counter;
        bar.installEventFilter(&counter);
        const auto settle = [] {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        };
        settle();
        // Where the bar's edge falls, in device pixels, after `seconds`.
        const auto edgeAfter = [&](int seconds) {
            return std::lround(double(c.width) * double(c.step * float(seconds))
                               * bar.devicePixelRatioF());
        };
        // The asks that move the edge to another device pixel: each costs a repaint, and an
        // animation one more for each device pixel on its way, never more.
        int moves = 0;
        for (int second = 1; second <= 30; ++second)
            moves += edgeAfter(second) != edgeAfter(second - 1) ? 1 : 0;
        counter.paints = 0;
        bool animated = false;
        for (int second = 1; second <= 30; ++second) {
            bar.setProgress(c.step * float(second));
            bar.updateProgress(true);
            animated = animated || bar.isAnimating();
            settle();
            // The next ask comes a second later, each frame of an animation drawn on its way.
            for (int frame = 0; frame < 60; ++frame) {
                clock.advance(1.0 / 60.0);
                settle();
            }
        }
        EXPECT_GE(counter.paints, moves - 1);
        EXPECT_LE(counter.paints, c.animates ? moves + int(edgeAfter(30)) : moves + 1);
        EXPECT_EQ(animated, c.animates);
        // Where the bar rests, its edge is on the pixel its share gives.
        const QImage image = render(bar);
        const int edge = int(std::lround(c.width * std::min(1.0f, c.step * 30.0f)));
        EXPECT_TRUE(sameColor(image.pixelColor(edge - 1, 2), Palette::systemBlueColor()));
        if (edge < c.width) {
            EXPECT_TRUE(sameColor(image.pixelColor(edge, 2), Qt::black));
        }
    }
}

/*
 * Checks the progress picture by rendering it and probing single pixels, for bars, pie and arc
 * alike. The helpers build an image in red, tell painted pixels from empty ones by their alpha,
 * and find the box a text colour covers. Probe points are picked from the geometry of each shape
 * and kept a little off its edges, so antialiasing does not decide a result. The remaining tests
 * read back clamped progress, percentage text, default size and colours.
 */
#include "RenderSupport.h"

#include "ui/ProgressImage.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tikora::test;
using Type = ProgressImage::ProgressType;

namespace {

const QColor red(255, 0, 0);

// The progress is set last because setting it renders the image; a progress colour changed
// afterwards does not show until setProgress() runs again.
ProgressImage make(Type type, QSizeF size, double progress)
{
    ProgressImage image(type, size);
    image.setColor(red);
    image.setProgress(progress);
    return image;
}

bool lit(const QImage &image, int x, int y)
{
    // Alpha between 30 and 200 counts as neither lit nor clear, so a probe on a blurred edge fails
    // both checks instead of passing one by luck.
    return image.pixelColor(x, y).alpha() > 200;
}

// Nothing drawn there, give or take the antialiased edge of a neighbour.
bool clear(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y).alpha() < 30;
}

// Stricter than clear(): a single faint pixel anywhere is enough to fail.
bool allClear(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() != 0)
                return false;
    return true;
}

// The bounding box of the pixels in `color` (text drawn over nothing).
QRect boxOf(const QImage &image, const QColor &color)
{
    // Uniting a null rectangle with a pixel gives that pixel, so the box needs no special start
    // and stays empty when nothing matches.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (sameColor(image.pixelColor(x, y), color, 40)
                && image.pixelColor(x, y).alpha() > 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST(ProgressImage, ProgressIsClampedAndNonFiniteCountsAsNothing)
{
    struct Case
    {
        double given, stored;
    };
    // Positive infinity goes to 0, not to 1 as a plain clamp would have it.
    const Case cases[] = {
            {-0.2, 0.0},
            {1.7, 1.0},
            {0.4, 0.4},
            {std::numeric_limits<double>::quiet_NaN(), 0.0},
            {std::numeric_limits<double>::infinity(), 0.0},
            {-std::numeric_limits<double>::infinity(), 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given);
        for (const Type type : {Type::horizontal, Type::vertical, Type::pie, Type::arc}) {
            // Starts at 0.7, so a setProgress() that merely ignored a bad value would leave 0.7
            // behind and be noticed.
            ProgressImage image = make(type, {40, 40}, 0.7);
            image.setProgress(c.given);
            EXPECT_DOUBLE_EQ(image.progress(), c.stored);
            // Only the bars are expected to be blank at zero; the pie has an outline besides its
            // sector.
            if (c.stored == 0.0 && (type == Type::horizontal || type == Type::vertical)) {
                EXPECT_TRUE(allClear(image.image())) << int(type);
            }
        }
    }
    ProgressImage text = make(Type::pie, {40, 40}, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(text.percentageText(), QStringLiteral("0"));
}

TEST(ProgressImage, BarsGrowFromTheLeftAndFromTheBottom)
{
    // Half of 40 is 20, so column 19 is the last one filled and 21 is past the end. Column 20,
    // right at the cut, is left out.
    const QImage half = make(Type::horizontal, {40, 16}, 0.5).image();
    EXPECT_EQ(half.size(), QSize(40, 16));
    EXPECT_TRUE(lit(half, 10, 8));
    EXPECT_TRUE(lit(half, 19, 0)) << "cut straight at the progress";
    EXPECT_TRUE(clear(half, 21, 8));
    EXPECT_TRUE(clear(half, 0, 0)) << "the left end keeps its rounded corners";

    // A quarter of 40 is 10 rows, counted from the bottom: rows 30 to 39 are filled.
    const QImage quarter = make(Type::vertical, {16, 40}, 0.25).image();
    EXPECT_TRUE(lit(quarter, 8, 36));
    EXPECT_TRUE(lit(quarter, 8, 31));
    EXPECT_TRUE(clear(quarter, 8, 28));
    EXPECT_TRUE(clear(quarter, 8, 5));
}

TEST(ProgressImage, QuarterPieFillsTwelveToThreeInsideAFullOutline)
{
    // The centre is (20, 20). The four probes near (±8, ±8) from it stand for one quarter each,
    // and only the upper right one may be filled.
    const QImage image = make(Type::pie, {40, 40}, 0.25).image();
    EXPECT_TRUE(lit(image, 28, 12)) << "twelve to three";
    EXPECT_TRUE(lit(image, 21, 5));
    EXPECT_TRUE(lit(image, 35, 19));
    for (const QPoint p : {QPoint(28, 28), QPoint(12, 28), QPoint(12, 12)})
        EXPECT_TRUE(clear(image, p.x(), p.y())) << p.x() << "," << p.y();
    // The outline: radius 19, 2 wide, all the way round.
    for (const QPoint p : {QPoint(20, 1), QPoint(1, 20), QPoint(38, 20), QPoint(20, 38)})
        EXPECT_TRUE(lit(image, p.x(), p.y())) << p.x() << "," << p.y();
    EXPECT_TRUE(clear(image, 20, 2)) << "a gap of 1 between the sector and the outline";

    const QImage full = make(Type::pie, {40, 40}, 1.0).image();
    for (const QPoint p : {QPoint(28, 28), QPoint(12, 28), QPoint(12, 12), QPoint(28, 12)})
        EXPECT_TRUE(lit(full, p.x(), p.y()));
}

TEST(ProgressImage, ArcRunsFromLowerLeftOverTheTop)
{
    // Centre (20, 21) in image rows, radius 18.5, 3 wide.
    const QImage full = make(Type::arc, {40, 40}, 1.0).image();
    EXPECT_TRUE(lit(full, 7, 34)) << "lower left";
    EXPECT_TRUE(lit(full, 2, 21));
    EXPECT_TRUE(lit(full, 20, 3)) << "top";
    EXPECT_TRUE(lit(full, 38, 21));
    EXPECT_TRUE(lit(full, 33, 34)) << "lower right";
    EXPECT_TRUE(clear(full, 20, 39)) << "open at the bottom";
    EXPECT_TRUE(clear(full, 20, 21)) << "no fill";

    // Columns 17 and 25 lie on the ring to either side of the top at x = 20, so they catch an arc
    // that stops short or runs on.
    const QImage half = make(Type::arc, {40, 40}, 0.5).image(); // 135°: up to twelve o'clock
    EXPECT_TRUE(lit(half, 2, 21));
    EXPECT_TRUE(lit(half, 17, 3));
    EXPECT_TRUE(clear(half, 25, 3));
    EXPECT_TRUE(clear(half, 38, 21));
}

TEST(ProgressImage, PercentageTextFitsOrDropsItsSign)
{
    ProgressImage wide = make(Type::horizontal, {200, 16}, 1.0);
    EXPECT_EQ(wide.percentageText(), QStringLiteral("100%"));
    ProgressImage narrow = make(Type::horizontal, {10, 16}, 1.0);
    EXPECT_EQ(narrow.percentageText(), QStringLiteral("100"));
    // A vertical bar's text runs along its height, so here the 10 is the length that leaves no
    // room for the sign.
    ProgressImage shortBar = make(Type::vertical, {16, 10}, 0.5);
    EXPECT_EQ(shortBar.percentageText(), QStringLiteral("50"));
    // 400 × 400 leaves plenty of room, so it is the type and not the size that drops the sign
    // here.
    for (const Type type : {Type::pie, Type::arc})
        EXPECT_EQ(make(type, {400, 400}, 0.25).percentageText(), QStringLiteral("25"));
    EXPECT_EQ(make(Type::horizontal, {200, 16}, 0.004).percentageText(), QStringLiteral("0%"));
}

TEST(ProgressImage, PercentageIsDrawnInItsColourAndReadsUpAVerticalBar)
{
    const QColor green(0, 200, 0);
    ProgressImage pie = make(Type::pie, {60, 60}, 0.5);
    pie.setPercentageColor(green);
    pie.setShowPercentage(true);
    const QRect pieText = boxOf(pie.image(), green);
    ASSERT_FALSE(pieText.isEmpty());
    EXPECT_NEAR(pieText.center().x(), 30, 3);
    EXPECT_NEAR(pieText.center().y(), 30, 5);

    // With progress 0 the bar itself paints nothing, which leaves the text alone in the image. No
    // setProgress() follows, so the text has to appear without one.
    ProgressImage bar = make(Type::vertical, {24, 90}, 0.0);
    bar.setPercentageColor(green);
    bar.setShowPercentage(true);
    const QRect barText = boxOf(bar.image(), green);
    ASSERT_FALSE(barText.isEmpty());
    EXPECT_GT(barText.height(), barText.width()) << "turned a quarter, along the bar";
    EXPECT_NEAR(barText.center().x(), 12, 3);
    EXPECT_NEAR(barText.center().y(), 45, 6);
}

TEST(ProgressImage, SizesAndColours)
{
    // An empty size falls back to 24 × 16 rather than giving an image without pixels.
    ProgressImage zero{QSizeF(0, 0)};
    EXPECT_EQ(zero.size(), QSizeF(24, 16));
    EXPECT_EQ(zero.image().size(), QSize(24, 16));
    EXPECT_EQ(zero.type(), Type::horizontal);
    // configure() leaves every colour at the base colour, the background one included.
    EXPECT_EQ(zero.progressBackgroundColor(), zero.color());

    ProgressImage image = make(Type::horizontal, {40, 16}, 1.0);
    EXPECT_EQ(image.progressColor(), red);
    EXPECT_EQ(image.percentageColor(), red);
    image.setProgressColor(Qt::blue);
    EXPECT_TRUE(sameColor(image.image().pixelColor(20, 8), red)) << "until the next render";
    // The value is the same as before, yet it has to render again; an early return for unchanged
    // progress would keep the old colour.
    image.setProgress(1.0);
    EXPECT_TRUE(sameColor(image.image().pixelColor(20, 8), QColor(Qt::blue)));
    EXPECT_EQ(image.percentageColor(), red);

    // The ratio multiplies the pixels, 40 × 16 to 80 × 32, and leaves the logical size alone. It
    // takes effect without another setProgress().
    image.setDevicePixelRatio(2.0);
    EXPECT_EQ(image.image().size(), QSize(80, 32));
    EXPECT_EQ(image.image().deviceIndependentSize(), QSizeF(40, 16));
}

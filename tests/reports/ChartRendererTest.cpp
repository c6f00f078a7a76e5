/*
 * Draws bars into an in-memory image and compares pixels and rectangles with values worked out by
 * hand; a view that is never shown serves for the pointer. The fixture supplies one bar of three
 * segments and a mapping with round numbers. The renderer tests draw first and then look at the
 * image or at the rectangles the renderer keeps. The hover test sends mouse events to a view and
 * reads what its delegate has recorded.
 */
#include "ReportsFixture.h"

#include "engine/reports/ChartValueFormatters.h"
#include "reports/CustomBarChartRenderer.h"
#include "reports/CustomBarChartView.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

using tikora::test::ReportsFixture;

namespace {

class ChartRendererTest : public ReportsFixture
{
protected:
    // One pixel per second upward, one per unit of x; the plot 200 high from y = 10.
    static ChartTransformer transformer()
    {
        // Pixels run downward and values upward, so a value v lands at y = 210 - v: 0 is at 210,
        // 100 at 110 and the scale's top, 200, at 10.
        return ChartTransformer(QRectF(0.0, 10.0, 100.0, 200.0), 0.0, 100.0, 0.0, 200.0);
    }

    std::shared_ptr<SessionGroup> group(Task *task)
    {
        auto g = std::make_shared<SessionGroup>();
        g->task = task;
        return g;
    }

    // A bar at x = 50, 20 wide, of segments 100, 50 and 30 high in three colours.
    BarChartData threeTasks()
    {
        Task *red = makeTask("Red");
        red->setColorId(1);
        Task *archived = makeTask("Old");
        archived->setArchived(true);
        BarChartData data;
        data.barWidth = 20.0;
        data.valueFont = Fonts::systemFont(13.0, QFont::Bold);
        data.valueFormatter = std::make_shared<StackedTimeIntervalValueFormatter>();
        BarChartEntry bar;
        bar.x = 50.0;
        bar.values = {100.0, 50.0, 30.0};
        // Values and groups run in parallel from the bottom up, so the null group belongs to the
        // top segment, which is then painted white.
        bar.groups = {group(red), group(archived), nullptr};
        bar.total = 180.0;
        data.entries.push_back(bar);
        return data;
    }
};

// Records the delegate's calls.
class Recorder : public CustomBarChartViewDelegate
{
public:
    void didHoverBar(CustomBarChartView &, const BarChartEntry &,
                     const ChartHighlight &highlight) override
    {
        hovered.push_back(highlight.stackIndex);
    }
    // Recorded as -1, which no segment's index can be, so that hits and misses stay in one list in
    // their order.
    void didHoverNothing(CustomBarChartView &) override { hovered.push_back(-1); }
    void chartValueSelected(CustomBarChartView &, const BarChartEntry &,
                            const ChartHighlight &highlight) override
    {
        selected.push_back(highlight.stackIndex);
    }
    std::vector<int> hovered;
    std::vector<int> selected;
};

} // namespace

TEST_F(ChartRendererTest, SegmentsAreStackedWithGapsRoundedTopsAndTaskColours)
{
    const BarChartData data = threeTasks();
    CustomBarChartRenderer renderer;
    QImage image(100, 220, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        renderer.drawBars(painter, data, transformer());
    }
    // The segments' rectangles in pixels: the plot's foot is at y = 210.
    const auto &segments = renderer.buffers().at(0).columns.at(0).entries;
    ASSERT_EQ(segments.size(), 3u);
    // The bar is 20 wide around x = 50, so it runs from 40 to 60. The segments are stacked from
    // the foot: 210 - 100 = 110, then 110 - 50 = 60, then 60 - 30 = 30. These rectangles have the
    // full heights, without the gaps.
    EXPECT_EQ(segments[0].rect, QRectF(40, 110, 20, 100));
    EXPECT_EQ(segments[1].rect, QRectF(40, 60, 20, 50));
    EXPECT_EQ(segments[2].rect, QRectF(40, 30, 20, 30));

    const auto colourAt = [&](int y) { return image.pixelColor(50, y); };
    const QColor red = data.entries[0].groups[0]->task->color();
    // Fills of 98, 48 and 30: a 2-point gap above each segment that has one over it.
    EXPECT_EQ(colourAt(209), red);
    EXPECT_EQ(colourAt(112), red);
    // The lowest segment reaches up to y = 110 but its fill of 98 ends at 112, so rows 110 and 111
    // stay transparent.
    EXPECT_EQ(colourAt(111).alpha(), 0);
    EXPECT_EQ(colourAt(110).alpha(), 0);
    EXPECT_EQ(colourAt(109), Palette::paletteTertiaryLabel().toRgb()) << "archived task";
    EXPECT_EQ(colourAt(62), Palette::paletteTertiaryLabel().toRgb());
    EXPECT_EQ(colourAt(61).alpha(), 0);
    EXPECT_EQ(colourAt(59), QColor(Qt::white)) << "no group";
    EXPECT_EQ(colourAt(30), QColor(Qt::white)) << "the top segment keeps its full height";
    // Only the column's top corners are rounded.
    EXPECT_EQ(image.pixelColor(40, 30).alpha(), 0);
    EXPECT_EQ(image.pixelColor(59, 30).alpha(), 0);
    EXPECT_EQ(image.pixelColor(40, 209), red);
    EXPECT_EQ(image.pixelColor(59, 209), red);
}

TEST_F(ChartRendererTest, FractionalRectanglesSnapOutwardUnlessAntialiased)
{
    BarChartData data = threeTasks();
    // The bar now runs from 40.3 to 60.3 and from y 109.6 to 210. Snapped outward that is 40 to 61
    // and 109 to 210, hence 21 by 101.
    data.entries[0].x = 50.3;
    data.entries[0].values = {100.4};
    data.entries[0].groups.resize(1);
    for (bool antialiased : {false, true}) {
        CustomBarChartRenderer renderer;
        renderer.antialiaseBars = antialiased;
        QImage image(100, 220, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        renderer.drawBars(painter, data, transformer());
        const ChartHighlight highlight{50.3, 0, 0};
        const QRectF rect = renderer.highlightRect(highlight, data, transformer());
        if (antialiased)
            EXPECT_EQ(rect, QRectF(40.3, 109.6, 20.0, 100.4).normalized());
        else
            EXPECT_EQ(rect, QRectF(40, 109, 21, 101));
    }
    // A highlight of no bar has no rectangle.
    CustomBarChartRenderer renderer;
    EXPECT_TRUE(renderer.highlightRect({80.0, 0, 0}, data, transformer()).isNull());
}

// A bar narrower than its corners' radius is rounded less, never drawn beyond its top.
TEST_F(ChartRendererTest, ThinBarsStayInsideTheirRectangles)
{
    BarChartData data = threeTasks();
    // With a width of 3 the corners can be rounded by no more than 1.5 before the two arcs meet.
    data.barWidth = 3.0;
    CustomBarChartRenderer renderer;
    renderer.antialiaseBars = true;
    QImage image(100, 220, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        renderer.drawBars(painter, data, transformer());
    }
    // The bar spans x 48.5 to 51.5 and y 30 to 210.
    for (int y = 0; y < 29; ++y)
        for (int x = 40; x < 60; ++x)
            ASSERT_EQ(image.pixelColor(x, y).alpha(), 0) << x << "," << y;
    // The scan above leaves out row 29, next to the bar's edge. This pixel just inside the top
    // shows that a bar was drawn at all.
    EXPECT_GT(image.pixelColor(50, 31).alpha(), 0);
}

TEST_F(ChartRendererTest, TotalsShrinkForNarrowBarsAndVanishWhenNothingFits)
{
    const QFont bold = Fonts::systemFont(13.0, QFont::Bold);
    const auto widest = [](const QFont &font) {
        return QFontMetricsF(font).horizontalAdvance(QStringLiteral("77:77"));
    };
    const double at13 = widest(bold);
    const double at12 = widest(Fonts::systemFont(12.0));
    const double at10 = widest(Fonts::systemFont(10.0));
    struct Case
    {
        const char *what;
        double barWidth;
        int pixelSize; // 0: no totals
        QFont::Weight weight;
        double offset;
    };
    // The widths sit just on either side of the limits, where a text may be up to 1.25 times as
    // wide as its bar. If the 10-pixel text were 30 wide, the limit would be 30 / 1.25 = 24: a bar
    // of 24.5 still gets it, one of 23.5 gets none.
    const Case cases[] = {
            {"wide: 13 bold", at13 / 1.25 + 1, 13, QFont::Bold, 0.0},
            {"narrower: 12 regular, 3 lower", at12 / 1.25 + 0.5, 12, QFont::Normal, 3.0},
            {"narrower still: 10 regular, 6 lower", at10 / 1.25 + 0.5, 10, QFont::Normal, 6.0},
            {"too narrow: none", at10 / 1.25 - 0.5, 0, QFont::Normal, 0.0},
    };
    for (const Case &c : cases) {
        const auto fitted = CustomBarChartRenderer::fittedValueFont(bold, c.barWidth);
        if (c.pixelSize == 0) {
            EXPECT_FALSE(fitted) << c.what;
            continue;
        }
        ASSERT_TRUE(fitted) << c.what;
        EXPECT_EQ(fitted->font.pixelSize(), c.pixelSize) << c.what;
        EXPECT_EQ(fitted->font.weight(), c.weight) << c.what;
        EXPECT_EQ(fitted->offset, c.offset) << c.what;
    }
}

TEST_F(ChartRendererTest, TotalsAreWrittenOnlyForFewerThanAHundredBars)
{
    for (int bars : {12, 99, 100, 365}) {
        BarChartData data;
        data.barWidth = 0.5;
        data.valueFont = Fonts::systemFont(13.0, QFont::Bold);
        data.valueTextColor = Qt::white;
        data.valueFormatter = std::make_shared<StackedTimeIntervalValueFormatter>();
        for (int i = 0; i < bars; ++i)
            data.entries.push_back({double(i), {1.0}, {nullptr}, 1.0});
        // Wide bars on a wide image, the plot's top half left for the texts.
        const double width = 60.0 * bars;
        // Each bar has a slot of 60 pixels: the x range starts half a unit before the first bar,
        // which is therefore centred at pixel 30 and is 30 wide. Its value of 1 fills the scale,
        // so the bar begins at y = 100 and whatever is painted above it is text.
        const ChartTransformer wide(QRectF(0, 100, width, 100), -0.5, bars - 0.5, 0.0, 1.0);
        QImage image(int(width), 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        CustomBarChartRenderer renderer;
        {
            QPainter painter(&image);
            renderer.drawBars(painter, data, wide);
            renderer.drawValues(painter, data, wide);
        }
        bool text = false;
        for (int y = 0; y < 100 && !text; ++y)
            for (int x = 0; x < 60 && !text; ++x)
                text = image.pixelColor(x, y).alpha() > 0;
        EXPECT_EQ(text, bars < 100) << bars << " bars";
    }
}

TEST_F(ChartRendererTest, HoverReportsTheSegmentUnderThePointer)
{
    CustomBarChartView view;
    view.resize(300, 240);
    view.xAxis().minimum = 0.0;
    view.xAxis().maximum = 100.0;
    view.leftAxis().minimum = 0.0;
    view.leftAxis().maximum = 200.0;
    view.setRenderer(std::make_unique<CustomBarChartRenderer>());
    view.setData(threeTasks());
    Recorder recorder;
    view.setDelegate(&recorder);
    // Pointer positions are given in chart values and converted by the view's own transformer, so
    // the test does not depend on the margins around the plot. Size, axes and data are set before
    // it is used.
    const ChartTransformer &t = view.transformer();
    const auto move = [&](double x, double y) {
        const QPointF at = t.pixelForValues(x, y);
        QMouseEvent event(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
    };
    move(50, 20);  // bottom segment
    move(45, 120); // middle
    move(58, 170); // top
    move(50, 190); // above the bar
    move(20, 20);  // beside it
    // Both misses are recorded: a second move over nothing is reported again.
    EXPECT_EQ(recorder.hovered, (std::vector<int>{0, 1, 2, -1, -1}));

    // 130 lies between 100 and 150, the middle segment; the press alone selects it, without a
    // release.
    const QPointF middle = t.pixelForValues(50, 130);
    QMouseEvent press(QEvent::MouseButtonPress, middle, view.mapToGlobal(middle), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &press);
    EXPECT_EQ(recorder.selected, (std::vector<int>{1}));
}

/*
 * Checks the numbers and texts on a report chart's axes: duration steps, thinned date labels, date
 * formats by locale, and month names on special days. Tables of cases go through one call each and
 * name the row that fails. The renderer is checked through the axis it was given, since
 * computeAxis() leaves its result in axis.entries.
 */
#include "ReportsFixture.h"

#include "engine/reports/ChartValueFormatters.h"
#include "reports/CustomXAxisRenderer.h"
#include "reports/ReportChartViewController.h"

#include "ui/Fonts.h"

#include <QFontMetricsF>

using tikora::test::ReportsFixture;
using tikora::test::UserSetting;

namespace {

class ChartAxesTest : public ReportsFixture
{
};

// Every label reads the same, so each takes the same known width.
class SameLabel : public AxisValueFormatter
{
public:
    QString stringForValue(double) const override { return QStringLiteral("XX"); }
};

std::vector<double> sevenDays()
{
    std::vector<double> days;
    for (int i = 0; i < 7; ++i)
        days.push_back(1709506800.0 + 86400.0 * i);
    return days;
}

} // namespace

TEST_F(ChartAxesTest, DurationAxisStepsFollowTheLargestTotal)
{
    const double h = 3600.0;
    struct Case
    {
        const char *what;
        double largest;
        std::vector<double> steps; // ascending
    };
    // In each row the top step is the largest total rounded up to a whole hour, so no bar rises
    // above it. Thirds are rounded up as well: 20 h gives 6.67 and 13.33, hence 7 h and 14 h.
    const Case cases[] = {
            {"5 h 10 min", 5 * h + 600, {2 * h, 4 * h, 6 * h}},
            {"7 h 59 min: 8 h once", 7 * h + 59 * 60, {4 * h, 8 * h}},
            {"exactly 2 h", 2 * h, {1 * h, 2 * h}},
            {"20 h: thirds of the top", 20 * h, {7 * h, 14 * h, 20 * h}},
            {"40 min", 40 * 60, {1 * h}},
            {"16 h: thirds", 16 * h, {6 * h, 11 * h, 16 * h}},
    };
    for (const Case &c : cases) {
        std::vector<double> steps = ReportChartViewController::yAxisValues(c.largest);
        // Vector equality compares by position, so the steps are put in the ascending order of the
        // table.
        std::sort(steps.begin(), steps.end());
        EXPECT_EQ(steps, c.steps) << c.what;
    }
}

TEST_F(ChartAxesTest, DateLabelsThinToEverySthBarWhenTheyDoNotFit)
{
    ChartAxis axis;
    axis.labelFont = Fonts::systemFont(10.0, QFont::Bold);
    axis.valueFormatter = std::make_shared<SameLabel>();
    // What one label needs: its width and 0.7 of the font size.
    const double one = QFontMetricsF(axis.labelFont).horizontalAdvance(QStringLiteral("XX"))
            + axis.labelFont.pixelSize() * 0.7;
    const std::vector<double> days = sevenDays();
    // Lays the axis out over a width of labelsThatFit labels and turns its entries into indexes of
    // values. An entry that is not exactly one of the values gives values.size(), which no case
    // expects.
    const auto labelled = [&](const std::vector<double> &values, double labelsThatFit) {
        CustomXAxisRenderer renderer(axis, values);
        // Half a day on each side makes seven daily values span seven whole days. An empty list
        // has no front() or back(), so it gets the range 0 to 1.
        renderer.computeAxis(values.empty() ? 0.0 : values.front() - 43200.0,
                             values.empty() ? 1.0 : values.back() + 43200.0, one * labelsThatFit);
        std::vector<int> indices;
        for (double value : axis.entries)
            indices.push_back(int(std::find(values.begin(), values.end(), value) - values.begin()));
        return indices;
    };
    struct Case
    {
        const char *what;
        std::vector<double> values;
        double fit;
        std::vector<int> labels;
    };
    // With room for 3.5 labels, three whole ones fit and 7 / 3 gives step 2: bars 0, 2 and 4 use
    // up the three, so bar 6 gets none. With 2.5, 7 / 2 gives step 3, and bar 6 is again one too
    // many.
    const Case cases[] = {
            {"all seven fit", days, 7.0, {0, 1, 2, 3, 4, 5, 6}},
            {"three fit: step 2, the last bars unlabelled", days, 3.5, {0, 2, 4}},
            {"two fit: step 3", days, 2.5, {0, 3}},
            {"one fits: the first alone", days, 1.5, {0}},
            {"none fits: still the first", days, 0.5, {0}},
            {"two values that do not fit", {days[0], days[1]}, 1.5, {0}},
            {"no values", {}, 7.0, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(labelled(c.values, c.fit), c.labels) << c.what;

    // A range of no width labels nothing.
    CustomXAxisRenderer renderer(axis, days);
    renderer.computeAxis(days[0], days[0], 1000.0);
    EXPECT_TRUE(axis.entries.empty());
}

TEST_F(ChartAxesTest, TimestampLabelsFollowTheLocale)
{
    struct Case
    {
        const char *locale;
        TimestampAxisValueFormat format;
        const char *text;
    };
    const Case cases[] = {
            {"en_US.UTF-8", TimestampAxisValueFormat::weekdays, "FRIDAY\n03/01"},
            {"en_US.UTF-8", TimestampAxisValueFormat::days, "01"},
            {"en_US.UTF-8", TimestampAxisValueFormat::daysWithMonth, "03/01"},
            {"en_US.UTF-8", TimestampAxisValueFormat::months, "MAR"},
            {"en_US.UTF-8", TimestampAxisValueFormat::specialDaysWithMonths, "01\nMAR"},
            {"de_DE.UTF-8", TimestampAxisValueFormat::weekdays, "FREITAG\n01.03."},
            {"de_DE.UTF-8", TimestampAxisValueFormat::daysWithMonth, "01.03."},
            {"de_DE.UTF-8", TimestampAxisValueFormat::months, "MÄR"},
            {"de_DE.UTF-8", TimestampAxisValueFormat::days, "01"},
    };
    for (const Case &c : cases) {
        // Made before the formatter and kept until the end of the iteration, so each row is
        // formatted under its own locale.
        UserSetting user(zone, c.locale);
        // Late in the evening, so a label in UTC would show the next day.
        const double value = wall(2024, 3, 1, 23, 30).secondsSince1970();
        EXPECT_EQ(TimestampAxisValueFormatter(c.format).stringForValue(value),
                  QString::fromUtf8(c.text))
                << c.locale << " " << int(c.format);
    }
}

TEST_F(ChartAxesTest, DurationTextsAreHoursAndMinutesOfTheBarsTotal)
{
    const TimeIntervalAxisValueFormatter axis;
    EXPECT_EQ(axis.stringForValue(3600.0), QStringLiteral("01:00"));
    EXPECT_EQ(axis.stringForValue(90000.0), QStringLiteral("25:00"));

    const StackedTimeIntervalValueFormatter stacked;
    BarChartEntry bar;
    // Segments that add up to a hair under the bar's total: the total is written, not their sum.
    bar.values = {5399.9999, 2700.0};
    // 8100 s reads 02:15, while the segments' sum of 8099.9999 s, cut to whole minutes, would read
    // 02:14.
    bar.total = 8100.0; // 1 h 30 min + 45 min
    // Whatever value of the bar is asked for, the text is the bar's total.
    for (double value : {0.0, 5399.9999, 2700.0})
        EXPECT_EQ(stacked.stringForValue(value, &bar, 0), QStringLiteral("02:15"));
    // Minutes are cut, not rounded: one second short of an hour still reads 00:59.
    bar.total = 3599.0;
    EXPECT_EQ(stacked.stringForValue(3599.0, &bar, 0), QStringLiteral("00:59"));
    // Without an entry there is no total to take, so the value itself is written. Hours run on
    // past 24.
    EXPECT_EQ(stacked.stringForValue(90000.0, nullptr, 0), QStringLiteral("25:00"));
}

TEST_F(ChartAxesTest, TheFirstLabelledDayOfEachMonthShowsItsMonth)
{
    ReportChartViewController chart(ReportScope::period(at(5, 12), ReportScopeType::yearly));
    const double feb27 = wall(2024, 2, 27).secondsSince1970();
    const double mar1 = wall(2024, 3, 1).secondsSince1970();
    const double mar4 = wall(2024, 3, 4).secondsSince1970();
    const double apr2 = wall(2024, 4, 2).secondsSince1970();
    // After thinning, the 1st of April may be gone: the 2nd stands for April.
    const std::vector<double> special = chart.specialValues({feb27, mar1, mar4, apr2});
    // The first value of each month counts, whatever its day: 27 February stands for February, and
    // 4 March is left out because 1 March comes before it.
    EXPECT_EQ(special, (std::vector<double>{feb27, mar1, apr2}));

    ChartAxis axis;
    axis.valueFormatter
            = std::make_shared<TimestampAxisValueFormatter>(TimestampAxisValueFormat::days);
    CustomXAxisRenderer renderer(axis, {});
    // A special value without a special formatter gets no text.
    EXPECT_EQ(renderer.labelText(mar1, special), QString());
    renderer.specialValuesFormatter = std::make_shared<TimestampAxisValueFormatter>(
            TimestampAxisValueFormat::specialDaysWithMonths);
    EXPECT_EQ(renderer.labelText(mar1, special), QStringLiteral("01\nMAR"));
    // 4 March is not among the special values, so the axis's own formatter writes it as a bare
    // day.
    EXPECT_EQ(renderer.labelText(mar4, special), QStringLiteral("04"));
}

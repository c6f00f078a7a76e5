/*
 * Checks a cell that draws a month as a title and one dot per day, first its geometry and then its
 * behaviour. A table of months runs through one parameterized test, which compares the dots the
 * cell reports with positions computed here from the grid's origin and spacing. The later tests
 * drive a cell with setters and synthetic mouse events and read its looks and state back. A
 * selection shows only after a layout pass, so one has to come between the change and the check of
 * the colours.
 */
#include "MouseSupport.h"

#include "model/DateTestSupport.h"
#include "ui/LumoMonthyPickerItemView.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

#include <QLabel>

using platform::Date;
using tikora::test::UserSetting;
using tikora::test::wallTime;

using tikora::test::berlinZone;

namespace {

const QRect cellFrame(0, 0, 100, 110);

// The hour defaults to 12, but a case may pass another: the October one passes 0, the very start
// of the month's first day.
Date berlinNoon(int year, int month, int day, int hour = 12)
{
    return wallTime(berlinZone, year, month, day, hour);
}

// Where the dot of a day in `column` and `row` of the miniature calendar lies.
QRectF dot(int column, int row)
{
    return QRectF(8 + 12 * column, 35 + 12 * row, 4, 4);
}

struct MonthCase
{
    const char *what;
    const char *locale;
    // Need not be the 1st: the cases also pass middle and last days, and still expect day 1 in row
    // 0.
    Date month;
    int firstColumn;
    int dayCount;
    int rowCount;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MonthCase.
void PrintTo(const MonthCase &c, std::ostream *out)
{
    *out << c.what;
}

class MonthDots : public ::testing::TestWithParam<MonthCase>
{
};

const MonthCase monthCases[] = {
        {"April 2024 starts on Monday, the German first weekday", "de_DE.UTF-8",
         berlinNoon(2024, 4, 17), 0, 30, 5},
        {"September 2024 starts on Sunday, the last German column", "de_DE.UTF-8",
         berlinNoon(2024, 9, 1), 6, 30, 6},
        {"September 2024 starts on Sunday, the American first weekday", "en_US.UTF-8",
         berlinNoon(2024, 9, 30), 0, 30, 5},
        {"February 2021 has four full rows", "de_DE.UTF-8", berlinNoon(2021, 2, 10), 0, 28, 4},
        {"December 2024: 31 days from the last column span six rows", "de_DE.UTF-8",
         berlinNoon(2024, 12, 31), 6, 31, 6},
        {"March 2024 has its spring clock change", "de_DE.UTF-8", berlinNoon(2024, 3, 31), 4, 31,
         5},
        {"October 2024 has its autumn clock change", "de_DE.UTF-8", berlinNoon(2024, 10, 1, 0), 1,
         31, 5},
};

TEST_P(MonthDots, OneDotPerDayInWeekRowsFromTheFirstWeekday)
{
    const MonthCase &c = GetParam();
    // Comes before the cell, so that the locale is set when the cell works out its first weekday.
    UserSetting user(berlinZone, c.locale);
    LumoMonthyPickerItemView cell(c.month, cellFrame);

    const std::vector<QRectF> &dots = cell.dotRects();
    // Stops the test on a wrong count, since front() and back() below need a non-empty vector.
    ASSERT_EQ(int(dots.size()), c.dayCount);
    EXPECT_EQ(dots.front(), dot(c.firstColumn, 0));
    // Each next day one column on, wrapping into the next row.
    for (std::size_t i = 1; i < dots.size(); ++i) {
        // September 2024 in German order: day 2 has i = 1 and position 6 + 1 = 7, so column 0 of
        // row 1.
        const int position = c.firstColumn + int(i);
        ASSERT_EQ(dots[i], dot(position % 7, position / 7)) << "day " << i + 1;
    }
    // Turns the last dot's top back into a row count: a top of 95 gives 60 / 12 + 1 = 6 rows.
    EXPECT_EQ(int(dots.back().top() - 35) / 12 + 1, c.rowCount);
}

INSTANTIATE_TEST_SUITE_P(ByLocale, MonthDots, ::testing::ValuesIn(monthCases));

TEST(LumoMonthyPickerItemView, TitleIsTheShortMonthNameAtTheTopLeft)
{
    UserSetting user(berlinZone, "en_US.UTF-8");
    LumoMonthyPickerItemView cell(berlinNoon(2024, 9, 1), cellFrame);
    QLabel *title = cell.titleLabel();
    EXPECT_EQ(title->text(), QStringLiteral("Sep"));
    EXPECT_EQ(title->pos(), QPoint(6, 8));
    EXPECT_TRUE(title->font().bold());
    EXPECT_EQ(title->font().pixelSize(), 16);
}

TEST(LumoMonthyPickerItemView, LooksFollowTheStatesAtTheNextLayoutPass)
{
    LumoMonthyPickerItemView cell(berlinNoon(2024, 9, 1), cellFrame);
    const QColor label = Palette::labelColor();
    EXPECT_EQ(cell.layerBackgroundColor().alpha(), 0);
    EXPECT_EQ(cell.pointsFillColor(), label);

    cell.setSelected(true);
    EXPECT_EQ(cell.layerBackgroundColor().alpha(), 0) << "nothing changes before the layout pass";
    cell.setNeedsLayout();
    cell.layoutIfNeeded();
    EXPECT_EQ(cell.layerBackgroundColor(), Palette::paletteBlue116CD6());
    EXPECT_EQ(cell.pointsFillColor(), Palette::paletteLabel());
    EXPECT_EQ(cell.titleTextColor(), Palette::paletteSelectedText());

    // Pressed shows only while not selected: selected wins.
    tikora::test::press(cell, {10, 10});
    cell.layoutIfNeeded();
    EXPECT_EQ(cell.layerBackgroundColor(), Palette::paletteBlue116CD6());
    // No release was sent, so the cell is still pressed and the pressed look appears once the
    // selection goes.
    cell.setSelected(false);
    cell.setNeedsLayout();
    cell.layoutIfNeeded();
    EXPECT_EQ(cell.layerBackgroundColor(), Palette::withAlpha(label, 0.1));
    EXPECT_EQ(cell.titleTextColor(), label);

    cell.setControlEnabled(false);
    cell.layoutIfNeeded();
    EXPECT_DOUBLE_EQ(cell.alphaValue(), 0.5);
}

TEST(LumoMonthyPickerItemView, ReleaseSendsTheActionOnceWherever)
{
    LumoMonthyPickerItemView cell(berlinNoon(2024, 9, 1), cellFrame);
    QObject grid;
    int sent = 0;
    QObject *sender = nullptr;

    tikora::test::click(cell, {10, 10});
    EXPECT_EQ(sent, 0) << "no target, no action";

    cell.setTargetAction(&grid, [&](QObject *s) {
        ++sent;
        sender = s;
    });
    tikora::test::press(cell, {10, 10});
    EXPECT_TRUE(cell.pressed());
    // Far outside the 100 × 110 cell: the release counts wherever the pointer is.
    tikora::test::release(cell, {300, 300});
    EXPECT_FALSE(cell.pressed());
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(sender, &cell);

    // A disabled cell looks faded but still reports its click to the grid.
    cell.setControlEnabled(false);
    // QWidget drops mouse presses while it is disabled in Qt's own sense, so the cell's control
    // state has to be kept apart from that for this click to arrive.
    tikora::test::click(cell, {10, 10});
    EXPECT_EQ(sent, 2);
}

} // namespace

/*
 * Checks the date range picker through its pop-up, its two fields and its calendar, with the
 * clock, the time zone and the locale pinned. A table of presets is first computed without
 * touching the widgets. The fixture then drives a whole picker and compares three things after a
 * change: the range it holds, the ranges its delegate was sent and what its widgets show. Pop-up
 * items are known by tags that lie 10 above the preset numbers, with 10 itself for a range picked
 * by hand. The last tests use the calendar alone, for its grid and its keys.
 */
#include "MouseSupport.h"

#include "model/DateTestSupport.h"
#include "ui/DateRangePickerViewController.h"
#include "ui/DateTimeField.h"
#include "ui/GraphicalDatePicker.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>

#include <algorithm>

#include <vector>

using platform::Date;
using tikora::test::UserSetting;
using tikora::test::berlinTime;
using tikora::test::wallTime;

using tikora::test::berlinZone;

namespace {


// A day's bounds in Berlin: 00:00:00 of the first, 23:59:59 of the last.
DateRange days(int year, int month, int firstDay, int lastYear, int lastMonth, int lastDay)
{
    // The end is the last second of its day and not the next midnight, so an ordinary single day
    // spans 86399 seconds.
    return {berlinTime(year, month, firstDay),
            berlinTime(lastYear, lastMonth, lastDay, 23, 59, 59)};
}

// Keeps the reported ranges in order, so a test can check how often the picker reported as well as
// what it reported last.
class RecordingDelegate : public DateRangePickerViewControllerDelegate
{
public:
    void dateRangePickerDidSelectRange(const DateRange &range) override { ranges.push_back(range); }
    std::vector<DateRange> ranges;
};

struct PresetCase
{
    const char *what;
    Date now;
    // The pop-up item's tag. The test takes 10 off for the preset number, so tag 22 asks for
    // preset 12.
    int tag;
    // The "last n days" rows count today as one of the n: on 13 March, the last 7 days begin on
    // the 7th, and the last 30 on 13 February (17 days of February and 13 of March).
    DateRange expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PresetCase. A failing row is then named by its text and not by a dump of its bytes.
void PrintTo(const PresetCase &c, std::ostream *out)
{
    *out << c.what;
}

class DateRangePresets : public ::testing::TestWithParam<PresetCase>
{
};

// Berlin with Monday as the first weekday. Wednesday 13 March 2024 is an ordinary week; clocks
// went forward at 02:00 on Sunday 31 March 2024, so that day had 23 hours.
const PresetCase presetCases[] = {
        {"last 7 days", berlinTime(2024, 3, 13, 14), 11, days(2024, 3, 7, 2024, 3, 13)},
        {"last 30 days", berlinTime(2024, 3, 13, 14), 12, days(2024, 2, 13, 2024, 3, 13)},
        {"last 60 days", berlinTime(2024, 3, 13, 14), 13, days(2024, 1, 14, 2024, 3, 13)},
        {"last 90 days", berlinTime(2024, 3, 13, 14), 14, days(2023, 12, 15, 2024, 3, 13)},
        {"last 365 days", berlinTime(2024, 3, 13, 14), 15, days(2023, 3, 15, 2024, 3, 13)},
        {"today", berlinTime(2024, 3, 13, 14), 16, days(2024, 3, 13, 2024, 3, 13)},
        {"today, second item", berlinTime(2024, 3, 13, 14), 19, days(2024, 3, 13, 2024, 3, 13)},
        {"this week", berlinTime(2024, 3, 13, 14), 17, days(2024, 3, 11, 2024, 3, 17)},
        {"this month", berlinTime(2024, 3, 13, 14), 18, days(2024, 3, 1, 2024, 3, 31)},
        {"this year", berlinTime(2024, 3, 13, 14), 20, days(2024, 1, 1, 2024, 12, 31)},
        {"yesterday", berlinTime(2024, 3, 13, 14), 21, days(2024, 3, 12, 2024, 3, 12)},
        {"last week from a Wednesday", berlinTime(2024, 3, 13, 14), 22,
         days(2024, 3, 4, 2024, 3, 10)},
        {"last month", berlinTime(2024, 3, 13, 14), 23, days(2024, 2, 1, 2024, 2, 29)},
        {"last month in January", berlinTime(2024, 1, 15, 9), 23, days(2023, 12, 1, 2023, 12, 31)},
        // Across the clock change: fixed 86400 s days would start these a day or an hour off.
        {"last 7 days over a clock change", berlinTime(2024, 4, 2, 10), 11,
         days(2024, 3, 27, 2024, 4, 2)},
        {"yesterday just after a short day", berlinTime(2024, 4, 1, 0, 30), 21,
         days(2024, 3, 31, 2024, 3, 31)},
        {"last week just after a short day", berlinTime(2024, 4, 1, 0, 30), 22,
         days(2024, 3, 25, 2024, 3, 31)},
        {"last 30 days over the autumn change", berlinTime(2024, 11, 5, 12), 12,
         days(2024, 10, 7, 2024, 11, 5)},
};

TEST_P(DateRangePresets, ComputeDayAlignedRanges)
{
    const PresetCase &c = GetParam();
    // The setting and the clock are declared before the picker, so they are in force when it is
    // built and outlive it.
    UserSetting user(berlinZone, "de_DE.UTF-8");
    platform::ManualClock clock(c.now);
    DateRangePickerViewController picker(DateRange{c.now, c.now});

    const std::optional<DateRange> range = picker.presetRange(c.tag - 10);
    // An assertion that ends the test here, because the lines below dereference the optional.
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(range->from, c.expected.from) << range->from.debugString().toStdString();
    EXPECT_EQ(range->to, c.expected.to) << range->to.debugString().toStdString();
}

// Makes one test of each row, named by its index: "last 7 days" is number 0. A row inserted in the
// middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(ByTag, DateRangePresets, ::testing::ValuesIn(presetCases));

TEST(DateRangePresets, WeeksStartOnTheLocalesFirstWeekday)
{
    UserSetting user(berlinZone, "en_US.UTF-8"); // Sunday first
    platform::ManualClock clock(berlinTime(2024, 3, 13, 14));
    DateRangePickerViewController picker(DateRange{});
    // Wednesday 13 March lies in the week from Sunday the 10th to Saturday the 16th. With Monday
    // first, the table expects the 11th to the 17th for the same preset.
    EXPECT_EQ(picker.presetRange(7), days(2024, 3, 10, 2024, 3, 16));
    EXPECT_EQ(picker.presetRange(12), days(2024, 3, 3, 2024, 3, 9));
}

TEST(DateRangePresets, NoRangeForTheHandPickedItemOrUnknownNumbers)
{
    DateRangePickerViewController picker(DateRange{});
    // 0 is the hand-picked item (tag 10). The table's presets run from 1 to 13, so 14 is the first
    // number past them.
    for (int preset : {0, -1, 14, 100})
        EXPECT_FALSE(picker.presetRange(preset).has_value()) << preset;
}

class DateRangePickerTest : public ::testing::Test
{
protected:
    // Members are built in the order they are declared: zone, locale and clock have to be set
    // before the picker is constructed.
    UserSetting user{berlinZone, "de_DE.UTF-8"};
    platform::ManualClock clock{berlinTime(2024, 3, 13, 14)};
    DateRangePickerViewController picker{days(2024, 3, 4, 2024, 3, 8)};
    RecordingDelegate delegate;

    // The delegate is attached after the picker has taken its opening range, so a test's count of
    // reports starts from zero.
    void SetUp() override { picker.setDelegate(&delegate); }

    void choosePreset(int tag)
    {
        // Setting the index from code does not emit Qt's activated signal, which stands for a
        // user's choice, so the handler is called by hand afterwards.
        QComboBox *popup = picker.dateRangePopupButton();
        popup->setCurrentIndex(popup->findData(tag));
        picker._onDateRangePopupSelected(popup);
    }

    int shownTag() const { return picker.dateRangePopupButton()->currentData().toInt(); }

    // What the two fields and the calendar show.
    void expectShown(const DateRange &range)
    {
        EXPECT_EQ(picker.fromPicker()->date(), range.from.toLocalQDateTime().date());
        EXPECT_EQ(picker.toPicker()->date(), range.to.toLocalQDateTime().date());
        GraphicalDatePicker *calendar = picker.calendarPicker();
        EXPECT_EQ(calendar->dateValue(), range.from);
        // The calendar holds a start and a length in seconds. For 4 to 8 March that is 4 * 86400 +
        // 86399 = 431999, one second short of five days.
        EXPECT_DOUBLE_EQ(calendar->timeInterval(), range.to - range.from);
    }
};

TEST_F(DateRangePickerTest, OpensOnTheGivenRangeAsHandPicked)
{
    EXPECT_EQ(picker.selectedDateRange(), days(2024, 3, 4, 2024, 3, 8));
    EXPECT_EQ(picker.selectionMode(), DateRangePickerViewController::SelectionMode::from);
    EXPECT_EQ(shownTag(), 10);
    expectShown(days(2024, 3, 4, 2024, 3, 8));
    GraphicalDatePicker *calendar = picker.calendarPicker();
    // Noon is asked for, not midnight, so the last day has to count as selected beyond its first
    // moment.
    EXPECT_TRUE(calendar->isSelected(berlinTime(2024, 3, 8, 12)));
    EXPECT_FALSE(calendar->isSelected(berlinTime(2024, 3, 9, 12)));
}

TEST_F(DateRangePickerTest, APresetIsShownAndReportedOnce)
{
    choosePreset(22);
    // Showing the preset also changes both fields and the calendar. Those changes come from the
    // picker itself and must not be reported as further choices.
    ASSERT_EQ(delegate.ranges.size(), 1u);
    EXPECT_EQ(delegate.ranges[0], days(2024, 3, 4, 2024, 3, 10));
    EXPECT_EQ(picker.selectedDateRange(), delegate.ranges[0]);
    EXPECT_EQ(shownTag(), 22) << "the pop-up keeps showing the chosen item";
    expectShown(delegate.ranges[0]);

    choosePreset(10); // the hand-picked item: nothing to compute
    EXPECT_EQ(delegate.ranges.size(), 1u);
    EXPECT_EQ(picker.selectedDateRange(), days(2024, 3, 4, 2024, 3, 10));
}

TEST_F(DateRangePickerTest, TheFieldsKeepTheRangeInOrder)
{
    // A start after the end: the range becomes that single day.
    picker.fromPicker()->setDate(QDate(2024, 3, 20));
    // The start moves past the old end, 8 March, so the end field has to follow to the 20th. That
    // second change of a field must not add a report.
    ASSERT_EQ(delegate.ranges.size(), 1u);
    EXPECT_EQ(delegate.ranges.back(), days(2024, 3, 20, 2024, 3, 20));
    expectShown(days(2024, 3, 20, 2024, 3, 20));

    // An end before the start: that single day again.
    picker.toPicker()->setDate(QDate(2024, 3, 2));
    ASSERT_EQ(delegate.ranges.size(), 2u);
    EXPECT_EQ(delegate.ranges.back(), days(2024, 3, 2, 2024, 3, 2));

    // An end after the start widens the range and keeps its start.
    picker.toPicker()->setDate(QDate(2024, 3, 9));
    // The start is still 2 March from the step before, so these steps depend on their order.
    EXPECT_EQ(delegate.ranges.back(), days(2024, 3, 2, 2024, 3, 9));
    expectShown(days(2024, 3, 2, 2024, 3, 9));
}

TEST_F(DateRangePickerTest, ASpanDraggedInTheCalendarIsAlignedToDays)
{
    choosePreset(18); // this month, so the pop-up has something to leave
    GraphicalDatePicker *calendar = picker.calendarPicker();
    // The cells are looked up after the preset is chosen, while the calendar shows March, and
    // serve for both drags.
    const QRect third = calendar->dayRect(berlinTime(2024, 3, 3));
    const QRect fifth = calendar->dayRect(berlinTime(2024, 3, 5));
    ASSERT_FALSE(third.isEmpty());
    tikora::test::press(*calendar, third.center());
    tikora::test::drag(*calendar, fifth.center());
    // The one report counted here is that of the preset above.
    EXPECT_EQ(delegate.ranges.size(), 1u) << "nothing is reported before the release";
    tikora::test::release(*calendar, fifth.center());

    ASSERT_EQ(delegate.ranges.size(), 2u);
    // The release turns the two cells into whole days, from 00:00:00 on the 3rd to 23:59:59 on the
    // 5th.
    EXPECT_EQ(delegate.ranges.back(), days(2024, 3, 3, 2024, 3, 5));
    expectShown(days(2024, 3, 3, 2024, 3, 5));
    EXPECT_EQ(shownTag(), 10);

    // Dragging backwards gives the same span.
    tikora::test::press(*calendar, fifth.center());
    tikora::test::drag(*calendar, third.center());
    tikora::test::release(*calendar, third.center());
    EXPECT_EQ(delegate.ranges.back(), days(2024, 3, 3, 2024, 3, 5));
}

TEST_F(DateRangePickerTest, AnyPickerChangeLeavesThePreset)
{
    choosePreset(16);
    ASSERT_EQ(shownTag(), 16);
    // The calendar picks today alone: the same range as the preset, but chosen by hand.
    GraphicalDatePicker *calendar = picker.calendarPicker();
    tikora::test::click(*calendar, calendar->dayRect(berlinTime(2024, 3, 13)).center());
    EXPECT_EQ(delegate.ranges.back(), days(2024, 3, 13, 2024, 3, 13));
    // The tag tells how the range was chosen, not what it is: it goes back to 10 although the
    // dates still equal those of "today".
    EXPECT_EQ(shownTag(), 10);

    // Picking the same day again still reports.
    tikora::test::click(*calendar, calendar->dayRect(berlinTime(2024, 3, 13)).center());
    // One report from the preset and one from each click, so an unchanged range is not filtered
    // out.
    EXPECT_EQ(delegate.ranges.size(), 3u);
}

TEST_F(DateRangePickerTest, OtherSendersAndNoDelegate)
{
    QDateEdit stranger;
    // The handler has to compare the sender with the picker's own controls. An unknown field or a
    // null sender leaves the range alone and reports nothing.
    picker._onDatePickerSelected(&stranger);
    picker._onDatePickerSelected(nullptr);
    EXPECT_TRUE(delegate.ranges.empty());
    EXPECT_EQ(picker.selectedDateRange(), days(2024, 3, 4, 2024, 3, 8));

    // A missing delegate drops just the report: the range and the widgets still change to
    // yesterday, 12 March.
    picker.setDelegate(nullptr);
    choosePreset(21);
    EXPECT_EQ(picker.selectedDateRange(), days(2024, 3, 12, 2024, 3, 12));
    expectShown(days(2024, 3, 12, 2024, 3, 12));
}

TEST(DateRangePickerSelectionMode, FromRawValue)
{
    using Mode = DateRangePickerViewController::SelectionMode;
    // The result is an optional, and an empty one equals no mode, so this also checks that there
    // is a value.
    EXPECT_EQ(DateRangePickerViewController::selectionModeFromRawValue(0), Mode::from);
    EXPECT_EQ(DateRangePickerViewController::selectionModeFromRawValue(1), Mode::to);
    EXPECT_FALSE(DateRangePickerViewController::selectionModeFromRawValue(2).has_value());
}

TEST(GraphicalDatePicker, TheGridStartsOnTheLocalesFirstWeekday)
{
    const struct
    {
        const char *locale;
        int firstDay; // of the grid, in February or March 2024 (1 March is a Friday)
        int firstMonth;
    } cases[] = {{"de_DE.UTF-8", 26, 2}, {"en_US.UTF-8", 25, 2}};
    for (const auto &c : cases) {
        // Made anew in each turn and before the calendar, so that the calendar is built under this
        // case's locale.
        UserSetting user(berlinZone, c.locale);
        platform::ManualClock clock(berlinTime(2024, 3, 13, 14));
        GraphicalDatePicker calendar;
        // A day in the middle of the month will do: the grid is expected to begin with the week
        // that holds 1 March.
        calendar.setDisplayedMonth(berlinTime(2024, 3, 20));
        const std::vector<Date> grid = calendar.gridDays();
        // Six weeks of seven days. They end on 7 April with Monday first and on 6 April with
        // Sunday first, so 31 March is not the last cell and the one after it can be read.
        ASSERT_EQ(grid.size(), 42u);
        EXPECT_EQ(grid.front(), berlinTime(2024, c.firstMonth, c.firstDay)) << c.locale;
        // Every cell is a calendar day: the 31st follows the 30th across the clock change.
        const auto at = std::find(grid.cbegin(), grid.cend(), berlinTime(2024, 3, 31));
        ASSERT_NE(at, grid.cend());
        // 31 March has 23 hours, so adding 86400 seconds to its midnight would give 01:00 on 1
        // April and fail here.
        EXPECT_EQ(*(at + 1), berlinTime(2024, 4, 1)) << c.locale;
    }
}

TEST(GraphicalDatePicker, KeysMoveAndExtendTheSelection)
{
    UserSetting user(berlinZone, "de_DE.UTF-8");
    platform::ManualClock clock(berlinTime(2024, 3, 13, 14));
    GraphicalDatePicker calendar;
    calendar.setMode(GraphicalDatePicker::Mode::range);
    calendar.setDateValue(berlinTime(2024, 3, 29));
    QObject target;
    int sent = 0;
    calendar.setTargetAction(&target, [&](QObject *) { ++sent; });

    tikora::test::key(calendar, QEvent::KeyPress, Qt::Key_Right);
    EXPECT_EQ(calendar.firstSelectedDay(), berlinTime(2024, 3, 30));
    // Shift with Down keeps the first day and moves the last one a week on: 30 March plus 7 days
    // is 6 April, across the clock change.
    QKeyEvent extend(QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
    QApplication::sendEvent(&calendar, &extend);
    EXPECT_EQ(calendar.firstSelectedDay(), berlinTime(2024, 3, 30));
    EXPECT_EQ(calendar.lastSelectedDay(), berlinTime(2024, 4, 6));
    // One action for each key, the plain move and the extension.
    EXPECT_EQ(sent, 2);
    EXPECT_EQ(calendar.displayedMonth(), berlinTime(2024, 4, 1)) << "the calendar follows";
}

} // namespace

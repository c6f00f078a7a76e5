/*
 * Drives the calendar picker and the year grid of months through clicks, changed dates and button
 * presses, then checks both what reaches the delegate and what the pickers show afterwards. One
 * recorder class takes the reports of both controllers. The tests that compare selected days or
 * months first install a Berlin time zone and a locale, because midnight and the first weekday
 * depend on them. Layout, painting and focus are checked without waiting for an event loop.
 */
#include "MouseSupport.h"

#include "model/DateTestSupport.h"
#include "ui/CalendarDatePickerViewController.h"
#include "ui/CalendarDatePickerViewControllerDelegate.h"
#include "ui/DateTimeField.h"
#include "ui/GraphicalDatePicker.h"
#include "ui/LumoCalendarDatePicker.h"
#include "ui/LumoFlatButton.h"
#include "ui/LumoMonthPicker.h"
#include "ui/LumoMonthyPickerItemView.h"
#include "ui/MonthPickerViewController.h"

#include <QDateEdit>
#include <QImage>
#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <vector>

using platform::Date;
using tikora::test::UserSetting;
using tikora::test::berlinTime;
using tikora::test::wallTime;

using tikora::test::berlinZone;

namespace {


// Keeps the reports in the order they arrive, days and months apart, so that a test can check how
// many came as well as their values.
class Picked : public CalendarDatePickerViewControllerDelegate,
               public MonthPickerViewControllerDelegate
{
public:
    void calendarDatePicker(CalendarDatePickerViewController &, Date date) override
    {
        days.push_back(date);
    }
    void monthPickerDidSelectMonth(Date date) override { months.push_back(date); }

    std::vector<Date> days;
    std::vector<Date> months;
};

} // namespace

TEST(CalendarDatePicker, AWeekIsHighlightedFromTheLocalesFirstWeekdayAndTheClickedDayReported)
{
    struct Case
    {
        const char *locale;
        // Midnight of the first day of the week that holds 17 March. German weeks begin on Monday,
        // which gives the 11th; American weeks begin on Sunday, so the 17th opens its own week.
        Date weekStart;
    };
    // Sunday 17 March 2024.
    const Case cases[]
            = {{"de_DE.UTF-8", berlinTime(2024, 3, 11)}, {"en_US.UTF-8", berlinTime(2024, 3, 17)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale);
        // Installed before the controller is made, because the week highlighted at construction
        // already follows the locale.
        UserSetting user(berlinZone, c.locale);
        CalendarDatePickerViewController controller(berlinTime(2024, 3, 17, 15),
                                                    CalendarDatePickerViewController::Mode::week);
        Picked picked;
        controller.setDelegate(&picked);
        GraphicalDatePicker *calendar = controller._calendarPicker();
        EXPECT_EQ(calendar->mode(), GraphicalDatePicker::Mode::range);
        // A week cannot be typed, so the field and its separator are hidden and the calendar moves
        // up: its top distance is 5 here, against 45 when a single day is picked.
        EXPECT_TRUE(controller._textPicker()->isHidden());
        EXPECT_TRUE(controller._separator()->isHidden());
        EXPECT_EQ(controller._calendarPickerTop().constant(), 5.0);
        EXPECT_EQ(calendar->dateValue(), c.weekStart);
        // 7 x 86400 - 1 seconds: the range ends one second before the next week begins, so the
        // last selected day is the start plus six days and not an eighth day.
        EXPECT_EQ(calendar->timeInterval(), 604799.0);
        EXPECT_EQ(calendar->lastSelectedDay(), c.weekStart.addingTimeInterval(6 * 86400.0))
                << "seven days";

        // A click on Friday 22 March.
        controller.show();
        tikora::test::click(*calendar, calendar->dayRect(berlinTime(2024, 3, 22)).center());
        ASSERT_EQ(picked.days.size(), 1u);
        EXPECT_EQ(picked.days[0], berlinTime(2024, 3, 22)) << "the day, not its week";
        EXPECT_EQ(controller.selectedDate(), berlinTime(2024, 3, 22));
        // For 22 March this is Monday the 18th in the German case, and Sunday the 17th in the
        // American one, where the highlight therefore stays where it was.
        EXPECT_EQ(calendar->firstSelectedDay(),
                  CalendarDatePickerViewController::startOfWeek(berlinTime(2024, 3, 22)));
        EXPECT_EQ(calendar->timeInterval(), 604799.0) << "the highlight snaps to the week";
    }
}

TEST(CalendarDatePicker, ASingleDayKeepsTheFieldAndTheCalendarTogether)
{
    UserSetting user(berlinZone, "de_DE.UTF-8");
    CalendarDatePickerViewController controller(berlinTime(2024, 3, 13, 9),
                                                CalendarDatePickerViewController::Mode::singleDate);
    EXPECT_FALSE(controller._textPicker()->isHidden());
    EXPECT_EQ(controller._calendarPickerTop().constant(), 45.0);
    EXPECT_EQ(controller._calendarPicker()->mode(), GraphicalDatePicker::Mode::singleDate);

    // The controller began at 9:00 on 13 March; a change of the field alone must move the
    // calendar, whose selected day is compared as midnight.
    controller._textPicker()->setDate(QDate(2024, 4, 2)); // typed
    EXPECT_EQ(controller._calendarPicker()->firstSelectedDay(), berlinTime(2024, 4, 2))
            << "no delegate: the pickers still follow";

    Picked picked;
    controller.setDelegate(&picked);
    controller.show();
    GraphicalDatePicker *calendar = controller._calendarPicker();
    tikora::test::click(*calendar, calendar->dayRect(berlinTime(2024, 4, 9)).center());
    // Exactly one report: the click also changes the typed field, and that change must not come
    // back as a second report.
    ASSERT_EQ(picked.days.size(), 1u);
    EXPECT_EQ(picked.days[0], berlinTime(2024, 4, 9));
    EXPECT_EQ(controller._textPicker()->date(), QDate(2024, 4, 9));
}

TEST(CalendarDatePicker, RawModes)
{
    // A raw value without a mode gives an empty optional. The two classes number their modes
    // separately: 2 is no mode of the controller, but is the range mode of LumoCalendarDatePicker.
    EXPECT_EQ(CalendarDatePickerViewController::modeFromRawValue(1),
              CalendarDatePickerViewController::Mode::week);
    EXPECT_FALSE(CalendarDatePickerViewController::modeFromRawValue(2));
    EXPECT_EQ(LumoCalendarDatePicker::modeFromRawValue(2), LumoCalendarDatePicker::Mode::range);
    EXPECT_FALSE(LumoCalendarDatePicker::modeFromRawValue(3));
    EXPECT_FALSE(LumoCalendarDatePicker::selectionTargetFromRawValue(2));
}

TEST(MonthPicker, ShowsTheYearAsAGridAndMarksTheChosenMonth)
{
    UserSetting user(berlinZone, "en_US.UTF-8");
    MonthPickerViewController controller(berlinTime(2025, 3, 15));
    Picked picked;
    controller.setDelegate(&picked);
    LumoMonthPicker *grid = controller._monthPicker;
    // Finds a month of 2025 by its first day. It is of use only while the grid shows 2025, since a
    // date outside the shown year has no item.
    const auto cell = [&](int month) { return grid->itemForDate(berlinTime(2025, month, 1)); };

    EXPECT_EQ(controller._yearLabel->text(), QStringLiteral("2025"));
    ASSERT_EQ(grid->_items().size(), 12u);
    // Cells are 92 x 104 and stand 8 apart, so the third column begins at 2 x (92 + 8) = 200 and
    // the fourth row at 3 x (104 + 8) = 336.
    EXPECT_EQ(cell(1)->geometry(), QRect(0, 0, 92, 104)) << "January at the top left";
    EXPECT_EQ(cell(3)->geometry().topLeft(), QPoint(200, 0));
    EXPECT_EQ(cell(12)->geometry().topLeft(), QPoint(200, 336)) << "four rows of three";
    EXPECT_EQ(grid->_selectedItem(), cell(3));
    EXPECT_TRUE(cell(3)->selected());

    // Previous year: nothing marked there; next year brings the mark back.
    controller._prevButton->click();
    EXPECT_EQ(controller._yearLabel->text(), QStringLiteral("2024"));
    // The mark belongs to March 2025 as a date, not to the month of March in whichever year is
    // shown.
    EXPECT_EQ(grid->_selectedItem(), nullptr);
    controller._nextButton->click();
    EXPECT_NE(grid->_selectedItem(), nullptr);

    // Two years on, a click on the first cell.
    controller._nextButton->click();
    controller._nextButton->click();
    LumoMonthyPickerItemView *january = grid->itemForDate(berlinTime(2027, 1, 1));
    ASSERT_TRUE(january);
    // Calls the grid's handler directly, without a mouse event. The report, the year label and the
    // moved mark must all follow from this one call.
    grid->itemClicked(january);
    ASSERT_EQ(picked.months.size(), 1u);
    EXPECT_EQ(picked.months[0], berlinTime(2027, 1, 1));
    EXPECT_EQ(controller._yearLabel->text(), QStringLiteral("2027"));
    EXPECT_EQ(grid->_selectedItem(), grid->itemForDate(berlinTime(2027, 1, 1)));

    grid->itemClicked(grid->_selectedItem());
    EXPECT_EQ(picked.months.size(), 2u) << "the selected month is reported again";
    // The last minute before the shown year, to test its lower edge: one minute later the date
    // would fall in January 2027, which has an item.
    EXPECT_EQ(grid->itemForDate(berlinTime(2026, 12, 31, 23, 59)), nullptr)
            << "outside the shown year";
}

// June 2024 begins on a Saturday: in a week from Sunday its 30th is alone in a sixth row, which
// the grid's cell must show like every other day.
TEST(MonthPicker, EveryDayOfASixWeekMonthIsPaintedInItsCell)
{
    // The locale matters here: with weeks from Monday, June 2024 would fill only five rows and the
    // sixth would go untested.
    UserSetting user(berlinZone, "en_US.UTF-8");
    MonthPickerViewController controller(berlinTime(2024, 6, 15));
    LumoMonthyPickerItemView *june = controller._monthPicker->itemForDate(berlinTime(2024, 6, 1));
    ASSERT_TRUE(june);
    // The view has not been shown, so its layout is run by hand before the dot rectangles are
    // read.
    june->layoutIfNeeded();
    const std::vector<QRectF> &dots = june->dotRects();
    ASSERT_EQ(dots.size(), 30u);
    EXPECT_EQ(dots.back().top(), dots.front().top() + 5 * LumoMonthyPickerItemView::dotSpacing)
            << "the 30th in the sixth row";

    const QImage painted = june->grab().toImage();
    // Sampled close to the left edge at half height, as the colour that a missing dot would leave
    // behind.
    const QColor background = painted.pixelColor(2, painted.height() / 2);
    int paintedDots = 0;
    for (const QRectF &dot : dots) {
        const QPoint centre = dot.center().toPoint();
        // A centre outside the picture is not counted, so a row cut off by the cell makes the
        // total fall short of 30; the test also keeps pixelColor() within the image.
        if (painted.rect().contains(centre) && painted.pixelColor(centre) != background)
            ++paintedDots;
    }
    EXPECT_EQ(paintedDots, 30);
}

// The single-date picker's typed date shows nothing selected when the picker opens; Tab still
// selects a section to type over.
TEST(CalendarDatePicker, TheTypedDateSelectsNothingWhenThePickerOpens)
{
    for (const auto &[reason, selects] : {std::pair{Qt::ActiveWindowFocusReason, false},
                                          std::pair{Qt::OtherFocusReason, false},
                                          std::pair{Qt::TabFocusReason, true}}) {
        SCOPED_TRACE(int(reason));
        CalendarDatePickerViewController controller(
                berlinTime(2024, 3, 5, 12), CalendarDatePickerViewController::Mode::singleDate);
        QFocusEvent focus(QEvent::FocusIn, reason);
        // Sent straight to the field and handled before the call returns, so no window has to be
        // shown or made active.
        QApplication::sendEvent(controller._textPicker(), &focus);
        // The selection lives in the line edit inside the date field, not in the date field
        // itself.
        const QLineEdit *field = controller._textPicker()->findChild<QLineEdit *>();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->hasSelectedText(), selects);
    }
}

/*
 * Shows the date range pop-up in three states and a month cell in four, with dates fixed in 2024
 * so that the pictures do not depend on the day they are made. Two small builders give each entry
 * a fresh widget. States that need no input are set while building; the others are reached in the
 * item's function, either by calling the pop-up's handler or by sending mouse events to the
 * calendar or the cell.
 */
#include "Gallery.h"
#include "GallerySupport.h"

#include "model/DateHelper.h"
#include "ui/DateRangePickerViewController.h"
#include "ui/GraphicalDatePicker.h"
#include "ui/LumoMonthyPickerItemView.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>

using platform::Date;

namespace {

// The time defaults to midnight, so a bare date means the start of that day. No time zone is given
// to the QDateTime, so the values are read in the local zone of the process.
Date berlin(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return Date::fromQDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second)));
}

// The gallery's day is Tuesday 5 March 2024.
std::unique_ptr<DateRangePickerViewController> picker()
{
    // The range runs from Monday 26 February at midnight to the last second of Sunday 3 March. The
    // end therefore lies inside the last day, and both fields show the days that are meant.
    auto controller = std::make_unique<DateRangePickerViewController>(
            DateRange{berlin(2024, 2, 26), berlin(2024, 3, 3, 23, 59, 59)});
    controller->adjustSize();
    return controller;
}

std::unique_ptr<LumoMonthyPickerItemView> month(int number)
{
    // The 10th merely picks a day inside the wanted month. The number must be from 1 to 12, since
    // QDate is invalid otherwise.
    return std::make_unique<LumoMonthyPickerItemView>(berlin(2024, number, 10),
                                                      QRect(0, 0, 100, 110));
}

const GalleryRegistration dateRangePickerRegistration{
        {QStringLiteral("ui"), QStringLiteral("DateRangePickerViewController"),
         QStringLiteral("opened on last week"),
         QStringLiteral("The pop-up on \"Custom\"; start and end fields 26.02.2024 and 03.03.2024 "
                        "(en_US: 2/26/2024, 3/3/2024); the calendar on February, weeks from Sunday "
                        "(en_US): "
                        "Monday 26 to Saturday 2 March in one blue band, Sunday 3 in the next row"),
         [] {
             return GalleryItem{picker(), {}, {}};
         }},
        {QStringLiteral("ui"), QStringLiteral("DateRangePickerViewController"),
         QStringLiteral("last 7 days chosen"),
         QStringLiteral("The pop-up on \"Last 7 days\"; 28 February to 5 March selected across the "
                        "month boundary; today (5 March) bold"),
         [] {
             return GalleryItem{picker(), {}, [](QWidget &w) {
                                    auto &p = static_cast<DateRangePickerViewController &>(w);
                                    QComboBox *popUp = p.dateRangePopupButton();
                                    // The entry is looked up by its item data, not by its
                                    // position, so reordering the list does no harm. If no entry
                                    // carries this value, findData() returns -1 and the combo box
                                    // ends up with nothing selected.
                                    popUp->setCurrentIndex(popUp->findData(11));
                                    // Setting the index from code does not emit activated(), so
                                    // the handler is called by hand, after the index it is to work
                                    // with has been set.
                                    p._onDateRangePopupSelected(popUp);
                                }};
         }},
        {QStringLiteral("ui"), QStringLiteral("DateRangePickerViewController"),
         QStringLiteral("span dragged in the calendar"),
         QStringLiteral("12 to 20 March dragged: two bands over the week rows, the pop-up back on "
                        "\"Custom\", the fields 3/12/2024 and 3/20/2024"),
         [] {
             return GalleryItem{
                     picker(), {}, [](QWidget &w) {
                         auto &p = static_cast<DateRangePickerViewController &>(w);
                         GraphicalDatePicker *calendar = p.calendarPicker();
                         // The calendar opens on February, where the range starts. It has to move
                         // on to March before the day rectangles are read, because the drag uses
                         // their positions in the month on show.
                         calendar->showNextMonth();
                         const QPoint from = calendar->dayRect(berlin(2024, 3, 12)).center();
                         const QPoint to = calendar->dayRect(berlin(2024, 3, 20)).center();
                         gallery::pressAt(*calendar, from);
                         // A move changes no button, so button() is NoButton while buttons() still
                         // reports the left one as held. The release below is the reverse: left as
                         // the button that changed, none still down.
                         QMouseEvent move(QEvent::MouseMove, QPointF(to),
                                          calendar->mapToGlobal(QPointF(to)), Qt::NoButton,
                                          Qt::LeftButton, Qt::NoModifier);
                         // sendEvent() delivers at once, so the event may live on the stack, and
                         // the calendar has handled the move before the release is created.
                         QCoreApplication::sendEvent(calendar, &move);
                         QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to),
                                             calendar->mapToGlobal(QPointF(to)), Qt::LeftButton,
                                             Qt::NoButton, Qt::NoModifier);
                         QCoreApplication::sendEvent(calendar, &release);
                     }};
         }},
        {QStringLiteral("ui"), QStringLiteral("LumoMonthyPickerItemView"), QStringLiteral("normal"),
         QStringLiteral("100 × 110, \"Mar\" bold 16 px at (6, 8); 31 dots of 4 px, 12 apart from "
                        "(8, 35), the first in column 5 (1 March 2024 is a Friday, weeks from "
                        "Sunday in en_US), dots at 0.6; no background"),
         [] {
             // With weeks from Sunday, March fills 5 empty cells and 31 days, 36 in all, one more
             // than five rows hold. Its last dot therefore stands alone in a sixth row.
             return GalleryItem{month(3), {}, {}};
         }},
        {QStringLiteral("ui"), QStringLiteral("LumoMonthyPickerItemView"),
         QStringLiteral("pressed"),
         QStringLiteral("The label colour at 0.1 behind, corners rounded by 4"),
         [] {
             // No release follows the press, so the cell is still held down when it is drawn.
             return GalleryItem{month(3), {}, [](QWidget &w) { gallery::pressAt(w, {50, 50}); }};
         }},
        {QStringLiteral("ui"), QStringLiteral("LumoMonthyPickerItemView"),
         QStringLiteral("selected"),
         QStringLiteral("Blue #116cd6 behind, title and dots in the label colour; September 2024 "
                        "starts on a Sunday: first dot in column 0, five rows"),
         [] {
             // The 30 days of September start in column 0 and so take four full rows and two dots
             // of the fifth.
             auto cell = month(9);
             cell->setSelected(true);
             cell->setNeedsLayout();
             return GalleryItem{std::move(cell), {}, {}};
         }},
        {QStringLiteral("ui"), QStringLiteral("LumoMonthyPickerItemView"),
         QStringLiteral("disabled"), QStringLiteral("Everything at half opacity"),
         [] {
             auto cell = month(12);
             cell->setControlEnabled(false);
             return GalleryItem{std::move(cell), {}, {}};
         }},
};

} // namespace

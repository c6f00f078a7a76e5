/*
 * Registers pictures of the date picker in its single-date and week modes and of the month picker.
 * All three are built from the same day, read from the gallery's clock when the entry's function
 * runs, and need no action after being shown.
 */
#include "Gallery.h"
#include "GallerySupport.h"

#include "ui/CalendarDatePickerViewController.h"
#include "ui/MonthPickerViewController.h"

namespace {

// Taken from the gallery's clock and not the system's, so the marked day, week and month do not
// change with the date of the run.
platform::Date pictureDay()
{
    return Gallery::clock().now();
}

// Has to precede the registration, which reads it during static initialisation.
const QString calendarPickersArea = QStringLiteral("ui");

const GalleryRegistration calendarPickersRegistration{
        {calendarPickersArea, QStringLiteral("CalendarDatePickerViewController"), QStringLiteral("single date"),
         QStringLiteral("The typed date field in the application's own format, the year "
                        "with four digits (3/5/2024), over a line; the month calendar below "
                        "with the day marked"),
         [] {
             return GalleryItem{
                     std::make_unique<CalendarDatePickerViewController>(
                             pictureDay(), CalendarDatePickerViewController::Mode::singleDate),
                     {},
                     {}};
         }},
        {calendarPickersArea, QStringLiteral("CalendarDatePickerViewController"), QStringLiteral("week"),
         QStringLiteral("The calendar alone, 5 px from the top, the seven days of the week "
                        "highlighted from the locale's first weekday"),
         [] {
             // The same single day is passed as in the entry above; the mode makes the picker
             // highlight the whole week around it.
             return GalleryItem{std::make_unique<CalendarDatePickerViewController>(
                                        pictureDay(), CalendarDatePickerViewController::Mode::week),
                                {},
                                {}};
         }},
        {calendarPickersArea, QStringLiteral("MonthPickerViewController"), QStringLiteral("a month chosen"),
         QStringLiteral("The year between two arrows, twelve month cells in four rows of three, "
                        "the chosen month marked"),
         [] {
             // A full date goes in, though the expected picture shows no more of it than the year
             // and the month.
             return GalleryItem{std::make_unique<MonthPickerViewController>(pictureDay()), {}, {}};
         }},
};

} // namespace

#pragma once

#include "platform/Date.h"
#include "platform/Locale.h"
#include "platform/TimeZone.h"

#include <QFlags>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <utility>

namespace platform {

// The user's calendar (ICU) in one time zone and locale: components of a date, dates built from
// components, calendar arithmetic, ordinals and ranges. The locale decides the calendar system,
// the first weekday and the minimum days of the first week of a year.
//
// A Calendar is a value; copies are independent. One instance must not be used by two threads at
// once, but Calendar::current() hands every caller its own.
class Calendar
{
public:
    enum class Unit : unsigned {
        Era = 1u << 0,
        Year = 1u << 1,  // year within the era
        Month = 1u << 2, // 1 = the first month of the year
        Day = 1u << 3,   // day of month
        Hour = 1u << 4,  // 0 to 23
        Minute = 1u << 5,
        Second = 1u << 6,
        Weekday = 1u << 7,        // 1 = Sunday ... 7 = Saturday, whatever the first weekday
        WeekdayOrdinal = 1u << 8, // the n-th such weekday of the month
        WeekOfYear = 1u << 9,
        YearForWeekOfYear = 1u << 10,
    };
    Q_DECLARE_FLAGS(Units, Unit)

    // Absent components are not read (or, when building a date, not set).
    struct Components
    {
        std::optional<int> era, year, month, day, hour, minute, second, weekday, weekdayOrdinal,
                weekOfYear, yearForWeekOfYear;

        std::optional<int> &operator[](Unit unit);
        const std::optional<int> &operator[](Unit unit) const;
        friend bool operator==(const Components &, const Components &) = default;
    };

    // The user's calendar at the moment of the call: current time zone, current (time) locale.
    static Calendar current();

    Calendar(const TimeZone &timeZone, const Locale &locale);
    Calendar(const Calendar &other);
    Calendar &operator=(const Calendar &other);
    Calendar(Calendar &&other) noexcept;
    Calendar &operator=(Calendar &&other) noexcept;
    ~Calendar();

    TimeZone timeZone() const { return m_timeZone; }
    Locale locale() const { return m_locale; }
    int firstWeekday() const; // 1 = Sunday, 2 = Monday...
    int minimumDaysInFirstWeek() const;

    Components components(Units units, Date date) const;
    std::optional<int> component(Unit unit, Date date) const;

    // The date from `components`, lenient: values out of range carry into the next larger unit
    // (day 0 is the last day of the previous month, month 13 January of the next year). Missing
    // units take ICU's defaults (1970, January, the 1st, midnight). Year, month and day decide
    // the day when they are given; week-based units decide it only without them. No date when
    // the calendar cannot build one.
    std::optional<Date> date(const Components &components) const;

    // `date` moved by `amount` of `unit`, without wrapping: an overflow carries into the larger
    // units (31 January plus one month is the last day of February). Moving by days or weeks
    // keeps the wall-clock time across a daylight-saving change.
    std::optional<Date> adding(Unit unit, int amount, Date date) const;

    // The position of the unit that holds `date` counted from the start of the date's era
    // (1 for the first day, week, month... of the era). Weeks start on the first weekday.
    std::optional<qint64> ordinalityInEra(Unit unit, Date date) const;

    // The number of days of the month that holds `date`.
    std::optional<int> numberOfDaysInMonth(Date date) const;

    // The largest range a unit takes in this calendar, lower bound inclusive, upper exclusive
    // (weekday: 1 to 8).
    std::pair<int, int> maximumRange(Unit unit) const;

private:
    struct Private; // the ICU calendar
    Calendar(const TimeZone &timeZone, const Locale &locale, std::unique_ptr<Private> calendar);

    TimeZone m_timeZone;
    Locale m_locale;
    std::unique_ptr<Private> d;
};

} // namespace platform

Q_DECLARE_OPERATORS_FOR_FLAGS(platform::Calendar::Units)

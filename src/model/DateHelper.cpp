/*
 * Derives, compares and measures dates by calendar rules. Most work follows one of two paths:
 * `setting` splits a date into fields, replaces some and rebuilds it, while the file-local
 * `adding` shifts it by calendar units. The public functions choose the calendar, usually the
 * current one, and build on these helpers. No state is kept between calls, but results depend on
 * the current calendar.
 */
#include "model/DateHelper.h"

#include <cmath>
#include <cstdlib>

using platform::Calendar;
using platform::Date;
using Unit = platform::Calendar::Unit;

namespace {

constexpr double secondsPerDay = 86400.0;
constexpr double secondsPerWeek = 604800.0;

Unit unitFor(DateComponentType component)
{
    switch (component) {
    case DateComponentType::second:
        return Unit::Second;
    case DateComponentType::minute:
        return Unit::Minute;
    case DateComponentType::hour:
        return Unit::Hour;
    case DateComponentType::day:
        return Unit::Day;
    case DateComponentType::weekday:
        return Unit::Weekday;
    case DateComponentType::nthWeekday:
        return Unit::WeekdayOrdinal;
    case DateComponentType::week:
        return Unit::WeekOfYear;
    case DateComponentType::month:
        return Unit::Month;
    case DateComponentType::year:
        return Unit::Year;
    }
    // Fallback for a value outside the cases above.
    return Unit::Day;
}

// Rebuilds `date` with the given fields replaced. Values may lie outside a field's normal range,
// such as day 0 or month 13, and the calendar has to carry them over. If it can't form a date, the
// result is the current moment, unlike `adding`, which keeps its input.
Date setting(const Calendar &calendar, Date date, const DateComponentChanges &changes)
{
    Calendar::Components components = calendar.components(DateHelper::componentFlags(), date);
    const std::pair<Unit, std::optional<int>> replacements[]
            = {{Unit::Year, changes.year},     {Unit::Month, changes.month},
               {Unit::Day, changes.day},       {Unit::Hour, changes.hour},
               {Unit::Minute, changes.minute}, {Unit::Second, changes.second}};
    for (const auto &[unit, value] : replacements) {
        // Tests for presence, not for non-zero: startOfDay passes hour 0 as a real replacement.
        if (value)
            components[unit] = value;
    }
    return calendar.date(components).value_or(Date::now());
}

// Calendar arithmetic on dates the calendar cannot handle (far outside its range) leaves the
// date as it is.
Date adding(const Calendar &calendar, Unit unit, int amount, Date date)
{
    return calendar.adding(unit, amount, date).value_or(date);
}

// Rebuilds the date from its week alone, leaving out weekday and time, so the calendar supplies
// the week's start by its own first weekday.
Date startOfWeek(const Calendar &calendar, Date date)
{
    // The week's own year is needed, because it can differ from the calendar year. Under ISO rules
    // 30 December 2024 lies in week 1 of 2025; pairing week 1 with 2024 would land about a year
    // early.
    const Calendar::Components read
            = calendar.components(Unit::YearForWeekOfYear | Unit::WeekOfYear, date);
    Calendar::Components week;
    week.yearForWeekOfYear = read.yearForWeekOfYear;
    week.weekOfYear = read.weekOfYear;
    return calendar.date(week).value_or(date);
}

// Rounds `value` to the nearest multiple of `step` the way the stored values always were:
// integer divisions truncating toward zero.
int nearestStep(int value, int step)
{
    // With step 15, 52 gives 59 / 15 = 3, so 45, while 53 gives 60 / 15 = 4, so 60. The result can
    // thus exceed the field's range. `step` must not be 0.
    return (value + step / 2) / step * step;
}

} // namespace

// The units read by `setting`, matchesComparison and componentValue. It must keep each unit those
// three use, or the field would be missing from what they read.
Calendar::Units DateHelper::componentFlags()
{
    return Unit::Year | Unit::Month | Unit::Day | Unit::WeekOfYear | Unit::Hour | Unit::Minute
            | Unit::Second | Unit::Weekday | Unit::WeekdayOrdinal;
}

Date DateHelper::settingComponents(Date date, const DateComponentChanges &changes)
{
    return setting(Calendar::current(), date, changes);
}

Date DateHelper::dateForType(Date date, DateForType type)
{
    const Calendar current = Calendar::current();
    return dateForType(current, date, type, current);
}

Date DateHelper::dateForType(Date date, DateForType type, const Calendar &calendar)
{
    return dateForType(Calendar::current(), date, type, calendar);
}

// Uses two calendars: `calendar` decides only where a week starts, and `current` does all other
// field reading and arithmetic.
Date DateHelper::dateForType(const Calendar &current, Date date, DateForType type,
                             const Calendar &calendar)
{
    using Kind = DateForType::Kind;
    const auto read = [&](Unit unit) { return current.component(unit, date).value_or(0); };
    switch (type.kind()) {
    case Kind::nearestMinute:
        // A step of 0 has no nearest multiple; the date stays as it is.
        if (type.step() == 0)
            return date;
        // 10:53 with step 15 asks for minute 60, which carries into 11:00.
        return setting(current, date, {.minute = nearestStep(read(Unit::Minute), type.step())});
    case Kind::nearestHour:
        if (type.step() == 0)
            return date;
        // Hour 23 with step 2 gives 24, which carries into midnight of the next day.
        return setting(current, date,
                       {.hour = nearestStep(read(Unit::Hour), type.step()), .minute = 0});
    case Kind::startOfDay:
        return setting(current, date, {.hour = 0, .minute = 0, .second = 0});
    case Kind::endOfDay:
        return setting(current, date, {.hour = 23, .minute = 59, .second = 59});
    case Kind::startOfWeek:
        return startOfWeek(calendar, date);
    case Kind::endOfWeek:
        // Seven calendar days on from the week's start, then one second back, gives 23:59:59 on
        // its last day. Adding days rather than fixed seconds keeps this true across a clock
        // change.
        return ::adding(current, Unit::Second, -1,
                        ::adding(current, Unit::Day, 7, startOfWeek(calendar, date)));
    case Kind::startOfMonth:
        return setting(current, date, {.hour = 0, .minute = 0, .second = 0, .day = 1});
    // Day and month change together: moving only the month of 31 January would ask for 31
    // February. In December the month becomes 13.
    case Kind::endOfMonth:
        // The last day of the month at 00:00:00: day 0 of the next month.
        return setting(
                current, date,
                {.hour = 0, .minute = 0, .second = 0, .day = 0, .month = read(Unit::Month) + 1});
    case Kind::tomorrow:
        return ::adding(current, Unit::Day, 1, date);
    case Kind::yesterday:
        return ::adding(current, Unit::Day, -1, date);
    case Kind::startOfYear:
        return setting(current, date, {.hour = 0, .minute = 0, .second = 0, .day = 1, .month = 1});
    case Kind::endOfYear: {
        // Takes the first moment of the next year, so that one second less is 31 December,
        // 23:59:59.
        const Date nextYear = setting(current, date,
                                      {.hour = 0,
                                       .minute = 0,
                                       .second = 0,
                                       .day = 1,
                                       .month = 1,
                                       .year = read(Unit::Year) + 1});
        return ::adding(current, Unit::Second, -1, nextYear);
    }
    }
    return date;
}

bool DateHelper::matchesComparison(Date date, DateComparisonType comparison)
{
    return matchesComparison(date, comparison, Date::now());
}

// Takes the current moment as an argument, so one call judges against a single `now` and a caller
// can fix it. Kinds that carry their own date ignore it, as do the weekday and weekend tests.
bool DateHelper::matchesComparison(Date date, DateComparisonType comparison, Date now)
{
    using Kind = DateComparisonType::Kind;
    const Calendar calendar = Calendar::current();
    const auto components = [&](Date d) { return calendar.components(componentFlags(), d); };
    const auto sameDay = [&](Date other) {
        const auto a = components(date), b = components(other);
        return a.year == b.year && a.month == b.month && a.day == b.day;
    };
    // The same week number a year apart is not the same week.
    const auto sameWeek = [&](Date other) {
        // The year is deliberately not compared, since a week can span New Year: under ISO rules
        // 30 December 2024 and 2 January 2025 are both in week 1, three days apart.
        return components(date).weekOfYear == components(other).weekOfYear
                && std::fabs(date - other) < secondsPerWeek;
    };
    const auto sameMonth = [&](Date other) {
        const auto a = components(date), b = components(other);
        return a.year == b.year && a.month == b.month;
    };
    const auto sameYear
            = [&](Date other) { return components(date).year == components(other).year; };
    // The relative kinds shift `now` by a calendar unit and then reuse the same-day, week, month
    // or year tests, so varying month lengths and year ends need no extra cases.
    const auto nowAdding
            = [&](Unit unit, int amount) { return ::adding(calendar, unit, amount, now); };
    const auto isWeekend = [&] {
        const auto [lower, upper] = calendar.maximumRange(Unit::Weekday);
        const std::optional<int> weekday = components(date).weekday;
        return weekday == lower || weekday == upper - lower;
    };

    switch (comparison.kind()) {
    case Kind::isSameDay:
        return sameDay(comparison.other());
    case Kind::isSameWeek:
        return sameWeek(comparison.other());
    case Kind::isSameMonth:
        return sameMonth(comparison.other());
    case Kind::isSameYear:
        return sameYear(comparison.other());
    case Kind::isEarlier:
        return date <= comparison.other();
    case Kind::isLater:
        return date >= comparison.other();
    case Kind::isToday:
        return sameDay(now);
    case Kind::isTomorrow:
        return sameDay(nowAdding(Unit::Day, 1));
    case Kind::isYesterday:
        return sameDay(nowAdding(Unit::Day, -1));
    case Kind::isThisWeek:
        return sameWeek(now);
    case Kind::isNextWeek:
        return sameWeek(nowAdding(Unit::WeekOfYear, 1));
    case Kind::isLastWeek:
        return sameWeek(nowAdding(Unit::WeekOfYear, -1));
    case Kind::isThisMonth:
        return sameMonth(now);
    case Kind::isNextMonth:
        return sameMonth(nowAdding(Unit::Month, 1));
    case Kind::isLastMonth:
        return sameMonth(nowAdding(Unit::Month, -1));
    case Kind::isThisYear:
        return sameYear(now);
    case Kind::isNextYear:
        return sameYear(nowAdding(Unit::Year, 1));
    case Kind::isLastYear:
        return sameYear(nowAdding(Unit::Year, -1));
    case Kind::isInTheFuture:
        return date >= now;
    case Kind::isInThePast:
        return date <= now;
    case Kind::isWeekday:
        return !isWeekend();
    case Kind::isWeekend:
        return isWeekend();
    }
    return false;
}

// Measures from `other` to `date`, negative if `date` is earlier. Seconds, minutes and hours are
// elapsed time cut toward zero, so 90 s and -90 s give 1 and -1 minutes. Larger units count
// calendar boundaries instead: from 23:50 to 00:10 is 0 hours but 1 day.
qint64 DateHelper::since(Date date, Date other, DateComponentType component)
{
    const double interval = date - other;
    switch (component) {
    case DateComponentType::second:
        return static_cast<qint64>(std::trunc(interval));
    case DateComponentType::minute:
        return static_cast<qint64>(std::trunc(interval / 60.0));
    case DateComponentType::hour:
        return static_cast<qint64>(std::trunc(interval / 3600.0));
    default:
        break;
    }
    const Calendar calendar = Calendar::current();
    const Unit unit = unitFor(component);
    // Numbers both dates within the era and subtracts; an ordinal the calendar can't give counts
    // as 0.
    return calendar.ordinalityInEra(unit, date).value_or(0)
            - calendar.ordinalityInEra(unit, other).value_or(0);
}

std::optional<int> DateHelper::componentValue(Date date, DateComponentType component)
{
    const Unit unit = unitFor(component);
    // Each unit that unitFor can return is among componentFlags, so the requested field is always
    // one that was asked for.
    return Calendar::current().components(componentFlags(), date)[unit];
}

Date DateHelper::adding(Date date, DateComponentType component, int offset)
{
    // The leading :: is required: inside the class a plain `adding` finds this member, not the
    // file-local helper.
    return ::adding(Calendar::current(), unitFor(component), offset, date);
}

int DateHelper::numberOfDaysInMonth(Date date)
{
    // 0 means the calendar couldn't tell.
    return Calendar::current().numberOfDaysInMonth(date).value_or(0);
}

// Gives the day of the month of the Sunday on or before `date`, whatever weekday the calendar
// starts its weeks with. Wednesday 1 May 2024 has weekday 4, so it goes back 3 days to 28 April
// and returns 28, a day of the previous month.
int DateHelper::firstDayOfWeek(Date date)
{
    const Calendar calendar = Calendar::current();
    const int weekday = calendar.component(Unit::Weekday, date).value_or(1);
    const Date sunday = date.addingTimeInterval(-(weekday - 1) * secondsPerDay);
    return calendar.component(Unit::Day, sunday).value_or(0);
}

// Finds the same Sunday as firstDayOfWeek and moves one week on: for 1 May 2024, from 28 April to
// 5 May, giving 5.
int DateHelper::firstDayOfNextWeek(Date date)
{
    const Calendar calendar = Calendar::current();
    const int weekday = calendar.component(Unit::Weekday, date).value_or(1);
    const Date sunday = date.addingTimeInterval(-(weekday - 1) * secondsPerDay);
    return calendar.component(Unit::Day, sunday.addingTimeInterval(secondsPerWeek)).value_or(0);
}

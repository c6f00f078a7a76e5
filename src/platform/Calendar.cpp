/*
 * Splits dates into calendar fields, builds dates from fields and does date arithmetic by driving
 * an ICU calendar. One table links each unit to its ICU field and its slot in Components, and the
 * lookups and loops work from it. The ICU object doubles as scratch space: even const methods move
 * its time or clear its fields, so a method that depends on a date first sets the time or clears,
 * and one instance must not be used by two threads at once. ICU failures come back as empty
 * optionals.
 */
#include "platform/Calendar.h"

#include "platform/IcuSupport.h"

#include <unicode/calendar.h>
#include <unicode/timezone.h>

#include <array>
#include <cmath>

namespace platform {

namespace {

using Unit = Calendar::Unit;

struct UnitField
{
    Unit unit;
    UCalendarDateFields field;
    std::optional<int> Calendar::Components::*member;
};

// Week-based units first: when a date is built they are set before year, month and day, so that
// those, set later, decide the day whenever they are given (ICU resolves by the newest fields).
constexpr std::array<UnitField, 11> unitFields = {{
        {Unit::YearForWeekOfYear, UCAL_YEAR_WOY, &Calendar::Components::yearForWeekOfYear},
        {Unit::WeekOfYear, UCAL_WEEK_OF_YEAR, &Calendar::Components::weekOfYear},
        {Unit::Weekday, UCAL_DAY_OF_WEEK, &Calendar::Components::weekday},
        {Unit::WeekdayOrdinal, UCAL_DAY_OF_WEEK_IN_MONTH, &Calendar::Components::weekdayOrdinal},
        {Unit::Era, UCAL_ERA, &Calendar::Components::era},
        {Unit::Year, UCAL_YEAR, &Calendar::Components::year},
        {Unit::Month, UCAL_MONTH, &Calendar::Components::month},
        {Unit::Day, UCAL_DATE, &Calendar::Components::day},
        {Unit::Hour, UCAL_HOUR_OF_DAY, &Calendar::Components::hour},
        {Unit::Minute, UCAL_MINUTE, &Calendar::Components::minute},
        {Unit::Second, UCAL_SECOND, &Calendar::Components::second},
}};

const UnitField &unitField(Unit unit)
{
    // Expects a single unit with a row in the table. A new enumerator needs a row too, since
    // running off the end of the loop is undefined behaviour.
    for (const UnitField &entry : unitFields) {
        if (entry.unit == unit)
            return entry;
    }
    Q_UNREACHABLE();
}

// ICU counts months from 0; Components and callers count them from 1.
int fromIcuValue(Unit unit, int32_t value)
{
    return unit == Unit::Month ? value + 1 : value;
}

int32_t toIcuValue(Unit unit, int value)
{
    return unit == Unit::Month ? value - 1 : value;
}

std::unique_ptr<icu::Calendar> createIcuCalendar(const TimeZone &timeZone, const Locale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    // createInstance adopts the time zone object, so it is not freed here, even when the call
    // fails.
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(
            icu::TimeZone::createTimeZone(icu_support::toUnicode(timeZone.id())),
            icu_support::toIcuLocale(locale.name()), status));
    if (U_FAILURE(status) || !calendar) {
        // Only a broken ICU installation gets here: fall back to the root locale's calendar.
        status = U_ZERO_ERROR;
        // getGMT() returns a shared zone that ICU owns; the clone gives createInstance one it may
        // adopt.
        calendar.reset(icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(),
                                                     icu::Locale::getRoot(), status));
    }
    // Lenient mode rolls out-of-range fields over instead of failing: in the Gregorian calendar,
    // month 13 goes in as ICU's 12 and comes out as January of the next year.
    calendar->setLenient(true);
    return calendar;
}

} // namespace

struct Calendar::Private
{
    // The unique_ptr does not pass constness on, which is what lets const methods change this
    // calendar.
    std::unique_ptr<icu::Calendar> calendar;
};

std::optional<int> &Calendar::Components::operator[](Unit unit)
{
    return this->*unitField(unit).member;
}

const std::optional<int> &Calendar::Components::operator[](Unit unit) const
{
    return this->*unitField(unit).member;
}

Calendar Calendar::current()
{
    // Creating an ICU calendar reads locale data; cloning one is cheap. Keep one prototype per
    // thread for the zone and locale seen last.
    struct Prototype
    {
        TimeZone timeZone;
        Locale locale;
        std::unique_ptr<icu::Calendar> calendar;
    };
    thread_local Prototype prototype;
    const TimeZone timeZone = TimeZone::current();
    const Locale locale = Locale::current(Locale::Category::Time);
    // Zone and locale are compared on each call, so a changed setting rebuilds the prototype at
    // the next call on this thread.
    if (!prototype.calendar || prototype.timeZone != timeZone || prototype.locale != locale)
        prototype = {timeZone, locale, createIcuCalendar(timeZone, locale)};
    auto clone = std::make_unique<Private>();
    // The caller gets its own clone, because using a Calendar changes its ICU object and must not
    // disturb the prototype.
    clone->calendar.reset(prototype.calendar->clone());
    return Calendar(timeZone, locale, std::move(clone));
}

Calendar::Calendar(const TimeZone &timeZone, const Locale &locale)
    : m_timeZone(timeZone), m_locale(locale), d(std::make_unique<Private>())
{
    d->calendar = createIcuCalendar(timeZone, locale);
}

// Takes over a calendar that must already match the given zone and locale; nothing here checks
// that.
Calendar::Calendar(const TimeZone &timeZone, const Locale &locale,
                   std::unique_ptr<Private> calendar)
    : m_timeZone(timeZone), m_locale(locale), d(std::move(calendar))
{ }

Calendar::Calendar(const Calendar &other)
    : m_timeZone(other.m_timeZone), m_locale(other.m_locale), d(std::make_unique<Private>())
{
    // Copies are deep, so the two never share scratch state. The source must still own its
    // calendar, that is, not have been moved from.
    d->calendar.reset(other.d->calendar->clone());
}

Calendar &Calendar::operator=(const Calendar &other)
{
    if (this != &other) {
        m_timeZone = other.m_timeZone;
        m_locale = other.m_locale;
        if (!d) // moved from
            d = std::make_unique<Private>();
        d->calendar.reset(other.d->calendar->clone());
    }
    return *this;
}

Calendar::Calendar(Calendar &&other) noexcept = default;
Calendar &Calendar::operator=(Calendar &&other) noexcept = default;
// Defaulted at a point where Private is complete, as unique_ptr needs that to delete it.
Calendar::~Calendar() = default;

int Calendar::firstWeekday() const
{
    UErrorCode status = U_ZERO_ERROR;
    return d->calendar->getFirstDayOfWeek(status);
}

int Calendar::minimumDaysInFirstWeek() const
{
    return d->calendar->getMinimalDaysInFirstWeek();
}

Calendar::Components Calendar::components(Units units, Date date) const
{
    Components result;
    UErrorCode status = U_ZERO_ERROR;
    d->calendar->setTime(icu_support::toUDate(date), status);
    if (U_FAILURE(status))
        return result;
    for (const UnitField &entry : unitFields) {
        if (!units.testFlag(entry.unit))
            continue;
        // ICU calls do nothing once the status holds an error, so without this reset one failed
        // field would leave all later ones empty.
        status = U_ZERO_ERROR;
        const int32_t value = d->calendar->get(entry.field, status);
        if (U_SUCCESS(status))
            result.*entry.member = fromIcuValue(entry.unit, value);
    }
    return result;
}

std::optional<int> Calendar::component(Unit unit, Date date) const
{
    return components(unit, date)[unit];
}

std::optional<Date> Calendar::date(const Components &components) const
{
    // Drops what earlier calls left behind. Fields the caller omits then take ICU's defaults: in
    // the Gregorian calendar, hour 9 alone gives 09:00 on 1 January 1970.
    d->calendar->clear();
    for (const UnitField &entry : unitFields) {
        if (const std::optional<int> &value = components.*entry.member)
            d->calendar->set(entry.field, toIcuValue(entry.unit, *value));
    }
    UErrorCode status = U_ZERO_ERROR;
    const UDate millis = d->calendar->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return icu_support::fromUDate(millis);
}

std::optional<Date> Calendar::adding(Unit unit, int amount, Date date) const
{
    UErrorCode status = U_ZERO_ERROR;
    d->calendar->setTime(icu_support::toUDate(date), status);
    // The amount is a difference, so months need no shift by one. ICU pins the day to the target
    // month: 31 January plus one month is the last day of February. A failure in any of these
    // calls carries through to the one check below.
    d->calendar->add(unitField(unit).field, amount, status);
    const UDate millis = d->calendar->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return icu_support::fromUDate(millis);
}

std::optional<qint64> Calendar::ordinalityInEra(Unit unit, Date date) const
{
    UErrorCode status = U_ZERO_ERROR;
    const UDate millis = icu_support::toUDate(date);
    d->calendar->setTime(millis, status);
    // These fields must be read before clear() below wipes them.
    const int32_t era = d->calendar->get(UCAL_ERA, status);
    const int32_t julianDay = d->calendar->get(UCAL_JULIAN_DAY, status);
    const int32_t yearInEra = d->calendar->get(UCAL_YEAR, status);

    // The era's first day at midnight.
    d->calendar->clear();
    d->calendar->set(UCAL_ERA, era);
    d->calendar->set(UCAL_YEAR, 1);
    d->calendar->set(UCAL_DAY_OF_YEAR, 1);
    const UDate eraStart = d->calendar->getTime(status);
    const int32_t eraStartJulianDay = d->calendar->get(UCAL_JULIAN_DAY, status);
    const int32_t eraStartWeekday = d->calendar->get(UCAL_DAY_OF_WEEK, status);
    if (U_FAILURE(status))
        return std::nullopt;

    // Julian day numbers change at local midnight, so this counts calendar days whatever the clock
    // changes; the era's first day is 1.
    const qint64 day = qint64(julianDay) - eraStartJulianDay + 1;
    switch (unit) {
    case Unit::Era:
        return era;
    case Unit::Year:
    case Unit::YearForWeekOfYear:
        return yearInEra;
    case Unit::Day:
    case Unit::Weekday:
        return day;
    case Unit::WeekdayOrdinal:
        return (day - 1) / 7 + 1;
    case Unit::WeekOfYear: {
        // Weeks begin on the first weekday; the era's first week may be a short one.
        const int lead = (eraStartWeekday - firstWeekday() + 7) % 7;
        return (day - 1 + lead) / 7 + 1;
    }
    case Unit::Month: {
        // Counts whole months from the calendar's current time, so it relies on the calendar still
        // standing at the era's start. It also moves the calendar forward.
        const int32_t months = d->calendar->fieldDifference(millis, UCAL_MONTH, status);
        if (U_FAILURE(status))
            return std::nullopt;
        return qint64(months) + 1;
    }
    case Unit::Hour:
        // Elapsed time rather than clock readings: 90 minutes after the start is 1.5, floored to
        // 1, so hour 2. The result is 64-bit because the seconds of two thousand years overflow 32
        // bits.
        return qint64(std::floor((millis - eraStart) / 3600000.0)) + 1;
    case Unit::Minute:
        return qint64(std::floor((millis - eraStart) / 60000.0)) + 1;
    case Unit::Second:
        return qint64(std::floor((millis - eraStart) / 1000.0)) + 1;
    }
    return std::nullopt;
}

std::optional<int> Calendar::numberOfDaysInMonth(Date date) const
{
    UErrorCode status = U_ZERO_ERROR;
    d->calendar->setTime(icu_support::toUDate(date), status);
    const int32_t first = d->calendar->getActualMinimum(UCAL_DATE, status);
    // The actual maximum depends on the month just set: 29 for February 2024, hence 29 - 1 + 1 =
    // 29 days.
    const int32_t last = d->calendar->getActualMaximum(UCAL_DATE, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return last - first + 1;
}

std::pair<int, int> Calendar::maximumRange(Unit unit) const
{
    const UCalendarDateFields field = unitField(unit).field;
    const int lower = d->calendar->getMinimum(field);
    // The upper bound is exclusive and no date is involved: hours give {0, 24}. Gregorian months
    // run 0 to 11 in ICU, so {0, 12} is shifted to {1, 13}.
    const int upper = d->calendar->getMaximum(field) + 1;
    if (unit == Unit::Month)
        return {lower + 1, upper + 1};
    return {lower, upper};
}

} // namespace platform

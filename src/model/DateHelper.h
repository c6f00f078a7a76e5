#pragma once

#include "model/DateComparisonType.h"
#include "model/DateForType.h"
#include "model/DateFormatType.h"

#include "platform/Calendar.h"
#include "platform/Date.h"
#include "platform/DateFormatter.h"
#include "platform/Locale.h"
#include "platform/NumberFormatter.h"
#include "platform/TimeZone.h"

#include <QString>
#include <QtGlobal>

#include <map>
#include <optional>

// A calendar unit of DateHelper::since, componentValue and adding.
enum class DateComponentType { second, minute, hour, day, weekday, nthWeekday, week, month, year };

// A named display form of a date (DateHelper::styledString). `short_` and `long_` carry a
// trailing underscore because `short` and `long` are C++ keywords.
enum class DateStyleType {
    short_,
    medium,
    long_,
    full,
    ordinalDay,
    weekday,
    shortWeekday,
    veryShortWeekday,
    month,
    shortMonth,
    veryShortMonth,
};

// The zone a fixed format is written and read in.
enum class TimeZoneType { local, utc };

// The phrases of DateHelper::relativeTimeString, Past and Future alternating.
enum class RelativeTimeStringType {
    nowPast,
    nowFuture,
    secondsPast,
    secondsFuture,
    oneMinutePast,
    oneMinuteFuture,
    minutesPast,
    minutesFuture,
    oneHourPast,
    oneHourFuture,
    hoursPast,
    hoursFuture,
    oneDayPast,
    oneDayFuture,
    daysPast,
    daysFuture,
    oneWeekPast,
    oneWeekFuture,
    weeksPast,
    weeksFuture,
    oneMonthPast,
    oneMonthFuture,
    monthsPast,
    monthsFuture,
    oneYearPast,
    oneYearFuture,
    yearsPast,
    yearsFuture,
};

// The components DateHelper::settingComponents replaces; an absent one keeps the date's own.
// Use designated initialisers: settingComponents(date, {.hour = 0, .minute = 0, .second = 0}).
struct DateComponentChanges
{
    std::optional<int> hour = std::nullopt;
    std::optional<int> minute = std::nullopt;
    std::optional<int> second = std::nullopt;
    std::optional<int> day = std::nullopt;
    std::optional<int> month = std::nullopt;
    std::optional<int> year = std::nullopt;
};

// The date functions every window and model class uses: calendar bounds and arithmetic in the
// user's calendar (time zone, locale, first weekday, as they are at the moment of the call),
// formatting and parsing through the one process-wide formatter cache, and relative phrases.
// "Now" is always platform::Date::now(), that is platform::Clock.
class DateHelper
{
public:
    // --- Calendar ---------------------------------------------------------------------------

    // Year, month, day, week of year, hour, minute, second, weekday and weekday ordinal: the
    // units a date's components are read with. No fraction of a second, so every date rebuilt
    // from them has whole seconds.
    static platform::Calendar::Units componentFlags();

    // The date with the given components replaced (values out of range carry: day 0 is the last
    // day of the previous month); the current moment when the calendar cannot build the date.
    static platform::Date settingComponents(platform::Date date,
                                            const DateComponentChanges &changes);

    // Only startOfWeek and endOfWeek read `calendar`; every other case uses the current calendar.
    static platform::Date dateForType(platform::Date date, DateForType type,
                                      const platform::Calendar &calendar);
    static platform::Date dateForType(platform::Date date, DateForType type);
    static platform::Date startOfDay(platform::Date date)
    {
        return dateForType(date, DateForType::startOfDay);
    }

    static bool matchesComparison(platform::Date date, DateComparisonType comparison);
    // The same with `now` standing for the current moment, for callers that read it once.
    static bool matchesComparison(platform::Date date, DateComparisonType comparison,
                                  platform::Date now);

    // `date` minus `other` in whole units: seconds, minutes and hours from the interval
    // (truncated toward zero), the larger units as the difference of their ordinals in the era.
    static qint64 since(platform::Date date, platform::Date other, DateComponentType component);
    static std::optional<int> componentValue(platform::Date date, DateComponentType component);
    static platform::Date adding(platform::Date date, DateComponentType component, int offset);
    static int numberOfDaysInMonth(platform::Date date);
    // The day of month of the week's Sunday (the date moved back by whole 86400 s days).
    static int firstDayOfWeek(platform::Date date);
    static int firstDayOfNextWeek(platform::Date date);

    // --- Formatting and parsing ---------------------------------------------------------------

    // A shared, lenient formatter from the process-wide cache; use it, never reconfigure it.
    static const platform::DateFormatter &cachedFormatter(const QString &pattern,
                                                          const platform::TimeZone &timeZone,
                                                          const platform::Locale &locale);
    static const platform::DateFormatter &
    cachedStyleFormatter(platform::DateFormatter::Style dateStyle,
                         platform::DateFormatter::Style timeStyle, bool relative,
                         const platform::TimeZone &timeZone, const platform::Locale &locale);
    // The ordinal number formatter of the current locale.
    static const platform::NumberFormatter &ordinalFormatter();

    static QString styledString(platform::Date date, DateStyleType style);
    static QString styleFormattedString(platform::Date date,
                                        platform::DateFormatter::Style dateStyle,
                                        platform::DateFormatter::Style timeStyle, bool relative,
                                        const platform::TimeZone &timeZone,
                                        const platform::Locale &locale);
    static QString formattedString(platform::Date date, const DateFormatType &format,
                                   TimeZoneType timeZone, const platform::Locale &locale);
    static std::optional<platform::Date> initFromString(const QString &text,
                                                        const DateFormatType &format,
                                                        TimeZoneType timeZone,
                                                        const platform::Locale &locale);
    static platform::TimeZone timeZone(TimeZoneType type);

    // --- Relative phrases ---------------------------------------------------------------------

    // How far `date` lies from now ("just now", "5 minutes ago", "next week"). Phrases in
    // `phrases` replace the translated defaults; a phrase that takes a number keeps its "%.f".
    static QString
    relativeTimeString(platform::Date date,
                       const std::optional<std::map<RelativeTimeStringType, QString>> &phrases
                       = std::nullopt);
    // The English default of a phrase, which is also its translation key.
    static const char *defaultText(RelativeTimeStringType type);

private:
    // `current` is the current calendar, `calendar` the one the week cases read.
    static platform::Date dateForType(const platform::Calendar &current, platform::Date date,
                                      DateForType type, const platform::Calendar &calendar);
};

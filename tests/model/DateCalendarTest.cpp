/*
 * Checks the calendar arithmetic of DateHelper: bounds of days, weeks, months and years, rounding,
 * replacing and adding components, comparisons, and counts of units between two dates. Tables of
 * rows feed the TEST_P bodies, while plain TESTs cover cases that need their own zone, locale or
 * calendar. The user's zone and locale are shared state, so a test puts a UserSetting or
 * ScopedEnvironment in place before it calls DateHelper. Expected dates are built with an explicit
 * zone, which keeps them independent of that setting and of the machine running the tests.
 */
#include "model/DateHelper.h"

#include "DateTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

using platform::Date;
using tikora::test::UserSetting;
using tikora::test::wallTime;

namespace {

// The daylight-saving loop below compares this pointer itself, not the text it points to.
constexpr const char *berlin = "Europe/Berlin";

// One row of the bound tables: dateForType(date, type) has to give expected for a user in Berlin.
struct BoundCase
{
    // Ends up in the test's name, so it has to be unique within its instantiation and, once spaces
    // are replaced, hold nothing but letters, digits and underscores; GoogleTest refuses other
    // names.
    const char *name;
    Date date;
    DateForType type;
    Date expected;

    // GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
    // failing row would be shown as raw bytes.
    friend void PrintTo(const BoundCase &c, std::ostream *out) { *out << c.name; }
};

// GoogleTest builds a new fixture for each row, so the setting is in place before the body runs.
// The rows themselves are built earlier, when the tests are registered, and can't rely on it.
class DateBounds : public testing::TestWithParam<BoundCase>
{
protected:
    UserSetting user{berlin, "en_US.UTF-8"};
};

// Runs for the rows of the three DateBounds tables below. No calendar is passed, so the result
// rests on the user's setting alone.
TEST_P(DateBounds, GivesTheCalendarBoundInTheUsersZone)
{
    const BoundCase &c = GetParam();
    const Date result = DateHelper::dateForType(c.date, c.type);
    EXPECT_EQ(result, c.expected) << c.name << ": got " << result.debugString().toStdString();
}

// Berlin wall time, midnight unless a time is given. The zone is named explicitly because the
// tables call this while no fixture exists, and because tests with a New York user still need
// Berlin dates.
Date b(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return wallTime(berlin, y, mo, d, h, mi, s, ms);
}

// The ends differ in kind: endOfDay and endOfYear give the last second, 23:59:59, but endOfMonth
// gives midnight at the start of the last day. Its result can therefore lie before the input: 31
// January 23:30 gives 31 January 00:00. The new year row makes sure that the first instant of 2023
// counts as 2023 and not as the year before.
INSTANTIATE_TEST_SUITE_P(DayMonthYear, DateBounds,
                         testing::Values(
                                 // Setting components drops the fraction of a second.
                                 BoundCase{"startOfDay", b(2024, 2, 10, 14, 35, 20, 750),
                                           DateForType::startOfDay, b(2024, 2, 10)},
                                 BoundCase{"endOfDay", b(2024, 2, 10, 14, 35, 20, 750),
                                           DateForType::endOfDay, b(2024, 2, 10, 23, 59, 59)},
                                 BoundCase{"startOfMonth", b(2024, 2, 10, 14, 35),
                                           DateForType::startOfMonth, b(2024, 2, 1)},
                                 // The last day of the month at midnight, leap day included.
                                 BoundCase{"endOfMonth leap", b(2024, 2, 10, 14, 35),
                                           DateForType::endOfMonth, b(2024, 2, 29)},
                                 BoundCase{"endOfMonth plain", b(2023, 2, 10),
                                           DateForType::endOfMonth, b(2023, 2, 28)},
                                 BoundCase{"endOfMonth December", b(2023, 12, 5, 8),
                                           DateForType::endOfMonth, b(2023, 12, 31)},
                                 BoundCase{"endOfMonth of its last day", b(2024, 1, 31, 23, 30),
                                           DateForType::endOfMonth, b(2024, 1, 31)},
                                 BoundCase{"startOfYear", b(2023, 7, 4, 9),
                                           DateForType::startOfYear, b(2023, 1, 1)},
                                 BoundCase{"endOfYear", b(2023, 7, 4, 9), DateForType::endOfYear,
                                           b(2023, 12, 31, 23, 59, 59)},
                                 BoundCase{"endOfYear on new year", b(2023, 1, 1),
                                           DateForType::endOfYear, b(2023, 12, 31, 23, 59, 59)},
                                 // Adding days keeps the time of day and its milliseconds.
                                 BoundCase{"tomorrow", b(2024, 2, 28, 10, 0, 0, 500),
                                           DateForType::tomorrow, b(2024, 2, 29, 10, 0, 0, 500)},
                                 BoundCase{"yesterday", b(2024, 3, 1, 10), DateForType::yesterday,
                                           b(2024, 2, 29, 10)}),
                         [](const auto &test) {
                             // Spaces are not allowed in GoogleTest names, so "endOfMonth leap" is
                             // registered as "endOfMonth_leap". Other punctuation is not replaced
                             // here.
                             std::string name = test.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// Rounding looks at the one unit and ignores the smaller ones. 10:07:45 has minute 7, and 7 / 5 =
// 1.4 rounds to 1, giving 10:05:45 although 10:10 is nearer in time. Likewise 10:40:30 to the hour
// stays at 10, with minutes zeroed and seconds kept. Halves go up: hour 23 in steps of 2 is 11.5,
// so 12 steps, hour 24, which is 00:00:05 the next day. A step of 0 returns the date untouched,
// fraction included.
INSTANTIATE_TEST_SUITE_P(
        NearestStep, DateBounds,
        testing::Values(BoundCase{"minute5 down", b(2024, 5, 6, 10, 7, 45),
                                  DateForType::nearestMinute(5), b(2024, 5, 6, 10, 5, 45)},
                        BoundCase{"minute5 up", b(2024, 5, 6, 10, 8, 0),
                                  DateForType::nearestMinute(5), b(2024, 5, 6, 10, 10, 0)},
                        // Minute 60 carries into the next hour.
                        BoundCase{"minute5 carries", b(2024, 5, 6, 10, 58, 10),
                                  DateForType::nearestMinute(5), b(2024, 5, 6, 11, 0, 10)},
                        BoundCase{"minute15", b(2024, 5, 6, 10, 7, 30),
                                  DateForType::nearestMinute(15), b(2024, 5, 6, 10, 0, 30)},
                        BoundCase{"minute1 drops fraction", b(2024, 5, 6, 10, 7, 30, 900),
                                  DateForType::nearestMinute(1), b(2024, 5, 6, 10, 7, 30)},
                        BoundCase{"minute0 unchanged", b(2024, 5, 6, 10, 7, 30, 900),
                                  DateForType::nearestMinute(0), b(2024, 5, 6, 10, 7, 30, 900)},
                        BoundCase{"hour1", b(2024, 5, 6, 10, 40, 30), DateForType::nearestHour(1),
                                  b(2024, 5, 6, 10, 0, 30)},
                        BoundCase{"hour2 carries into next day", b(2024, 5, 6, 23, 30, 5),
                                  DateForType::nearestHour(2), b(2024, 5, 7, 0, 0, 5)}),
        [](const auto &test) {
            std::string name = test.param.name;
            std::replace(name.begin(), name.end(), ' ', '_');
            return name;
        });

// Daylight-saving days: Berlin springs forward on 31 March 2024 (02:00 -> 03:00) and falls back
// on 27 October 2024 (03:00 -> 02:00).
INSTANTIATE_TEST_SUITE_P(
        DaylightSaving, DateBounds,
        testing::Values(BoundCase{"spring startOfDay", b(2024, 3, 31, 12), DateForType::startOfDay,
                                  b(2024, 3, 31)},
                        BoundCase{"spring endOfDay", b(2024, 3, 31, 12), DateForType::endOfDay,
                                  b(2024, 3, 31, 23, 59, 59)},
                        BoundCase{"spring tomorrow", b(2024, 3, 30, 12), DateForType::tomorrow,
                                  b(2024, 3, 31, 12)},
                        BoundCase{"fall startOfDay", b(2024, 10, 27, 12), DateForType::startOfDay,
                                  b(2024, 10, 27)},
                        BoundCase{"fall endOfDay", b(2024, 10, 27, 1), DateForType::endOfDay,
                                  b(2024, 10, 27, 23, 59, 59)},
                        BoundCase{"fall yesterday", b(2024, 10, 28, 12), DateForType::yesterday,
                                  b(2024, 10, 27, 12)},
                        BoundCase{"month over spring", b(2024, 3, 31, 12),
                                  DateForType::startOfMonth, b(2024, 3, 1)}),
        [](const auto &test) {
            std::string name = test.param.name;
            std::replace(name.begin(), name.end(), ' ', '_');
            return name;
        });

// Measures the two changeover days in real seconds, in two zones whose changes fall on different
// dates, so a fixed day of 86400 seconds fails here.
TEST(DateDaylightSaving, DaysAreTwentyThreeAndTwentyFiveHoursLong)
{
    for (const char *zone : {berlin, "America/New_York"}) {
        UserSetting user(zone, "en_US.UTF-8");
        // A pointer comparison, which works because the list above holds the very same constant.
        // Writing "Europe/Berlin" there as a literal could make it false.
        const bool europe = zone == berlin;
        // Noon lies well clear of the changeover, so the wall time exists exactly once on each of
        // these days. New York changes on 10 March and 3 November.
        const Date spring = wallTime(zone, 2024, 3, europe ? 31 : 10, 12);
        const Date fall = wallTime(zone, 2024, europe ? 10 : 11, europe ? 27 : 3, 12);
        // endOfDay is the last second and not the next midnight, so one second is added to get the
        // full length: 82799 + 1 = 82800 = 23 * 3600 in spring.
        const auto length = [](Date day) {
            return DateHelper::dateForType(day, DateForType::endOfDay)
                    - DateHelper::dateForType(day, DateForType::startOfDay) + 1;
        };
        EXPECT_EQ(length(spring), 23 * 3600) << zone;
        EXPECT_EQ(length(fall), 25 * 3600) << zone;
        // Noon to noon spans the changeover during the night, so the same wall time a day earlier
        // is 23 or 25 hours away, not 24.
        EXPECT_EQ(DateHelper::dateForType(spring, DateForType::yesterday), spring - 23 * 3600)
                << zone;
        EXPECT_EQ(DateHelper::dateForType(fall, DateForType::yesterday), fall - 25 * 3600) << zone;
        // Only 23 hours have passed, yet it counts as one day; dividing the seconds by 86400 would
        // give 0.
        EXPECT_EQ(DateHelper::since(spring, DateHelper::dateForType(spring, DateForType::yesterday),
                                    DateComponentType::day),
                  1);
    }
}

// A start of day can't be taken as 00:00 without looking at the zone, since here that time does
// not exist.
TEST(DateDaylightSaving, DayWhoseMidnightIsSkippedStartsAtItsFirstInstant)
{
    // Chile moved its clocks from 00:00 to 01:00 on 11 September 2022.
    const char *santiago = "America/Santiago";
    UserSetting user(santiago, "es_CL.UTF-8");
    const Date noon = wallTime(santiago, 2022, 9, 11, 12);
    // Going back twelve hours from noon would be wrong as well: it lands on 10 September at 23:00,
    // because this day begins just eleven hours before its noon.
    EXPECT_EQ(DateHelper::dateForType(noon, DateForType::startOfDay),
              wallTime(santiago, 2022, 9, 11, 1));
}

TEST(DateDaylightSaving, SettingATimeInTheSkippedHourMovesPastTheGap)
{
    UserSetting user(berlin, "en_US.UTF-8");
    // 02:30 does not exist on this day. The result is moved on by the length of the gap, one hour,
    // and keeps its minutes: 03:30, not 03:00.
    const Date result
            = DateHelper::settingComponents(b(2024, 3, 31, 12), {.hour = 2, .minute = 30});
    EXPECT_EQ(result, b(2024, 3, 31, 3, 30));
}

// One row of the week table. The expected end is not stored; the test derives it from start.
struct WeekCase
{
    // Passed to UserSetting; it decides whether the week starts on Sunday or Monday.
    const char *locale;
    Date date;
    Date start;

    // These rows have no name and the table no name generator, so GoogleTest numbers the tests.
    // This text is what tells a reader which locale and date failed.
    friend void PrintTo(const WeekCase &c, std::ostream *out)
    {
        *out << c.locale << " " << c.date.debugString().toStdString();
    }
};

// Holds no setting, unlike DateBounds, because the locale changes from row to row and is set in
// the test body.
class WeekBounds : public testing::TestWithParam<WeekCase>
{
};

TEST_P(WeekBounds, StartOnTheLocalesFirstWeekday)
{
    const WeekCase &c = GetParam();
    UserSetting user(berlin, c.locale);
    // Taken after the UserSetting above, so that it carries this row's locale; fetched earlier it
    // would describe whatever was set before. Both bounds are then worked out with the same
    // calendar.
    const platform::Calendar calendar = platform::Calendar::current();
    const Date start = DateHelper::dateForType(c.date, DateForType::startOfWeek, calendar);
    const Date end = DateHelper::dateForType(c.date, DateForType::endOfWeek, calendar);
    EXPECT_EQ(start, c.start) << c.locale << " got " << start.debugString().toStdString();
    // Seven calendar days later, less one second: Sunday or Saturday 23:59:59.
    const Date nextStart = DateHelper::adding(c.start, DateComponentType::day, 7);
    // The end is checked against the expected start, not the computed one, so an error in start
    // can't hide one in end. Calendar days matter: the week of 25 March 2024 has 167 hours, and
    // adding 7 * 86400 seconds would overshoot by one.
    EXPECT_EQ(end, nextStart - 1) << c.locale << " got " << end.debugString().toStdString();
}

// The same dates appear under different locales to show that the locale alone moves the start.
// Starts may fall in the previous year: 4 January 2025 gives 30 December 2024, so a week start
// can't be built from the date's own year.
INSTANTIATE_TEST_SUITE_P(
        Locales, WeekBounds,
        testing::Values(
                // Wednesday 13 March 2024.
                WeekCase{"en_US.UTF-8", b(2024, 3, 13, 15), b(2024, 3, 10)},
                WeekCase{"de_DE.UTF-8", b(2024, 3, 13, 15), b(2024, 3, 11)},
                WeekCase{"en_GB.UTF-8", b(2024, 3, 13, 15), b(2024, 3, 11)},
                // A Sunday: the first day of a Sunday week, the last of a Monday week.
                WeekCase{"en_US.UTF-8", b(2024, 3, 17, 9), b(2024, 3, 17)},
                WeekCase{"de_DE.UTF-8", b(2024, 3, 17, 9), b(2024, 3, 11)},
                // Weeks across the change of year (week 1 of 2025 in both locales).
                WeekCase{"en_US.UTF-8", b(2024, 12, 31, 12), b(2024, 12, 29)},
                WeekCase{"de_DE.UTF-8", b(2024, 12, 31, 12), b(2024, 12, 30)},
                WeekCase{"de_DE.UTF-8", b(2025, 1, 4, 12), b(2024, 12, 30)},
                // 1 January 2022, a Saturday: week 1 of 2022 in en_US, week 52 of 2021 in de_DE.
                WeekCase{"en_US.UTF-8", b(2022, 1, 1, 12), b(2021, 12, 26)},
                WeekCase{"de_DE.UTF-8", b(2022, 1, 1, 12), b(2021, 12, 27)},
                // The week holding the spring-forward day.
                WeekCase{"de_DE.UTF-8", b(2024, 3, 31, 12), b(2024, 3, 25)}));

// Shows which argument wins: a calendar passed in decides the first weekday, while day bounds keep
// to the user's zone.
TEST(WeekBoundsCalendar, OnlyTheWeekCasesReadTheGivenCalendar)
{
    UserSetting user(berlin, "en_US.UTF-8");
    // Same zone as the user, so that the locale is the only difference between the next two
    // results.
    const platform::Calendar german(platform::TimeZone(QString::fromLatin1(berlin)),
                                    platform::Locale(QStringLiteral("de_DE")));
    const Date wednesday = b(2024, 3, 13, 15);
    // The user's en_US week would start on Sunday 10; the German calendar moves it to Monday 11.
    // The call after it, without a calendar, falls back to the user's week.
    EXPECT_EQ(DateHelper::dateForType(wednesday, DateForType::startOfWeek, german), b(2024, 3, 11));
    EXPECT_EQ(DateHelper::dateForType(wednesday, DateForType::startOfWeek), b(2024, 3, 10));
    // A calendar in another zone does not move the day bounds.
    const platform::Calendar tokyo(platform::TimeZone(QStringLiteral("Asia/Tokyo")),
                                   platform::Locale(QStringLiteral("en_US")));
    // 15:00 in Berlin is 23:00 in Tokyo, still the 13th there, but Tokyo's midnight would be 12
    // March 16:00 in Berlin. The two answers therefore differ, and the Berlin one is expected.
    EXPECT_EQ(DateHelper::dateForType(wednesday, DateForType::startOfDay, tokyo), b(2024, 3, 13));
}

// Changes the setting several times within one process, so a zone or locale remembered from the
// first use would fail the later blocks.
TEST(DateUserSetting, AChangedZoneOrLocaleTakesEffectAtOnce)
{
    // Chosen to fall on different days: 04:00 on 13 March in Berlin, but 23:00 on 12 March in New
    // York.
    const Date instant = wallTime("UTC", 2024, 3, 13, 3);
    {
        UserSetting user(berlin, "en_US.UTF-8");
        EXPECT_EQ(DateHelper::dateForType(instant, DateForType::startOfDay), b(2024, 3, 13));
    }
    {
        // The block before has ended its setting, so the two never overlap.
        UserSetting user("America/New_York", "en_US.UTF-8");
        EXPECT_EQ(DateHelper::dateForType(instant, DateForType::startOfDay),
                  wallTime("America/New_York", 2024, 3, 12));
        EXPECT_EQ(DateHelper::dateForType(instant, DateForType::startOfWeek),
                  wallTime("America/New_York", 2024, 3, 10));
    }
    {
        // Only the locale differs from the block above. The week start moves from Sunday 10 to
        // Monday 11 for the same instant and zone.
        UserSetting user("America/New_York", "de_DE.UTF-8");
        EXPECT_EQ(DateHelper::dateForType(instant, DateForType::startOfWeek),
                  wallTime("America/New_York", 2024, 3, 11));
    }
}

// Sets the variables one at a time instead of through UserSetting, because the point is which of
// them takes precedence.
TEST(DateUserSetting, LangDecidesWhenNoLcVariableIsSet)
{
    tikora::test::ScopedEnvironment zone("TZ", berlin);
    // Under POSIX an empty locale variable counts as unset. Clearing LC_ALL and LC_TIME keeps
    // values from the surrounding environment from hiding LANG.
    tikora::test::ScopedEnvironment all("LC_ALL", "");
    tikora::test::ScopedEnvironment time("LC_TIME", "");
    const Date wednesday = b(2024, 3, 13, 15);
    {
        tikora::test::ScopedEnvironment lang("LANG", "de_DE.UTF-8");
        EXPECT_EQ(DateHelper::dateForType(wednesday, DateForType::startOfWeek), b(2024, 3, 11));
    }
    {
        tikora::test::ScopedEnvironment lang("LANG", "en_US.UTF-8");
        EXPECT_EQ(DateHelper::dateForType(wednesday, DateForType::startOfWeek), b(2024, 3, 10));
        // LC_TIME overrides LANG for dates.
        tikora::test::ScopedEnvironment time2("LC_TIME", "en_GB.UTF-8");
        // LANG still says en_US, with its Sunday start; the Monday result can come only from
        // LC_TIME.
        EXPECT_EQ(DateHelper::dateForType(wednesday, DateForType::startOfWeek), b(2024, 3, 11));
    }
}

// A component is not clamped to its range: the excess or shortfall moves the larger unit, and the
// components not named keep their values.
TEST(DateSettingComponents, ValuesOutOfRangeCarryIntoTheNextUnit)
{
    UserSetting user(berlin, "en_US.UTF-8");
    const Date date = b(2024, 3, 15, 10, 20, 30, 250);
    // Even with nothing to set, the date is rebuilt from whole seconds, so the 250 ms are lost.
    EXPECT_EQ(DateHelper::settingComponents(date, {}), b(2024, 3, 15, 10, 20, 30));
    // Day 0 is the day before the 1st, so March gives the last day of February, the 29th in a leap
    // year.
    EXPECT_EQ(DateHelper::settingComponents(date, {.day = 0}), b(2024, 2, 29, 10, 20, 30));
    EXPECT_EQ(DateHelper::settingComponents(date, {.month = 13}), b(2025, 1, 15, 10, 20, 30));
    EXPECT_EQ(DateHelper::settingComponents(date, {.month = 0}), b(2023, 12, 15, 10, 20, 30));
    EXPECT_EQ(DateHelper::settingComponents(date, {.minute = 60}), b(2024, 3, 15, 11, 0, 30));
    EXPECT_EQ(DateHelper::settingComponents(date, {.second = -1}), b(2024, 3, 15, 10, 19, 59));
    // Day and month are applied together: 31 April is one day past the 30th and becomes 1 May.
    // This differs from adding months, which stops at the last day of the month.
    EXPECT_EQ(DateHelper::settingComponents(date, {.day = 31, .month = 4}),
              b(2024, 5, 1, 10, 20, 30));
    // The initialisers follow the order in which the members are declared, as C++20 requires;
    // putting year first would not compile.
    EXPECT_EQ(DateHelper::settingComponents(
                      date,
                      {.hour = 1, .minute = 2, .second = 3, .day = 4, .month = 5, .year = 2006}),
              b(2006, 5, 4, 1, 2, 3));
}

TEST(DateSettingComponents, WeekComponentsDoNotOverrideTheDay)
{
    // 31 December 2024 is in week 1 of 2025; rebuilding it must not land in January 2024.
    UserSetting user(berlin, "de_DE.UTF-8");
    const Date date = b(2024, 12, 31, 9);
    // Only the hour is given, so day, month and year have to come from the date itself.
    EXPECT_EQ(DateHelper::settingComponents(date, {.hour = 0}), b(2024, 12, 31));
}

// One row of the comparison table. The comparison may carry a reference date of its own, as
// isSameDay does; the others, such as isToday, are measured against the clock.
struct ComparisonCase
{
    const char *name;
    Date date;
    DateComparisonType comparison;
    bool expected;

    friend void PrintTo(const ComparisonCase &c, std::ostream *out) { *out << c.name; }
};

// Freezes the current time besides the zone and locale, so that rows such as "next week" don't
// depend on the day the tests run.
class DateComparison : public testing::TestWithParam<ComparisonCase>
{
protected:
    UserSetting user{berlin, "en_US.UTF-8"};
    // Wednesday 13 March 2024, 12:00 in Berlin; the week runs Sunday 10 to Saturday 16.
    platform::ManualClock clock{b(2024, 3, 13, 12)};
};

TEST_P(DateComparison, MatchesByCalendarUnit)
{
    const ComparisonCase &c = GetParam();
    EXPECT_EQ(DateHelper::matchesComparison(c.date, c.comparison), c.expected) << c.name;
}

// The same instant as the fixture's clock, kept separately because rows are built while no fixture
// exists. The two have to change together, or the "now is in the past" and "now is in the future"
// rows lose their meaning.
const Date now = b(2024, 3, 13, 12);

// The time comparisons include equality, which is why now is both in the past and in the future,
// and both earlier and later than itself. The others compare calendar units in the user's zone:
// 00:30 and 23:30 on 13 March in Berlin are one day, although in UTC the first is still 12 March.
// "Next month" means any day in it: 30 April counts from 13 March.
INSTANTIATE_TEST_SUITE_P(
        Cases, DateComparison,
        testing::Values(
                ComparisonCase{"today at midnight", b(2024, 3, 13), DateComparisonType::isToday,
                               true},
                ComparisonCase{"today last second", b(2024, 3, 13, 23, 59, 59),
                               DateComparisonType::isToday, true},
                ComparisonCase{"not today", b(2024, 3, 12, 23, 59, 59), DateComparisonType::isToday,
                               false},
                ComparisonCase{"yesterday", b(2024, 3, 12, 23, 59, 59),
                               DateComparisonType::isYesterday, true},
                ComparisonCase{"tomorrow", b(2024, 3, 14), DateComparisonType::isTomorrow, true},
                ComparisonCase{"this week Sunday", b(2024, 3, 10), DateComparisonType::isThisWeek,
                               true},
                ComparisonCase{"this week ends Saturday", b(2024, 3, 17),
                               DateComparisonType::isThisWeek, false},
                ComparisonCase{"last week", b(2024, 3, 9, 23), DateComparisonType::isLastWeek,
                               true},
                ComparisonCase{"next week", b(2024, 3, 17), DateComparisonType::isNextWeek, true},
                ComparisonCase{"this month", b(2024, 3, 1), DateComparisonType::isThisMonth, true},
                ComparisonCase{"last month", b(2024, 2, 29), DateComparisonType::isLastMonth, true},
                ComparisonCase{"next month", b(2024, 4, 30), DateComparisonType::isNextMonth, true},
                ComparisonCase{"this year", b(2024, 12, 31), DateComparisonType::isThisYear, true},
                ComparisonCase{"last year", b(2023, 1, 1), DateComparisonType::isLastYear, true},
                ComparisonCase{"next year", b(2025, 6, 1), DateComparisonType::isNextYear, true},
                ComparisonCase{"now is in the future", now, DateComparisonType::isInTheFuture,
                               true},
                ComparisonCase{"now is in the past", now, DateComparisonType::isInThePast, true},
                ComparisonCase{"equal is earlier", now, DateComparisonType::isEarlier(now), true},
                ComparisonCase{"equal is later", now, DateComparisonType::isLater(now), true},
                ComparisonCase{"later is not earlier", now + 1, DateComparisonType::isEarlier(now),
                               false},
                ComparisonCase{"same day other zone's day", b(2024, 3, 13, 0, 30),
                               DateComparisonType::isSameDay(b(2024, 3, 13, 23, 30)), true},
                ComparisonCase{"same month", b(2024, 3, 1),
                               DateComparisonType::isSameMonth(b(2024, 3, 31, 23)), true},
                ComparisonCase{"same month a year apart", b(2023, 3, 1),
                               DateComparisonType::isSameMonth(b(2024, 3, 1)), false},
                ComparisonCase{"same year", b(2024, 1, 1),
                               DateComparisonType::isSameYear(b(2024, 12, 31)), true},
                // Week 11 in both years, a year apart.
                ComparisonCase{"same week number a year apart", b(2023, 3, 15),
                               DateComparisonType::isSameWeek(now), false},
                ComparisonCase{"same week", b(2024, 3, 16, 23), DateComparisonType::isSameWeek(now),
                               true},
                ComparisonCase{"seven days apart", b(2024, 3, 20, 12),
                               DateComparisonType::isSameWeek(now), false},
                ComparisonCase{"Saturday is weekend", b(2024, 3, 16, 12),
                               DateComparisonType::isWeekend, true},
                ComparisonCase{"Sunday is weekend", b(2024, 3, 17, 12),
                               DateComparisonType::isWeekend, true},
                ComparisonCase{"Monday is a weekday", b(2024, 3, 11, 12),
                               DateComparisonType::isWeekday, true},
                ComparisonCase{"Friday is a weekday", b(2024, 3, 15, 23),
                               DateComparisonType::isWeekday, true},
                ComparisonCase{"Friday is not weekend", b(2024, 3, 15, 23),
                               DateComparisonType::isWeekend, false}),
        [](const auto &test) {
            std::string name = test.param.name;
            // Replaces more than spaces because one of the names holds an apostrophe, which
            // GoogleTest would reject.
            std::replace_if(
                    name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
            return name;
        });

// Weekend days depend on the weekday and not on where the week starts, so they match the en_US
// rows above.
TEST(DateComparisonLocale, WeekendIsSaturdayAndSundayInAMondayLocale)
{
    UserSetting user(berlin, "de_DE.UTF-8");
    EXPECT_TRUE(DateHelper::matchesComparison(b(2024, 3, 16, 12), DateComparisonType::isWeekend));
    EXPECT_TRUE(DateHelper::matchesComparison(b(2024, 3, 17, 12), DateComparisonType::isWeekend));
    EXPECT_TRUE(DateHelper::matchesComparison(b(2024, 3, 11, 12), DateComparisonType::isWeekday));
    // In a Monday locale the Sunday belongs to the week before.
    platform::ManualClock clock(b(2024, 3, 13, 12));
    // The en_US table puts this same Sunday in the current week. Here the week runs from Monday 11
    // to Sunday 17.
    EXPECT_FALSE(DateHelper::matchesComparison(b(2024, 3, 10, 12), DateComparisonType::isThisWeek));
    EXPECT_TRUE(DateHelper::matchesComparison(b(2024, 3, 10, 12), DateComparisonType::isLastWeek));
}

// One row of the counting table. The count runs from other to date, so it is negative when date is
// the earlier one.
struct SinceCase
{
    const char *name;
    Date date;
    Date other;
    DateComponentType component;
    qint64 expected;

    friend void PrintTo(const SinceCase &c, std::ostream *out) { *out << c.name; }
};

// Needs no frozen clock, since both dates are passed in. The locale matters for the week rows.
class DateSince : public testing::TestWithParam<SinceCase>
{
protected:
    UserSetting user{berlin, "en_US.UTF-8"};
};

TEST_P(DateSince, CountsWholeUnits)
{
    const SinceCase &c = GetParam();
    EXPECT_EQ(DateHelper::since(c.date, c.other, c.component), c.expected) << c.name;
}

// Up to hours, elapsed time is cut towards zero: 119 s is 1 minute and -119 s is -1, where
// rounding down would give -2. From days up, two hours across midnight count as 1 and 22 hours
// within a day as 0. Weeks compare their starts: 20 December 2024 belongs to Sunday 15, 1 January
// 2025 to Sunday 29 December, 14 days apart, hence 2.
INSTANTIATE_TEST_SUITE_P(
        Cases, DateSince,
        testing::Values(
                SinceCase{"119 s in minutes", now + 119, now, DateComponentType::minute, 1},
                SinceCase{"-119 s in minutes", now, now + 119, DateComponentType::minute, -1},
                SinceCase{"seconds truncate", now + 2.9, now, DateComponentType::second, 2},
                SinceCase{"hours", now + 7199, now, DateComponentType::hour, 1},
                // Calendar units count boundaries crossed, not elapsed time.
                SinceCase{"day across midnight", b(2024, 3, 14, 1), b(2024, 3, 13, 23),
                          DateComponentType::day, 1},
                SinceCase{"same day", b(2024, 3, 13, 23), b(2024, 3, 13, 1), DateComponentType::day,
                          0},
                SinceCase{"days across years", b(2025, 1, 1), b(2024, 1, 1), DateComponentType::day,
                          366},
                SinceCase{"week Sunday after Saturday", b(2024, 3, 17, 0), b(2024, 3, 16, 23),
                          DateComponentType::week, 1},
                SinceCase{"week across new year", b(2025, 1, 1), b(2024, 12, 20),
                          DateComponentType::week, 2},
                SinceCase{"weeks back", b(2024, 2, 22, 12), now, DateComponentType::week, -3},
                SinceCase{"month", b(2024, 2, 1), b(2024, 1, 31, 23), DateComponentType::month, 1},
                SinceCase{"months across year", b(2024, 3, 1), b(2023, 11, 30),
                          DateComponentType::month, 4},
                SinceCase{"year", b(2024, 1, 1), b(2023, 12, 31, 23, 59, 59),
                          DateComponentType::year, 1}),
        [](const auto &test) {
            std::string name = test.param.name;
            // Characters are replaced and not removed, which keeps "119 s in minutes" and "-119 s
            // in minutes" apart: the second gets a leading underscore.
            std::replace_if(
                    name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
            return name;
        });

TEST(DateSmallerOperations, ComponentsAddingAndMonthLengths)
{
    UserSetting user(berlin, "en_US.UTF-8");
    const Date date = b(2024, 3, 13, 15, 4, 5);
    EXPECT_EQ(DateHelper::componentValue(date, DateComponentType::year), 2024);
    EXPECT_EQ(DateHelper::componentValue(date, DateComponentType::month), 3);
    EXPECT_EQ(DateHelper::componentValue(date, DateComponentType::day), 13);
    EXPECT_EQ(DateHelper::componentValue(date, DateComponentType::hour), 15);
    // Weekdays are numbered from Sunday = 1.
    EXPECT_EQ(DateHelper::componentValue(date, DateComponentType::weekday), 4); // Wednesday
    // The 13th is the second Wednesday of March 2024, after the 6th.
    EXPECT_EQ(DateHelper::componentValue(date, DateComponentType::nthWeekday), 2);
    // With en_US weeks, week 1 starts on Sunday 31 December 2023; ten weeks later is 10 March, the
    // start of week 11.
    EXPECT_EQ(DateHelper::componentValue(date, DateComponentType::week), 11);

    // Adding a month to 31 January pins to the last day of February.
    EXPECT_EQ(DateHelper::adding(b(2024, 1, 31, 8), DateComponentType::month, 1),
              b(2024, 2, 29, 8));
    // Years pin in the same way: 2025 has no 29 February, so the result is the 28th and not 1
    // March.
    EXPECT_EQ(DateHelper::adding(b(2024, 2, 29, 8), DateComponentType::year, 1), b(2025, 2, 28, 8));
    EXPECT_EQ(DateHelper::adding(date, DateComponentType::week, -1), b(2024, 3, 6, 15, 4, 5));
    EXPECT_EQ(DateHelper::adding(date, DateComponentType::minute, 60), b(2024, 3, 13, 16, 4, 5));

    EXPECT_EQ(DateHelper::numberOfDaysInMonth(b(2024, 2, 10)), 29);
    EXPECT_EQ(DateHelper::numberOfDaysInMonth(b(2023, 2, 10)), 28);
    // A late hour on the last day must not tip the count into May.
    EXPECT_EQ(DateHelper::numberOfDaysInMonth(b(2024, 4, 30, 23)), 30);

    // Both functions return a day of the month, not a date: the week of Wednesday 13 starts on the
    // 10th and the next one on the 17th.
    EXPECT_EQ(DateHelper::firstDayOfWeek(date), 10);
    EXPECT_EQ(DateHelper::firstDayOfNextWeek(date), 17);
    // Across a month: Wednesday 1 May 2024 belongs to the week of Sunday 28 April.
    EXPECT_EQ(DateHelper::firstDayOfWeek(b(2024, 5, 1, 12)), 28);
    // The month is not part of the result, so the next week's number can be smaller than this
    // week's: 5 May after 28 April.
    EXPECT_EQ(DateHelper::firstDayOfNextWeek(b(2024, 5, 1, 12)), 5);
}

} // namespace

/*
 * Checks locale naming, zone offsets and calendar arithmetic against fixed dates whose results can
 * be worked out by hand. One helper turns a wall-clock reading in a named zone into an instant and
 * the other pairs a zone with a locale, so expected and computed dates are compared as instants.
 * Tests of the current settings change process-wide environment variables through scoped objects,
 * whose inner scopes must end first for the outer values to come back.
 */
#include "platform/Calendar.h"
#include "platform/Locale.h"
#include "platform/TimeZone.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

using platform::Calendar;
using platform::Date;
using platform::Locale;
using platform::TimeZone;
using tikora::test::ScopedEnvironment;
using Unit = platform::Calendar::Unit;

namespace {

// The same reading names different instants in different zones: midnight on 1 January 2025 in
// Berlin is 23:00 UTC on 31 December. Omitted time parts mean midnight.
Date wallTime(const char *zone, int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return Date::fromQDateTime(
            QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone(QByteArray(zone))));
}

Calendar calendar(const char *zone, const char *locale)
{
    return Calendar(TimeZone(QString::fromLatin1(zone)), Locale(QString::fromLatin1(locale)));
}

TEST(Locale, PosixNamesBecomeIcuNames)
{
    // The codeset after the dot and the modifier after the at sign are dropped, and a hyphen
    // becomes an underscore. C, POSIX and an empty name map to en_US_POSIX rather than to an empty
    // locale.
    const std::pair<const char *, const char *> cases[] = {
            {"de_DE.UTF-8", "de_DE"},
            {"de_DE@euro", "de_DE"},
            {"en_GB.ISO-8859-1", "en_GB"},
            {"fr", "fr"},
            {"C", "en_US_POSIX"},
            {"C.UTF-8", "en_US_POSIX"},
            {"POSIX", "en_US_POSIX"},
            {"", "en_US_POSIX"},
            {"pt-BR", "pt_BR"},
    };
    for (const auto &[posix, icu] : cases)
        EXPECT_EQ(Locale::fromPosixName(QString::fromLatin1(posix)), QString::fromLatin1(icu))
                << posix;
}

TEST(Locale, CurrentFollowsTheEnvironmentInTheCLibrarysOrder)
{
    // An empty value counts as unset, so the blanked variables mask whatever the machine has and
    // the lookup falls through to LANG.
    ScopedEnvironment all("LC_ALL", "");
    ScopedEnvironment time("LC_TIME", "");
    ScopedEnvironment money("LC_MONETARY", "");
    ScopedEnvironment lang("LANG", "fr_FR.UTF-8");
    EXPECT_EQ(Locale::current().name(), QStringLiteral("fr_FR"));
    {
        ScopedEnvironment time2("LC_TIME", "de_DE.UTF-8");
        EXPECT_EQ(Locale::current().name(), QStringLiteral("de_DE"));
        // Another category does not read LC_TIME.
        EXPECT_EQ(Locale::current(Locale::Category::Monetary).name(), QStringLiteral("fr_FR"));
        ScopedEnvironment all2("LC_ALL", "en_GB.UTF-8");
        EXPECT_EQ(Locale::current().name(), QStringLiteral("en_GB"));
    }
    // The inner scope has put LC_ALL and LC_TIME back to empty, so with LANG empty too nothing
    // names a locale and the default one results.
    ScopedEnvironment lang2("LANG", "");
    EXPECT_EQ(Locale::current(), Locale());
}

TEST(TimeZone, CurrentFollowsAChangedTz)
{
    {
        ScopedEnvironment tz("TZ", "Europe/Berlin");
        EXPECT_EQ(TimeZone::current().id(), QStringLiteral("Europe/Berlin"));
    }
    {
        ScopedEnvironment tz("TZ", ":America/New_York");
        EXPECT_EQ(TimeZone::current().id(), QStringLiteral("America/New_York"));
    }
    {
        // An empty TZ is UTC to the C library.
        ScopedEnvironment tz("TZ", "");
        EXPECT_EQ(TimeZone::current().secondsFromGmt(Date(1700000000)), 0);
    }
}

TEST(TimeZone, OffsetsIncludeDaylightSaving)
{
    const TimeZone berlin(QStringLiteral("Europe/Berlin"));
    EXPECT_TRUE(berlin.isKnown());
    EXPECT_EQ(berlin.secondsFromGmt(wallTime("UTC", 2024, 1, 15)), 3600);
    EXPECT_EQ(berlin.secondsFromGmt(wallTime("UTC", 2024, 7, 15)), 7200);
    EXPECT_EQ(TimeZone::utc().secondsFromGmt(wallTime("UTC", 2024, 7, 15)), 0);
    EXPECT_FALSE(TimeZone(QStringLiteral("Mars/Olympus_Mons")).isKnown());
}

TEST(Calendar, FirstWeekdayAndFirstWeekComeFromTheLocale)
{
    // Weekdays count from Sunday as 1, so 2 is Monday. The last number is how many days of the new
    // year a week needs to be week 1: 4 is the ISO rule, while with 1 the week holding 1 January
    // qualifies.
    const std::tuple<const char *, int, int> cases[] = {{"en_US", 1, 1},
                                                        {"de_DE", 2, 4},
                                                        {"en_GB", 2, 4},
                                                        {"fr_FR", 2, 4},
                                                        {"en_US_POSIX", 1, 1}};
    for (const auto &[locale, weekday, minimumDays] : cases) {
        const Calendar c = calendar("UTC", locale);
        EXPECT_EQ(c.firstWeekday(), weekday) << locale;
        EXPECT_EQ(c.minimumDaysInFirstWeek(), minimumDays) << locale;
    }
}

TEST(Calendar, ReadsComponentsInItsZone)
{
    const Date date = wallTime("UTC", 2024, 12, 31, 23, 30, 15); // Tuesday
    const Calendar::Components utc
            = calendar("UTC", "de_DE")
                      .components(Unit::Year | Unit::Month | Unit::Day | Unit::Hour | Unit::Minute
                                          | Unit::Second | Unit::Weekday | Unit::WeekOfYear
                                          | Unit::YearForWeekOfYear,
                                  date);
    EXPECT_EQ(utc.year, 2024);
    EXPECT_EQ(utc.month, 12);
    EXPECT_EQ(utc.day, 31);
    EXPECT_EQ(utc.hour, 23);
    EXPECT_EQ(utc.minute, 30);
    EXPECT_EQ(utc.second, 15);
    EXPECT_EQ(utc.weekday, 3);
    // The Monday-based week runs from 30 December to 5 January. Five of its days lie in 2025, at
    // least the four required, so it is week 1 of 2025 while the plain year is still 2024.
    EXPECT_EQ(utc.weekOfYear, 1);
    EXPECT_EQ(utc.yearForWeekOfYear, 2025);
    EXPECT_FALSE(utc.era); // not asked for
    // An hour later in Berlin it is already the new year.
    EXPECT_EQ(calendar("Europe/Berlin", "de_DE").component(Unit::Year, date), 2025);
}

TEST(Calendar, BuildsDatesLeniently)
{
    const Calendar c = calendar("Europe/Berlin", "en_US");
    Calendar::Components components;
    components.year = 2024;
    // Out-of-range parts carry over: month 14 of 2024 is February 2025, day 0 is the day before
    // its first, 31 January, and hour 25 moves that on to 01:00 on 1 February.
    components.month = 14;
    components.day = 0;
    components.hour = 25;
    EXPECT_EQ(c.date(components), wallTime("Europe/Berlin", 2025, 2, 1, 1));

    // From week-based units alone: the first day of that week.
    Calendar::Components week;
    week.yearForWeekOfYear = 2025;
    week.weekOfYear = 1;
    // 1 January 2025 is a Wednesday. Its week begins on Sunday 29 December under US rules and on
    // Monday 30 December under German ones.
    EXPECT_EQ(c.date(week), wallTime("Europe/Berlin", 2024, 12, 29));
    EXPECT_EQ(calendar("Europe/Berlin", "de_DE").date(week),
              wallTime("Europe/Berlin", 2024, 12, 30));
    week.weekday = 5; // Thursday of that week
    EXPECT_EQ(c.date(week), wallTime("Europe/Berlin", 2025, 1, 2));
}

TEST(Calendar, CountsOrdinalsFromTheStartOfTheEra)
{
    const Calendar c = calendar("UTC", "en_US");
    // Before 1582 the calendar is Julian, so the era's first day comes from the calendar itself.
    Calendar::Components first;
    first.year = 1;
    first.month = 3;
    first.day = 5;
    EXPECT_EQ(c.ordinalityInEra(Unit::Month, *c.date(first)), 3);
    first.month = 1;
    first.day = 1;
    first.hour = 12;
    EXPECT_EQ(c.ordinalityInEra(Unit::Day, *c.date(first)), 1);
    EXPECT_EQ(c.ordinalityInEra(Unit::Year, wallTime("UTC", 2024, 3, 5)), 2024);
    const auto days = [&](Date a, Date b) {
        return *c.ordinalityInEra(Unit::Day, a) - *c.ordinalityInEra(Unit::Day, b);
    };
    // Calendar days are counted, not elapsed time: only 25 hours lie between the two, yet the date
    // moves on twice, across the leap day.
    EXPECT_EQ(days(wallTime("UTC", 2024, 3, 1), wallTime("UTC", 2024, 2, 28, 23)), 2);
    // Thirty years of 365 days plus seven leap days, from 1972 to 1996, make 10957.
    EXPECT_EQ(days(wallTime("UTC", 2000, 1, 1), wallTime("UTC", 1970, 1, 1)), 10957);
}

TEST(Calendar, RangesAndCopies)
{
    Calendar c = calendar("UTC", "en_US");
    // Ranges are half-open, so (1, 8) stands for weekdays 1 to 7.
    EXPECT_EQ(c.maximumRange(Unit::Weekday), std::make_pair(1, 8));
    EXPECT_EQ(c.maximumRange(Unit::Month), std::make_pair(1, 13));
    EXPECT_EQ(c.numberOfDaysInMonth(wallTime("UTC", 2024, 2, 29, 23)), 29);
    EXPECT_EQ(c.numberOfDaysInMonth(wallTime("UTC", 2100, 2, 1)), 28);

    const Calendar copy = c;
    c = calendar("Asia/Tokyo", "de_DE");
    EXPECT_EQ(copy.timeZone().id(), QStringLiteral("UTC"));
    EXPECT_EQ(copy.firstWeekday(), 1);
    EXPECT_EQ(c.firstWeekday(), 2);

    Calendar moved = std::move(c);
    c = copy; // a moved-from calendar can be assigned again
    EXPECT_EQ(c.firstWeekday(), 1);
    EXPECT_EQ(moved.timeZone().id(), QStringLiteral("Asia/Tokyo"));
}

TEST(Calendar, CurrentUsesTheCurrentZoneAndLocale)
{
    ScopedEnvironment tz("TZ", "Asia/Tokyo");
    ScopedEnvironment all("LC_ALL", "de_DE.UTF-8");
    const Calendar c = Calendar::current();
    EXPECT_EQ(c.timeZone().id(), QStringLiteral("Asia/Tokyo"));
    EXPECT_EQ(c.locale().name(), QStringLiteral("de_DE"));
    EXPECT_EQ(c.firstWeekday(), 2);
    // The next call has to read the environment anew: a calendar cached from the first one would
    // still start its week on Monday.
    ScopedEnvironment all2("LC_ALL", "en_US.UTF-8");
    EXPECT_EQ(Calendar::current().firstWeekday(), 1);
}

} // namespace

/*
 * Checks the exact text that DateHelper writes for a date, the instants it reads back from text,
 * and the reuse of formatters through one shared cache. The fixed formats run as tables of cases
 * with the zone and locale passed in as arguments. Styled strings take both from the current user,
 * so their tests put a UserSetting in place before the call. Most tests start from one instant in
 * February 2024, so an expected string can be worked out from it by shifting the zone. The cache
 * outlives a single test, so its size is compared with a starting count, not with a fixed number.
 */
#include "model/DateFormatterCache.h"
#include "model/DateHelper.h"

#include "DateTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

using platform::Date;
using platform::DateFormatter;
using platform::Locale;
using platform::TimeZone;
using tikora::test::UserSetting;
using tikora::test::wallTime;

namespace {

const Locale posix;
const Locale enUS(QStringLiteral("en_US"));
const Locale deDE(QStringLiteral("de_DE"));

// Saturday 10 February 2024, 12:34:56.789 UTC.
const Date sample = wallTime("UTC", 2024, 2, 10, 12, 34, 56, 789);

TEST(DateFormatterCache, OneFormatterPerPatternZoneAndLocale)
{
    DateFormatterCache &cache = DateFormatterCache::shared();
    // The quoted words are literal text and make this pattern unique among these tests. If the
    // formatter were already cached, the first request would add nothing and the check for one new
    // entry would fail.
    const QString pattern = QStringLiteral("d MMM yyyy 'cache test'");
    const TimeZone berlin(QStringLiteral("Europe/Berlin"));
    const std::size_t before = cache.count();

    // The reference is held while more formatters are added, and its address is compared later.
    // This relies on cached formatters staying in place as the cache grows.
    const DateFormatter &first = DateHelper::cachedFormatter(pattern, berlin, enUS);
    EXPECT_EQ(&DateHelper::cachedFormatter(pattern, berlin, enUS), &first);
    EXPECT_EQ(cache.count(), before + 1);
    EXPECT_TRUE(first.isLenient());
    EXPECT_EQ(first.pattern(), pattern);

    // Each argument on its own makes a different formatter.
    const DateFormatter &otherLocale = DateHelper::cachedFormatter(pattern, berlin, deDE);
    const DateFormatter &otherZone = DateHelper::cachedFormatter(pattern, TimeZone::utc(), enUS);
    // The exclamation mark lies outside the quotes but is not a pattern letter, so it prints as
    // itself. One extra character in the pattern is enough for a separate formatter.
    const DateFormatter &otherPattern = DateHelper::cachedFormatter(pattern + u'!', berlin, enUS);
    EXPECT_NE(&otherLocale, &first);
    EXPECT_NE(&otherZone, &first);
    EXPECT_NE(&otherPattern, &first);
    // One entry for the first formatter plus one for each of the three variants; the repeated
    // request above added none.
    EXPECT_EQ(cache.count(), before + 4);
    EXPECT_EQ(otherLocale.locale(), deDE);
    EXPECT_EQ(otherZone.timeZone(), TimeZone::utc());
    // Same instant and pattern, yet the German abbreviation of the month carries a dot. This shows
    // that the locale reaches the formatter and is not just part of the key.
    EXPECT_EQ(first.format(sample), QStringLiteral("10 Feb 2024 cache test"));
    EXPECT_EQ(otherLocale.format(sample), QStringLiteral("10 Feb. 2024 cache test"));
}

TEST(DateFormatterCache, StyleFormattersAreKeyedByEveryStyleArgument)
{
    using Style = DateFormatter::Style;
    const TimeZone utc = TimeZone::utc();
    const DateFormatter &shortMedium
            = DateHelper::cachedStyleFormatter(Style::Short, Style::Medium, false, utc, enUS);
    // The same two styles with date and time swapped. A key that ignored their order would return
    // the formatter above.
    const DateFormatter &mediumShort
            = DateHelper::cachedStyleFormatter(Style::Medium, Style::Short, false, utc, enUS);
    const DateFormatter &relative
            = DateHelper::cachedStyleFormatter(Style::Short, Style::Medium, true, utc, enUS);
    EXPECT_EQ(&DateHelper::cachedStyleFormatter(Style::Short, Style::Medium, false, utc, enUS),
              &shortMedium);
    EXPECT_NE(&shortMedium, &mediumShort);
    EXPECT_NE(&shortMedium, &relative);
    EXPECT_TRUE(relative.doesRelativeDateFormatting());
    EXPECT_TRUE(mediumShort.isLenient());
    // The date style gives 2/10/24 and the time style adds the seconds; swapped, the seconds
    // vanish and the month is spelled out. The character before PM is a narrow no-break space, so
    // an ordinary space would not compare equal.
    EXPECT_EQ(shortMedium.format(sample), QStringLiteral("2/10/24, 12:34:56\u202FPM"));
    EXPECT_EQ(mediumShort.format(sample), QStringLiteral("Feb 10, 2024, 12:34\u202FPM"));
    // A pattern formatter whose pattern equals a style's pattern is still a formatter of its own.
    EXPECT_NE(&DateHelper::cachedFormatter(shortMedium.pattern(), utc, enUS), &shortMedium);
}

struct FormatCase
{
    // Used unchanged as the suffix of the test name, so it may hold only letters, digits and
    // underscores and must be unique in the table.
    const char *name;
    DateFormatType format;
    const char *expected;

    // googletest finds this through the argument's type and prints the name in place of the raw
    // bytes of the struct.
    friend void PrintTo(const FormatCase &c, std::ostream *out) { *out << c.name; }
};

class DateFormattedString : public testing::TestWithParam<FormatCase>
{
};

TEST_P(DateFormattedString, WritesTheFixedFormatsInUtc)
{
    const FormatCase &c = GetParam();
    EXPECT_EQ(DateHelper::formattedString(sample, c.format, TimeZoneType::utc, posix),
              QString::fromUtf8(c.expected))
            << c.name;
}

// The dotNet format is left out because its text depends on the user's zone even when utc is asked
// for; it has a test of its own. The cases here need no UserSetting.
INSTANTIATE_TEST_SUITE_P(
        Formats, DateFormattedString,
        testing::Values(
                FormatCase{"isoYear", DateFormatType::isoYear, "2024"},
                FormatCase{"isoYearMonth", DateFormatType::isoYearMonth, "2024-02"},
                FormatCase{"isoDate", DateFormatType::isoDate, "2024-02-10"},
                FormatCase{"isoDateTime", DateFormatType::isoDateTime, "2024-02-10T12:34+0000"},
                FormatCase{"isoDateTimeSec", DateFormatType::isoDateTimeSec,
                           "2024-02-10T12:34:56+0000"},
                FormatCase{"isoDateTimeMilliSec", DateFormatType::isoDateTimeMilliSec,
                           "2024-02-10T12:34:56.789+0000"},
                FormatCase{"rss", DateFormatType::rss, "Sat, 10 Feb 2024 12:34:56 +0000"},
                FormatCase{"altRSS", DateFormatType::altRSS, "10 Feb 2024 12:34:56 +0000"},
                FormatCase{"httpHeader", DateFormatType::httpHeader,
                           "Sat, 10 02 2024 12:34:56 +0000"},
                FormatCase{"standard", DateFormatType::standard, "Sat Feb 10 12:34:56 +0000 2024"},
                FormatCase{"custom", DateFormatType::custom(QStringLiteral("dd.MM.yy HH'h'")),
                           "10.02.24 12h"}),
        [](const auto &test) { return std::string(test.param.name); });

TEST(DateFormattedStringZones, LocalFollowsTheCurrentZone)
{
    {
        // Berlin is one hour ahead of UTC in February, so 12:34 becomes 13:34+0100. The block ends
        // this setting before the next one is made.
        UserSetting user("Europe/Berlin", "en_US.UTF-8");
        EXPECT_EQ(DateHelper::formattedString(sample, DateFormatType::isoDateTime,
                                              TimeZoneType::local, posix),
                  QStringLiteral("2024-02-10T13:34+0100"));
    }
    {
        UserSetting user("America/New_York", "en_US.UTF-8");
        EXPECT_EQ(DateHelper::formattedString(sample, DateFormatType::isoDateTime,
                                              TimeZoneType::local, posix),
                  QStringLiteral("2024-02-10T07:34-0500"));
        // The utc zone stays UTC whatever the user's zone.
        EXPECT_EQ(DateHelper::formattedString(sample, DateFormatType::isoDateTime,
                                              TimeZoneType::utc, posix),
                  QStringLiteral("2024-02-10T12:34+0000"));
    }
}

TEST(DateFormattedStringZones, WeekYearDiffersFromCalendarYearAtTheTurnOfTheYear)
{
    // Tuesday 31 December 2024 lies in week 1 of 2025.
    const Date lastDay = wallTime("UTC", 2024, 12, 31, 12);
    // YYYY is the year that the week belongs to and yyyy the calendar year, so one string shows
    // both side by side.
    const DateFormatType weekYear = DateFormatType::custom(QStringLiteral("YYYY-'W'ww yyyy"));
    EXPECT_EQ(DateHelper::formattedString(lastDay, weekYear, TimeZoneType::utc, enUS),
              QStringLiteral("2025-W01 2024"));
    // Both week rules agree here. The German week runs from Monday 30 December to Sunday 5 January
    // and has five days in 2025, more than the four it needs to count as week 1.
    EXPECT_EQ(DateHelper::formattedString(lastDay, weekYear, TimeZoneType::utc, deDE),
              QStringLiteral("2025-W01 2024"));
    // 1 January 2022 (Saturday): week 1 of 2022 with Sunday weeks, week 52 of 2021 by ISO rules.
    const Date newYear = wallTime("UTC", 2022, 1, 1, 12);
    EXPECT_EQ(DateHelper::formattedString(newYear, weekYear, TimeZoneType::utc, enUS),
              QStringLiteral("2022-W01 2022"));
    // The week from 27 December to 2 January has only two days in 2022, so by the four-day rule it
    // still belongs to 2021.
    EXPECT_EQ(DateHelper::formattedString(newYear, weekYear, TimeZoneType::utc, deDE),
              QStringLiteral("2021-W52 2022"));
}

TEST(DateFormattedStringZones, DotNetWritesMillisecondsAndTheLocalHourOffset)
{
    UserSetting user("Asia/Kolkata", "en_US.UTF-8"); // +05:30, written in whole hours
    const QString text = DateHelper::formattedString(Date(1700000000.25), DateFormatType::dotNet,
                                                     TimeZoneType::utc, posix);
    // The seconds times 1000 give 1700000000250. The offset comes from the user's zone although
    // utc is passed: 330 minutes hold five whole hours, hence +0500.
    EXPECT_EQ(text, QStringLiteral("/Date(1700000000250+0500)/"));
    // Reading takes the instant from the milliseconds alone, so the half hour missing from the
    // offset does not shift it. A quarter of a second is exact in binary, which lets the dates be
    // compared for equality.
    EXPECT_EQ(DateHelper::initFromString(text, DateFormatType::dotNet, TimeZoneType::utc, posix),
              Date(1700000000.25));
}

struct ParseCase
{
    const char *name;
    const char *text;
    DateFormatType format;
    // An empty value means that the text must be refused.
    std::optional<Date> expected;

    friend void PrintTo(const ParseCase &c, std::ostream *out) { *out << c.name; }
};

class DateInitFromString : public testing::TestWithParam<ParseCase>
{
protected:
    // Built anew for each case, before the test body runs. Berlin differs from UTC, so a parser
    // that used the user's zone in place of the requested utc would be an hour off for text
    // without an offset.
    UserSetting user{"Europe/Berlin", "en_US.UTF-8"};
};

TEST_P(DateInitFromString, ReadsTheFixedFormats)
{
    const ParseCase &c = GetParam();
    const std::optional<Date> result = DateHelper::initFromString(
            QString::fromUtf8(c.text), c.format, TimeZoneType::utc, posix);
    // Comparing the optionals covers both outcomes: a refused text equals only an empty
    // expectation, and nothing has to be dereferenced.
    EXPECT_EQ(result, c.expected) << c.name;
}

// The sample without its 789 milliseconds, for formats that write whole seconds and could not give
// the fraction back.
const Date sampleSecond = wallTime("UTC", 2024, 2, 10, 12, 34, 56);

// Fields are read leniently: 2024 is a leap year with 29 days in February, so 30 February rolls
// over to 1 March. Text left over after an isoDate is still refused. An offset in the text wins
// over the zone argument, so 13:34+0100 is 12:34 UTC. The dotNet form counts milliseconds, so
// 86400000 is 86400 seconds; it is also found inside longer text, and an offset, when present,
// needs four digits.
INSTANTIATE_TEST_SUITE_P(
        Formats, DateInitFromString,
        testing::Values(
                ParseCase{"empty isoDate", "", DateFormatType::isoDate, std::nullopt},
                ParseCase{"empty dotNet", "", DateFormatType::dotNet, std::nullopt},
                ParseCase{"empty rss", "", DateFormatType::rss, std::nullopt},
                ParseCase{"isoDate", "2024-02-10", DateFormatType::isoDate,
                          wallTime("UTC", 2024, 2, 10)},
                ParseCase{"isoDate lenient digits", "2024-2-3", DateFormatType::isoDate,
                          wallTime("UTC", 2024, 2, 3)},
                ParseCase{"isoDate overflowing day", "2024-02-30", DateFormatType::isoDate,
                          wallTime("UTC", 2024, 3, 1)},
                ParseCase{"isoDate garbage", "yesterday", DateFormatType::isoDate, std::nullopt},
                ParseCase{"isoDate trailing text", "2024-02-10 and more", DateFormatType::isoDate,
                          std::nullopt},
                ParseCase{"isoYearMonth", "2024-02", DateFormatType::isoYearMonth,
                          wallTime("UTC", 2024, 2, 1)},
                ParseCase{"isoDateTime offset", "2024-02-10T13:34+0100",
                          DateFormatType::isoDateTime, wallTime("UTC", 2024, 2, 10, 12, 34)},
                ParseCase{"isoDateTime Z", "2024-02-10T12:34Z", DateFormatType::isoDateTime,
                          wallTime("UTC", 2024, 2, 10, 12, 34)},
                ParseCase{"isoDateTimeMilliSec", "2024-02-10T12:34:56.789+0000",
                          DateFormatType::isoDateTimeMilliSec, sample},
                ParseCase{"rss", "Sat, 10 Feb 2024 13:34:56 +0100", DateFormatType::rss,
                          sampleSecond},
                ParseCase{"rss ending in Z", "Sat, 10 Feb 2024 12:34:56 Z", DateFormatType::rss,
                          sampleSecond},
                ParseCase{"rss GMT", "Sat, 10 Feb 2024 12:34:56 GMT", DateFormatType::rss,
                          sampleSecond},
                ParseCase{"altRSS ending in Z", "10 Feb 2024 12:34:56 Z", DateFormatType::altRSS,
                          sampleSecond},
                ParseCase{"rss truncated", "Sat, 10 Feb 2024", DateFormatType::rss, std::nullopt},
                ParseCase{"httpHeader", "Sat, 10 02 2024 12:34:56 +0000",
                          DateFormatType::httpHeader, sampleSecond},
                ParseCase{"standard", "Sat Feb 10 12:34:56 +0000 2024", DateFormatType::standard,
                          sampleSecond},
                ParseCase{"custom", "10.02.2024",
                          DateFormatType::custom(QStringLiteral("dd.MM.yyyy")),
                          wallTime("UTC", 2024, 2, 10)},
                // The offset group is matched and not applied.
                ParseCase{"dotNet offset ignored", "/Date(1000+0100)/", DateFormatType::dotNet,
                          Date(1.0)},
                ParseCase{"dotNet escaped slashes", R"(\/Date(1700000000123)\/)",
                          DateFormatType::dotNet, Date(1700000000.123)},
                ParseCase{"dotNet inside JSON", R"({"when":"\/Date(86400000)\/"})",
                          DateFormatType::dotNet, Date(86400.0)},
                ParseCase{"dotNet no digits", "/Date()/", DateFormatType::dotNet, std::nullopt},
                ParseCase{"dotNet negative", "/Date(-1000)/", DateFormatType::dotNet, std::nullopt},
                ParseCase{"dotNet short offset", "/Date(1000+01)/", DateFormatType::dotNet,
                          std::nullopt}),
        [](const auto &test) {
            std::string name = test.param.name;
            // Test names may not contain spaces, so "isoDate lenient digits" becomes
            // "isoDate_lenient_digits". Case names must stay distinct after this replacement.
            std::replace_if(
                    name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
            return name;
        });

TEST(DateInitFromStringZones, LocalReadsWallTimeInTheCurrentZone)
{
    UserSetting user("Europe/Berlin", "en_US.UTF-8");
    // Berlin moves its clocks forward on this day, but only at 02:00. Midnight is still at +0100,
    // which is 23:00 UTC on 30 March, one hour before the UTC reading below.
    EXPECT_EQ(DateHelper::initFromString(QStringLiteral("2024-03-31"), DateFormatType::isoDate,
                                         TimeZoneType::local, posix),
              wallTime("Europe/Berlin", 2024, 3, 31));
    EXPECT_EQ(DateHelper::initFromString(QStringLiteral("2024-03-31"), DateFormatType::isoDate,
                                         TimeZoneType::utc, posix),
              wallTime("UTC", 2024, 3, 31));
}

TEST(DateInitFromStringZones, RoundTripsEveryPatternFormat)
{
    UserSetting user("America/New_York", "de_DE.UTF-8");
    // Each of these formats carries seconds and an offset. Formats that stop at the minute would
    // lose the 56 seconds and could not return the same instant.
    for (const DateFormatType &format :
         {DateFormatType::isoDateTimeMilliSec, DateFormatType::rss, DateFormatType::altRSS,
          DateFormatType::httpHeader, DateFormatType::standard}) {
        // The text differs by zone, 07:34:56 with -0500 against 12:34:56 with +0000, but both must
        // lead back to the same instant.
        for (TimeZoneType zone : {TimeZoneType::local, TimeZoneType::utc}) {
            const QString text = DateHelper::formattedString(sampleSecond, format, zone, deDE);
            EXPECT_EQ(DateHelper::initFromString(text, format, zone, deDE), sampleSecond)
                    << text.toStdString();
        }
    }
}

struct StyleCase
{
    const char *locale;
    Date date;
    DateStyleType style;
    const char *expected;

    // These cases have no name field, and the suite is instantiated without a name generator, so
    // the locale and the expected text identify a failing case.
    friend void PrintTo(const StyleCase &c, std::ostream *out)
    {
        *out << c.locale << " " << c.expected;
    }
};

class DateStyledString : public testing::TestWithParam<StyleCase>
{
};

TEST_P(DateStyledString, WritesTheNamedStyleInTheUsersLocale)
{
    const StyleCase &c = GetParam();
    // styledString has no zone or locale argument, so the setting must exist before the call. It
    // is made here and not in the fixture because the locale changes from case to case.
    UserSetting user("Europe/Berlin", c.locale);
    EXPECT_EQ(DateHelper::styledString(c.date, c.style), QString::fromUtf8(c.expected)) << c.locale;
}

// Saturday 10 February 2024, 13:34:56 in Berlin.
const Date berlinSample = wallTime("Europe/Berlin", 2024, 2, 10, 13, 34, 56);
Date berlinDay(int day)
{
    // Noon in Berlin is 11:00 UTC in February, so the day is the same in both zones. The 10th is a
    // Saturday, which makes the 11th a Sunday and the 12th a Monday.
    return wallTime("Europe/Berlin", 2024, 2, day, 12);
}

// Sunday and Monday are tried in German because the week starts on Monday there; a name looked up
// by position from the locale's first weekday would come out shifted. The 11th guards the English
// exception: it ends in 1 but takes "th", while 22 goes back to "nd". German puts a dot after the
// number.
INSTANTIATE_TEST_SUITE_P(
        Styles, DateStyledString,
        testing::Values(StyleCase{"en_US.UTF-8", berlinSample, DateStyleType::short_,
                                  "2/10/24, 1:34\u202FPM"},
                        StyleCase{"en_US.UTF-8", berlinSample, DateStyleType::medium,
                                  "Feb 10, 2024, 1:34:56\u202FPM"},
                        StyleCase{"de_DE.UTF-8", berlinSample, DateStyleType::medium,
                                  "10.02.2024, 13:34:56"},
                        StyleCase{"en_US.UTF-8", berlinSample, DateStyleType::weekday, "Saturday"},
                        StyleCase{"en_US.UTF-8", berlinSample, DateStyleType::shortWeekday, "Sat"},
                        StyleCase{"en_US.UTF-8", berlinSample, DateStyleType::veryShortWeekday,
                                  "S"},
                        StyleCase{"en_US.UTF-8", berlinDay(11), DateStyleType::weekday, "Sunday"},
                        StyleCase{"de_DE.UTF-8", berlinDay(11), DateStyleType::weekday, "Sonntag"},
                        StyleCase{"de_DE.UTF-8", berlinDay(12), DateStyleType::weekday, "Montag"},
                        StyleCase{"en_US.UTF-8", berlinSample, DateStyleType::month, "February"},
                        StyleCase{"en_US.UTF-8", berlinSample, DateStyleType::shortMonth, "Feb"},
                        StyleCase{"en_US.UTF-8", berlinSample, DateStyleType::veryShortMonth, "F"},
                        StyleCase{"de_DE.UTF-8", berlinSample, DateStyleType::month, "Februar"},
                        StyleCase{"en_US.UTF-8", berlinDay(1), DateStyleType::ordinalDay, "1st"},
                        StyleCase{"en_US.UTF-8", berlinDay(2), DateStyleType::ordinalDay, "2nd"},
                        StyleCase{"en_US.UTF-8", berlinDay(3), DateStyleType::ordinalDay, "3rd"},
                        StyleCase{"en_US.UTF-8", berlinDay(11), DateStyleType::ordinalDay, "11th"},
                        StyleCase{"en_US.UTF-8", berlinDay(22), DateStyleType::ordinalDay, "22nd"},
                        StyleCase{"de_DE.UTF-8", berlinDay(22), DateStyleType::ordinalDay, "22."}));

TEST(DateStyleFormattedString, RelativeFormattingNamesDaysNearTodayByTheClock)
{
    using Style = DateFormatter::Style;
    UserSetting user("Europe/Berlin", "en_US.UTF-8");
    // Fixes the present at 09:00 on 10 February, so the words for nearby days do not depend on
    // when the test runs.
    platform::ManualClock clock(wallTime("Europe/Berlin", 2024, 2, 10, 9));
    const TimeZone zone = TimeZone::current();
    const auto relative = [&](Date date, Style time) {
        return DateHelper::styleFormattedString(date, Style::Medium, time, true, zone, enUS);
    };
    // Only nine hours and one minute before the clock's time, yet already "Yesterday": calendar
    // days in the zone count, not spans of 24 hours. With no time style, the word stands alone.
    EXPECT_EQ(relative(wallTime("Europe/Berlin", 2024, 2, 9, 23, 59), Style::None),
              QStringLiteral("Yesterday"));
    // Midnight belongs to the day it begins, so the lower edge of the 10th is still "Today".
    EXPECT_EQ(relative(wallTime("Europe/Berlin", 2024, 2, 10, 0, 0), Style::Short),
              QStringLiteral("Today, 12:00\u202FAM"));
    EXPECT_EQ(relative(wallTime("Europe/Berlin", 2024, 2, 11, 18, 30), Style::Short),
              QStringLiteral("Tomorrow, 6:30\u202FPM"));
    // Further away the date is written as without relative formatting.
    EXPECT_EQ(relative(wallTime("Europe/Berlin", 2024, 2, 5, 18, 30), Style::Short),
              QStringLiteral("Feb 5, 2024, 6:30\u202FPM"));
    // "Today" moves with the clock.
    clock.advance(86400);
    // The clock now stands at 09:00 on the 11th. If the current day were remembered from the calls
    // above, this date would still be "Today".
    EXPECT_EQ(relative(wallTime("Europe/Berlin", 2024, 2, 10, 12), Style::None),
              QStringLiteral("Yesterday"));
}

TEST(DateStyledStringLocale, FollowsAChangedLocale)
{
    // The zone is named explicitly when this instant is built, so it does not depend on either of
    // the settings below.
    const Date monday = berlinDay(12);
    {
        UserSetting user("Europe/Berlin", "en_US.UTF-8");
        EXPECT_EQ(DateHelper::styledString(monday, DateStyleType::weekday),
                  QStringLiteral("Monday"));
        EXPECT_EQ(DateHelper::styledString(monday, DateStyleType::ordinalDay),
                  QStringLiteral("12th"));
    }
    {
        UserSetting user("Europe/Berlin", "fr_FR.UTF-8");
        // Same instant and styles as before, with only the user's locale changed. A weekday name
        // or ordinal rule kept from the English block would show up here as "Monday" or "12th".
        EXPECT_EQ(DateHelper::styledString(monday, DateStyleType::weekday),
                  QStringLiteral("lundi"));
        EXPECT_EQ(DateHelper::styledString(monday, DateStyleType::ordinalDay),
                  QStringLiteral("12e"));
    }
}

} // namespace

// Date, time-of-day and duration cells of imported CSV files.
#include "engine/exchange/StringToDateParser.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

namespace {

using platform::Date;
using platform::Locale;
using platform::TimeZone;

// Builds an expected instant from UTC calendar fields. Left-out time fields are zero, so utc(2024,
// 3, 15) is midnight at the start of that day, which is also what a cell without a time must give.
Date utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    return Date::fromQDateTime(
            QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), QTimeZone::utc()));
}

Locale loc(const char *name)
{
    return Locale(QString::fromLatin1(name));
}

TimeZone zone(const char *id)
{
    return TimeZone(QString::fromLatin1(id));
}

// One cell and what reading it must give. An absent expected value means the text must be refused,
// and such a row carries a null pattern as well.
struct DateCase
{
    const char *text;
    std::optional<Date> expected;
    const char *pattern; // the pattern remembered afterwards; null when nothing matched
};

class DateCells : public testing::TestWithParam<DateCase>
{
};

// Checks the date and the remembered pattern together, since a text could give the right instant
// through an unintended pattern.
TEST_P(DateCells, ReadThroughTheFirstPatternThatReadsTheWholeText)
{
    const DateCase &c = GetParam();
    // A new parser for each row starts with nothing remembered, so an earlier row cannot decide
    // which pattern is tried, and a refused text must leave the pattern absent.
    StringToDateParser parser;
    // The zone passed in is UTC, so a text without an offset keeps its clock time. A text with its
    // own offset is still converted: 10:30 at +01:00 must come out as 09:30 UTC.
    const std::optional<Date> date
            = parser.dateFromString(QString::fromUtf8(c.text), TimeZone::utc(), loc("en_US"));
    // Has to be an ASSERT: it ends the test on a mismatch, so the expected value read below is
    // known to exist whenever a date was returned.
    ASSERT_EQ(date.has_value(), c.expected.has_value())
            << (date ? date->debugString().toStdString() : std::string("absent"));
    if (date) {
        EXPECT_EQ(date->debugString(), c.expected->debugString());
    }
    if (c.pattern)
        EXPECT_EQ(parser.lastUsedDateFormat(), QString::fromUtf8(c.pattern));
    else
        EXPECT_FALSE(parser.lastUsedDateFormat());
}

INSTANTIATE_TEST_SUITE_P(
        StringToDateParser, DateCells,
        testing::Values(DateCase{"15.03.24", utc(2024, 3, 15), "dd.MM.yy"},
                        DateCase{"2024-03-15T10:30:00+01:00", utc(2024, 3, 15, 9, 30),
                                 "yyyy-MM-dd'T'HH:mm:ssZZZZZ"},
                        DateCase{"2024-03-15T10:30:00.250Z", utc(2024, 3, 15, 10, 30, 0, 250),
                                 "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'SSS'Z'"},
                        DateCase{"2024-03-15", utc(2024, 3, 15), "yyyy-MM-dd"},
                        DateCase{"2024-03-15 10:30:45", utc(2024, 3, 15, 10, 30, 45),
                                 "yyyy-MM-dd HH:mm:ss"},
                        DateCase{"2024-03-15 10:30", utc(2024, 3, 15, 10, 30), "yyyy-MM-dd HH:mm"},
                        DateCase{"1:30 PM", utc(1970, 1, 1, 13, 30), "h:mm a"},
                        DateCase{"03/15/2024", utc(2024, 3, 15), "MM/dd/yyyy"},
                        DateCase{"15.03.2024 10:30", utc(2024, 3, 15, 10, 30), "dd.MM.yyyy HH:mm"},
                        DateCase{"15.03.2024 10:30:05", utc(2024, 3, 15, 10, 30, 5),
                                 "dd.MM.yyyy HH:mm:ss"},
                        DateCase{"March 15, 2024", utc(2024, 3, 15), "MMMM d, yyyy"},
                        DateCase{"10:30:15", utc(1970, 1, 1, 10, 30, 15), "HH:mm:ss"},
                        // Not read: strict parsing (no 31 February), the whole text.
                        DateCase{"", std::nullopt, nullptr},
                        DateCase{"31.02.2024", std::nullopt, nullptr},
                        DateCase{"2024-13-01", std::nullopt, nullptr},
                        DateCase{"2024-03-15x", std::nullopt, nullptr},
                        DateCase{"yesterday", std::nullopt, nullptr}));

// The patterns say "yyyy", the calendar year: a date in a week that belongs to the next or the
// previous week-numbering year keeps its own year, whatever the locale's week rules.
TEST(StringToDateParser, DatesAroundTheTurnOfTheYearKeepTheirCalendarYear)
{
    // By ISO weeks, 30 December 2024 belongs to week 1 of 2025, 1 January 2027 to week 53 of 2026,
    // and 31 December 2018 to week 1 of 2019. A week-based year would therefore be off by one in
    // either direction.
    for (const char *locale : {"en_US", "de_DE", "fr_FR"}) {
        StringToDateParser parser;
        const Locale l = loc(locale);
        EXPECT_EQ(parser.dateFromString(QStringLiteral("30.12.2024"), TimeZone::utc(), l),
                  utc(2024, 12, 30))
                << locale;
        EXPECT_EQ(parser.dateFromString(QStringLiteral("2027-01-01"), TimeZone::utc(), l),
                  utc(2027, 1, 1))
                << locale;
        EXPECT_EQ(parser.dateFromString(QStringLiteral("12/31/2018"), TimeZone::utc(), l),
                  utc(2018, 12, 31))
                << locale;
    }
}

TEST(StringToDateParser, RemembersTheLastPatternThatReadADate)
{
    StringToDateParser parser;
    const Locale locale = loc("en_US");
    // The checks below build on this first success, so the test stops here if it fails.
    ASSERT_TRUE(parser.dateFromString(QStringLiteral("15.03.2024 10:30"), TimeZone::utc(), locale));
    EXPECT_EQ(parser.lastUsedDateFormat(), QStringLiteral("dd.MM.yyyy HH:mm"));
    EXPECT_EQ(parser.dateFromString(QStringLiteral("16.03.2024 11:45"), TimeZone::utc(), locale),
              utc(2024, 3, 16, 11, 45));
    EXPECT_EQ(parser.lastUsedDateFormat(), QStringLiteral("dd.MM.yyyy HH:mm"));

    // A failure keeps the remembered pattern.
    EXPECT_FALSE(parser.dateFromString(QStringLiteral("no date"), TimeZone::utc(), locale));
    EXPECT_EQ(parser.lastUsedDateFormat(), QStringLiteral("dd.MM.yyyy HH:mm"));

    // Another writing walks the list from the top and is remembered in its turn.
    EXPECT_EQ(parser.dateFromString(QStringLiteral("2024-03-17"), TimeZone::utc(), locale),
              utc(2024, 3, 17));
    EXPECT_EQ(parser.lastUsedDateFormat(), QStringLiteral("yyyy-MM-dd"));
    // Returns to a writing used before the last one, which shows that a remembered pattern can be
    // replaced more than once.
    EXPECT_EQ(parser.dateFromString(QStringLiteral("18.03.2024 08:00"), TimeZone::utc(), locale),
              utc(2024, 3, 18, 8));
    EXPECT_EQ(parser.lastUsedDateFormat(), QStringLiteral("dd.MM.yyyy HH:mm"));
}

TEST(StringToDateParser, ReadsDatesInTheZoneAndLocaleOfEachCall)
{
    // One parser serves all the calls, so a zone or locale held over from an earlier call would
    // show up as a wrong result.
    StringToDateParser parser;
    const QString text = QStringLiteral("2024-03-15 10:30");
    // Berlin is still on winter time in mid-March, UTC+1, so 10:30 is 09:30 UTC. New York has
    // already changed to summer time, UTC-4, which makes the same text 14:30 UTC.
    EXPECT_EQ(parser.dateFromString(text, zone("Europe/Berlin"), loc("de_DE")),
              utc(2024, 3, 15, 9, 30));
    EXPECT_EQ(parser.dateFromString(text, zone("America/New_York"), loc("en_US")),
              utc(2024, 3, 15, 14, 30));
    // Month names follow the locale.
    EXPECT_EQ(parser.dateFromString(QStringLiteral("März 15, 2024"), TimeZone::utc(), loc("de_DE")),
              utc(2024, 3, 15));
    // The same text has just been read in German, so neither the remembered pattern nor the
    // earlier locale may let it through in English.
    EXPECT_FALSE(
            parser.dateFromString(QStringLiteral("März 15, 2024"), TimeZone::utc(), loc("en_US")));
}

// An absent value means the cell is no duration; zero would be a real one.
struct DurationCase
{
    const char *text;
    std::optional<double> seconds;
};

class DurationCells : public testing::TestWithParam<DurationCase>
{
};

TEST_P(DurationCells, AreHoursOrATimeOfDay)
{
    const DurationCase &c = GetParam();
    StringToDateParser parser;
    // A duration must not depend on the zone: "01:30" is 5400 seconds everywhere. Kolkata and
    // Chatham have offsets that are not whole hours, so an offset slipping into the result would
    // show in the minutes too.
    for (const char *zoneId : {"UTC", "Europe/Berlin", "Asia/Kolkata", "Pacific/Chatham"}) {
        // The two locales disagree on the decimal sign, yet "1.5" and "1,5" must both give 5400
        // under either.
        for (const char *locale : {"en_US", "de_DE"}) {
            const std::optional<double> seconds = parser.timeIntervalFromString(
                    QString::fromUtf8(c.text), zone(zoneId), loc(locale));
            // Guards the reads of both values below; the -1 only stands for an absent result in
            // the failure message.
            ASSERT_EQ(seconds.has_value(), c.seconds.has_value())
                    << zoneId << " " << locale << " " << (seconds ? *seconds : -1);
            if (seconds) {
                EXPECT_DOUBLE_EQ(*seconds, *c.seconds) << zoneId << " " << locale;
            }
        }
    }
}

// "10.30" is 10.3 hours, 37080 seconds, where ten and a half hours would be 37800. Plain numbers
// may exceed a day or be negative, as "90" and "-0.5" do, but a time of day may not, so "25:00" is
// refused. Spaces are not trimmed, hence " 2" fails.
INSTANTIATE_TEST_SUITE_P(
        StringToDateParser, DurationCells,
        testing::Values(
                // Numbers are hours, with a point or a comma, never hours and minutes.
                DurationCase{"1,5", 5400}, DurationCase{"1.5", 5400}, DurationCase{"2", 7200},
                DurationCase{"90", 324000}, DurationCase{"10.30", 37080}, DurationCase{"+3", 10800},
                DurationCase{"-0.5", -1800},
                // Colons are a time of day, counted from midnight.
                DurationCase{"01:30", 5400}, DurationCase{"1:30:00", 5400},
                DurationCase{"23:59:59", 86399}, DurationCase{"00:00:30.5", 30.5},
                DurationCase{"00:00:30,25", 30.25},
                // Neither.
                DurationCase{"1.2.3", std::nullopt}, DurationCase{"", std::nullopt},
                DurationCase{"abc", std::nullopt}, DurationCase{"25:00", std::nullopt},
                DurationCase{"2 h", std::nullopt}, DurationCase{" 2", std::nullopt},
                // An exponent beyond a double is no number of hours.
                DurationCase{"1.0e999", std::nullopt},
                DurationCase{"99999999999999999999", std::nullopt}));

// Reading a time never disturbs the remembered date pattern.
TEST(StringToDateParser, TimesLeaveTheRememberedDatePatternAlone)
{
    StringToDateParser parser;
    const Locale locale = loc("en_US");
    ASSERT_TRUE(parser.dateFromString(QStringLiteral("03/15/2024"), TimeZone::utc(), locale));
    // "01:30" also has the look of a time that date patterns can read, so this call would show
    // whether durations share the remembered pattern.
    EXPECT_EQ(parser.timeIntervalFromString(QStringLiteral("01:30"), TimeZone::utc(), locale),
              5400);
    EXPECT_EQ(parser.lastUsedDateFormat(), QStringLiteral("MM/dd/yyyy"));
    EXPECT_EQ(parser.dateFromString(QStringLiteral("03/16/2024"), TimeZone::utc(), locale),
              utc(2024, 3, 16));
}

} // namespace

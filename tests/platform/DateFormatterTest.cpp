/*
 * Checks how DateFormatter parses, formats and names dates and how NumberFormatter writes
 * ordinals, in American English and German. Expected instants come from one helper that builds
 * them in UTC, and formatters are handed their zone and locale, so the machine's own settings play
 * no part in the expectations. Relative day names also depend on the current time, which a manual
 * clock pins down. Expected texts are compared exactly, down to punctuation and capitals.
 */
#include "platform/DateFormatter.h"
#include "platform/Clock.h"
#include "platform/NumberFormatter.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

using platform::Date;
using platform::DateFormatter;
using platform::Locale;
using platform::NumberFormatter;
using platform::TimeZone;

namespace {

const Locale enUS(QStringLiteral("en_US"));
const Locale deDE(QStringLiteral("de_DE"));
const TimeZone utc = TimeZone::utc();

// Time parts left out are zero, so utcTime(2024, 2, 1) is midnight UTC, which is also what a
// pattern without time fields must parse to.
Date utcTime(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return Date::fromQDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc()));
}

TEST(DateFormatter, ParsesOnlyTheWholeText)
{
    DateFormatter formatter(QStringLiteral("yyyy-MM-dd HH:mm"), utc, enUS);
    EXPECT_EQ(formatter.parse(QStringLiteral("2024-02-10 08:05")), utcTime(2024, 2, 10, 8, 5));
    // The first 16 characters match the pattern; the one left over is enough to refuse the text.
    EXPECT_EQ(formatter.parse(QStringLiteral("2024-02-10 08:05x")), std::nullopt);
    EXPECT_EQ(formatter.parse(QStringLiteral("2024-02-10")), std::nullopt);
    EXPECT_EQ(formatter.parse(QString()), std::nullopt);
}

TEST(DateFormatter, LenientParsingAcceptsNearMisses)
{
    DateFormatter formatter(QStringLiteral("dd.MM.yyyy"), utc, deDE);
    formatter.setLenient(true);
    EXPECT_TRUE(formatter.isLenient());
    EXPECT_EQ(formatter.parse(QStringLiteral("1.2.2024")), utcTime(2024, 2, 1));
    // January has 31 days, so day 32 carries over into 1 February.
    EXPECT_EQ(formatter.parse(QStringLiteral("32.01.2024")), utcTime(2024, 2, 1));
    formatter.setLenient(false);
    // The same formatter refuses the text it has just accepted, so leniency applies from the next
    // parse on.
    EXPECT_EQ(formatter.parse(QStringLiteral("32.01.2024")), std::nullopt);
}

TEST(DateFormatter, NamesOfWeekdaysAndMonths)
{
    const DateFormatter english(QStringLiteral("EEE"), utc, enUS);
    using Width = DateFormatter::SymbolWidth;
    // The width argument decides the form of the names; the formatter's own "EEE" pattern does not
    // shorten them.
    const QStringList weekdays = english.weekdaySymbols(Width::Wide);
    // Fatal on a wrong size, because first(), last() and at() below need the elements to be there.
    ASSERT_EQ(weekdays.size(), 7);
    EXPECT_EQ(weekdays.first(), QStringLiteral("Sunday"));
    EXPECT_EQ(weekdays.last(), QStringLiteral("Saturday"));
    EXPECT_EQ(english.weekdaySymbols(Width::Abbreviated).at(1), QStringLiteral("Mon"));
    // Index 0 is Sunday, so 3 is Wednesday; months count from 0 too, which puts September at 8.
    EXPECT_EQ(english.weekdaySymbols(Width::Narrow).at(3), QStringLiteral("W"));
    const QStringList months = english.monthSymbols(Width::Wide);
    ASSERT_EQ(months.size(), 12);
    EXPECT_EQ(months.at(1), QStringLiteral("February"));
    EXPECT_EQ(english.monthSymbols(Width::Abbreviated).at(8), QStringLiteral("Sep"));

    // The list starts on Sunday whatever the locale's first weekday.
    const DateFormatter german(QStringLiteral("EEE"), utc, deDE);
    EXPECT_EQ(german.weekdaySymbols(Width::Wide).first(), QStringLiteral("Sonntag"));
    EXPECT_EQ(german.monthSymbols(Width::Wide).at(2), QStringLiteral("März"));
}

TEST(DateFormatter, StylesUseTheLocalesPatterns)
{
    using Style = DateFormatter::Style;
    const Date date = utcTime(2024, 2, 10, 13, 4, 5);
    EXPECT_EQ(DateFormatter(Style::Long, Style::None, false, utc, enUS).format(date),
              QStringLiteral("February 10, 2024"));
    EXPECT_EQ(DateFormatter(Style::Long, Style::None, false, utc, deDE).format(date),
              QStringLiteral("10. Februar 2024"));
    EXPECT_EQ(DateFormatter(Style::None, Style::Short, false, utc, deDE).format(date),
              QStringLiteral("13:04"));
    // With neither a date nor a time style there is nothing to write, and the result is empty
    // rather than a default format.
    EXPECT_EQ(DateFormatter(Style::None, Style::None, false, utc, deDE).format(date), QString());
    const DateFormatter medium(Style::Medium, Style::None, false,
                               TimeZone(QStringLiteral("Asia/Tokyo")), enUS);
    // Tokyo is nine hours ahead of UTC: 20:00 on the 10th is 05:00 on the 11th there, so the day
    // changes.
    EXPECT_EQ(medium.format(utcTime(2024, 2, 10, 20)), QStringLiteral("Feb 11, 2024"));
    EXPECT_EQ(medium.pattern(), QStringLiteral("MMM d, y"));
}

TEST(DateFormatter, RelativeDayNamesInTheLocale)
{
    using Style = DateFormatter::Style;
    // The formatters are not handed this clock, yet the expected names count from its day, so it
    // has to exist before they format and stay in scope until the last call.
    platform::ManualClock clock(utcTime(2024, 2, 10, 12));
    const DateFormatter german(Style::Medium, Style::None, true, utc, deDE);
    EXPECT_EQ(german.format(utcTime(2024, 2, 9, 8)), QStringLiteral("Gestern"));
    EXPECT_EQ(german.format(utcTime(2024, 2, 8, 8)), QStringLiteral("Vorgestern"));
    // Days are counted by the calendar, not in spans of 24 hours: this is only 44 hours after the
    // clock's noon, yet two dates later.
    EXPECT_EQ(german.format(utcTime(2024, 2, 12, 8)), QStringLiteral("Übermorgen"));
    // Three days ahead has no name, so the medium style's date is written instead.
    EXPECT_EQ(german.format(utcTime(2024, 2, 13, 8)), QStringLiteral("13.02.2024"));
    // English has no name for the day before yesterday.
    const DateFormatter english(Style::Medium, Style::None, true, utc, enUS);
    EXPECT_EQ(english.format(utcTime(2024, 2, 8, 8)), QStringLiteral("Feb 8, 2024"));
}

TEST(DateFormatter, PatternFromSkeleton)
{
    // The skeleton only says which fields are wanted; the locale settles their order and
    // punctuation, so one skeleton gives two patterns.
    EXPECT_EQ(DateFormatter::patternFromSkeleton(QStringLiteral("yMMMd"), enUS),
              QStringLiteral("MMM d, y"));
    EXPECT_EQ(DateFormatter::patternFromSkeleton(QStringLiteral("yMMMd"), deDE),
              QStringLiteral("d. MMM y"));
}

TEST(NumberFormatter, OrdinalsPerLocale)
{
    const NumberFormatter english(NumberFormatter::Style::Ordinal, enUS);
    // The last digit alone does not decide: 11, 12, 13 and 111 take "th", while 21 and 101 take
    // "st".
    const std::pair<qint64, const char *> cases[]
            = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},     {11, "11th"},
               {12, "12th"}, {13, "13th"}, {21, "21st"}, {101, "101st"}, {111, "111th"}};
    for (const auto &[value, text] : cases)
        EXPECT_EQ(english.format(value), QString::fromLatin1(text)) << value;
    EXPECT_EQ(NumberFormatter(NumberFormatter::Style::Ordinal, deDE).format(22),
              QStringLiteral("22."));
}

} // namespace

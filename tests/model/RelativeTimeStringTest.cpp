/*
 * Pins the wording of DateHelper::relativeTimeString, which compares a date with the current time
 * and picks a phrase such as "2 minutes ago". The parameterised suite sets a manual clock to the
 * case's moment and walks along the borders between seconds, minutes, hours, days, weeks, months
 * and years. The plain tests below it pass their own phrase maps and check how the number is put
 * into them. Locale and time zone are fixed because week borders and calendar months depend on
 * them.
 */
#include "model/DateHelper.h"

#include "DateTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

using platform::Date;
using tikora::test::UserSetting;
using tikora::test::wallTime;

namespace {

Date berlin(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return wallTime("Europe/Berlin", y, mo, d, h, mi, s);
}

// One row of the table. GoogleTest finds PrintTo by argument-dependent lookup and prints the row's
// name in messages instead of its raw bytes.
struct RelativeCase
{
    const char *name;
    Date now;
    Date date;
    const char *expected;

    friend void PrintTo(const RelativeCase &c, std::ostream *out) { *out << c.name; }
};

class RelativeTimeString : public testing::TestWithParam<RelativeCase>
{
protected:
    // Weeks run Sunday to Saturday.
    UserSetting user{"Europe/Berlin", "en_US.UTF-8"};
};

TEST_P(RelativeTimeString, PicksThePhraseAtItsBoundaries)
{
    const RelativeCase &c = GetParam();
    // Has to exist before the call below, which takes the current time from the clock and not as
    // an argument.
    platform::ManualClock clock(c.now);
    EXPECT_EQ(DateHelper::relativeTimeString(c.date), QString::fromUtf8(c.expected)) << c.name;
}

// Wednesday 13 March 2024, noon.
const Date now = berlin(2024, 3, 13, 12);

// Values are rounded before the unit is settled: 89 s is 1.48 minutes and gives 1, 90 s is 1.5 and
// gives 2. 3569 s is 59.48 minutes and stays in minutes, while 3570 s rounds to 60 and moves on to
// one hour. Below 10 s there is no number, and a difference of exactly 0 counts as the future. Six
// days ahead is still told in days although 19 March lies in the next calendar week; weeks, months
// and years then go by the calendar, so 7 February, 35 days back, is "last month".
INSTANTIATE_TEST_SUITE_P(
        Phrases, RelativeTimeString,
        testing::Values(
                RelativeCase{"5 s ago", now, now - 5, "just now"},
                RelativeCase{"9.9 s ago", now, now - 9.9, "just now"},
                RelativeCase{"5 s ahead", now, now + 5, "in a few seconds"},
                RelativeCase{"exactly now", now, now, "in a few seconds"},
                RelativeCase{"10 s ago", now, now - 10, "10 seconds ago"},
                RelativeCase{"30 s ago", now, now - 30, "30 seconds ago"},
                RelativeCase{"30 s ahead", now, now + 30, "in 30 seconds"},
                RelativeCase{"89 s ago", now, now - 89, "1 minute ago"},
                RelativeCase{"90 s ago", now, now - 90, "2 minutes ago"},
                RelativeCase{"90 s ahead", now, now + 90, "in 2 minutes"},
                RelativeCase{"59 min 29 s ago", now, now - 3569, "59 minutes ago"},
                RelativeCase{"59 min 30 s ago", now, now - 3570, "last hour"},
                RelativeCase{"1 h 20 min ahead", now, now + 4800, "next hour"},
                RelativeCase{"5 h ago", now, now - 5 * 3600, "5 hours ago"},
                // h rounds to 24, then d to 1.
                RelativeCase{"23 h 40 min ago", now, now - (23 * 3600 + 40 * 60), "yesterday"},
                RelativeCase{"23 h 40 min ahead", now, now + (23 * 3600 + 40 * 60), "tomorrow"},
                RelativeCase{"36 h ago", now, now - 36 * 3600, "2 days ago"},
                RelativeCase{"6 days ahead", now, now + 6 * 86400, "in 6 days"},
                // Sunday 3 March: in the week before the current one.
                RelativeCase{"10 days ago", now, now - 10 * 86400, "last week"},
                RelativeCase{"10 days ahead", now, now + 10 * 86400, "next week"},
                // Thursday 22 February: three weeks back by week numbers.
                RelativeCase{"20 days ago", now, now - 20 * 86400, "3 weeks ago"},
                RelativeCase{"20 days ahead", now, now + 20 * 86400, "in 3 weeks"},
                RelativeCase{"35 days ago", now, now - 35 * 86400, "last month"},
                RelativeCase{"60 days ago", now, now - 60 * 86400, "2 months ago"},
                RelativeCase{"60 days ahead", now, now + 60 * 86400, "in 2 months"},
                // 29 days back inside the current month: a months phrase with 0.
                RelativeCase{"28+ days in this month", berlin(2024, 3, 31, 12),
                             berlin(2024, 3, 2, 12), "0 months ago"},
                // 40 days back in the previous calendar year: a year phrase, not a month one.
                RelativeCase{"40 days into last year", berlin(2024, 1, 20, 12),
                             berlin(2023, 12, 11, 12), "last year"},
                RelativeCase{"400 days ahead", now, now + 400 * 86400, "next year"},
                RelativeCase{"800 days ago", now, now - 800 * 86400, "2 years ago"}),
        [](const auto &test) {
            // GoogleTest allows only letters, digits and underscores in test names, so "5 s ago"
            // becomes "5_s_ago". Names must still differ after the replacement, as duplicates are
            // rejected.
            std::string name = test.param.name;
            std::replace_if(
                    name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
            return name;
        });

TEST(RelativeTimeStringPhrases, CallersPhrasesReplaceTheDefaults)
{
    UserSetting user("Europe/Berlin", "en_US.UTF-8");
    platform::ManualClock clock(now);
    using Phrases = std::map<RelativeTimeStringType, QString>;
    // The map holds two of the phrase types; "%.f" marks the place of the number, and a phrase
    // without it, like the second, is used as it stands.
    const Phrases own = {{RelativeTimeStringType::minutesPast, QStringLiteral("vor %.f Min.")},
                         {RelativeTimeStringType::nowPast, QStringLiteral("gerade eben")}};
    EXPECT_EQ(DateHelper::relativeTimeString(now - 90, own), QStringLiteral("vor 2 Min."));
    EXPECT_EQ(DateHelper::relativeTimeString(now - 5, own), QStringLiteral("gerade eben"));
    // A case the map does not hold, and an empty map, fall back to the defaults.
    EXPECT_EQ(DateHelper::relativeTimeString(now + 90, own), QStringLiteral("in 2 minutes"));
    EXPECT_EQ(DateHelper::relativeTimeString(now - 90, Phrases{}), QStringLiteral("2 minutes ago"));
}

TEST(RelativeTimeStringPhrases, PhraseIsNeverUsedAsAPrintfFormat)
{
    UserSetting user("Europe/Berlin", "en_US.UTF-8");
    platform::ManualClock clock(now);
    // The first "%.f" takes the number and "%%" becomes a single percent sign. The other marks, a
    // second "%.f" included, stay as text: given to printf they would read arguments that were not
    // passed, and "%n" would write through one.
    const std::map<RelativeTimeStringType, QString> hostile
            = {{RelativeTimeStringType::minutesPast, QStringLiteral("%s%n %.f min, 100%% %.f %d")},
               {RelativeTimeStringType::secondsPast, QStringLiteral("%.1f s")}};
    EXPECT_EQ(DateHelper::relativeTimeString(now - 90, hostile),
              QStringLiteral("%s%n 2 min, 100% %.f %d"));
    // The seconds reach the phrase unrounded. 30.25 is exact in binary and lies halfway, so one
    // decimal gives the even digit, 30.2.
    EXPECT_EQ(DateHelper::relativeTimeString(now - 30.25, hostile), QStringLiteral("30.2 s"));
}

TEST(RelativeTimeStringPhrases, DefaultTextsAreTheTranslationKeys)
{
    // EXPECT_STREQ compares the characters and not the pointers. The texts come back with their
    // "%.f" still in place, not filled in.
    EXPECT_STREQ(DateHelper::defaultText(RelativeTimeStringType::nowPast), "just now");
    EXPECT_STREQ(DateHelper::defaultText(RelativeTimeStringType::oneDayPast), "yesterday");
    EXPECT_STREQ(DateHelper::defaultText(RelativeTimeStringType::yearsFuture), "in %.f years");
}

} // namespace

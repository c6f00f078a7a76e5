#include "DateTestSupport.h"

#include "model/Currency.h"
#include "model/CurrencySetting.h"
#include "model/Match.h"
#include "model/SessionSection.h"
#include "model/SessionSet.h"
#include "platform/StyledText.h"
#include "support/ScopedHook.h"

#include <gtest/gtest.h>

using platform::Date;
using tikora::test::ScopedHook;
using tikora::test::UserSetting;
using tikora::test::wallTime;

namespace {

QString headerText(const SessionSection &section)
{
    return platform::StyledText::plainText(section.dayTaggedString());
}

} // namespace

TEST(SessionSection, EmptyAndZeroSections)
{
    UserSetting user("Europe/Berlin", "en_US.UTF-8");
    SessionSection section;
    EXPECT_EQ(section.dayString(), QString());
    EXPECT_EQ(section.totalDurationString(), QStringLiteral("00:00:00"));
    EXPECT_EQ(section.totalRateString(), Float::currencyString(0.0f));

    section.setDate(wallTime("Europe/Berlin", 2024, 3, 4, 12));
    EXPECT_EQ(headerText(section), QStringLiteral("Monday, March 4"));
    EXPECT_TRUE(section.dayString().contains(QStringLiteral("Monday,")));
}

TEST(SessionSection, HeaderNamesTheLocalDayAroundMidnightAndClockChanges)
{
    struct Case
    {
        const char *zone;
        int year, month, day, hour, minute, second;
        const char *header;
    };
    const Case cases[] = {
            // The last second of a day and the first of the next.
            {"Europe/Berlin", 2024, 3, 4, 23, 59, 59, "Monday, March 4"},
            {"Europe/Berlin", 2024, 3, 5, 0, 0, 0, "Tuesday, March 5"},
            // Days of 23 and 25 hours: the start of the day and its last hour.
            {"Europe/Berlin", 2024, 3, 31, 0, 0, 0, "Sunday, March 31"},
            {"Europe/Berlin", 2024, 3, 31, 23, 30, 0, "Sunday, March 31"},
            {"Europe/Berlin", 2024, 10, 27, 0, 0, 0, "Sunday, October 27"},
            {"Europe/Berlin", 2024, 10, 27, 23, 59, 0, "Sunday, October 27"},
            // Chile moves its clocks at midnight: the 8th of September 2024 begins at 01:00.
            {"America/Santiago", 2024, 9, 8, 1, 0, 0, "Sunday, September 8"},
            {"America/Santiago", 2024, 9, 7, 23, 59, 59, "Saturday, September 7"},
            // ... and on the 6th of April 2024 it lives the hour before midnight twice.
            {"America/Santiago", 2024, 4, 7, 0, 0, 0, "Sunday, April 7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.header);
        UserSetting user(c.zone, "en_US.UTF-8");
        SessionSection section;
        section.setDate(wallTime(c.zone, c.year, c.month, c.day, c.hour, c.minute, c.second));
        EXPECT_EQ(headerText(section), QString::fromLatin1(c.header));
    }

    // 23:30 on the 6th of April, in its first and in its second pass.
    UserSetting user("America/Santiago", "en_US.UTF-8");
    const Date midnight = wallTime("America/Santiago", 2024, 4, 7, 0, 0, 0);
    for (const double before : {5400.0, 1800.0}) {
        SessionSection section;
        section.setDate(midnight - before);
        EXPECT_EQ(headerText(section), QStringLiteral("Saturday, April 6")) << before;
    }
}

TEST(SessionSection, TotalsOfLongDaysAndSinglePrecisionAmounts)
{
    UserSetting user("Europe/Berlin", "en_US.UTF-8");
    const ScopedHook currency(&CurrencySetting::install, [] {
        return CurrencySetting{QStringLiteral("$"), QStringLiteral("USD")};
    });
    SessionSection section;
    section.setTotalDuration(25 * 3600.0); // the day the clocks go back, tracked around the clock
    EXPECT_EQ(section.totalDurationString(), QStringLiteral("25:00:00"));
    section.setTotalRate(16777217.0); // the amount is shown at single precision
    EXPECT_EQ(section.totalRateString(), QStringLiteral("$16,777,216.00"));
}

TEST(SessionSection, DerivedTextsAreAnnouncedWithTheirSources)
{
    SessionSection section;
    std::vector<std::string> announced;
    std::vector<platform::ObservationToken> tokens;
    for (const char *key : {"dayString", "totalDurationString", "totalRateString"})
        tokens.push_back(platform::observe(section, key, [&](const platform::ObservedChange &c) {
            announced.emplace_back(c.keyPath);
        }));
    section.setDate(Date(1.0e9));
    section.setTotalDuration(60);
    section.setTotalRate(2.5);
    EXPECT_EQ(announced,
              (std::vector<std::string>{"dayString", "totalDurationString", "totalRateString"}));
}

TEST(SessionSet, StartsEmptyAndSharesItsGroups)
{
    SessionSet set;
    EXPECT_TRUE(set.groups.empty());
    EXPECT_EQ(set.sessionCount, 0);
    EXPECT_EQ(set.duration, 0.0);
    auto group = std::make_shared<SessionGroup>();
    set.groups.push_back(group);
    group->duration = 90.0; // a group is a reference: the set sees the change
    EXPECT_EQ(set.groups.front()->duration, 90.0);
}

TEST(Match, ActiveStampsTheDatesOnlyWhenItChanges)
{
    UserSetting user("Europe/Berlin", "en_US.UTF-8");
    // The clock change night: 01:00 UTC is 03:00 summer time in Berlin.
    platform::ManualClock clock(wallTime("UTC", 2024, 3, 31, 0, 59, 0));
    Match match(nullptr, {});
    EXPECT_EQ(match.createdDate, clock.now());
    EXPECT_FALSE(match.active());
    EXPECT_FALSE(match.lastActive);
    clock.advance(60);
    EXPECT_TRUE(match.description().contains(QStringLiteral("lastActive: nil")))
            << match.description().toStdString();

    match.setActive(true);
    EXPECT_EQ(match.lastActive, clock.now());
    EXPECT_EQ(match.intendedStartDate, clock.now());
    const Date first = clock.now();
    clock.advance(30);
    match.setActive(true);
    EXPECT_EQ(match.lastActive, first);
    EXPECT_EQ(match.intendedStartDate, first);
    match.setActive(false);
    EXPECT_EQ(match.lastActive, clock.now());
    EXPECT_EQ(match.intendedStartDate, clock.now());

    // Logged in local time, after the clock change.
    const QString text = match.description();
    EXPECT_TRUE(text.contains(QStringLiteral("3:00:30"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("active: false"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("blacklisted: false"))) << text.toStdString();
}

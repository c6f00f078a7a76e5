// When the idle tracker reports, on a manual clock with a fake idle-time source.
#include "engine/timer/UserInputTracker.h"
#include "engine/timer/UserInputTrackerDelegate.h"
#include "platform/Clock.h"
#include "support/desktop/FakeIdleTimeSource.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::Date;

class UserInputTrackerTest : public ::testing::Test, public UserInputTrackerDelegate
{
protected:
    UserInputTrackerTest()
    {
        auto fake = std::make_unique<tikora::test::FakeIdleTimeSource>();
        source = fake.get();
        tracker = std::make_unique<UserInputTracker>(300.0, std::move(fake));
        tracker->delegate = this;
    }

    void userInputTrackerDidDetectIdle(Date lastActivity) override
    {
        reports.push_back({clock.now(), lastActivity});
    }

    struct Report
    {
        Date at;
        Date lastActivity;
    };

    platform::ManualClock clock{Date(1709643600.0)};
    tikora::test::FakeIdleTimeSource *source = nullptr;
    std::unique_ptr<UserInputTracker> tracker;
    std::vector<Report> reports;
};

// The check runs every timeout / 60 and needs strictly more idle time than the timeout: with
// 300 s the report comes after 305 s, not at 300 s.
TEST_F(UserInputTrackerTest, ReportsOnceAtTheFirstCheckPastTheTimeout)
{
    const Date armed = clock.now();
    tracker->startTracking();
    EXPECT_TRUE(source->isStarted());
    EXPECT_DOUBLE_EQ(tracker->checkInterval(), 5.0);
    clock.advance(300);
    EXPECT_TRUE(reports.empty()) << "an idle time equal to the timeout is no report";
    clock.advance(5);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].at, armed.addingTimeInterval(305));
    EXPECT_EQ(reports[0].lastActivity, armed);
    EXPECT_FALSE(tracker->isArmed());
    EXPECT_FALSE(source->isStarted());

    // Disarmed: nothing more until it is armed again.
    clock.advance(3600);
    EXPECT_EQ(reports.size(), 1u);
    tracker->startTracking();
    clock.advance(305);
    EXPECT_EQ(reports.size(), 2u);
}

TEST_F(UserInputTrackerTest, InputMovesTheIdleStart)
{
    tracker->startTracking();
    clock.advance(200);
    source->userActed();
    const Date lastInput = clock.now();
    clock.advance(300);
    EXPECT_TRUE(reports.empty());
    clock.advance(5);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].lastActivity, lastInput);
}

TEST_F(UserInputTrackerTest, ArmingTwiceKeepsTheFirstStartAndANewTimeoutAppliesWhenReArmed)
{
    tracker->startTracking();
    clock.advance(100);
    tracker->startTracking(); // armed already: counts on from the first start
    clock.advance(205);
    EXPECT_EQ(reports.size(), 1u);

    tracker->timeout = 60;
    tracker->startTracking();
    EXPECT_DOUBLE_EQ(tracker->checkInterval(), 1.0);
    clock.advance(61);
    EXPECT_EQ(reports.size(), 2u);
}

// Where idle time cannot be read, the tracker never guesses.
TEST_F(UserInputTrackerTest, AnUnavailableSourceNeverReports)
{
    source->setAvailability(platform::ServiceAvailability::unavailable(
            platform::ServiceAvailability::Reason::WaylandSession));
    tracker->startTracking();
    clock.advance(3600);
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(tracker->availability().isAvailable());
}

} // namespace

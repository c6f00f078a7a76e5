/*
 * Checks date conversions and the delivery of timers, first on a clock moved by hand and then on
 * the real event loop. A manual clock replaces the current clock while it lives, so both the time
 * read and the timers started go through it, and its timers wait until advance moves it. A timer
 * stays with the clock that was current when it started.
 */
#include "platform/Clock.h"
#include "platform/Date.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimeZone>

#include <vector>

using platform::Clock;
using platform::Date;
using platform::ManualClock;
using platform::Timer;

TEST(Date, ConvertsToAndFromQDateTimeAndReferenceDate)
{
    const QDateTime utc(QDate(2024, 3, 5), QTime(23, 30, 15, 250), QTimeZone::utc());
    const Date date = Date::fromQDateTime(utc);
    EXPECT_DOUBLE_EQ(date.secondsSince1970(), 1709681415.25);
    EXPECT_EQ(date.toQDateTime(), utc);
    // The reference date is the start of 2001 in UTC: 11323 days of 86400 seconds after 1970.
    EXPECT_DOUBLE_EQ(Date::fromSecondsSinceReferenceDate(0).secondsSince1970(), 978307200.0);
    EXPECT_DOUBLE_EQ(date.secondsSinceReferenceDate(), 1709681415.25 - 978307200.0);
    // Dates before the epoch round towards the earlier millisecond, not towards zero.
    EXPECT_EQ(Date(-0.0005).toQDateTime().toMSecsSinceEpoch(), -1);
    EXPECT_LT(Date::distantPast(), Date(0));
    EXPECT_EQ(Date(10) - Date(4), 6.0);
}

TEST(ManualClock, InstallsItselfAndRestoresTheSystemClock)
{
    {
        ManualClock clock(Date(1000));
        EXPECT_EQ(&Clock::current(), &clock);
        EXPECT_EQ(Date::now(), Date(1000));
        clock.advance(2.5);
        EXPECT_EQ(Date::now(), Date(1002.5));
    }
    EXPECT_EQ(&Clock::current(), &platform::SystemClock::instance());
    EXPECT_GT(Date::now(), Date(1700000000));
}

TEST(ManualClock, FiresTimersInOrderAtTheirOwnFireDates)
{
    ManualClock clock(Date(0));
    std::vector<std::pair<char, double>> fired;
    Timer repeating, once, late;
    repeating.start(1.0, true, [&] { fired.emplace_back('r', Date::now().secondsSince1970()); });
    once.start(2.5, false, [&] { fired.emplace_back('o', Date::now().secondsSince1970()); });
    late.start(10.0, false, [&] { fired.emplace_back('l', Date::now().secondsSince1970()); });

    // The clock stops at each fire date on the way, so a callback reads its own due time and not
    // the target. A timer due exactly at the end still fires.
    clock.advance(3.0);
    const std::vector<std::pair<char, double>> expected
            = {{'r', 1.0}, {'r', 2.0}, {'o', 2.5}, {'r', 3.0}};
    EXPECT_EQ(fired, expected);
    EXPECT_FALSE(once.isActive());
    EXPECT_TRUE(repeating.isActive());
    EXPECT_TRUE(late.isActive());
    EXPECT_EQ(Date::now(), Date(3.0));
}

TEST(ManualClock, CallbacksMayStopRestartOrDestroyTheirTimer)
{
    ManualClock clock(Date(0));
    int stopCount = 0;
    Timer stopper;
    stopper.start(1.0, true, [&] {
        ++stopCount;
        stopper.stop();
    });
    int restartCount = 0;
    Timer restarter;
    restarter.start(1.0, false, [&] {
        // The first firing, at 1.0, sets a new callback from inside the running one. That one
        // fires at 6.0 and does not restart, so the count ends at 2.
        if (++restartCount < 3)
            restarter.start(5.0, false, [&] { ++restartCount; });
    });
    auto *doomed = new Timer;
    int doomedCount = 0;
    doomed->start(1.0, true, [&] {
        ++doomedCount;
        // The timer dies in the middle of its own callback, so the clock must not touch it
        // afterwards, not even to schedule the next repeat.
        delete doomed;
    });

    clock.advance(20.0);
    EXPECT_EQ(stopCount, 1);
    EXPECT_EQ(restartCount, 2);
    EXPECT_EQ(doomedCount, 1);
    EXPECT_EQ(clock.pendingTimerCount(), 0u);
}

TEST(ManualClock, DestroyedTimerNeverFiresAndStoppedClockLeavesTimersInactive)
{
    ManualClock clock(Date(0));
    bool fired = false;
    {
        Timer timer;
        timer.start(1.0, false, [&] { fired = true; });
    }
    clock.advance(5);
    EXPECT_FALSE(fired);

    Timer survivor;
    {
        ManualClock inner(Date(0));
        // When the inner clock goes, this timer turns inactive instead of moving to the outer one.
        survivor.start(1.0, false, [&] { fired = true; });
    }
    EXPECT_FALSE(survivor.isActive());
    EXPECT_FALSE(fired);
}

TEST(SystemClock, TimerFiresOnTheEventLoop)
{
    Timer timer;
    bool fired = false;
    timer.start(0.01, false, [&] {
        fired = true;
        QCoreApplication::quit();
    });
    // Bounds the wait at five seconds, so a timer that does not fire fails the test instead of
    // hanging it.
    QElapsedTimer guard;
    guard.start();
    while (!fired && guard.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(fired);
}

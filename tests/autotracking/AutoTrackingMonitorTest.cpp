// The auto-tracking monitor on a fake activity source and a manual clock: its activity states,
// the start timers with their back-dated starts, the pause timers and the countdown.
#include "MonitorFixture.h"

#include "engine/timer/WDTimer.h"
#include "model/Session.h"

#include <gtest/gtest.h>

namespace autotracking::test {
namespace {

using platform::Date;

using AutoTrackingMonitorTest = MonitorFixture;

TEST_F(AutoTrackingMonitorTest, CallsThatDoNotFitTheActivityStateAreIgnored)
{
    Task *task = trackedTask("Report", "report");
    monitor->stop();
    monitor->suspend();
    monitor->resume();
    EXPECT_EQ(monitor->activityState(), ATMActivityState::off);
    // The sum is 0 only if none of the four calls reached the source.
    EXPECT_EQ(source->connectCalls + source->disconnectCalls + source->startMonitoringCalls
                      + source->stopMonitoringCalls,
              0);
    show("Quarterly report");
    EXPECT_TRUE(monitor->matches().empty()) << "no evaluation while off";

    // Neither the second start nor a resume while already monitoring may reach the source again,
    // so connectCalls stays at 1.
    monitor->start();
    monitor->start();
    monitor->resume();
    EXPECT_EQ(monitor->activityState(), ATMActivityState::monitoring);
    EXPECT_EQ(source->connectCalls, 1);
    show("Quarterly report");
    EXPECT_EQ(monitor->state(), ATMState::countingDown);

    monitor->suspend();
    monitor->suspend();
    EXPECT_EQ(monitor->state(), ATMState::suspended);
    EXPECT_EQ(source->stopMonitoringCalls, 1);
    EXPECT_EQ(monitor->countdownState(), ATCountdownState::none);
    // Suspending keeps the match and drops only its timer: the match is looked up and dereferenced
    // here, so it has to be there still.
    EXPECT_EQ(monitor->startTimerFor(*matchOf(task)), nullptr) << "suspending drops the timers";
    show("Monthly report");
    EXPECT_EQ(monitor->startTimerFor(*matchOf(task)), nullptr) << "no evaluation while suspended";

    monitor->resume();
    EXPECT_EQ(source->startMonitoringCalls, 1);
    EXPECT_EQ(monitor->state(), ATMState::countingDown) << "resuming re-evaluates at once";

    monitor->stop();
    EXPECT_EQ(monitor->state(), ATMState::off);
    EXPECT_EQ(source->disconnectCalls, 1);
    EXPECT_TRUE(monitor->matches().empty());
    EXPECT_EQ(clock.pendingTimerCount(), 0u) << "no timer of the monitor is left";
}

// After an ordinary suspension, resume only asks the source to monitor again. Here the connection
// is lost in between, so resume has to connect anew, which takes connectCalls from 1 to 2.
TEST_F(AutoTrackingMonitorTest, ResumeConnectsAgainWhenTheConnectionWasLost)
{
    monitor->start();
    monitor->suspend();
    source->invalidate();
    monitor->resume();
    EXPECT_EQ(source->connectCalls, 2);
    EXPECT_TRUE(source->connected());
}

// The default start delay is 30 s. The match is found at 0 s, the second title at 10 s leaves its
// timer alone, 15 s is half the wait, and the timer fires at 30 s. The session then begins at 0 s,
// so the time spent waiting counts as tracked.
TEST_F(AutoTrackingMonitorTest, AStartIsBackDatedToWhenItsTimerWasScheduled)
{
    Task *task = trackedTask("Report", "report");
    monitor->start();
    const Date scheduled = now();
    show("Quarterly report");
    ASSERT_EQ(monitor->matches().size(), 1u);
    EXPECT_EQ(monitor->countdownState(), ATCountdownState::toStart);
    EXPECT_EQ(monitor->countdownTask(), task);
    EXPECT_EQ(progress(), 0.0f);

    clock.advance(10);
    show("Quarterly report, page 2"); // a stream of updates does not restart the wait
    clock.advance(5);
    EXPECT_EQ(progress(), 0.5f);
    EXPECT_EQ(current(), nullptr);

    // 10 + 5 + 15 = 30 s since the match was found; had the update at 10 s restarted the wait,
    // nothing would run yet.
    clock.advance(15);
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current()->task(), task);
    EXPECT_EQ(current()->begin(), scheduled);
    EXPECT_TRUE(current()->autotracked());
    EXPECT_EQ(timer().state(), WDTimer::State::runningAutotracked);
    ASSERT_NE(monitor->runningMatch(), nullptr);
    EXPECT_EQ(monitor->runningMatch()->triggeredSession, current());
    EXPECT_EQ(monitor->countdownState(), ATCountdownState::none);
    EXPECT_EQ(monitor->state(), ATMState::monitoring);
    const platform::Notification *started = lastNotice(WDTimer::NotificationName::started);
    ASSERT_NE(started, nullptr);
    EXPECT_TRUE(started->userInfo.value(WDTimer::byAutotrackingKey).toBool());
}

// Start delay index 2 is 60 s, so 6 s give six steps and a progress of 0.1. The observers read the
// monitor from inside the notification, which shows that the task and the progress are set before
// the change of countdownState is announced.
TEST_F(AutoTrackingMonitorTest, ObserversOfTheCountdownFindItsTaskAndProgressSet)
{
    Task *task = trackedTask("Report", "report", {.startDelayIndex = 2});
    monitor->start();
    clock.advance(1);
    std::vector<std::pair<Task *, float>> seen;
    std::vector<ATMState> states;
    const platform::ObservationToken countdown
            = platform::observe(*monitor, "countdownState", [&](const platform::ObservedChange &) {
                  seen.emplace_back(monitor->countdownTask(), monitor->countdownProgress());
              });
    const platform::ObservationToken state
            = platform::observe(*monitor, "state", [&](const platform::ObservedChange &) {
                  states.push_back(monitor->state());
              });
    int progressChanges = 0;
    const platform::ObservationToken steps
            = platform::observe(*monitor, "countdownProgress",
                                [&](const platform::ObservedChange &) { ++progressChanges; });

    show("report");
    clock.advance(6);
    // The six progress steps do not announce countdownState again: it is told once when the
    // countdown begins and once when it is aborted.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, task);
    EXPECT_EQ(seen[0].second, 0.0f);
    EXPECT_EQ(progressChanges, 6) << "one step a second";
    EXPECT_EQ(progress(), 0.1f);
    monitor->abortCountdown();
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(monitor->countdownTask(), nullptr);
    EXPECT_EQ(progress(), 0.0f);
    EXPECT_EQ(states, (std::vector<ATMState>{ATMState::countingDown, ATMState::monitoring}));
}

// A timer belongs to one delay and one evaluation pass. A and B have the same delay and are found
// together, so they share one, while Slow has a longer delay and needs its own.
TEST_F(AutoTrackingMonitorTest, MatchesOfOneDelayInOnePassShareATimerAndOthersGetTheirOwn)
{
    Task *a = trackedTask("A", "alpha");
    Task *b = trackedTask("B", "beta");
    Task *c = trackedTask("C", "gamma");
    Task *slow = trackedTask("Slow", "delta", {.startDelayIndex = 2});
    monitor->start();
    show("alpha beta delta");
    EXPECT_EQ(monitor->startTimerFor(*matchOf(a)), monitor->startTimerFor(*matchOf(b)));
    EXPECT_NE(monitor->startTimerFor(*matchOf(a)), monitor->startTimerFor(*matchOf(slow)));
    // countdownTask names a task only when the countdown has a single match. The two counted next
    // are A and B; Slow waits on a later timer and is not among them.
    EXPECT_EQ(monitor->countdownTask(), nullptr) << "several matches share the countdown";
    EXPECT_EQ(monitor->countdownMatches().size(), 2u) << "the countdown follows the earliest";

    // C has the same delay as A but is found 5 s later, so sharing A's timer would cut its wait to
    // 25 s.
    clock.advance(5);
    show("alpha beta gamma delta");
    EXPECT_NE(monitor->startTimerFor(*matchOf(c)), monitor->startTimerFor(*matchOf(a)))
            << "found in a later pass";
}

// Quick starts after 30 s, and that start also drops Slow's timer, which had 30 s left. The
// further 60 s are more than that remainder, so a timer left behind would have fired and replaced
// Quick's session.
TEST_F(AutoTrackingMonitorTest, TheShorterDelayStartsAndTheOtherWaitsUntilNothingRuns)
{
    Task *quick = trackedTask("Quick", "alpha");
    Task *slow = trackedTask("Slow", "beta", {.startDelayIndex = 2});
    monitor->start();
    show("alpha beta");
    EXPECT_EQ(monitor->countdownTask(), quick);

    clock.advance(30);
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current()->task(), quick);
    EXPECT_EQ(monitor->startTimerFor(*matchOf(slow)), nullptr);
    clock.advance(60);
    show("alpha beta again");
    EXPECT_EQ(current()->task(), quick);
    EXPECT_EQ(monitor->startTimerFor(*matchOf(slow)), nullptr) << "no start while a session runs";
    EXPECT_EQ(monitor->countdownState(), ATCountdownState::none);
}

// The match is found at 0 s but gets no timer while the manual session runs. The pause at 100 s
// schedules one and moves the intended start to that moment, so the session that starts at 130 s
// begins at 100 s and does not overlap the manual one.
TEST_F(AutoTrackingMonitorTest, AMatchFoundWhileASessionRunsWaitsFromWhenItIsPaused)
{
    Task *manual = makeTask("Manual");
    Task *task = trackedTask("Report", "report");
    monitor->start();
    timer().startSession(manual, now(), false);
    show("report");
    ASSERT_NE(matchOf(task), nullptr);
    EXPECT_EQ(monitor->startTimerFor(*matchOf(task)), nullptr);

    clock.advance(100);
    const Date paused = now();
    timer().pauseSession(paused, false);
    ASSERT_NE(monitor->startTimerFor(*matchOf(task)), nullptr);
    EXPECT_EQ(matchOf(task)->intendedStartDate, paused);
    clock.advance(30);
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current()->task(), task);
    EXPECT_EQ(current()->begin(), paused);
}

TEST_F(AutoTrackingMonitorTest, AMatchThatEndsBeforeItsStartLosesItsTimer)
{
    Task *task = trackedTask("Report", "report", {.pause = RulePauseType::none});
    monitor->start();
    show("report");
    clock.advance(10);
    show("mail");
    EXPECT_TRUE(monitor->matches().empty()) << "pause type none: the ended match goes at once";
    EXPECT_EQ(monitor->countdownState(), ATCountdownState::none);
    // Longer than the whole 30 s start delay, so a timer that outlived its match would show here
    // as a running session.
    clock.advance(60);
    EXPECT_EQ(current(), nullptr);
    EXPECT_FALSE(task->hasBlacklistedMatch());
}

// The activity lasts from 0 to 600 s and the pause delay is 30 s, so the timer is paused at 630 s.
// The session ends at 600 s, when the activity ended, and the wait is not counted. Progress runs
// from 1 down to 0 here, the reverse of a start.
TEST_F(AutoTrackingMonitorTest, AnAutomaticPauseEndsTheSessionWhenTheActivityEnded)
{
    Task *task = trackedTask("Report", "report", {.startDelayIndex = 0});
    monitor->start();
    const Date begin = now();
    show("report");
    // A delay of 0 still goes through a timer; advancing by 0 lets it fire without moving the
    // clock.
    clock.advance(0);
    ASSERT_NE(current(), nullptr);
    Session *session = current();

    clock.advance(600);
    const Date ended = now();
    show("mail");
    EXPECT_EQ(monitor->countdownState(), ATCountdownState::toPause);
    EXPECT_EQ(monitor->countdownTask(), task);
    EXPECT_EQ(progress(), 1.0f);
    clock.advance(15);
    EXPECT_EQ(progress(), 0.5f);
    EXPECT_TRUE(timer().isRunning());

    clock.advance(15);
    EXPECT_FALSE(timer().isRunning());
    EXPECT_EQ(session->begin(), begin);
    EXPECT_EQ(session->end(), ended);
    EXPECT_EQ(monitor->runningMatch(), nullptr);
    EXPECT_TRUE(monitor->matches().empty());
    EXPECT_FALSE(task->hasBlacklistedMatch()) << "an automatic pause blacklists nothing";
    EXPECT_EQ(monitor->countdownState(), ATCountdownState::none);
    const platform::Notification *paused = lastNotice(WDTimer::NotificationName::paused);
    ASSERT_NE(paused, nullptr);
    EXPECT_TRUE(paused->userInfo.value(WDTimer::byAutotrackingKey).toBool());
}

// The activity goes away at 300 s, is back at 310 s and ends for good at 430 s. The pause comes 30
// s after that, and the session ends at 430 s: the first, cancelled wait leaves no trace in its
// end.
TEST_F(AutoTrackingMonitorTest, AnActivityThatComesBackBeforeThePauseKeepsTheSessionRunning)
{
    Task *task = trackedTask("Report", "report", {.startDelayIndex = 0});
    monitor->start();
    show("report");
    clock.advance(0);
    Session *session = current();
    ASSERT_NE(session, nullptr);

    clock.advance(300);
    show("mail");
    ASSERT_NE(monitor->pauseTimerFor(*matchOf(task)), nullptr);
    EXPECT_EQ(monitor->countdownState(), ATCountdownState::toPause);
    clock.advance(10);
    show("report");
    EXPECT_EQ(monitor->pauseTimerFor(*matchOf(task)), nullptr) << "active again: no pause waits";
    EXPECT_EQ(monitor->countdownState(), ATCountdownState::none);
    // The cancelled pause had 20 s left, so 120 s would bring it out if it were still waiting.
    clock.advance(120);
    EXPECT_EQ(current(), session);
    EXPECT_TRUE(timer().isRunning());

    // It ends again: a fresh pause wait, and the session ends at this second end.
    const Date ended = now();
    show("mail");
    clock.advance(30);
    EXPECT_FALSE(timer().isRunning());
    EXPECT_EQ(session->end(), ended);
}

// With pause type none a match that has not started goes as soon as its activity ends, but the
// match of the running session is kept as inactive, with no countdown. When the activity returns
// after 600 s, the same match becomes active again and the same session carries on.
TEST_F(AutoTrackingMonitorTest, TheRunningMatchWithoutPauseStaysAndComesBackWithoutANewStart)
{
    Task *task
            = trackedTask("Report", "report", {.startDelayIndex = 0, .pause = RulePauseType::none});
    monitor->start();
    show("report");
    clock.advance(0);
    Session *session = current();
    ASSERT_NE(session, nullptr);

    clock.advance(120);
    show("mail");
    ASSERT_NE(matchOf(task), nullptr);
    EXPECT_FALSE(matchOf(task)->active());
    EXPECT_EQ(monitor->countdownState(), ATCountdownState::none);
    clock.advance(600);
    show("report");
    EXPECT_TRUE(matchOf(task)->active());
    EXPECT_EQ(current(), session);
    EXPECT_TRUE(timer().isRunning());
}

// The countdown's progress at a moment of its wait: rising towards a start, falling towards a
// pause, in steps of 0.001.
struct ProgressCase
{
    // Also the test's name in the suite below, so it has to be unique and made of letters, digits
    // and underscores only.
    const char *name;
    bool toPause;
    // An index into the delay choices, not seconds: by the cases below, 0 is no delay, 2 is 60 s
    // and 3 is 180 s.
    std::int16_t delayIndex;
    // Seconds since the countdown under test began.
    double elapsed;
    float expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ProgressCase; failures then print the case's name instead of its bytes.
void PrintTo(const ProgressCase &c, std::ostream *out)
{
    *out << c.name;
}

// The fixture is already a test class, so the parameter comes in through WithParamInterface, which
// supplies GetParam.
class CountdownProgressTest : public MonitorFixture,
                              public ::testing::WithParamInterface<ProgressCase>
{
};

TEST_P(CountdownProgressTest, ShowsTheShareOfTheWait)
{
    const ProgressCase &c = GetParam();
    Behaviour behaviour{.startDelayIndex = c.delayIndex, .pauseDelayIndex = c.delayIndex};
    // A pause countdown needs a running session first, so the start delay is taken out of the way
    // and only the pause waits.
    if (c.toPause)
        behaviour.startDelayIndex = 0;
    trackedTask("Report", "report", behaviour);
    monitor->start();
    show("report");
    if (c.toPause) {
        clock.advance(0);
        ASSERT_TRUE(timer().isRunning());
        clock.advance(300);
        show("mail");
        EXPECT_EQ(monitor->countdownState(), ATCountdownState::toPause);
    } else {
        EXPECT_EQ(monitor->countdownState(), ATCountdownState::toStart);
    }
    // A countdown of 0 s has no timer tick before it fires: its value is read as it stands.
    if (c.elapsed > 0)
        clock.advance(c.elapsed);
    // Exact comparison works because progress is held to thousandths: 20 of 180 s is 0.1111, shown
    // as 0.111.
    EXPECT_EQ(progress(), c.expected);
}

// A start shows elapsed / delay and a pause 1 minus that: 15 of 60 s gives 0.25 or 0.75, and 20 of
// 180 s gives 0.111 or 0.889. A wait of no length has no share to work out and reads as full in
// both directions.
INSTANTIATE_TEST_SUITE_P(Cases, CountdownProgressTest,
                         ::testing::Values(ProgressCase{"StartAtAQuarter", false, 2, 15, 0.25f},
                                           ProgressCase{"PauseAtAQuarter", true, 2, 15, 0.75f},
                                           ProgressCase{"StartInThousandths", false, 3, 20, 0.111f},
                                           ProgressCase{"PauseInThousandths", true, 3, 20, 0.889f},
                                           ProgressCase{"StartOfNoLengthIsFull", false, 0, 0, 1.0f},
                                           ProgressCase{"PauseOfNoLengthIsFull", true, 0, 0, 1.0f}),
                         [](const ::testing::TestParamInfo<ProgressCase> &param) {
                             return param.param.name;
                         });

// Aborting a shared countdown blacklists every match in it. A blacklisted match stays as long as
// its activity goes on, and a new title that still matches does not free it; it is freed when the
// activity ends or when its task is cleared.
TEST_F(AutoTrackingMonitorTest, AbortingAStartCountdownBlacklistsAllItsMatches)
{
    std::vector<Task *> tasks{trackedTask("A", "alpha"), trackedTask("B", "beta"),
                              trackedTask("C", "gamma")};
    monitor->start();
    show("alpha beta gamma");
    ASSERT_EQ(monitor->countdownMatches().size(), 3u);

    monitor->abortCountdown();
    EXPECT_EQ(monitor->countdownState(), ATCountdownState::none);
    EXPECT_TRUE(monitor->hasBlacklistedMatches());
    for (Task *task : tasks) {
        EXPECT_TRUE(task->hasBlacklistedMatch()) << task->name().toStdString();
        EXPECT_EQ(monitor->startTimerFor(*matchOf(task)), nullptr);
    }
    show("alpha beta gamma, still");
    EXPECT_EQ(monitor->countdownState(), ATCountdownState::none)
            << "a blacklisted match does not count down again";
    clock.advance(60);
    EXPECT_EQ(current(), nullptr);

    // Only gamma is missing now, so C's match ends. Being blacklisted, it goes at once and does
    // not wait out a pause delay.
    show("alpha beta");
    EXPECT_FALSE(tasks[2]->hasBlacklistedMatch()) << "its activity ended: the match went";
    EXPECT_TRUE(monitor->hasBlacklistedMatches());
    monitor->clearBlacklist(tasks[0]);
    EXPECT_FALSE(tasks[0]->hasBlacklistedMatch());
    EXPECT_TRUE(monitor->hasBlacklistedMatches()) << "B is still blacklisted";
    // A single task is named, so B, though still matching, has not joined the countdown.
    EXPECT_EQ(monitor->countdownTask(), tasks[0]) << "cleared, its match waits again";
}

// Brief is found at 0 s and ends at 5 s, when Other is found. Brief's pause delay of 30 s runs out
// at 35 s and removes its match, while Other has waited only 30 of its 60 s.
TEST_F(AutoTrackingMonitorTest, APauseTimerThatFiresLeavesAWaitingStartOnShow)
{
    // A match that ended before it ever started still waits out its pause delay; when that
    // runs out, the countdown of another task's start stays on show.
    trackedTask("Brief", "alpha", {.startDelayIndex = 2});
    Task *other = trackedTask("Other", "beta", {.startDelayIndex = 2});
    monitor->start();
    show("alpha");
    clock.advance(5);
    show("beta");
    clock.advance(1); // the countdown's next step follows the new earliest wait
    ASSERT_EQ(monitor->countdownTask(), other);
    // 1 + 29 s after Brief ended, exactly when its pause timer fires.
    clock.advance(29);
    EXPECT_EQ(monitor->matches().size(), 1u);
    EXPECT_EQ(monitor->countdownState(), ATCountdownState::toStart);
    EXPECT_EQ(monitor->countdownTask(), other);
}

// The manual session runs from 0 s, the match is found at 600 s and confirmed at 900 s. The new
// session begins at 600 s, so the manual one is cut back to end there; ending it at 900 s would
// count 300 s for both tasks.
TEST_F(AutoTrackingMonitorTest, AnAutoTrackedStartEndsARunningSessionAtItsOwnBegin)
{
    Task *manual = makeTask("Manual");
    Task *task = trackedTask("Report", "report");
    monitor->start();
    Session *running = timer().startSession(manual, now(), false);
    clock.advance(600);
    const Date matched = now();
    show("report");
    clock.advance(300);
    // The user confirms the match (as a prompt's answer does) while the manual session runs.
    monitor->startTracking(monitor->matches().front());
    EXPECT_EQ(running->end(), matched) << "no stretch of time counts twice";
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current()->task(), task);
    EXPECT_EQ(current()->begin(), matched);
}

} // namespace
} // namespace autotracking::test

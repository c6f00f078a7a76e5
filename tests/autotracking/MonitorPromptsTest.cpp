// The auto-tracking monitor asks before it acts: the intent prompt for a start or a pause of one
// task, the task-selection prompt when several tasks match at once. The prompts here are fakes
// that the test answers for the user.
#include "MonitorFixture.h"

#include "engine/timer/WDTimer.h"
#include "model/Session.h"

#include <gtest/gtest.h>

namespace autotracking::test {
namespace {

using platform::Date;

class MonitorPromptsTest : public MonitorFixture
{
protected:
    // The delays keep their defaults of 30 s, so a question appears 30 s after the window does.
    static constexpr Behaviour asking{.start = RuleStartType::ask, .pause = RulePauseType::ask};

    // The fixture's vector shares ownership of each prompt, so the reference stays usable after
    // the monitor has let the prompt go. Tests rely on that when they count closes afterwards.
    FakeIntentPrompt &lastIntent()
    {
        EXPECT_FALSE(intentPrompts.empty());
        return *intentPrompts.back();
    }
};

TEST_F(MonitorPromptsTest, AStartQuestionAnsweredStartsWhereTheWaitBegan)
{
    Task *task = trackedTask("Report", "report", asking);
    monitor->start();
    // Noted before show() on a clock that moves only by hand, so it is exactly the moment the wait
    // begins.
    const Date scheduled = now();
    show("report");
    clock.advance(30);

    ASSERT_EQ(intentPrompts.size(), 1u);
    FakeIntentPrompt &prompt = lastIntent();
    EXPECT_EQ(prompt.shows, 1);
    EXPECT_EQ(prompt.type(), IntentType::start);
    EXPECT_EQ(prompt.task(), task);
    EXPECT_EQ(prompt.match().get(), matchOf(task));
    EXPECT_EQ(prompt.delegate(), monitor.get());
    EXPECT_EQ(prompt.textUpdates, 1);
    // An open question suspends monitoring, so window changes cannot alter the match while the
    // user decides.
    EXPECT_EQ(monitor->activityState(), ATMActivityState::suspended);
    EXPECT_EQ(source->stopMonitoringCalls, 1);
    EXPECT_EQ(current(), nullptr);

    // The user takes a while to answer.
    clock.advance(45);
    prompt.delegate()->intentWindowControllerDidPerformAction(prompt);
    EXPECT_EQ(monitor->activityState(), ATMActivityState::monitoring);
    EXPECT_EQ(monitor->intentPrompt(), nullptr);
    EXPECT_GE(prompt.closes, 1);
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current()->task(), task);
    // The session is dated back to the start of the wait: 30 s of delay and 45 s of thinking lie
    // between its begin and the answer.
    EXPECT_EQ(current()->begin(), scheduled);
    EXPECT_TRUE(current()->autotracked());
    EXPECT_EQ(monitor->countdownState(), ATCountdownState::none);
}

TEST_F(MonitorPromptsTest, APauseQuestionAnsweredPausesWhereTheActivityEnded)
{
    // Starts without asking, so the only prompt in this test is the one for the pause.
    Task *task = trackedTask(
            "Report", "report",
            {.start = RuleStartType::startAutomatically, .pause = RulePauseType::ask});
    monitor->start();
    show("report");
    clock.advance(30);
    Session *session = current();
    ASSERT_NE(session, nullptr);
    clock.advance(600);
    // The time of the last moment with a matching window. The pause must be dated here, not when
    // the delay ends or the answer comes.
    const Date ended = now();
    show("mail");
    clock.advance(30);

    ASSERT_EQ(intentPrompts.size(), 1u);
    FakeIntentPrompt &prompt = lastIntent();
    EXPECT_EQ(prompt.type(), IntentType::pause);
    EXPECT_EQ(prompt.task(), task);
    EXPECT_TRUE(timer().isRunning()) << "nothing is paused before the answer";
    // The answer comes 50 s after the activity ended (30 s delay, 20 s thinking); none of them may
    // count towards the session.
    clock.advance(20);
    prompt.delegate()->intentWindowControllerDidPerformAction(prompt);
    EXPECT_FALSE(timer().isRunning());
    EXPECT_EQ(session->end(), ended);
    EXPECT_EQ(monitor->runningMatch(), nullptr);
    EXPECT_FALSE(task->hasBlacklistedMatch());
    EXPECT_TRUE(monitor->matches().empty());
    clock.advance(WDTimer::settingsWriteDelay); // the pause's settings are written
    // With the timer paused and its settings written, zero leaves no room for a forgotten pause
    // timer of the match.
    EXPECT_EQ(clock.pendingTimerCount(), 0u) << "the paused match leaves no timer behind";
}

TEST_F(MonitorPromptsTest, SleepWhileAQuestionIsOpenPausesNothingAndWakeResumes)
{
    trackedTask("Report", "report",
                {.start = RuleStartType::startAutomatically, .pause = RulePauseType::ask});
    monitor->start();
    show("report");
    // The first 30 s start the session, the next 600 s are time worked in it.
    clock.advance(30);
    clock.advance(600);
    const Date ended = now();
    show("mail");
    clock.advance(30);
    FakeIntentPrompt &prompt = lastIntent();
    ASSERT_EQ(monitor->activityState(), ATMActivityState::suspended);

    // The open question has already suspended monitoring, so sleep must neither stop the source
    // again nor pause the session by itself: the question still decides that.
    monitor->deviceWillSleep();
    EXPECT_TRUE(timer().isRunning());
    EXPECT_EQ(source->stopMonitoringCalls, 1) << "not suspended twice";
    clock.advance(3600);
    monitor->deviceDidWake();
    EXPECT_EQ(monitor->activityState(), ATMActivityState::monitoring) << "the prompt is still up";

    // The prompt outlives sleep and wake, and its answer still pauses at the end of the activity,
    // 3630 s earlier, so the hour asleep is not counted.
    prompt.delegate()->intentWindowControllerDidPerformAction(prompt);
    EXPECT_FALSE(timer().isRunning());
    EXPECT_EQ(current()->end(), ended);
}

TEST_F(MonitorPromptsTest, CancellingAQuestionBlacklistsItsMatch)
{
    Task *task = trackedTask("Report", "report", asking);
    monitor->start();
    show("report");
    clock.advance(30);
    FakeIntentPrompt &prompt = lastIntent();
    // Refusing the start blacklists the match; without that, the window still in front would bring
    // the same question back after the next delay.
    prompt.delegate()->intentWindowControllerDidCancel(prompt);

    EXPECT_EQ(monitor->activityState(), ATMActivityState::monitoring);
    EXPECT_TRUE(task->hasBlacklistedMatch());
    EXPECT_TRUE(monitor->hasBlacklistedMatches());
    EXPECT_EQ(monitor->countdownState(), ATCountdownState::none);
    // Long enough for four more start delays, none of which may lead to a session or a second
    // prompt.
    clock.advance(120);
    EXPECT_EQ(current(), nullptr);
    EXPECT_EQ(intentPrompts.size(), 1u) << "a blacklisted match asks no more";
}

TEST_F(MonitorPromptsTest, AnswersAfterAutoTrackingWasSwitchedOffChangeNothing)
{
    Task *task = trackedTask("Report", "report", asking);
    monitor->start();
    show("report");
    clock.advance(30);
    FakeIntentPrompt &prompt = lastIntent();
    monitor->stop();
    // An answer can arrive late, after stop(). Both kinds must leave the monitor off, start
    // nothing and blacklist nothing.
    prompt.delegate()->intentWindowControllerDidPerformAction(prompt);
    prompt.delegate()->intentWindowControllerDidCancel(prompt);
    EXPECT_EQ(monitor->activityState(), ATMActivityState::off);
    EXPECT_EQ(current(), nullptr);
    EXPECT_FALSE(task->hasBlacklistedMatch());
}

TEST_F(MonitorPromptsTest, NoQuestionWithoutPromptsAndTheMatchKeepsItsState)
{
    // An empty factory leaves the monitor unable to ask. It must then not suspend itself, since no
    // answer would come to resume it, and it must not start the task unasked.
    monitor->setIntentPromptFactory({});
    Task *task = trackedTask("Report", "report", asking);
    monitor->start();
    show("report");
    clock.advance(30);
    EXPECT_EQ(monitor->activityState(), ATMActivityState::monitoring);
    const Match *match = matchOf(task);
    ASSERT_NE(match, nullptr);
    EXPECT_FALSE(match->blacklisted);
    EXPECT_EQ(current(), nullptr);
}

// Each test begins with the selection prompt open and the monitor suspended, 30 s after the three
// matches appeared.
class TaskSelectionTest : public MonitorPromptsTest
{
protected:
    // Three tasks whose rule sets match in the same pass, created in another order than the
    // tree's: the prompt lists them in the tree's order.
    void SetUp() override
    {
        MonitorPromptsTest::SetUp();
        Folder *folder = makeFolder("Clients");
        zeta = trackedTask("Zeta", "zeta", asking);
        alpha = trackedTask("Alpha", "alpha", asking, folder);
        beta = trackedTask("Beta", "beta", asking, folder);
        // The tree: Clients (Beta, Alpha), then Zeta.
        folder->setOrder(0);
        // Order values count within one parent: the folder (0) comes before Zeta (1) at the top,
        // and Beta (0) before Alpha (1) inside it. Creation order was Zeta, Alpha, Beta, so a
        // prompt that kept it would fail.
        zeta->setOrder(1);
        beta->setOrder(0);
        alpha->setOrder(1);
        monitor->start();
        scheduled = now();
        // One title contains all three texts, so the rule sets match in the same pass and their
        // equal delays run out together.
        show("alpha beta zeta");
        clock.advance(30);
        // A fatal failure in SetUp() skips the test body, so prompt() is not called on an empty
        // vector.
        ASSERT_EQ(selectionPrompts.size(), 1u);
    }

    FakeTaskSelectionPrompt &prompt() { return *selectionPrompts.back(); }

    std::vector<Task *> listed()
    {
        std::vector<Task *> tasks;
        for (const auto &match : prompt().matches())
            tasks.push_back(match->ruleSet->task());
        return tasks;
    }

    Task *zeta = nullptr;
    Task *alpha = nullptr;
    Task *beta = nullptr;
    Date scheduled;
};

TEST_F(TaskSelectionTest, ListsTheTasksInTreeOrderAndStartsTheChosenOne)
{
    EXPECT_EQ(listed(), (std::vector<Task *>{beta, alpha, zeta}));
    EXPECT_EQ(prompt().shows, 1);
    EXPECT_EQ(prompt().delegate(), monitor.get());
    EXPECT_EQ(monitor->activityState(), ATMActivityState::suspended);
    EXPECT_TRUE(intentPrompts.empty());

    clock.advance(20);
    // The second entry, Alpha: a monitor that simply took the first would be noticed. The handle
    // is copied because the answer makes the monitor drop the prompt.
    const auto chosen = prompt().matches().at(1);
    Task *chosenTask = chosen->ruleSet->task();
    prompt().delegate()->taskSelectionWindowControllerDidSelect(prompt(), chosen);
    EXPECT_EQ(monitor->activityState(), ATMActivityState::monitoring);
    EXPECT_EQ(monitor->taskSelectionPrompt(), nullptr);
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current()->task(), chosenTask);
    // Begins where the wait began, 50 s before the choice (30 s delay, 20 s thinking).
    EXPECT_EQ(current()->begin(), scheduled);
    EXPECT_EQ(monitor->runningMatch(), chosen);
    // Choosing Alpha also refuses the others: Beta and Zeta are blacklisted, or their windows
    // would ask again at once.
    for (Task *task : {zeta, alpha, beta})
        EXPECT_EQ(task->hasBlacklistedMatch(), task != chosenTask) << task->name().toStdString();
}

TEST_F(TaskSelectionTest, CancellingBlacklistsEveryListedMatch)
{
    prompt().delegate()->taskSelectionWindowControllerDidCancel(prompt());
    EXPECT_EQ(monitor->activityState(), ATMActivityState::monitoring);
    for (Task *task : {zeta, alpha, beta})
        EXPECT_TRUE(task->hasBlacklistedMatch());
    EXPECT_EQ(monitor->countdownState(), ATCountdownState::none);
    // All three are refused, so four further start delays pass without a session.
    clock.advance(120);
    EXPECT_EQ(current(), nullptr);
}

} // namespace
} // namespace autotracking::test

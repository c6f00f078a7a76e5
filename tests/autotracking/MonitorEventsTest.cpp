// How the auto-tracking monitor yields to the user's own use of the timer, picks up saved changes
// of rule sets, and migrates old file and folder rules once.
#include "MonitorFixture.h"

#include "engine/timer/WDTimer.h"
#include "model/RuleCombination.h"
#include "model/Session.h"
#include "platform/Observation.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

namespace autotracking::test {
namespace {

using platform::Date;

// Each test drives the monitor by hand: show() triggers a pass of the rules while it monitors, and
// moving the manual clock lets its countdowns run out.
class MonitorEventsTest : public MonitorFixture
{
protected:
    // An auto-tracked session of the task, started on its match.
    Session *autoTrack(const char *title)
    {
        // The title must contain the rule's text, and the 30 s are the default start delay (index
        // 1). A task with another start delay or with a start question needs its own steps. The
        // check is an EXPECT because ASSERT macros cannot be used in a function that returns a
        // value.
        show(title);
        clock.advance(30);
        EXPECT_NE(monitor->runningMatch(), nullptr);
        return current();
    }
};

TEST_F(MonitorEventsTest, AManualPauseBlacklistsTheMatchUntilItsActivityEnds)
{
    Task *task = trackedTask("Report", "report");
    monitor->start();
    Session *session = autoTrack("report");
    ASSERT_NE(session, nullptr);
    clock.advance(600);
    // The pause comes from the timer, not from the monitor, so it counts as the user's decision:
    // the match lives on but is blacklisted, which keeps it from starting the task again.
    timer().pauseSession(now(), false);

    EXPECT_EQ(monitor->runningMatch(), nullptr);
    ASSERT_NE(matchOf(task), nullptr);
    EXPECT_TRUE(matchOf(task)->blacklisted);
    EXPECT_TRUE(task->hasBlacklistedMatch());
    EXPECT_TRUE(monitor->hasBlacklistedMatches());
    // The new title still contains "report", so the same activity goes on and the blacklisted
    // match must get neither a start timer nor a pause timer.
    show("report, still");
    EXPECT_EQ(monitor->countdownState(), ATCountdownState::none);
    EXPECT_EQ(monitor->startTimerFor(*matchOf(task)), nullptr);
    EXPECT_EQ(monitor->pauseTimerFor(*matchOf(task)), nullptr);
    // Four times the 30 s start delay: a start that was scheduled in spite of the blacklisting
    // would have happened by now.
    clock.advance(120);
    EXPECT_FALSE(timer().isRunning());

    // "mail" does not contain "report", so the match ends and its blacklisting goes with it. Only
    // then can the next "report" count down again.
    show("mail");
    EXPECT_EQ(matchOf(task), nullptr);
    EXPECT_FALSE(task->hasBlacklistedMatch());
    EXPECT_FALSE(monitor->hasBlacklistedMatches());
    show("report");
    EXPECT_EQ(monitor->countdownTask(), task) << "the activity is back: a fresh match";
}

TEST_F(MonitorEventsTest, StartingAnotherTaskTurnsTheAutoTrackedSessionIntoAManualOne)
{
    Task *task = trackedTask("Report", "report");
    Task *other = makeTask("Other");
    monitor->start();
    Session *session = autoTrack("report");
    clock.advance(300);

    // The auto-tracked session is kept but loses its flag, and its match is blacklisted. Otherwise
    // the "report" window, still in front, would start a countdown against the task the user has
    // just chosen.
    timer().startSession(other, now(), false);
    EXPECT_FALSE(session->autotracked());
    EXPECT_EQ(monitor->runningMatch(), nullptr);
    ASSERT_NE(matchOf(task), nullptr);
    EXPECT_TRUE(matchOf(task)->blacklisted);
    EXPECT_TRUE(task->hasBlacklistedMatch());
    show("report, still");
    EXPECT_EQ(monitor->countdownState(), ATCountdownState::none);
}

TEST_F(MonitorEventsTest, StartingAnotherTaskDuringAPauseCountdownDropsThePause)
{
    // A delay index other than the default 1 for the pause alone; the start still comes after the
    // 30 s that autoTrack() waits.
    Task *task = trackedTask("Report", "report", {.pauseDelayIndex = 2});
    Task *other = makeTask("Other");
    monitor->start();
    autoTrack("report");
    clock.advance(300);
    // The activity has ended but the session still runs, so the match stays for the length of the
    // pause countdown. That is the state in which the other start has to arrive.
    show("mail");
    ASSERT_EQ(monitor->countdownState(), ATCountdownState::toPause);

    timer().startSession(other, now(), false);
    EXPECT_EQ(monitor->countdownState(), ATCountdownState::none);
    EXPECT_EQ(matchOf(task), nullptr) << "its activity had ended: the match went";
    clock.advance(WDTimer::settingsWriteDelay); // the start's settings are written
    // An exact count, so a pause timer left over from the dropped countdown would show up as a
    // third. The settings had to be written first, or their delayed write would be counted too.
    EXPECT_EQ(clock.pendingTimerCount(), 2u)
            << "only the timer's own tick and its rescue-mark refresh are left";
    clock.advance(120);
    EXPECT_EQ(current()->task(), other);
    EXPECT_TRUE(timer().isRunning());
}

// A pause countdown that the user's own pause cuts short, while another task's activity waits to
// start: the countdown turns into that start's, with its task, and can be aborted as such.
TEST_F(MonitorEventsTest, AManualPauseDuringAPauseCountdownTurnsItIntoTheNextStart)
{
    Task *report = trackedTask("Report", "report", {.pauseDelayIndex = 2});
    Task *mail = trackedTask("Mail", "mail", {.startDelayIndex = 2});
    monitor->start();
    autoTrack("report");
    clock.advance(300);
    // One title change does two things: it ends the report activity, which begins the pause
    // countdown, and it matches the mail rule, whose start has to wait behind that pause.
    show("mail");
    ASSERT_EQ(monitor->countdownState(), ATCountdownState::toPause);
    ASSERT_EQ(monitor->countdownTask(), report);

    // Declared before the observation token and therefore destroyed after it, since the callback
    // writes to this vector by reference.
    std::vector<ATCountdownState> states;
    const platform::ObservationToken watching
            = platform::observe(*monitor, "countdownState",
                                [&](auto &) { states.push_back(monitor->countdownState()); });
    timer().pauseSession(now(), false);
    ASSERT_NE(monitor->startTimerFor(*matchOf(mail)), nullptr);
    EXPECT_EQ(monitor->countdownState(), ATCountdownState::toStart);
    EXPECT_EQ(monitor->countdownTask(), mail);
    ASSERT_FALSE(states.empty());
    // Just the last notice is checked: the countdown may pass through other states on its way, but
    // observers must end up with the start.
    EXPECT_EQ(states.back(), ATCountdownState::toStart);
    // A second later the state must still hold, so nothing of the old pause countdown may reset
    // it.
    clock.advance(1);
    EXPECT_EQ(monitor->countdownState(), ATCountdownState::toStart);

    // Aborting now concerns the mail task, the one shown in the countdown, so it is the mail match
    // that gets blacklisted and not the report match.
    monitor->abortCountdown();
    EXPECT_EQ(monitor->countdownState(), ATCountdownState::none);
    EXPECT_TRUE(matchOf(mail)->blacklisted);
    clock.advance(120);
    EXPECT_FALSE(timer().isRunning()) << "the aborted start did not happen";
}

TEST_F(MonitorEventsTest, ClearingTheTimerHandsTheSessionToTheUser)
{
    Task *task = trackedTask("Report", "report");
    monitor->start();
    Session *session = autoTrack("report");
    // Clearing counts as the user's own act, just as a manual pause does: the match is blacklisted
    // and the session is no longer the monitor's to pause.
    timer().clear();
    EXPECT_FALSE(session->autotracked());
    EXPECT_EQ(monitor->runningMatch(), nullptr);
    EXPECT_TRUE(task->hasBlacklistedMatch());
}

TEST_F(MonitorEventsTest, ChangedRuleSetsArePickedUpWithoutARestart)
{
    // The rule set starts switched off, so no match can appear at first. Without a pause type, a
    // match that ends later needs no pause countdown before it goes.
    Task *task = trackedTask("Report", "report", {.pause = RulePauseType::none, .active = false});
    monitor->start();
    show("report");
    EXPECT_TRUE(monitor->matches().empty());

    RuleSet *ruleSet = task->ruleSet();
    ruleSet->setActive(true);
    // No show() follows before the next check: the save alone must make the monitor fetch the rule
    // sets and look at the window still in front.
    save();
    ASSERT_NE(matchOf(task), nullptr) << "switched on: fetched again after the save";
    EXPECT_EQ(monitor->countdownTask(), task);

    // A changed rule is read afresh on the next pass; it needs no new fetch.
    Rule *rule = static_cast<Rule *>(*ruleSet->rules().begin());
    rule->setText(QStringLiteral("invoice"));
    save();
    // Shows the same title again just to trigger a pass; "report" does not contain "invoice", so
    // the old match must go.
    show("report");
    EXPECT_EQ(matchOf(task), nullptr);
    show("invoice");
    ASSERT_NE(matchOf(task), nullptr);
    const platform::Timer *waiting = monitor->startTimerFor(*matchOf(task));
    ASSERT_NE(waiting, nullptr);

    // Switching off must also cancel a start that is already waiting, which is why the start timer
    // was checked just before.
    ruleSet->setActive(false);
    save();
    EXPECT_EQ(matchOf(task), nullptr) << "switched off while waiting";
    EXPECT_EQ(monitor->countdownState(), ATCountdownState::none);
    // Twice the start delay, so a start timer that survived would have created a session.
    clock.advance(60);
    EXPECT_EQ(current(), nullptr);
}

TEST_F(MonitorEventsTest, OnlyChangesOfRuleSetsEmptyTheCache)
{
    Task *task = trackedTask("Report", "report", {.pause = RulePauseType::none});
    monitor->start();
    show("report");
    ASSERT_NE(matchOf(task), nullptr);
    // Archiving changes no rule set: the cached rule set keeps taking part.
    task->setArchived(true);
    save();
    // Still contains "report", so the match can be lost here only if the rule sets were fetched
    // again without the archived task.
    show("report, page 2");
    EXPECT_NE(matchOf(task), nullptr);
    // A notice without the rule-set bit, or without changes at all, changes nothing either.
    platform::NotificationCenter::defaultCenter().post(
            ManagedObjectContextChanges::didChangeNotification, nullptr,
            {{ManagedObjectContextChanges::changesKey, QStringLiteral("ruleSet")}});
    show("report, page 3");
    EXPECT_NE(matchOf(task), nullptr);
    // Any change of a rule set fetches again, and the archived task no longer takes part.
    trackedTask("Other", "other");
    // trackedTask() inserts a rule set and saves it, which is enough for a new fetch; the window
    // in front has not changed.
    EXPECT_EQ(matchOf(task), nullptr);
}

TEST_F(MonitorEventsTest, TheMigrationTurnsOldFileRulesToTheFocusedWindowOnce)
{
    // A Latin C would look the same here but name another key, and a flag stored under the
    // Cyrillic one would seem unset.
    const QString key = QString::fromUtf8("backward\xD0\xA1ompatibility"); // Cyrillic Es
    ASSERT_EQ(AutoTrackingMonitor::backwardCompatibilityKey(), key);
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(key))
            << "the fixture's monitor found no rules and set the flag";
    // The fixture's monitor has already used up the one migration. It is destroyed and the flag
    // removed, so that the monitor made below migrates the rules inserted in between.
    monitor.reset();
    platform::UserDefaults::standard().removeObject(key);

    // Inserts an active rule without window focus, either directly in a rule set or below a
    // parent. A nested rule gets the parent alone.
    const auto rule = [this](RuleType type, RuleSet *set, RuleBase *parent = nullptr) {
        auto *r = context().insert<Rule>();
        r->setActive(true);
        r->setTypeValue(static_cast<std::int16_t>(type));
        r->setWindowInFocus(false);
        if (set)
            r->setSet(set);
        if (parent)
            r->setParent(parent);
        return r;
    };
    Task *task = trackedTask("Report", "report");
    RuleSet *active = task->ruleSet();
    Rule *file = rule(RuleType::fileOpened, active);
    Rule *folder = rule(RuleType::folderOpened, active);
    Rule *title = rule(RuleType::windowTitle, active);
    auto *combination = context().insert<RuleCombination>();
    combination->setActive(true);
    combination->setSet(active);
    // An opened-file rule like the first, but inside a combination: the migration changes rules
    // that sit directly in a rule set and leaves this one as it is.
    Rule *nested = rule(RuleType::fileOpened, nullptr, combination);
    // An inactive rule set takes no part, so its file rule keeps the old setting although its type
    // would qualify.
    Task *off = trackedTask("Off", "off", {.active = false});
    Rule *notTakingPart = rule(RuleType::fileOpened, off->ruleSet());
    save();

    makeMonitor();
    EXPECT_TRUE(file->windowInFocus());
    EXPECT_TRUE(folder->windowInFocus());
    EXPECT_FALSE(title->windowInFocus());
    EXPECT_FALSE(nested->windowInFocus());
    EXPECT_FALSE(notTakingPart->windowInFocus());
    // The changes stay in the context until someone saves it, so the test has to save before it
    // relaunches.
    EXPECT_TRUE(context().hasChanges()) << "the monitor saves nothing itself";
    save();

    // The user turns the focus off again; the next launch leaves it so.
    file->setWindowInFocus(false);
    save();
    // Taken before the relaunch, since the rule is looked up again by this URI afterwards instead
    // of through the old pointer.
    const QString fileURI = file->uriRepresentation();
    monitor.reset();
    relaunch();
    makeMonitor();
    auto *reloaded = static_cast<Rule *>(context().objectForURI(fileURI));
    ASSERT_NE(reloaded, nullptr);
    EXPECT_FALSE(reloaded->windowInFocus());
    // No pending change confirms that the migration did not run a second time.
    EXPECT_FALSE(context().hasChanges());
}

} // namespace
} // namespace autotracking::test

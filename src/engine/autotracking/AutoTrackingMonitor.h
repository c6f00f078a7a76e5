#pragma once

#include "engine/autotracking/ATCountdownState.h"
#include "engine/autotracking/ATIntentWindowControllerDelegate.h"
#include "engine/autotracking/ATMActivityState.h"
#include "engine/autotracking/ATMState.h"
#include "engine/autotracking/ATTaskSelectionWindowControllerDelegate.h"
#include "engine/autotracking/ActivitySource.h"
#include "engine/autotracking/IntentType.h"
#include "engine/autotracking/WendroActivityClientDelegate.h"
#include "platform/Date.h"
#include "platform/Observation.h"
#include "platform/ObservationToken.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class ATIntentPrompt;
class ATTaskSelectionPrompt;
class Match;
class QObject;
class Rule;
class RuleBase;
class RuleSet;
class Task;
class WDTimer;

namespace platform {
class LoginManager;
class Timer;
struct Notification;
} // namespace platform

// The engine of auto-tracking. It keeps a live Match for every rule set that matches the user's
// activity, as its activity source reports it, and drives the timer from those matches:
//
// - every state update re-evaluates all taking-part rule sets; a new match waits on a one-shot
//   start timer of its rule set's start delay (matches of one delay found in one pass share a
//   timer), but only while no session runs;
// - when a start timer fires, the match's task starts tracking (back-dated to when the timer was
//   scheduled), or the user is asked first, or asked to pick among several matched tasks;
// - when a match ends, a one-shot pause timer of its rule set's pause delay pauses the
//   auto-tracked session at the moment the activity ended, or asks first;
// - a countdown towards the next start or pause runs once a second, with its progress;
// - the user's own starts, pauses and clears take over: the match whose session the user took
//   is blacklisted (it starts nothing until its activity ends or the blacklist is cleared);
// - changed rule sets are fetched again after each save that touched one;
// - before the machine sleeps the auto-tracked session is paused (and saved while the sleep is
//   still held off), and monitoring is suspended until it wakes.
//
// Observable keys: "state", "activityState", "countdownState", "countdownTask",
// "countdownProgress" and "hasBlacklistedMatches" (so also "countdownTask.name"); each is
// announced when its value changes. Main thread only.
//
// Starting and pausing go through WDTimer, which announces them synchronously, so the monitor's
// own handlers of those announcements run nested inside startTracking and pauseTracking.
class AutoTrackingMonitor : public platform::Observable,
                            public WendroActivityClientDelegate,
                            public ATIntentWindowControllerDelegate,
                            public ATTaskSelectionWindowControllerDelegate
{
public:
    using MatchPtr = std::shared_ptr<Match>;
    using IntentPromptFactory = std::function<std::shared_ptr<ATIntentPrompt>()>;
    using TaskSelectionPromptFactory = std::function<std::shared_ptr<ATTaskSelectionPrompt>()>;

    // Posted on the default centre, without a sender, after the monitor stopped because its
    // activity source found the service unreachable; "reason" says why, as the bus put it.
    static QString activityServiceUnreachableNotification();

    // The user-defaults flag of the one-time migration of file and folder rules. Its ninth
    // character is the Cyrillic capital Es (U+0421), as the key has always been spelled.
    static QString backwardCompatibilityKey();

    // The application's monitor, created on first use (once the shared data provider exists),
    // with the activity client on the session bus and the login manager of the process.
    static AutoTrackingMonitor &shared();
    // Stops and drops the shared monitor (at quit, and in tests).
    static void resetShared();
    // What the shared monitor is given once made: the application installs its prompt windows
    // here at launch (the monitor itself draws nothing). A monitor made before is given it now.
    static void setSharedSetup(std::function<void(AutoTrackingMonitor &)> setup);

    // `activityClient` is the source of application states, owned by the monitor;
    // `loginManager` announces sleep and wake (none: the monitor does not follow them). Runs the
    // one-time migration when the shared data provider is there.
    AutoTrackingMonitor(std::unique_ptr<ActivitySource> activityClient,
                        platform::LoginManager *loginManager);
    ~AutoTrackingMonitor() override;
    AutoTrackingMonitor(const AutoTrackingMonitor &) = delete;
    AutoTrackingMonitor &operator=(const AutoTrackingMonitor &) = delete;

    // --- Observable state
    ATMState state() const { return m_state; }
    ATMActivityState activityState() const override { return m_activityState; }
    ATCountdownState countdownState() const { return m_countdownState; }
    // The task whose start or pause is counted down; none when several matches share the
    // countdown.
    Task *countdownTask() const { return m_countdownTask; }
    // 0...1 in steps of 0.001: rising towards a start, falling towards a pause.
    float countdownProgress() const { return m_countdownProgress; }
    // The matches whose start the countdown shows (none during a pause countdown).
    const std::vector<MatchPtr> &countdownMatches() const { return m_countdownMatches; }
    ActivitySource &activityClient() const { return *m_activityClient; }
    // Some live match is blacklisted.
    bool hasBlacklistedMatches() const { return m_hasBlacklistedMatches; }

    // Every live match, and the one whose auto-tracked session runs.
    const std::vector<MatchPtr> &matches() const { return m_matches; }
    const MatchPtr &runningMatch() const { return m_runningMatch; }
    // The timer a match waits on, if any.
    const platform::Timer *startTimerFor(const Match &match) const;
    const platform::Timer *pauseTimerFor(const Match &match) const;
    // The prompts the monitor holds (the open one, or the last one until the next replaces it).
    const std::shared_ptr<ATIntentPrompt> &intentPrompt() const { return m_intentPrompt; }
    const std::shared_ptr<ATTaskSelectionPrompt> &taskSelectionPrompt() const
    {
        return m_taskSelectionPrompt;
    }

    // How prompts are made. Without a factory nothing is asked: a start or pause that would ask
    // does nothing and the match keeps its state.
    void setIntentPromptFactory(IntentPromptFactory factory);
    void setTaskSelectionPromptFactory(TaskSelectionPromptFactory factory);

    // --- Operations. Calls that do not fit the activity state are ignored.
    // From off: monitoring, the timer and sleep observers, and the source connects.
    virtual void start();
    // From monitoring or suspended: off; the source disconnects; every timer, observation and
    // match goes. A running auto-tracked session runs on.
    virtual void stop();
    // From monitoring (sleep, a prompt opens): the source stops monitoring; the timer
    // observations, the countdown and every timer go.
    virtual void suspend();
    // From suspended (wake, a prompt was answered): monitoring again, and a re-evaluation.
    virtual void resume();
    // The user aborts the countdown: its matches are blacklisted and lose their timer.
    virtual void abortCountdown();
    // Lifts the blacklist of the task's matches and re-evaluates.
    virtual void clearBlacklist(Task *task);
    virtual void dropStartTimers();
    // Start and pause timers and the countdown's timer (the countdown's values stay).
    virtual void dropAllTimers();
    virtual void addTimerObservers();
    virtual void addSleepWakeObservers();
    virtual void deriveState();
    // One pass over all taking-part rule sets (only while monitoring).
    void reevaluate() override;
    // The source cannot reach the service: auto-tracking stops and says why.
    void activityServiceUnreachable(const QString &reason) override;
    // The top-level elements that match now, and whether one rule holds now.
    virtual std::vector<RuleBase *> matchedRules();
    virtual bool ruleMatches(const Rule &rule);
    virtual void startTimerFired(platform::Timer &timer);
    virtual void pauseTimerFired(platform::Timer &timer);
    // Starts an auto-tracked session for the match's task at its intended start date.
    virtual void startTracking(const MatchPtr &match);
    // Pauses the running session at the match's last change of activity.
    virtual void pauseTracking(const MatchPtr &match);
    virtual void timerDidStart(const platform::Notification &notification);
    virtual void timerDidPauseOrClear(const platform::Notification &notification);
    virtual void currentSessionWillChange();
    virtual void contextDidChange(const platform::Notification &notification);
    // The matches waiting on `timer`.
    virtual std::vector<MatchPtr> matchesForTimer(const platform::Timer &timer) const;
    virtual void startCountdown();
    virtual void stopCountdown();
    virtual void updateCountdown();
    virtual void showIntent(IntentType type, const MatchPtr &match);
    virtual void showTaskSelection(std::vector<MatchPtr> matches);
    virtual void updateBlacklistFlags(const Match &match);
    virtual void resetBlacklistFlags();
    virtual void updateCurrentSessionObservation();
    virtual void intentAction(ATIntentPrompt &prompt);
    // Before the machine sleeps, and after it woke.
    virtual void deviceWillSleep();
    virtual void deviceDidWake();

    // --- Answers of the prompts
    void intentWindowControllerDidPerformAction(ATIntentPrompt &prompt) override;
    void intentWindowControllerDidCancel(ATIntentPrompt &prompt) override;
    void taskSelectionWindowControllerDidSelect(ATTaskSelectionPrompt &prompt,
                                                const MatchPtr &chosen) override;
    void taskSelectionWindowControllerDidCancel(ATTaskSelectionPrompt &prompt) override;

    Observable *observableValueForKey(std::string_view key) const override;

private:
    using TimerPtr = std::shared_ptr<platform::Timer>;
    // One waiting match and its timer; several entries may share a timer.
    using TimerEntry = std::pair<MatchPtr, TimerPtr>;

    void setActivityState(ATMActivityState state);
    void setCountdownState(ATCountdownState state);
    // Which way a countdown that starts now counts: to the pause of a running session, else to
    // a start.
    ATCountdownState countdownDirection();
    void setCountdownTask(Task *task);
    void setCountdownProgress(float progress);
    void setHasBlacklistedMatches(bool value);
    void setState(ATMState state);
    bool anyMatchBlacklisted() const;

    static WDTimer &timer();
    static std::function<void(AutoTrackingMonitor &)> &sharedSetup();
    // The taking-part rule sets, fetched when the cache is empty.
    const std::vector<RuleSet *> &ruleSets();
    void migrateRules();

    TimerPtr scheduleTimer(double delay, void (AutoTrackingMonitor::*fired)(platform::Timer &));
    // Removes the match's start timer entry, stopping the timer unless another entry shares it.
    void removeStartTimer(const MatchPtr &match);
    void removePauseTimer(const Match &match);
    void removeMatch(const MatchPtr &match);
    void blacklist(Match &match);
    // Starts the countdown when something counts down, else stops it.
    void refreshCountdown();
    // Lets go of a prompt that may still be on the call stack (it called the monitor from its
    // own event handler): it is released once control is back in the event loop, or with the
    // monitor, whichever comes first, so that its windows never outlive the application object.
    void releaseLater(std::shared_ptr<void> prompt);

    ATMState m_state = ATMState::off;
    ATMActivityState m_activityState = ATMActivityState::off;
    ATCountdownState m_countdownState = ATCountdownState::none;
    Task *m_countdownTask = nullptr;
    float m_countdownProgress = 0.0f;
    std::vector<MatchPtr> m_countdownMatches;
    std::unique_ptr<ActivitySource> m_activityClient;
    bool m_hasBlacklistedMatches = false;
    MatchPtr m_runningMatch;
    std::vector<MatchPtr> m_matches;
    std::vector<TimerEntry> m_startTimers;
    std::vector<TimerEntry> m_pauseTimers;
    std::unique_ptr<platform::Timer> m_countdownTimer;
    std::shared_ptr<ATIntentPrompt> m_intentPrompt;
    std::shared_ptr<ATTaskSelectionPrompt> m_taskSelectionPrompt;
    bool m_observingCurrentSession = false;
    std::optional<std::vector<RuleSet *>> m_ruleSets;

    platform::LoginManager *m_loginManager = nullptr;
    IntentPromptFactory m_intentPromptFactory;
    TaskSelectionPromptFactory m_taskSelectionPromptFactory;
    // Observations on the default centre: the timer's notices and the saves.
    std::vector<platform::ObservationToken> m_timerObservations;
    platform::ObservationToken m_currentSessionObservation;
    // The receiver of sleep and wake; destroying it ends those observations.
    std::unique_ptr<QObject> m_sleepWakeReceiver;
    // The receiver of the prompts' releases: a release still pending goes with it.
    std::unique_ptr<QObject> m_releaseContext = std::make_unique<QObject>();
};

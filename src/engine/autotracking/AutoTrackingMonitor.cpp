// The monitor's states, its matches with their blacklist, and the re-evaluation.
#include "engine/autotracking/AutoTrackingMonitor.h"

#include "engine/SharedInstance.h"
#include "engine/autotracking/ATIntentPrompt.h"
#include "engine/autotracking/ATTaskSelectionPrompt.h"
#include "engine/autotracking/RuleMatcher.h"
#include "engine/autotracking/WendroActivityClient.h"
#include "engine/timer/WDTimer.h"
#include "model/DataProvider.h"
#include "model/Match.h"
#include "model/Rule.h"
#include "model/RuleSet.h"
#include "model/Task.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/LoginManager.h"
#include "platform/store/Context.h"

#include <QCoreApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QObject>
#include <QSet>

#include <algorithm>
#include <map>
#include <set>

using platform::Date;

namespace {

Q_LOGGING_CATEGORY(lcMonitor, "tikora.autotracking")

} // namespace

QString AutoTrackingMonitor::activityServiceUnreachableNotification()
{
    return QStringLiteral("AutoTrackingMonitor.activityServiceUnreachable");
}

// The capital letter in the middle is U+0421, the Cyrillic Es, not a Latin C. Typed with a Latin C
// this would be another key, and migrateRules() would run again for users whose flag is already
// stored.
QString AutoTrackingMonitor::backwardCompatibilityKey()
{
    return QString::fromUtf16(u"backward\u0421ompatibility");
}

AutoTrackingMonitor &AutoTrackingMonitor::shared()
{
    auto &instance = sharedInstanceSlot<AutoTrackingMonitor>();
    if (!instance) {
        // The slot is filled before the setup runs, so setup code that calls shared() gets this
        // same instance instead of making a second one.
        instance = std::make_unique<AutoTrackingMonitor>(std::make_unique<WendroActivityClient>(),
                                                         &platform::LoginManager::shared());
        // The application's monitor asks its questions in the prompt windows.
        if (const auto &setup = sharedSetup())
            setup(*instance);
        // The monitor's client talks to the bus: it leaves before the application object goes.
        qAddPostRoutine(&AutoTrackingMonitor::resetShared);
    }
    return *instance;
}

void AutoTrackingMonitor::resetShared()
{
    sharedInstanceSlot<AutoTrackingMonitor>().reset();
}

std::function<void(AutoTrackingMonitor &)> &AutoTrackingMonitor::sharedSetup()
{
    static std::function<void(AutoTrackingMonitor &)> setup;
    return setup;
}

// Keeps the setup for instances that shared() makes later and applies it at once to one that
// exists, so it may be called before or after the first shared(). An empty function only clears
// what is kept; an existing monitor stays as it was set up.
void AutoTrackingMonitor::setSharedSetup(std::function<void(AutoTrackingMonitor &)> setup)
{
    sharedSetup() = std::move(setup);
    if (const auto &instance = sharedInstanceSlot<AutoTrackingMonitor>(); instance && sharedSetup())
        sharedSetup()(*instance);
}

AutoTrackingMonitor::AutoTrackingMonitor(std::unique_ptr<ActivitySource> activityClient,
                                         platform::LoginManager *loginManager)
    : m_activityClient(std::move(activityClient)), m_loginManager(loginManager)
{
    // The client holds the monitor as its delegate from here on, but nothing connects before
    // start(). The client must not be null: it is used without a check here and in the methods
    // below.
    m_activityClient->setDelegate(this);
    migrateRules();
}

AutoTrackingMonitor::~AutoTrackingMonitor()
{
    // Comes first because it still needs the client, to disconnect it, and the timers and
    // observers, to drop them. When the monitor is off already it does nothing.
    stop();
    // A prompt that outlives the monitor answers nobody.
    if (m_intentPrompt)
        m_intentPrompt->setDelegate(nullptr);
    if (m_taskSelectionPrompt)
        m_taskSelectionPrompt->setDelegate(nullptr);
    m_activityClient->setDelegate(nullptr);
}

WDTimer &AutoTrackingMonitor::timer()
{
    return WDTimer::shared();
}

void AutoTrackingMonitor::setIntentPromptFactory(IntentPromptFactory factory)
{
    m_intentPromptFactory = std::move(factory);
}

void AutoTrackingMonitor::setTaskSelectionPromptFactory(TaskSelectionPromptFactory factory)
{
    m_taskSelectionPromptFactory = std::move(factory);
}

// Only the countdown task is answered with an object that can be observed itself; another key, or
// no task, gives null.
platform::Observable *AutoTrackingMonitor::observableValueForKey(std::string_view key) const
{
    if (key == "countdownTask")
        return m_countdownTask;
    return nullptr;
}

// --- Observable properties --------------------------------------------------------------------

void AutoTrackingMonitor::setState(ATMState state)
{
    // The setters here compare first, so setting the same value again announces nothing to
    // observers.
    if (state != m_state)
        changeValueForKey("state", [&] { m_state = state; });
}

void AutoTrackingMonitor::setActivityState(ATMActivityState state)
{
    if (state != m_activityState)
        changeValueForKey("activityState", [&] { m_activityState = state; });
    // Derived second, so while the change of activityState is announced m_state still holds its
    // old value.
    deriveState();
}

void AutoTrackingMonitor::setCountdownState(ATCountdownState state)
{
    if (state != m_countdownState)
        changeValueForKey("countdownState", [&] { m_countdownState = state; });
    deriveState();
}

void AutoTrackingMonitor::setCountdownTask(Task *task)
{
    if (task != m_countdownTask)
        changeValueForKey("countdownTask", [&] { m_countdownTask = task; });
}

void AutoTrackingMonitor::setCountdownProgress(float progress)
{
    if (progress != m_countdownProgress)
        changeValueForKey("countdownProgress", [&] { m_countdownProgress = progress; });
}

void AutoTrackingMonitor::setHasBlacklistedMatches(bool value)
{
    if (value != m_hasBlacklistedMatches)
        changeValueForKey("hasBlacklistedMatches", [&] { m_hasBlacklistedMatches = value; });
}

// Being off or suspended outweighs a countdown: toStart gives countingDown while monitoring, but
// suspended while suspended. That is why both setters of the underlying states end here.
void AutoTrackingMonitor::deriveState()
{
    switch (m_activityState) {
    case ATMActivityState::off:
        setState(ATMState::off);
        return;
    case ATMActivityState::suspended:
        setState(ATMState::suspended);
        return;
    case ATMActivityState::monitoring:
        break;
    }
    setState(m_countdownState == ATCountdownState::none ? ATMState::monitoring
                                                        : ATMState::countingDown);
}

// --- Activity states ----------------------------------------------------------------------------

void AutoTrackingMonitor::start()
{
    if (m_activityState != ATMActivityState::off)
        return;
    // Rule sets may have changed while nothing observed the saves: the first pass fetches anew.
    m_ruleSets.reset();
    // Set before connect(): an update or a failure reported while connecting would otherwise meet
    // a monitor that is still off, and both reevaluate() and activityServiceUnreachable() return
    // at once then.
    setActivityState(ATMActivityState::monitoring);
    addTimerObservers();
    addSleepWakeObservers();
    qCInfo(lcMonitor) << "auto-tracking monitors";
    m_activityClient->connect();
}

void AutoTrackingMonitor::activityServiceUnreachable(const QString &reason)
{
    // After the first report the monitor is off, so further reports post no second notification.
    if (m_activityState == ATMActivityState::off)
        return;
    // Without the service nothing will ever match: the monitor does not pretend to watch.
    qCWarning(lcMonitor).noquote()
            << "auto-tracking stops: the activity service cannot be reached:" << reason;
    // Stops before posting, so whoever receives the notification finds the monitor off already.
    stop();
    platform::NotificationCenter::defaultCenter().post(activityServiceUnreachableNotification(),
                                                       nullptr,
                                                       {{QStringLiteral("reason"), reason}});
}

void AutoTrackingMonitor::stop()
{
    if (m_activityState == ATMActivityState::off)
        return;
    // Off comes before the cleanup, so a call that leads back into reevaluate() returns at once
    // and cannot build matches and timers again while they are being dropped.
    setActivityState(ATMActivityState::off);
    m_activityClient->disconnect();
    stopCountdown();
    dropAllTimers();
    m_timerObservations.clear();
    m_currentSessionObservation.reset();
    m_sleepWakeReceiver.reset();
    m_matches.clear();
    // Follows the clearing of the matches, because hasBlacklistedMatches is worked out from that
    // list and turns false only once it is empty.
    resetBlacklistFlags();
    m_runningMatch.reset();
    updateCurrentSessionObservation();
    m_ruleSets.reset();
}

void AutoTrackingMonitor::suspend()
{
    // Unlike stop(), this keeps the matches with their blacklist marks, the running match and the
    // sleep and wake observers, so that resume() can go on from them.
    if (m_activityState != ATMActivityState::monitoring)
        return;
    m_activityClient->stopMonitoring();
    m_timerObservations.clear();
    m_currentSessionObservation.reset();
    stopCountdown();
    dropAllTimers();
    // Goes with the observation dropped above; left true, the flag would claim an observation that
    // no longer exists.
    m_observingCurrentSession = false;
    setActivityState(ATMActivityState::suspended);
}

void AutoTrackingMonitor::resume()
{
    if (m_activityState != ATMActivityState::suspended)
        return;
    // Must precede the reevaluate() below, which does nothing in another state.
    setActivityState(ATMActivityState::monitoring);
    addTimerObservers();
    updateCurrentSessionObservation();
    // A connection that turned out unusable meanwhile is built anew (which starts monitoring).
    if (m_activityClient->connected())
        m_activityClient->startMonitoring();
    else
        m_activityClient->connect();
    // suspend() dropped the timers, so this pass schedules new ones with their full delays: a
    // start delay of 60 seconds interrupted after 50 counts 60 again.
    reevaluate();
}

// --- Blacklist ----------------------------------------------------------------------------------

bool AutoTrackingMonitor::anyMatchBlacklisted() const
{
    return std::any_of(m_matches.cbegin(), m_matches.cend(),
                       [](const MatchPtr &match) { return match->blacklisted; });
}

// The mark keeps the match from getting a start or pause timer in reevaluate(). It stays until
// clearBlacklist() lifts it or the match itself is removed. Timers that are already scheduled are
// not touched here.
void AutoTrackingMonitor::blacklist(Match &match)
{
    match.blacklisted = true;
    updateBlacklistFlags(match);
}

void AutoTrackingMonitor::updateBlacklistFlags(const Match &match)
{
    Task *task = match.ruleSet ? match.ruleSet->task() : nullptr;
    if (!task)
        return;
    // Worked out over the whole list, since one task may have several rule sets: with two
    // blacklisted matches of a task, removing one leaves its flag true. The match passed in need
    // not be in the list any more, as after a removal in reevaluate().
    task->setHasBlacklistedMatch(
            std::any_of(m_matches.cbegin(), m_matches.cend(), [task](const MatchPtr &other) {
                return other->blacklisted && other->ruleSet && other->ruleSet->task() == task;
            }));
    setHasBlacklistedMatches(anyMatchBlacklisted());
}

void AutoTrackingMonitor::resetBlacklistFlags()
{
    if (DataProvider *provider = DataProvider::shared()) {
        // Goes through the stored tasks instead of the matches, because stop() has emptied the
        // match list by now and could not lead to the tasks still flagged.
        for (Task *task : provider->context().fetch(Task::fetchRequest()))
            task->setHasBlacklistedMatch(false);
    }
    setHasBlacklistedMatches(anyMatchBlacklisted());
}

void AutoTrackingMonitor::clearBlacklist(Task *task)
{
    if (!task)
        return;
    for (const MatchPtr &match : m_matches) {
        if (match->ruleSet && match->ruleSet->task() == task)
            match->blacklisted = false;
    }
    task->setHasBlacklistedMatch(false);
    // Lets the freed matches get their start timers right away instead of at the next activity
    // event. The pass may also remove matches, so the overall flag is worked out after it.
    reevaluate();
    setHasBlacklistedMatches(anyMatchBlacklisted());
}

// --- Matching -----------------------------------------------------------------------------------

const std::vector<RuleSet *> &AutoTrackingMonitor::ruleSets()
{
    // Fetched on first need and kept until m_ruleSets is reset, since reevaluate() asks on each
    // pass. Without a provider the empty list is kept as well, so a provider that appears later is
    // seen only after a reset.
    if (!m_ruleSets) {
        DataProvider *provider = DataProvider::shared();
        m_ruleSets = provider ? provider->activeRuleSets() : std::vector<RuleSet *>();
    }
    return *m_ruleSets;
}

std::vector<RuleBase *> AutoTrackingMonitor::matchedRules()
{
    const RuleMatcher matcher(m_activityClient->apps(), m_activityClient->frontAppBundleId());
    return matcher.matchedRules(ruleSets());
}

// Tests a single rule against the client's present states, without regard to the rule sets that
// are active.
bool AutoTrackingMonitor::ruleMatches(const Rule &rule)
{
    return RuleMatcher(m_activityClient->apps(), m_activityClient->frontAppBundleId())
            .ruleMatches(rule);
}

void AutoTrackingMonitor::migrateRules()
{
    if (!DataProvider::shared())
        return; // nothing to migrate yet: the flag stays unset for the next creation
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    if (defaults.boolForKey(backwardCompatibilityKey()))
        return;
    defaults.setValue(backwardCompatibilityKey(), true);
    // File and folder rules used to hold for documents in any window; they now look at the
    // focused one unless the user says otherwise, so the old rules keep matching as before only
    // where they were meant to. Saved with the next save of the context.
    for (RuleSet *ruleSet : ruleSets()) {
        for (RuleBase *element : ruleSet->rules()) {
            // A rule set can hold elements other than Rule; the static_cast below is valid only
            // after this check.
            if (!element->isKindOf(Rule::entity()))
                continue;
            auto *rule = static_cast<Rule *>(element);
            const std::optional<RuleType> type = rule->type();
            // Rules that look at the focused window already are not written again.
            if (!rule->windowInFocus()
                && (type == RuleType::fileOpened || type == RuleType::folderOpened))
                rule->setWindowInFocus(true);
        }
    }
}

// Brings matches and timers in line with the rules that hold right now. Repeating it while nothing
// changed schedules nothing new, because matches that already have a timer are passed over.
void AutoTrackingMonitor::reevaluate()
{
    if (m_activityState != ATMActivityState::monitoring)
        return;

    // 1. The matching elements, by rule set, in the order the rule sets were found.
    std::vector<std::pair<RuleSet *, std::set<RuleBase *>>> table;
    // Holds each rule set's index in `table`, since an index stays valid when the vector grows and
    // a pointer to a row would not. Elements a1, b1, a2 of the sets A and B give the rows A {a1,
    // a2} and B {b1}.
    QHash<RuleSet *, std::size_t> rowOf;
    for (RuleBase *element : matchedRules()) {
        RuleSet *ruleSet = element->set();
        if (!ruleSet)
            continue;
        const auto found = rowOf.constFind(ruleSet);
        if (found == rowOf.cend()) {
            rowOf.insert(ruleSet, table.size());
            table.push_back({ruleSet, {element}});
        } else {
            table[*found].second.insert(element);
        }
    }

    // 2. Existing matches follow their rule set's activity.
    QSet<RuleSet *> known;
    for (const MatchPtr &match : m_matches) {
        // A match that had ended becomes active again here when its rule set matches anew, and
        // keeps its blacklist mark.
        match->setActive(rowOf.contains(match->ruleSet));
        known.insert(match->ruleSet);
    }

    // 3. New matches.
    for (auto &[ruleSet, elements] : table) {
        if (known.contains(ruleSet))
            continue;
        // Moves the elements out of the row, so `table` must not be read for them after this step.
        auto match = std::make_shared<Match>(ruleSet, std::move(elements));
        m_matches.push_back(match);
        match->setActive(true);
        if (const Task *task = ruleSet->task())
            qCInfo(lcMonitor).noquote() << "auto-tracking matches" << task->name();
    }

    // 4. A live match has nothing to pause.
    const auto isLive
            = [](const MatchPtr &match) { return match->active() && !match->blacklisted; };
    for (const MatchPtr &match : m_matches) {
        // With a pause delay of 30 seconds, an application that comes back after 20 withdraws the
        // pause, and its next absence counts 30 from the beginning.
        if (isLive(match))
            removePauseTimer(*match);
    }

    // 5. Start timers, one per distinct delay, while no session runs.
    if (!timer().isRunning()) {
        // Matches that need a timer in the same pass and have equal delays share one and so fire
        // together: delays of 60, 60 and 300 seconds make two timers. A match found in a later
        // pass gets its own, even for the same delay.
        std::map<double, std::vector<MatchPtr>> byDelay;
        for (const MatchPtr &match : m_matches) {
            // A match that is counting down already keeps its timer; otherwise each activity event
            // would begin its delay again.
            if (isLive(match) && !startTimerFor(*match))
                byDelay[match->ruleSet->startDelay()].push_back(match);
        }
        const Date now = Date::now();
        for (auto &[delay, group] : byDelay) {
            const TimerPtr startTimer = scheduleTimer(delay, &AutoTrackingMonitor::startTimerFired);
            for (const MatchPtr &match : group) {
                // This is the time the countdown was scheduled, not the time the timer will fire.
                match->intendedStartDate = now;
                m_startTimers.emplace_back(match, startTimer);
            }
        }
    }

    // 6. Ended matches wait on a pause timer, or go.
    std::vector<MatchPtr> removed;
    for (const MatchPtr &match : m_matches) {
        if (match->active())
            continue;
        // The rules stopped holding before the start delay ran out, so the start is called off.
        removeStartTimer(match);
        if (match->ruleSet->pauseType() != RulePauseType::none && !match->blacklisted) {
            if (!pauseTimerFor(*match)) {
                // Pause timers are not shared: each match counts its own delay from the pass that
                // found it ended.
                m_pauseTimers.emplace_back(match,
                                           scheduleTimer(match->ruleSet->pauseDelay(),
                                                         &AutoTrackingMonitor::pauseTimerFired));
            }
        } else if (match != m_runningMatch) {
            // Collected first, since erasing from m_matches here would invalidate the loop over
            // it. The running match stays in the list even when it has no pause type or is
            // blacklisted.
            removed.push_back(match);
        }
    }

    // 7.
    for (const MatchPtr &match : removed) {
        // Removed before the flags are worked out, so the match no longer counts towards them;
        // `removed` keeps it alive for the call below.
        removeMatch(match);
        if (match->blacklisted)
            updateBlacklistFlags(*match);
    }

    // 8.
    refreshCountdown();
}

void AutoTrackingMonitor::removeMatch(const MatchPtr &match)
{
    // Compares pointers, not rule sets, and leaves the timer lists alone. Pass a pointer held
    // elsewhere, as reevaluate() does with `removed`: a reference to an element of m_matches could
    // change while the erasure moves elements.
    std::erase(m_matches, match);
}

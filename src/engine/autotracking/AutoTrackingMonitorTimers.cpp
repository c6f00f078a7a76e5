// The monitor's acting half: start and pause timers, auto-tracked starts and pauses, the
// countdown and the prompts.
#include "engine/autotracking/AutoTrackingMonitor.h"

#include "engine/autotracking/ATIntentPrompt.h"
#include "engine/autotracking/ATTaskSelectionPrompt.h"
#include "engine/timer/WDTimer.h"
#include "model/Match.h"
#include "model/RuleSet.h"
#include "model/Session.h"
#include "model/Task.h"
#include "model/TreeOrder.h"
#include "platform/Clock.h"

#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>
#include <cmath>

using platform::Date;

namespace {

Q_LOGGING_CATEGORY(lcTracking, "tikora.autotracking")

// The countdown's display steps once a second.
constexpr double countdownInterval = 1.0;

template<typename Entries>
auto findEntry(Entries &entries, const Match &match)
{
    return std::find_if(entries.begin(), entries.end(),
                        [&match](const auto &entry) { return entry.first.get() == &match; });
}

} // namespace

// --- Timers -----------------------------------------------------------------------------------

AutoTrackingMonitor::TimerPtr
AutoTrackingMonitor::scheduleTimer(double delay,
                                   void (AutoTrackingMonitor::*fired)(platform::Timer &))
{
    auto timer = std::make_shared<platform::Timer>();
    // The handler holds the timer while it runs, whatever it drops from the tables.
    timer->start(delay, false, [this, fired, weak = std::weak_ptr<platform::Timer>(timer)] {
        if (const TimerPtr strong = weak.lock())
            (this->*fired)(*strong);
    });
    return timer;
}

const platform::Timer *AutoTrackingMonitor::startTimerFor(const Match &match) const
{
    const auto it = findEntry(m_startTimers, match);
    return it == m_startTimers.end() ? nullptr : it->second.get();
}

const platform::Timer *AutoTrackingMonitor::pauseTimerFor(const Match &match) const
{
    const auto it = findEntry(m_pauseTimers, match);
    return it == m_pauseTimers.end() ? nullptr : it->second.get();
}

std::vector<AutoTrackingMonitor::MatchPtr>
AutoTrackingMonitor::matchesForTimer(const platform::Timer &timer) const
{
    std::vector<MatchPtr> matches;
    for (const auto &[match, entryTimer] : m_startTimers) {
        if (entryTimer.get() == &timer)
            matches.push_back(match);
    }
    return matches;
}

void AutoTrackingMonitor::removeStartTimer(const MatchPtr &match)
{
    const auto it = findEntry(m_startTimers, *match);
    if (it == m_startTimers.end())
        return;
    const TimerPtr timer = it->second;
    m_startTimers.erase(it);
    const bool shared
            = std::any_of(m_startTimers.cbegin(), m_startTimers.cend(),
                          [&timer](const TimerEntry &entry) { return entry.second == timer; });
    if (!shared)
        timer->stop();
}

void AutoTrackingMonitor::removePauseTimer(const Match &match)
{
    const auto it = findEntry(m_pauseTimers, match);
    if (it == m_pauseTimers.end())
        return;
    it->second->stop();
    m_pauseTimers.erase(it);
}

void AutoTrackingMonitor::dropStartTimers()
{
    for (const TimerEntry &entry : std::exchange(m_startTimers, {}))
        entry.second->stop();
}

void AutoTrackingMonitor::dropAllTimers()
{
    dropStartTimers();
    for (const TimerEntry &entry : std::exchange(m_pauseTimers, {}))
        entry.second->stop();
    m_countdownTimer.reset();
}

void AutoTrackingMonitor::startTimerFired(platform::Timer &timer)
{
    stopCountdown();
    const std::vector<MatchPtr> matches = matchesForTimer(timer);
    timer.stop();
    std::erase_if(m_startTimers,
                  [&timer](const TimerEntry &entry) { return entry.second.get() == &timer; });
    // Neither a start nor a question while the tree is being replaced: the matches wait again
    // once it is ("TrackingReleased").
    if (WDTimer::trackingHeld())
        return;

    if (matches.size() >= 2) {
        showTaskSelection(matches);
    } else if (matches.size() == 1 && !m_runningMatch && !this->timer().isRunning()) {
        const MatchPtr &match = matches.front();
        // The others wait again from the next pass that finds nothing running.
        dropStartTimers();
        // A start type the editor never writes asks: nothing starts without the user.
        if (match->ruleSet->startTypeIndex()
            == static_cast<std::int16_t>(RuleStartType::startAutomatically))
            startTracking(match);
        else
            showIntent(IntentType::start, match);
    }
    // Whatever still waits keeps its countdown on show.
    if (m_activityState == ATMActivityState::monitoring)
        refreshCountdown();
}

void AutoTrackingMonitor::pauseTimerFired(platform::Timer &timer)
{
    const auto it = std::find_if(
            m_pauseTimers.begin(), m_pauseTimers.end(),
            [&timer](const TimerEntry &entry) { return entry.second.get() == &timer; });
    if (it != m_pauseTimers.end()) {
        const MatchPtr match = it->first;
        timer.stop();
        m_pauseTimers.erase(it);
        if (match == m_runningMatch) {
            Session *current = this->timer().currentSession();
            if (current && match->triggeredSession == current && current->autotracked()) {
                switch (match->ruleSet->pauseType()) {
                case RulePauseType::pauseAutomatically:
                    pauseTracking(match);
                    reevaluate();
                    break;
                case RulePauseType::ask:
                    showIntent(IntentType::pause, match);
                    break;
                case RulePauseType::none:
                    break;
                }
            }
        } else {
            removeMatch(match);
            if (match->blacklisted)
                updateBlacklistFlags(*match);
        }
    }
    stopCountdown();
    // Whatever still waits keeps its countdown on show.
    if (m_activityState == ATMActivityState::monitoring)
        refreshCountdown();
}

// --- Starting and pausing ---------------------------------------------------------------------

void AutoTrackingMonitor::startTracking(const MatchPtr &match)
{
    if (m_activityState != ATMActivityState::monitoring || !match || !match->ruleSet)
        return;
    Task *task = match->ruleSet->task();
    // A task deleted and not saved yet (a restore replacing the tree) starts nothing; nor does
    // anything start while the tree is being replaced: once it is, the rules are looked at again.
    if (!task || task->isDeleted() || !match->intendedStartDate || WDTimer::trackingHeld())
        return;
    // Set first: the timer's "Started" notice, posted during the call, must find it.
    m_runningMatch = match;
    // The session begins when the match's start timer was scheduled. A session that runs is
    // ended there by the timer (never before its own begin), so no time counts twice.
    Session *session = timer().startSession(task, *match->intendedStartDate, true);
    match->triggeredSession = session;
    qCInfo(lcTracking).noquote() << "auto-tracking started" << task->name();
}

void AutoTrackingMonitor::pauseTracking(const MatchPtr &match)
{
    if (m_activityState != ATMActivityState::monitoring || !match || !match->lastActive)
        return;
    // The session ends when the activity stopped matching.
    timer().pauseSession(*match->lastActive, true);
    qCInfo(lcTracking) << "auto-tracking paused";
    m_runningMatch.reset();
    // The match goes, and with it a pause timer that an answered question left behind.
    removePauseTimer(*match);
    removeMatch(match);
    if (match->blacklisted)
        updateBlacklistFlags(*match);
}

// --- Countdown ----------------------------------------------------------------------------------

void AutoTrackingMonitor::refreshCountdown()
{
    const bool startsWait = !m_startTimers.empty() && !timer().isRunning();
    const bool pauseWaits = m_runningMatch && pauseTimerFor(*m_runningMatch)
            && m_runningMatch->ruleSet->pauseType() != RulePauseType::none;
    if (startsWait || pauseWaits)
        startCountdown();
    else
        stopCountdown();
}

void AutoTrackingMonitor::startCountdown()
{
    if (m_countdownState != ATCountdownState::none) {
        // Already counting: it may now count towards something else (a pause cut short by the
        // user, with another task waiting to start), which the update puts right at once.
        updateCountdown();
        return;
    }
    // Observers of the state find the task and the progress already set.
    updateCountdown();
    setCountdownState(countdownDirection());
    if (!m_countdownTimer) {
        m_countdownTimer = std::make_unique<platform::Timer>();
        m_countdownTimer->start(countdownInterval, true, [this] { updateCountdown(); });
    }
}

void AutoTrackingMonitor::stopCountdown()
{
    if (m_countdownState == ATCountdownState::none)
        return;
    m_countdownTimer.reset();
    setCountdownState(ATCountdownState::none);
    setCountdownTask(nullptr);
    setCountdownProgress(0.0f);
    m_countdownMatches.clear();
}

void AutoTrackingMonitor::updateCountdown()
{
    const platform::Timer *timer = nullptr;
    Task *task = nullptr;
    MatchPtr reference;
    const bool toPause = m_runningMatch != nullptr;
    if (toPause) {
        timer = pauseTimerFor(*m_runningMatch);
        if (!timer)
            return;
        task = m_runningMatch->ruleSet->task();
        reference = m_runningMatch;
    } else {
        // The earliest waiting start timer; of equal ones the first found.
        for (const TimerEntry &entry : m_startTimers) {
            if (!timer || entry.second->fireDate() < timer->fireDate())
                timer = entry.second.get();
        }
        if (!timer)
            return;
        m_countdownMatches = matchesForTimer(*timer);
        if (m_countdownMatches.empty())
            return;
        reference = m_countdownMatches.front();
        if (m_countdownMatches.size() == 1)
            task = reference->ruleSet->task();
    }
    if (!reference->intendedStartDate)
        return;

    // A countdown that now runs in the other direction, or for another task, starts its state
    // again, so that its observers show the right bar, task and commands.
    const ATCountdownState direction = countdownDirection();
    const bool restart = m_countdownState != ATCountdownState::none
            && (m_countdownState != direction || task != m_countdownTask);
    if (restart)
        setCountdownState(ATCountdownState::none);
    setCountdownTask(task);
    const Date startDate = *reference->intendedStartDate;
    const double elapsed = Date::now() - startDate;
    const double total = timer->fireDate() - startDate;
    // A countdown of no length (a delay of 0 s) has nothing to divide: it shows full, a start
    // as much as a pause, for the moment until its timer fires on the next pass of the loop.
    double value = 1.0;
    if (total > 0.0) {
        const double ratio = elapsed / total;
        value = std::round((toPause ? 1.0 - ratio : ratio) * 1000.0) / 1000.0;
        if (value <= 0.0)
            value = 0.0;
        else if (value > 1.0)
            value = 1.0;
    }
    setCountdownProgress(static_cast<float>(value));
    if (restart)
        setCountdownState(direction);
}

ATCountdownState AutoTrackingMonitor::countdownDirection()
{
    return timer().isRunning() ? ATCountdownState::toPause : ATCountdownState::toStart;
}

void AutoTrackingMonitor::abortCountdown()
{
    if (m_countdownState == ATCountdownState::none)
        return;
    for (const MatchPtr &match : std::vector<MatchPtr>(m_countdownMatches)) {
        blacklist(*match);
        const auto it = findEntry(m_startTimers, *match);
        if (it != m_startTimers.end()) {
            it->second->stop();
            m_startTimers.erase(it);
        }
    }
    stopCountdown();
}

// --- Prompts ----------------------------------------------------------------------------------

void AutoTrackingMonitor::releaseLater(std::shared_ptr<void> prompt)
{
    if (!prompt)
        return;
    QTimer::singleShot(0, m_releaseContext.get(), [prompt = std::move(prompt)] {});
}

void AutoTrackingMonitor::showIntent(IntentType type, const MatchPtr &match)
{
    if (m_activityState != ATMActivityState::monitoring || !match || !m_intentPromptFactory)
        return;
    const std::shared_ptr<ATIntentPrompt> prompt = m_intentPromptFactory();
    if (!prompt)
        return;
    suspend();
    if (const std::shared_ptr<ATIntentPrompt> previous = std::exchange(m_intentPrompt, prompt))
        previous->close();
    prompt->setMatch(match);
    prompt->setTask(match->ruleSet ? match->ruleSet->task() : nullptr);
    prompt->setType(type);
    prompt->updateTexts();
    prompt->setDelegate(this);
    // Runs modally; `prompt` keeps the window alive until the run is over, whatever the monitor
    // drops meanwhile.
    prompt->showWindow();
}

void AutoTrackingMonitor::showTaskSelection(std::vector<MatchPtr> matches)
{
    if (m_activityState != ATMActivityState::monitoring || !m_taskSelectionPromptFactory)
        return;
    const std::shared_ptr<ATTaskSelectionPrompt> prompt = m_taskSelectionPromptFactory();
    if (!prompt)
        return;
    suspend();
    if (const std::shared_ptr<ATTaskSelectionPrompt> previous
        = std::exchange(m_taskSelectionPrompt, prompt))
        previous->close();
    // In the order of the task list; a match without a task first.
    std::vector<std::pair<QString, MatchPtr>> keyed;
    keyed.reserve(matches.size());
    for (MatchPtr &match : matches) {
        const Task *task = match->ruleSet ? match->ruleSet->task() : nullptr;
        keyed.emplace_back(task ? treeOrderKey(*task) : QString(), std::move(match));
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        matches[i] = std::move(keyed[i].second);
    prompt->setMatches(std::move(matches));
    prompt->setDelegate(this);
    prompt->showWindow();
}

void AutoTrackingMonitor::intentAction(ATIntentPrompt &prompt)
{
    if (m_activityState == ATMActivityState::off)
        return;
    const MatchPtr match = prompt.match();
    // The re-evaluation of the resume reschedules the match from now; the session is still to
    // begin where the match's wait began.
    const std::optional<Date> intendedStartDate = match ? match->intendedStartDate : std::nullopt;
    if (m_activityState == ATMActivityState::suspended)
        resume();
    if (!match)
        return;
    if (const std::shared_ptr<ATIntentPrompt> held = std::exchange(m_intentPrompt, nullptr)) {
        held->close();
        releaseLater(held);
    }
    switch (prompt.type()) {
    case IntentType::pause:
        pauseTracking(match);
        reevaluate();
        break;
    case IntentType::start:
        match->intendedStartDate = intendedStartDate;
        startTracking(match);
        break;
    }
}

void AutoTrackingMonitor::intentWindowControllerDidPerformAction(ATIntentPrompt &prompt)
{
    intentAction(prompt);
}

void AutoTrackingMonitor::intentWindowControllerDidCancel(ATIntentPrompt &prompt)
{
    if (m_activityState == ATMActivityState::off)
        return;
    if (const MatchPtr &match = prompt.match())
        blacklist(*match);
    if (m_activityState == ATMActivityState::suspended)
        resume();
}

void AutoTrackingMonitor::taskSelectionWindowControllerDidSelect(ATTaskSelectionPrompt &prompt,
                                                                 const MatchPtr &chosen)
{
    if (m_activityState == ATMActivityState::off || !chosen)
        return;
    const MatchPtr keep = chosen; // the prompt's list may go with the prompt
    for (const MatchPtr &match : std::vector<MatchPtr>(prompt.matches())) {
        if (match != keep)
            blacklist(*match);
    }
    if (const std::shared_ptr<ATTaskSelectionPrompt> held
        = std::exchange(m_taskSelectionPrompt, nullptr)) {
        held->close();
        releaseLater(held);
    }
    // As with the intent prompt: the session begins where the wait began.
    const std::optional<Date> intendedStartDate = keep->intendedStartDate;
    if (m_activityState == ATMActivityState::suspended)
        resume();
    keep->intendedStartDate = intendedStartDate;
    startTracking(keep);
}

void AutoTrackingMonitor::taskSelectionWindowControllerDidCancel(ATTaskSelectionPrompt &prompt)
{
    if (m_activityState == ATMActivityState::off)
        return;
    for (const MatchPtr &match : std::vector<MatchPtr>(prompt.matches()))
        blacklist(*match);
    if (m_activityState == ATMActivityState::suspended)
        resume();
}

// The monitor's reactions to the user's own use of the timer, to saved rule-set changes, and to
// sleep and wake.
#include "engine/autotracking/AutoTrackingMonitor.h"

#include "engine/timer/WDTimer.h"
#include "model/ManagedObjectContextChanges.h"
#include "model/Match.h"
#include "model/Session.h"
#include "platform/NotificationCenter.h"
#include "platform/desktop/LoginManager.h"

#include <QObject>

namespace {

bool byAutotracking(const platform::Notification &notification)
{
    // The timer always says; a notice that does not is taken as the user's.
    return notification.userInfo.value(WDTimer::byAutotrackingKey).toBool();
}

} // namespace

void AutoTrackingMonitor::addTimerObservers()
{
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    using Names = WDTimer::NotificationName;
    const auto onPause = [this](const platform::Notification &n) { timerDidPauseOrClear(n); };
    m_timerObservations.push_back(
            center.addObserver(Names::started, nullptr,
                               [this](const platform::Notification &n) { timerDidStart(n); }));
    m_timerObservations.push_back(center.addObserver(Names::paused, nullptr, onPause));
    m_timerObservations.push_back(center.addObserver(Names::cleared, nullptr, onPause));
    m_timerObservations.push_back(
            center.addObserver(ManagedObjectContextChanges::didChangeNotification, nullptr,
                               [this](const platform::Notification &n) { contextDidChange(n); }));
    // The tree was replaced while nothing could start: its rules and the frontmost window decide
    // afresh. A replace whose save failed puts the old tree back without a save, so no notice of
    // changed rule sets comes then, and a start refused meanwhile would wait for the next change
    // of window.
    m_timerObservations.push_back(center.addObserver(Names::trackingReleased, nullptr,
                                                     [this](const platform::Notification &) {
                                                         m_ruleSets.reset();
                                                         reevaluate();
                                                     }));
}

void AutoTrackingMonitor::addSleepWakeObservers()
{
    if (!m_loginManager)
        return;
    m_sleepWakeReceiver = std::make_unique<QObject>();
    // Direct: the session must be paused and saved while the sleep is still held off, that is
    // before the login manager gives its delay lock back after its handlers returned.
    QObject::connect(
            m_loginManager, &platform::LoginManager::prepareForSleep, m_sleepWakeReceiver.get(),
            [this](bool goingToSleep) {
                if (goingToSleep)
                    deviceWillSleep();
                else
                    deviceDidWake();
            },
            Qt::DirectConnection);
}

void AutoTrackingMonitor::updateCurrentSessionObservation()
{
    if (m_runningMatch && !m_observingCurrentSession) {
        m_currentSessionObservation = platform::NotificationCenter::defaultCenter().addObserver(
                WDTimer::NotificationName::willSetCurrentSession, nullptr,
                [this](const platform::Notification &) { currentSessionWillChange(); });
        m_observingCurrentSession = true;
    } else if (!m_runningMatch && m_observingCurrentSession) {
        m_currentSessionObservation.reset();
        m_observingCurrentSession = false;
    }
}

void AutoTrackingMonitor::timerDidStart(const platform::Notification &notification)
{
    stopCountdown();
    if (byAutotracking(notification)) {
        dropStartTimers();
    } else {
        // The user started a session: nothing waits to start while it runs.
        dropAllTimers();
        m_runningMatch.reset();
        reevaluate();
    }
    updateCurrentSessionObservation();
}

void AutoTrackingMonitor::timerDidPauseOrClear(const platform::Notification &notification)
{
    const bool byUser = notification.name == WDTimer::NotificationName::cleared
            || !byAutotracking(notification);
    if (byUser && m_runningMatch) {
        // The user took the session from auto-tracking: its match starts nothing again until
        // its activity ends or the blacklist is cleared.
        const MatchPtr match = std::exchange(m_runningMatch, nullptr);
        blacklist(*match);
        removePauseTimer(*match);
    }
    updateCurrentSessionObservation();
    reevaluate();
}

void AutoTrackingMonitor::currentSessionWillChange()
{
    if (!m_runningMatch)
        return;
    Session *current = timer().currentSession();
    if (!current || !m_runningMatch->triggeredSession
        || current != m_runningMatch->triggeredSession)
        return;
    // Another session replaces the auto-tracked one, or it goes: from now on it is the user's.
    if (current->autotracked())
        current->setAutotracked(false);
    const MatchPtr match = std::exchange(m_runningMatch, nullptr);
    removePauseTimer(*match);
    blacklist(*match);
    updateCurrentSessionObservation();
    reevaluate();
}

void AutoTrackingMonitor::contextDidChange(const platform::Notification &notification)
{
    const QVariant value = notification.userInfo.value(ManagedObjectContextChanges::changesKey);
    if (value.metaType() != QMetaType::fromType<ManagedObjectContextChanges>())
        return;
    const auto changes = value.value<ManagedObjectContextChanges>();
    const auto ruleSet = ManagedObjectContextChangeEntities::ruleSet;
    if (!changes.inserts.contains(ruleSet) && !changes.updates.contains(ruleSet)
        && !changes.deletes.contains(ruleSet))
        return;
    m_ruleSets.reset();
    reevaluate();
}

void AutoTrackingMonitor::deviceWillSleep()
{
    if (const MatchPtr match = m_runningMatch) {
        // The activity ends with the sleep (or ended before it): the session ends there.
        match->setActive(false);
        pauseTracking(match);
    }
    suspend();
}

void AutoTrackingMonitor::deviceDidWake()
{
    resume();
}

/*
 * Turns the timer's started and paused notifications into a heads-up window or a desktop
 * notification. startObserving() registers the two handlers, which take the session from the
 * notification's user info, check the preferences and hand over to showHUD() or
 * deliverPausedNotification(). Both ways out are set from outside: without a presenter no window
 * appears, and without a notification centre the pause is only logged.
 */
#include "engine/timer/PausedAutotrackingSessionCatcher.h"

#include "engine/PrefsManager.h"
#include "engine/SharedInstance.h"
#include "engine/timer/WDTimer.h"
#include "model/Session.h"
#include "model/Task.h"
#include "platform/NotificationCenter.h"
#include "platform/desktop/UserNotifications.h"

#include <QLoggingCategory>

#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcPausedCatcher, "tikora.app.catchers")

} // namespace

PausedAutotrackingSessionCatcher &PausedAutotrackingSessionCatcher::shared()
{
    auto &slot = sharedInstanceSlot<PausedAutotrackingSessionCatcher>();
    if (!slot)
        slot.reset(new PausedAutotrackingSessionCatcher);
    return *slot;
}

void PausedAutotrackingSessionCatcher::resetShared()
{
    sharedInstanceSlot<PausedAutotrackingSessionCatcher>().reset();
}

void PausedAutotrackingSessionCatcher::startObserving()
{
    // A second call must add nothing, or each start and pause would be handled twice.
    if (!m_observations.empty())
        return;
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    m_observations.push_back(center.addObserver(
            WDTimer::NotificationName::started, nullptr,
            [this](const platform::Notification &notification) { onStarted(notification); }));
    m_observations.push_back(center.addObserver(
            WDTimer::NotificationName::paused, nullptr,
            [this](const platform::Notification &notification) { onPaused(notification); }));
}

void PausedAutotrackingSessionCatcher::onStarted(const platform::Notification &notification)
{
    // A missing or foreign value comes out as null, which the next check turns into silence.
    auto *session = notification.userInfo.value(WDTimer::sessionKey).value<Session *>();
    if (session && session->autotracked() && PrefsManager::shared().autoTrackingHUDisHidden())
        showHUD(*session, QT_TR_NOOP("Timer automatically started"));
}

void PausedAutotrackingSessionCatcher::onPaused(const platform::Notification &notification)
{
    PrefsManager &prefs = PrefsManager::shared();
    if (!prefs.notifyOnPausedAutotrackingSession())
        return;
    // A pause that dropped the session carries none: nothing to say about it.
    auto *session = notification.userInfo.value(WDTimer::sessionKey).value<Session *>();
    // Kept as a QVariant because a missing key would read as false through toBool() and pass for a
    // pause made by something else.
    const QVariant byAutotracking = notification.userInfo.value(WDTimer::byAutotrackingKey);
    if (!session || !byAutotracking.isValid() || !session->autotracked())
        return;
    // Auto-tracking's own pause ends here even with the window turned off, so it never falls
    // through to the desktop notification.
    if (byAutotracking.toBool()) {
        if (prefs.autoTrackingHUDisHidden())
            showHUD(*session, QT_TR_NOOP("Timer automatically paused"));
        return;
    }
    deliverPausedNotification();
}

// The callers only mark their titles with QT_TR_NOOP; the translation is looked up here, when the
// window is shown.
void PausedAutotrackingSessionCatcher::showHUD(const Session &session, const char *title)
{
    const QString subtitle = session.task() ? session.task()->name() : QString();
    if (m_presentHUD)
        m_presentHUD(tr(title), subtitle);
}

void PausedAutotrackingSessionCatcher::deliverPausedNotification()
{
    platform::UserNotification notice;
    notice.identifier = notificationIdentifier;
    notice.title = tr("Auto-tracking session paused");
    notice.body = tr("Tikora will deactive auto-tracking for this task until the rules are valid "
                     "again.");
    if (!m_notifications) {
        qCInfo(lcPausedCatcher) << "no notification centre; the pause is not announced";
        return;
    }
    // A failed delivery is logged and not tried again.
    if (!m_notifications->deliver(notice))
        qCWarning(lcPausedCatcher).noquote()
                << "the pause was not announced:" << m_notifications->lastError();
}

/*
 * Turns a drop announced by the timer into a stored copy plus a notice, and an Undo on that notice
 * back into a session. A running number ties the pieces together: the notice's identifier leads to
 * the number, and the number to the copy and to the task's URI. startObserving must have been
 * called for drops to arrive by themselves, and handleActivation is the way back in from the
 * notice.
 */
#include "engine/timer/DroppedSessionCatcher.h"

#include "engine/PrefsManager.h"
#include "engine/SharedInstance.h"
#include "engine/timer/WDTimer.h"
#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/Session.h"
#include "model/Task.h"
#include "platform/NotificationCenter.h"
#include "platform/desktop/UserNotifications.h"
#include "platform/store/Context.h"

#include <QLoggingCategory>

#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcDroppedCatcher, "tikora.app.catchers")

} // namespace

DroppedSessionCatcher &DroppedSessionCatcher::shared()
{
    auto &slot = sharedInstanceSlot<DroppedSessionCatcher>();
    // Plain new, because the constructor is private and std::make_unique could not call it.
    if (!slot)
        slot.reset(new DroppedSessionCatcher);
    return *slot;
}

void DroppedSessionCatcher::resetShared()
{
    // The copies go with the instance, and the next shared() builds one that hears nothing until
    // startObserving is called on it.
    sharedInstanceSlot<DroppedSessionCatcher>().reset();
}

void DroppedSessionCatcher::startObserving()
{
    // A repeated call keeps the first registration, so one drop is not announced twice.
    if (!m_observation.isEmpty())
        return;
    m_observation = platform::NotificationCenter::defaultCenter().addObserver(
            WDTimer::NotificationName::willDropSession, nullptr,
            [this](const platform::Notification &notification) {
                onWillDropSession(notification);
            });
}

void DroppedSessionCatcher::onWillDropSession(const platform::Notification &notification)
{
    // Read at each drop, so a change of the setting counts from the next one without registering
    // again.
    if (!PrefsManager::shared().notifyOnSessionDropped())
        return;
    auto *session = notification.userInfo.value(WDTimer::sessionKey).value<Session *>();
    if (!session)
        return;
    deliverDroppedNotification(*session);
}

void DroppedSessionCatcher::deliverDroppedNotification(const Session &session)
{
    // A number of our own for each copy: two drops of equal sessions are still two drops.
    const uint id = ++m_lastId;
    // Values and a URI are kept instead of pointers, since the session is about to go and the task
    // may be deleted before the user chooses Undo.
    _droppedSessionVOs.insert(id, SessionVO::initFromSession(session));
    _taskIds.insert(id, session.task() ? session.task()->uriRepresentation() : QString());

    PrefsManager &prefs = PrefsManager::shared();
    // A position in the table of labels, not a number of seconds.
    const int threshold = prefs.dropSessionThreshold();
    platform::UserNotification notice;
    notice.identifier = notificationPrefix + u'_' + session.uriRepresentation();
    notice.title = tr("Session dropped");
    notice.body = tr("Tikora dropped the last session because it is less than %1.")
                          .arg(prefs._dropSessionThresholdLabels.value(threshold));
    notice.actions = {{undoAction, tr("Undo")}};
    // Recorded before delivery is tried, so droppedSession finds the copy even when the notice
    // cannot be shown.
    m_idOfNotification.insert(notice.identifier, id);
    if (!m_notifications) {
        qCInfo(lcDroppedCatcher) << "no notification centre; the drop is not announced";
        return;
    }
    if (!m_notifications->deliver(notice))
        qCWarning(lcDroppedCatcher).noquote()
                << "the dropped session was not announced:" << m_notifications->lastError();
}

std::optional<SessionVO> DroppedSessionCatcher::droppedSession(const QString &identifier) const
{
    const auto id = m_idOfNotification.constFind(identifier);
    if (id == m_idOfNotification.cend() || !_droppedSessionVOs.contains(*id))
        return std::nullopt;
    return _droppedSessionVOs.value(*id);
}

bool DroppedSessionCatcher::handleActivation(const QString &identifier, const QString &actionKey)
{
    if (!identifier.startsWith(notificationPrefix) || actionKey != undoAction)
        return false;
    undoDrop(identifier);
    // True means the activation was an Undo meant for this catcher, even if undoDrop found nothing
    // to restore.
    return true;
}

void DroppedSessionCatcher::undoDrop(const QString &identifier)
{
    const auto found = m_idOfNotification.constFind(identifier);
    if (found == m_idOfNotification.cend())
        return;
    // Taken by value, because removing the entry further down invalidates the iterator.
    const uint id = *found;
    if (!_droppedSessionVOs.contains(id) || !_taskIds.contains(id))
        return;
    DataProvider *provider = DataProvider::shared();
    if (!provider)
        return;
    platform::store::ManagedObject *object = provider->context().objectForURI(_taskIds.value(id));
    // The kind check is what makes the static_cast below valid. Up to here nothing has been
    // removed, so an undo that stops early leaves the copy in place.
    if (!object || object->isDeleted() || !object->isKindOf(Task::entity()))
        return;
    auto *task = static_cast<Task *>(object);

    // The copy is used up by its undo: an Undo that comes again (a double click, a server that
    // keeps the notice with its actions) finds nothing to bring back.
    const SessionVO copy = _droppedSessionVOs.take(id);
    _taskIds.remove(id);
    m_idOfNotification.remove(identifier);
    Session *session = provider->createSession(copy);
    // What createSession leaves at its defaults comes from the copy as well: an undone drop
    // keeps its rate, its billing and whether auto-tracking made it.
    session->setHourlyRate(copy.hourlyRate);
    session->setBillableState(copy.billableState);
    session->setBillableHasPaid(copy.billableHasPaid);
    // Below 2 the copy's billing dates are left out and the new session keeps what createSession
    // gave it.
    if (copy.billableState >= 2) {
        session->setBilledDate(copy.billedDate);
        session->setBilledSectionDate(copy.billedSectionDate);
    }
    session->setAutotracked(copy.autotracked);
    provider->setSessionTask(session, task);

    WDTimer &timer = WDTimer::shared();
    // A session already on the timer is left alone; the restored one becomes the paused session
    // only when there is none.
    if (!timer.currentSession())
        timer.setPausedSession(session);
    // Saving comes last, so that one save covers the new session, its copied fields and its task.
    if (CoreDataManager *manager = provider->coreDataManager())
        manager->saveChanges();
    qCInfo(lcDroppedCatcher) << "dropped session brought back";
}

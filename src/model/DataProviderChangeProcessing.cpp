// The processing after each save of a provider's context.
#include "model/CoreDataManager.h"
#include "model/CurrentSessionSource.h"
#include "model/DataProvider.h"
#include "model/Folder.h"
#include "model/ManagedObjectContextChanges.h"
#include "model/RuleSet.h"
#include "model/Session.h"
#include "model/Task.h"
#include "model/TimerControl.h"
#include "platform/NotificationCenter.h"
#include "platform/store/Context.h"
#include "platform/store/SaveNotice.h"

#include <unordered_set>
#include <utility>

using platform::store::ManagedObject;
using Entities = ManagedObjectContextChangeEntities;

namespace {

// The same object, possibly in another context (an edit form's draft against the timer's).
bool isSameObject(const ManagedObject *a, const ManagedObject *b)
{
    return a && b && a->objectID() == b->objectID();
}

} // namespace

void DataProvider::saveWithQueuedTotals()
{
    if (!m_coreDataManager)
        return;
    const std::vector<ManagedObject *> changed = m_context->changedObjects();
    for (ManagedObject *object : changed) {
        if (object->isDeleted() || !object->isKindOf(Session::entity()))
            continue;
        const auto *session = static_cast<const Session *>(object);
        if (session->end() && session->task())
            _nodesWantUpdateConfirmedDuration.insert(session->task());
    }
    std::unordered_set<Node *> queued = _nodesWantUpdateConfirmedDuration;
    if (!addFinishedSessionToItsTotal(changed))
        updateQueuedConfirmedDurations();
    m_totalsRecomputedForSave = std::move(queued);
    m_coreDataManager->saveChanges();
    // A save that failed or had nothing to write ran no processing to take it.
    m_totalsRecomputedForSave.clear();
}

void DataProvider::managedObjectContextDidSave(const platform::store::SaveNotice &notice)
{
    // Inserted and updated objects sort the same way; the tasks of finished sessions are queued,
    // so that every total a finished session counts in is recomputed, except those recomputed
    // right before this save (saveWithQueuedTotals), from these same sessions.
    const std::unordered_set<Node *> doneBeforeSave = std::exchange(m_totalsRecomputedForSave, {});
    m_sessionSavedAtZero = nullptr;
    const auto sortSaved = [this, &doneBeforeSave](const std::vector<ManagedObject *> &objects) {
        Entities kinds;
        for (ManagedObject *object : objects) {
            if (object->isKindOf(Task::entity())) {
                kinds.insert(Entities::task);
            } else if (object->isKindOf(Folder::entity())) {
                kinds.insert(Entities::folder);
            } else if (object->isKindOf(Session::entity())) {
                auto *session = static_cast<Session *>(object);
                kinds.insert(Entities::session);
                if (session->end()) {
                    kinds.insert(Entities::finishedSession);
                    Task *task = session->task();
                    if (task && !doneBeforeSave.contains(task))
                        _nodesWantUpdateConfirmedDuration.insert(task);
                }
            } else if (object->isKindOf(RuleSet::entity())) {
                kinds.insert(Entities::ruleSet);
            }
        }
        return kinds;
    };

    ManagedObjectContextChanges changes;
    changes.inserts = sortSaved(notice.inserted);
    changes.updates = sortSaved(notice.updated);

    for (ManagedObject *object : notice.deleted) {
        if (object->isKindOf(Session::entity())) {
            auto *session = static_cast<Session *>(object);
            // The session list queues the tasks of the sessions it deletes itself.
            if (isSameObject(session, CurrentSessionSource::currentSession()))
                TimerControl::clear();
            changes.deletes.insert(Entities::session);
            if (session->end())
                changes.deletes.insert(Entities::finishedSession);
        } else if (object->isKindOf(Node::entity())) {
            auto *node = static_cast<Node *>(object);
            if (node->isTask()) {
                if (isSameObject(node, TimerControl::currentTask())) {
                    TimerControl::setIdle();
                    platform::NotificationCenter::defaultCenter().post(QStringLiteral("Cleared"));
                }
                changes.deletes.insert(Entities::task);
            } else {
                changes.deletes.insert(Entities::folder);
            }
            // A deleted node keeps its own parent for whoever reads it afterwards.
            if (Folder *parent = node->parent())
                _nodesWantUpdateConfirmedDuration.insert(parent);
            if (node->hasRunningSession()) {
                setHasRunningSession(node, false);
                TimerControl::clear();
            }
        } else if (object->isKindOf(RuleSet::entity())) {
            changes.deletes.insert(Entities::ruleSet);
        }
    }

    const bool finished = changes.inserts.contains(Entities::finishedSession)
            || changes.updates.contains(Entities::finishedSession)
            || changes.deletes.contains(Entities::finishedSession);
    if (finished || !_nodesWantUpdateConfirmedDuration.empty()) {
        // The queue is empty before the totals are saved: the nested save finds nothing to do
        // but post its own notice, which thus reaches observers first.
        const bool recomputed = updateQueuedConfirmedDurations(notice.deleted);
        if (recomputed && m_coreDataManager)
            m_coreDataManager->saveChanges();
    }

    platform::NotificationCenter::defaultCenter().post(
            ManagedObjectContextChanges::didChangeNotification, nullptr,
            {{ManagedObjectContextChanges::changesKey, QVariant::fromValue(changes)}});
}

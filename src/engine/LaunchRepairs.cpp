/*
 * Closes the sessions that were left without an end, then lets the data provider run its own
 * repairs on the result. endSessionsLeftRunning first settles which session was the running one
 * and when it was last seen, then ends each open session and keeps or drops it, then points the
 * timer's settings at what ran, and finally saves the store. The old settings are read before the
 * loop because they are rewritten or removed after it.
 */
#include "engine/LaunchRepairs.h"

#include "engine/PrefsManager.h"
#include "engine/RescueMark.h"
#include "engine/WDTimer.h"
#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/Session.h"
#include "model/Task.h"
#include "platform/UserDefaults.h"
#include "platform/store/Context.h"
#include "platform/store/Store.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

using platform::Date;
using platform::UserDefaults;

namespace {

Q_LOGGING_CATEGORY(lcRepairs, "tikora.app.repairs")

} // namespace

void LaunchRepairs::run(DataProvider &provider)
{
    // Goes first, so the provider's repairs meet these sessions with an end already in place.
    endSessionsLeftRunning(provider);
    provider.deleteBrokenSessions();
    provider.repairReversedSessions();
    provider.repairConfirmedDurations();
}

int LaunchRepairs::endSessionsLeftRunning(DataProvider &provider)
{
    platform::store::Context &context = provider.context();
    platform::store::Store &store = context.store();
    UserDefaults &defaults = UserDefaults::standard();

    // Where the running session was last seen alive: the store's mark first. Earlier versions
    // kept it in the settings, which only count for a store without a mark of its own.
    const RescueMark::Mark mark = RescueMark::read(store);
    const Session *settingsSession = nullptr;
    std::optional<Date> settingsLastAlive;
    // When the store has a mark, settingsSession stays null, so stale settings cannot match a
    // session further down.
    if (mark.sessionURI.isEmpty()) {
        platform::store::ManagedObject *object
                = provider.objectForDefaultsKey(WDTimer::currentSessionKey);
        // The stored key may lead to an object of another kind; the cast below is valid only after
        // this check.
        if (object && object->isKindOf(Session::entity()))
            settingsSession = static_cast<const Session *>(object);
        settingsLastAlive = defaults.dateForKey(WDTimer::currentSessionLastAliveKey);
    }

    platform::store::FetchRequest<Session> request;
    request.predicate = [](const Session &session) {
        // One without a task or a begin is broken, and the next repair takes it away.
        return !session.end() && session.begin() && session.task() && !session.isRunning();
    };
    const std::vector<Session *> unended = context.fetch(request);

    PrefsManager &prefs = PrefsManager::shared();
    // dropSessionThreshold() returns 0 to 7 whatever number is stored, so the table needs an entry
    // for each of these.
    const double threshold
            = PrefsManager::_dropSessionThresholdValues[std::size_t(prefs.dropSessionThreshold())];
    const Date now = Date::now();
    Session *ran = nullptr;
    Task *ranTask = nullptr;
    for (Session *session : unended) {
        // Stays empty for a session that neither the mark nor the settings name; it then ends at
        // its own begin with a duration of 0.
        std::optional<Date> lastAlive;
        const bool marked
                = !mark.sessionURI.isEmpty() && session->uriRepresentation() == mark.sessionURI;
        if (marked) {
            lastAlive = mark.lastAlive;
        } else if (session == settingsSession) {
            lastAlive = settingsLastAlive;
        }
        const Date begin = *session->begin();
        // Begun at 10:00 and last seen at 10:25, a session ends at 10:25. A last sight later than
        // now is cut to now, and if the clock was set back before 10:00 the outer max gives 10:00,
        // so the end never precedes the begin.
        const Date end = std::max(begin, std::min(lastAlive.value_or(begin), now));
        session->setEnd(end);
        session->setOriginalEnd(end);
        provider.updateConfirmedDuration(session);
        Task *task = session->task();
        // Whole seconds count: 59.8 becomes 59 and misses a threshold of 60. A threshold of 0
        // keeps even a session of no length.
        const double duration = std::max(0.0, std::floor(end - begin));
        const bool kept = duration >= threshold;
        qCInfo(lcRepairs).nospace() << "a session left running was ended " << duration
                                    << " s after its begin" << (kept ? "" : " and dropped");
        if (!kept) {
            // The task is noted because its confirmed time must be worked out again without the
            // deleted session.
            provider._nodesWantUpdateConfirmedDuration.insert(task);
            context.deleteObject(session);
        }
        if (marked || session == settingsSession) {
            // A dropped session leaves ran null but still sets ranTask, which is how the settings
            // step below tells the two cases apart.
            ran = kept ? session : nullptr;
            ranTask = task;
        }
    }

    // The timer comes back on what ran: the session, paused, or its task when it was dropped.
    defaults.setWritesDeferred(true);
    // When no open session was the one that ran, the stored current session and task stay
    // untouched.
    if (ranTask) {
        if (ran)
            defaults.setValue(WDTimer::currentSessionKey, DataProvider::archiveObjectURI(ran));
        else
            defaults.removeObject(WDTimer::currentSessionKey);
        defaults.setValue(WDTimer::currentTaskKey, DataProvider::archiveObjectURI(ranTask));
    }
    defaults.removeObject(WDTimer::currentSessionLastAliveKey);
    defaults.setWritesDeferred(false);
    // The changes made while writes were deferred are written out here, ahead of the store's save.
    defaults.synchronize();

    RescueMark::stageRemoval(store);
    if (context.hasChanges()) {
        if (CoreDataManager *manager = provider.coreDataManager())
            manager->saveChanges();
    }
    // Counts the dropped sessions too.
    return int(unended.size());
}

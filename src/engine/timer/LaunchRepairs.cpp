#include "engine/timer/LaunchRepairs.h"

#include "engine/PrefsManager.h"
#include "engine/timer/RescueMark.h"
#include "engine/timer/WDTimer.h"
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
    endSessionsLeftRunning(provider);
    provider.deleteBrokenSessions();
    provider.repairReversedSessions();
    provider.repairConfirmedDurations();
}

void LaunchRepairs::endSessionLeftRunning(DataProvider &provider)
{
    endSessionsLeftRunning(provider, Scope::theOneThatRan);
}

void LaunchRepairs::runAfterLaunch(DataProvider &provider)
{
    endSessionsLeftRunning(provider, Scope::allButTheOneThatRan);
    provider.deleteBrokenSessions();
    provider.repairReversedSessions();
    provider.repairConfirmedDurations();
}

int LaunchRepairs::endSessionsLeftRunning(DataProvider &provider)
{
    return endSessionsLeftRunning(provider, Scope::all);
}

int LaunchRepairs::endSessionsLeftRunning(DataProvider &provider, Scope scope)
{
    platform::store::Context &context = provider.context();
    platform::store::Store &store = context.store();
    UserDefaults &defaults = UserDefaults::standard();

    // Where the running session was last seen alive: the store's mark first. Earlier versions
    // kept it in the settings, which only count for a store without a mark of its own.
    // After the launch the mark is the running session's, and the settings the timer's own.
    const bool followsTheOneThatRan = scope != Scope::allButTheOneThatRan;
    const RescueMark::Mark mark
            = followsTheOneThatRan ? RescueMark::read(store) : RescueMark::Mark();
    Session *settingsSession = nullptr;
    std::optional<Date> settingsLastAlive;
    if (followsTheOneThatRan && mark.sessionURI.isEmpty()) {
        platform::store::ManagedObject *object
                = provider.objectForDefaultsKey(WDTimer::currentSessionKey);
        if (object && object->isKindOf(Session::entity()))
            settingsSession = static_cast<Session *>(object);
        settingsLastAlive = defaults.dateForKey(WDTimer::currentSessionLastAliveKey);
    }

    const auto leftRunning = [](const Session &session) {
        // One without a task or a begin is broken, and the next repair takes it away.
        return !session.end() && session.begin() && session.task() && !session.isRunning();
    };
    std::vector<Session *> unended;
    if (scope == Scope::theOneThatRan) {
        // What the timer may restore: the session of the mark and the one of the settings. Either
        // comes back paused, or not at all: a broken one goes now, as the later repair would take
        // it away.
        std::vector<Session *> named;
        for (platform::store::ManagedObject *object :
             {mark.sessionURI.isEmpty() ? nullptr : context.objectForURI(mark.sessionURI),
              provider.objectForDefaultsKey(WDTimer::currentSessionKey)}) {
            if (object && object->isKindOf(Session::entity()) && !object->isDeleted()
                && std::find(named.begin(), named.end(), object) == named.end())
                named.push_back(static_cast<Session *>(object));
        }
        for (Session *session : named) {
            if (!session->task() || !session->begin())
                context.deleteObject(session);
            else if (leftRunning(*session))
                unended.push_back(session);
        }
    } else {
        platform::store::FetchRequest<Session> request;
        request.predicate = leftRunning;
        unended = context.fetch(request);
    }

    PrefsManager &prefs = PrefsManager::shared();
    const double threshold
            = PrefsManager::_dropSessionThresholdValues[std::size_t(prefs.dropSessionThreshold())];
    const Date now = Date::now();
    Session *ran = nullptr;
    Task *ranTask = nullptr;
    for (Session *session : unended) {
        std::optional<Date> lastAlive;
        const bool marked
                = !mark.sessionURI.isEmpty() && session->uriRepresentation() == mark.sessionURI;
        if (marked) {
            lastAlive = mark.lastAlive;
        } else if (session == settingsSession) {
            lastAlive = settingsLastAlive;
        }
        const Date begin = *session->begin();
        const Date end = std::max(begin, std::min(lastAlive.value_or(begin), now));
        session->setEnd(end);
        session->setOriginalEnd(end);
        provider.updateConfirmedDuration(session);
        Task *task = session->task();
        const double duration = std::max(0.0, std::floor(end - begin));
        const bool kept = duration >= threshold;
        qCInfo(lcRepairs).nospace() << "a session left running was ended " << duration
                                    << " s after its begin" << (kept ? "" : " and dropped");
        if (!kept) {
            provider._nodesWantUpdateConfirmedDuration.insert(task);
            context.deleteObject(session);
        }
        if (marked || session == settingsSession) {
            ran = kept ? session : nullptr;
            ranTask = task;
        }
    }

    if (!followsTheOneThatRan) {
        if (context.hasChanges()) {
            if (CoreDataManager *manager = provider.coreDataManager())
                manager->saveChanges();
        }
        return int(unended.size());
    }

    // The timer comes back on what ran: the session, paused, or its task when it was dropped.
    {
        UserDefaults::Batch batch(defaults); // one durable write at its end
        if (ranTask) {
            if (ran)
                defaults.setValue(WDTimer::currentSessionKey, DataProvider::archiveObjectURI(ran));
            else
                defaults.removeObject(WDTimer::currentSessionKey);
            defaults.setValue(WDTimer::currentTaskKey, DataProvider::archiveObjectURI(ranTask));
        }
        defaults.removeObject(WDTimer::currentSessionLastAliveKey);
    }

    RescueMark::stageRemoval(store);
    if (context.hasChanges()) {
        if (CoreDataManager *manager = provider.coreDataManager())
            manager->saveChanges();
    }
    return int(unended.size());
}

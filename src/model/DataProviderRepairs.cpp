// Repairs of sessions that a crash, an old version or an edited backup left broken.
#include "model/CoreDataManager.h"
#include "model/CurrentSessionSource.h"
#include "model/DataProvider.h"
#include "model/Session.h"
#include "model/Task.h"
#include "platform/store/Context.h"

#include <cmath>

using platform::Date;
using platform::store::FetchRequest;

// Deletes in one batch the sessions that have no task, no begin, or no end while not being the
// current one. A failure is only logged, so the caller gets no sign of it.
void DataProvider::deleteBrokenSessions()
{
    const Session *current = CurrentSessionSource::currentSession();
    // With no current session this stays empty, and the ID of a stored session then differs from
    // it, so an open session counts as broken.
    const std::optional<platform::store::ObjectID> currentID
            = current ? std::optional(current->objectID()) : std::nullopt;
    FetchRequest<Session> request;
    request.predicate = [&currentID](const Session &session) {
        return !session.task() || !session.begin()
                || (!session.end() && session.objectID() != currentID);
    };
    const platform::store::BatchDeleteResult result = m_context->batchDelete(request);
    if (result.error)
        qWarning("DataProvider: broken sessions could not be deleted: %s",
                 qUtf8Printable(result.error->message));
}

// Collapses a session that ends before it begins to zero length: begin 10:00 with end 09:40
// becomes 10:00 to 10:00. repairConfirmedDurations then skips it, as its bounds are equal.
void DataProvider::repairReversedSessions()
{
    FetchRequest<Session> request;
    request.predicate = [](const Session &session) {
        return session.end() && session.begin() && *session.end() < *session.begin();
    };
    const std::vector<Session *> reversed = m_context->fetch(request);
    for (Session *session : reversed) {
        session->setEnd(session->begin().value_or(Date::now()));
        updateConfirmedDuration(session);
    }
    if (!reversed.empty() && m_coreDataManager)
        m_coreDataManager->saveChanges();
}

// Fills in a confirmed duration of exactly 0 from the session's bounds, in whole seconds: 90.7 s
// gives 90.
void DataProvider::repairConfirmedDurations()
{
    FetchRequest<Session> request;
    request.predicate = [](const Session &session) {
        const std::optional<Date> begin = session.begin();
        const std::optional<Date> end = session.end();
        // Below one second the floor would give 0 again, and the session would match on every run.
        return end && begin && *begin != *end && session.confirmedDuration() == 0.0
                && *end - *begin >= 1.0;
    };
    const std::vector<Session *> unconfirmed = m_context->fetch(request);
    for (Session *session : unconfirmed) {
        session->setConfirmedDuration(std::max(
                0.0, std::floor(*session->end() - session->begin().value_or(Date::now()))));
        if (Task *task = session->task())
            _nodesWantUpdateConfirmedDuration.insert(task);
    }
    if (!unconfirmed.empty() && m_coreDataManager)
        m_coreDataManager->saveChanges();
}

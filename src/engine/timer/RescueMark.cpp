/*
 * Stores the running session's mark as two metadata texts and reads it back. WDTimer stages the
 * mark or its removal just before it saves a start or a pause, and calls refresh() from a
 * repeating timer in between.
 */
#include "engine/timer/RescueMark.h"

#include "model/Session.h"
#include "platform/store/Store.h"

#include <cmath>

using platform::Date;

namespace {

// Fixed notation, never an exponent: 1700000000.25 becomes "1700000000.250", which read() can
// parse back.
QString timeText(Date date)
{
    // Milliseconds: more than the mark's own uncertainty needs, and exact in the text.
    return QString::number(date.secondsSince1970(), 'f', 3);
}

} // namespace

void RescueMark::stage(platform::store::Store &store, const Session &session)
{
    store.setMetadata(sessionKey, session.uriRepresentation());
    store.setMetadata(lastAliveKey, timeText(Date::now()));
}

void RescueMark::stageRemoval(platform::store::Store &store)
{
    store.setMetadata(sessionKey, QString());
    store.setMetadata(lastAliveKey, QString());
}

std::optional<platform::store::Error> RescueMark::refresh(platform::store::Store &store,
                                                          const Session &session)
{
    // A skipped refresh returns the same empty result as a successful one, so callers learn of
    // failed writes only.
    if (store.mainContext().isWritingOnWorker() || store.hasPendingMetadata()
        || store.metadata(sessionKey) != session.uriRepresentation())
        return std::nullopt;
    return store.writeMetadata(lastAliveKey, timeText(Date::now()));
}

RescueMark::Mark RescueMark::read(const platform::store::Store &store)
{
    Mark mark;
    mark.sessionURI = store.metadata(sessionKey);
    bool ok = false;
    const double seconds = store.metadata(lastAliveKey).toDouble(&ok);
    if (ok && std::isfinite(seconds))
        mark.lastAlive = Date(seconds);
    return mark;
}

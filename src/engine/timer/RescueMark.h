#pragma once

#include "platform/Date.h"
#include "platform/store/Error.h"

#include <QString>

#include <optional>

class Session;

namespace platform::store {
class Store;
} // namespace platform::store

// The rescue of the running session: which session runs and when it was last seen alive, kept
// in the store's metadata. The mark reaches the file in the same commit as the session it
// protects (the start writes the first one, the pause removes it) and, while the session runs,
// is refreshed every refreshInterval seconds by one small write of its time. When the program
// ends without pausing (a crash, a kill, a power loss) the launch repair ends the session there,
// whatever became of the settings. While a job's rows are being written the refresh waits for
// the end of the write, and comes right then.
class RescueMark
{
public:
    // The store's metadata keys: the running session's URI, and its last-alive time in seconds
    // since the Unix epoch.
    static inline const QString sessionKey = QStringLiteral("WDRunningSession");
    static inline const QString lastAliveKey = QStringLiteral("WDRunningSessionLastAlive");
    static constexpr double refreshInterval = 15.0;

    struct Mark
    {
        QString sessionURI;                      // empty: no session runs
        std::optional<platform::Date> lastAlive; // none when missing or unreadable
    };

    // With the store's next save: `session` runs and is alive now.
    static void stage(platform::store::Store &store, const Session &session);
    // With the store's next save: no session runs.
    static void stageRemoval(platform::store::Store &store);
    // At once: `session`, which runs, is alive now. Nothing unless the file's mark names it (and
    // no other mark waits for a save, after a failed one): the time must never be written for a
    // session the file does not know to be running. Nothing either while a save's rows are
    // written on a worker (an import's, a restore's): the write would wait for them, and the
    // main thread with it, for seconds on a large store; the caller refreshes once the write is
    // over (Context::onWorkerWriteEnded).
    static std::optional<platform::store::Error> refresh(platform::store::Store &store,
                                                         const Session &session);
    // The mark as the store holds it (the value waiting for a save included).
    static Mark read(const platform::store::Store &store);
};

#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>

namespace platform {

// Sends `call` and waits for its answer (or `timeoutMs`) while this thread's events keep flowing,
// so that the callee may live in this very process.
//
// This is what QDBusConnection::call() with QDBus::BlockWithGui promises, but Qt 6.4 installs the
// object that ends its wait only after the message has gone to the bus thread, without a lock: an
// answer that the bus thread handles in between wakes nobody, and as the call is then complete,
// its timeout never fires either. The caller waits forever. A pending-call watcher checks for an
// answer that came already under the call's lock, so none is missed here.
inline QDBusMessage callServingEvents(const QDBusConnection &connection, const QDBusMessage &call,
                                      int timeoutMs)
{
    QDBusPendingCall pending = QDBusConnection(connection).asyncCall(call, timeoutMs);
    QDBusPendingCallWatcher watcher(pending);
    if (!watcher.isFinished()) {
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return watcher.reply();
}

} // namespace platform

/*
 * Runs the mock notification daemon and turns its log of received calls into records a test can
 * compare. Two separate connections to the same bus let a signal come either through the mock
 * itself or from a different sender. The PrivateBus is held by reference and has to outlive this
 * object.
 */
#include "support/NotificationServer.h"

#include "platform/desktop/DBusCalls.h"

#include <QDBusMessage>

namespace tikora::test {

NotificationServer::NotificationServer(PrivateBus &bus)
    : m_bus(bus), m_peer(bus.connect(QStringLiteral("notification-peer"))),
      m_stranger(bus.connect(QStringLiteral("notification-stranger")))
{ }

bool NotificationServer::start()
{
    return m_bus.startMock(QStringLiteral("notification_daemon"), service, false);
}

QList<NotificationServer::Notify> NotificationServer::notifyCalls()
{
    QList<Notify> calls;
    uint counted = 0;
    for (const QVariantList &arguments :
         mockMethodCalls(m_peer, service, path, QStringLiteral("Notify"))) {
        // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout
        Notify notify;
        notify.appName = arguments.value(0).toString();
        notify.replacesId = arguments.value(1).toUInt();
        notify.summary = arguments.value(3).toString();
        notify.body = arguments.value(4).toString();
        notify.actions = arguments.value(5).toStringList();
        // A replacing call keeps the id it names and does not advance the counter: replacesId 0,
        // 1, 0 gives ids 1, 1, 2. Counting restarts with each reading of the whole log.
        notify.id = notify.replacesId ? notify.replacesId : ++counted;
        calls.append(notify);
    }
    return calls;
}

bool NotificationServer::invokeAction(uint id, const QString &actionKey)
{
    return mockEmit(m_peer, service, path, service, QStringLiteral("ActionInvoked"),
                    QStringLiteral("us"), {id, actionKey});
}

void NotificationServer::invokeActionAsStranger(uint id, const QString &actionKey)
{
    // Path, interface, name and arguments match the real signal; only the sending connection
    // differs.
    QDBusMessage forged
            = QDBusMessage::createSignal(path, service, QStringLiteral("ActionInvoked"));
    forged << id << actionKey;
    emitAndSettle(m_stranger, forged);
}

} // namespace tikora::test

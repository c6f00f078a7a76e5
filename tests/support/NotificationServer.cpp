#include "support/NotificationServer.h"

#include "platform/desktop/CallServingEvents.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>

namespace tikora::test {

namespace {

QDBusMessage call(const QDBusConnection &connection, const QString &interface,
                  const QString &method, const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
            NotificationServer::service, NotificationServer::path, interface, method);
    message.setArguments(arguments);
    return platform::callServingEvents(connection, message, 10000);
}

} // namespace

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
    const QDBusMessage reply = call(m_peer, QStringLiteral("org.freedesktop.DBus.Mock"),
                                    QStringLiteral("GetMethodCalls"), {QStringLiteral("Notify")});
    QList<Notify> calls;
    if (reply.arguments().isEmpty())
        return calls;
    const QDBusArgument array = reply.arguments().constFirst().value<QDBusArgument>();
    array.beginArray();
    uint counted = 0;
    while (!array.atEnd()) {
        quint64 time = 0;
        QVariantList arguments;
        array.beginStructure();
        array >> time >> arguments;
        array.endStructure();
        // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout
        Notify notify;
        notify.appName = arguments.value(0).toString();
        notify.replacesId = arguments.value(1).toUInt();
        notify.summary = arguments.value(3).toString();
        notify.body = arguments.value(4).toString();
        notify.actions = arguments.value(5).toStringList();
        notify.id = notify.replacesId ? notify.replacesId : ++counted;
        calls.append(notify);
    }
    array.endArray();
    return calls;
}

bool NotificationServer::invokeAction(uint id, const QString &actionKey)
{
    const QVariantList arguments{QVariant::fromValue(QDBusVariant(id)),
                                 QVariant::fromValue(QDBusVariant(actionKey))};
    const QDBusMessage reply = call(
            m_peer, QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("EmitSignal"),
            {service, QStringLiteral("ActionInvoked"), QStringLiteral("us"), QVariant(arguments)});
    return reply.type() == QDBusMessage::ReplyMessage;
}

void NotificationServer::invokeActionAsStranger(uint id, const QString &actionKey)
{
    QDBusMessage forged
            = QDBusMessage::createSignal(path, service, QStringLiteral("ActionInvoked"));
    forged << id << actionKey;
    m_stranger.send(forged);
    // The bus answers a later call of the same connection only after it has passed the signal on.
    QDBusMessage ping = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
    platform::callServingEvents(m_stranger, ping, 10000);
}

} // namespace tikora::test

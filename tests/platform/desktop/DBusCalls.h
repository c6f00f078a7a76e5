#pragma once

#include "platform/desktop/CallServingEvents.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QList>
#include <QVariantList>

#include <optional>

// Calls made by the test's own peers (a fake host, a mock's control interface). They keep the
// event loop running while they wait, because the object they talk to may live in this process.
namespace tikora::test {

inline QDBusMessage callPeer(const QDBusConnection &connection, const QString &service,
                             const QString &path, const QString &interface, const QString &method,
                             const QVariantList &arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    return platform::callServingEvents(connection, call, 10000);
}

inline QVariant peerProperty(const QDBusConnection &connection, const QString &service,
                             const QString &path, const QString &interface, const QString &name)
{
    const QDBusMessage reply
            = callPeer(connection, service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                       QStringLiteral("Get"), {interface, name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QVariant();
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

// Asks python3-dbusmock's object at `path` to emit a signal as the mocked service.
inline bool mockEmit(const QDBusConnection &connection, const QString &service, const QString &path,
                     const QString &interface, const QString &name, const QString &signature,
                     const QVariantList &arguments)
{
    QVariantList wrapped;
    for (const QVariant &argument : arguments)
        wrapped << QVariant::fromValue(QDBusVariant(argument));
    const QDBusMessage reply = callPeer(
            connection, service, path, QStringLiteral("org.freedesktop.DBus.Mock"),
            QStringLiteral("EmitSignal"), {interface, name, signature, QVariant(wrapped)});
    return reply.type() == QDBusMessage::ReplyMessage;
}

// The arguments of every call of `method` that python3-dbusmock's object at `path` received, oldest
// first.
inline QList<QVariantList> mockMethodCalls(const QDBusConnection &connection,
                                           const QString &service, const QString &path,
                                           const QString &method)
{
    const QDBusMessage reply
            = callPeer(connection, service, path, QStringLiteral("org.freedesktop.DBus.Mock"),
                       QStringLiteral("GetMethodCalls"), {method});
    QList<QVariantList> calls;
    if (reply.arguments().isEmpty())
        return calls;
    const QDBusArgument array = reply.arguments().constFirst().value<QDBusArgument>();
    array.beginArray();
    while (!array.atEnd()) {
        quint64 time = 0;
        QVariantList arguments;
        array.beginStructure();
        array >> time >> arguments;
        array.endStructure();
        calls.append(arguments);
    }
    array.endArray();
    return calls;
}

// One lock that logind holds: what it blocks ("sleep", "idle", …) and how ("block", "delay").
struct LogindInhibitor
{
    QString what;
    QString mode;
};

// The locks logind (or its mock) holds, asked as another program would; none when it does not
// answer.
inline std::optional<QList<LogindInhibitor>> logindInhibitors(const QDBusConnection &connection,
                                                              const QString &service)
{
    const QDBusMessage reply = callPeer(
            connection, service, QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("ListInhibitors"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    QList<LogindInhibitor> locks;
    const QDBusArgument array = reply.arguments().constFirst().value<QDBusArgument>();
    array.beginArray();
    while (!array.atEnd()) {
        QString what, who, why, mode;
        uint uid = 0, pid = 0;
        array.beginStructure();
        array >> what >> who >> why >> mode >> uid >> pid;
        array.endStructure();
        locks.append({what, mode});
    }
    array.endArray();
    return locks;
}

// Emits a signal from `connection` and waits until the bus has routed it: the bus answers a
// later call from the same connection only after it has passed the signal on.
inline void emitAndSettle(const QDBusConnection &connection, const QDBusMessage &signal)
{
    QDBusConnection(connection).send(signal);
    callPeer(connection, QStringLiteral("org.freedesktop.DBus"),
             QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
             QStringLiteral("GetId"));
}

} // namespace tikora::test

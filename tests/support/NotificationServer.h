#pragma once

#include "support/PrivateBus.h"

#include <QDBusConnection>
#include <QList>
#include <QString>
#include <QVariantList>

namespace tikora::test {

// python3-dbusmock's notification daemon on a private bus, watched and driven from a connection
// of the test's own.
class NotificationServer
{
public:
    static inline const QString service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString path = QStringLiteral("/org/freedesktop/Notifications");

    explicit NotificationServer(PrivateBus &bus);

    bool start();

    struct Notify
    {
        QString appName;
        uint replacesId = 0;
        QString summary;
        QString body;
        QStringList actions;
        uint id = 0; // what the server answered, counted as it does: 1, 2, ...
    };
    // Every Notify call the server received, oldest first.
    QList<Notify> notifyCalls();
    // Emits ActionInvoked as the server does.
    bool invokeAction(uint id, const QString &actionKey);
    // The same signal sent by another program on the bus, which has no right to it.
    void invokeActionAsStranger(uint id, const QString &actionKey);

private:
    PrivateBus &m_bus;
    QDBusConnection m_peer;
    QDBusConnection m_stranger;
};

} // namespace tikora::test

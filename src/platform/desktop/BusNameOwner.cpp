#include "platform/desktop/BusNameOwner.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>

namespace platform {

BusNameOwner::BusNameOwner(const QString &name, const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_name(name)
{
    // The watcher first, then the query: a change between the two still arrives afterwards.
    m_watcher = new QDBusServiceWatcher(name, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) {
                setOwner(newOwner);
            });
    // A question to the bus daemon itself, which always answers at once.
    if (QDBusConnectionInterface *daemon = bus.interface()) {
        const QDBusReply<QString> reply = daemon->serviceOwner(name);
        if (reply.isValid())
            m_owner = reply.value();
    }
}

void BusNameOwner::setOwner(const QString &owner)
{
    if (owner == m_owner)
        return;
    const QString old = m_owner;
    m_owner = owner;
    emit ownerChanged(m_owner, old);
}

} // namespace platform

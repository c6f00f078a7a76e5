#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

class QDBusServiceWatcher;

namespace platform {

// Follows which connection owns a well-known bus name. Signals that claim to come from a service
// are accepted only when their sender is the name's current owner: anyone on the bus can emit a
// signal with any path and interface, but only one connection owns a name at a time.
class BusNameOwner : public QObject
{
    Q_OBJECT
public:
    BusNameOwner(const QString &name, const QDBusConnection &bus, QObject *parent = nullptr);

    const QString &name() const { return m_name; }
    // The unique name (":1.42") of the current owner, or empty while nobody owns the name.
    const QString &owner() const { return m_owner; }
    bool hasOwner() const { return !m_owner.isEmpty(); }
    // Whether `sender` (a message's unique sender name) is the current owner.
    bool isOwner(const QString &sender) const { return hasOwner() && sender == m_owner; }

signals:
    void ownerChanged(const QString &newOwner, const QString &oldOwner);

private:
    void setOwner(const QString &owner);

    QString m_name;
    QString m_owner;
    QDBusServiceWatcher *m_watcher = nullptr;
};

} // namespace platform

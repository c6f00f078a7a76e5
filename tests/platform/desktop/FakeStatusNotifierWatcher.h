#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace tikora::test {

// Where a status item answers, and the interfaces of the item and of its menu.
inline const QString itemPath = QStringLiteral("/StatusNotifierItem");
inline const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
inline const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");

// A StatusNotifierWatcher of the test's own, on its own connection, as a tray host would run it:
// it records which items register and from which connection, and says whether a host is there.
class FakeStatusNotifierWatcher : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
public:
    struct Registration
    {
        QString service; // what the item passed
        QString sender;  // the unique name of the connection that called
    };

    explicit FakeStatusNotifierWatcher(const QDBusConnection &connection,
                                       bool hostRegistered = true);
    ~FakeStatusNotifierWatcher() override;

    bool start();
    void stop();
    // A host (the panel) comes or goes; announced as a real watcher does.
    void setHostRegistered(bool registered);
    // The host gives up on an item: its registrations go, and the watcher says so naming it `id`.
    void dropItem(const QString &service, const QString &id);

    QStringList registeredItems() const;
    bool isHostRegistered() const { return m_hostRegistered; }
    int protocolVersion() const { return 0; }
    const QList<Registration> &registrations() const { return m_registrations; }
    QDBusConnection connection() const { return m_connection; }

public slots:
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString &service);
    Q_SCRIPTABLE void RegisterStatusNotifierHost(const QString &service);

signals:
    Q_SCRIPTABLE void StatusNotifierItemRegistered(const QString &service);
    Q_SCRIPTABLE void StatusNotifierItemUnregistered(const QString &service);
    Q_SCRIPTABLE void StatusNotifierHostRegistered();
    Q_SCRIPTABLE void StatusNotifierHostUnregistered();

private:
    QDBusConnection m_connection;
    bool m_hostRegistered;
    bool m_started = false;
    QList<Registration> m_registrations;
};

// Records the signals a connection receives from one object.
class SignalRecorder : public QObject
{
    Q_OBJECT
public:
    SignalRecorder(const QDBusConnection &connection, const QString &service, const QString &path,
                   const QString &interface, const QStringList &members);

    QStringList members() const;
    const QList<QDBusMessage> &messages() const { return m_messages; }
    void clear() { m_messages.clear(); }

public slots:
    void record(const QDBusMessage &message);

private:
    QList<QDBusMessage> m_messages;
};

} // namespace tikora::test

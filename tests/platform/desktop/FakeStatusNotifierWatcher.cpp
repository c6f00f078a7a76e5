/*
 * Plays the watcher's side of the tray protocol on a given bus connection and records the signals
 * that connection receives. start() puts the object on the bus, incoming calls append to the
 * registration list or flip the host flag, and the matching signal follows each change.
 */
#include "FakeStatusNotifierWatcher.h"

namespace tikora::test {

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

} // namespace

FakeStatusNotifierWatcher::FakeStatusNotifierWatcher(const QDBusConnection &connection,
                                                     bool hostRegistered)
    : m_connection(connection), m_hostRegistered(hostRegistered)
{ }

FakeStatusNotifierWatcher::~FakeStatusNotifierWatcher()
{
    stop();
}

bool FakeStatusNotifierWatcher::start()
{
    // The object is exported before the name is claimed, so a client that sees the name appear can
    // already call it.
    m_started = m_connection.registerObject(watcherPath, this,
                                            QDBusConnection::ExportScriptableContents
                                                    | QDBusConnection::ExportAllProperties)
            && m_connection.registerService(watcherService);
    return m_started;
}

void FakeStatusNotifierWatcher::stop()
{
    // The destructor calls this too, so a stop after an explicit stop() must do nothing.
    if (!m_started)
        return;
    m_connection.unregisterService(watcherService);
    m_connection.unregisterObject(watcherPath);
    m_started = false;
}

void FakeStatusNotifierWatcher::setHostRegistered(bool registered)
{
    // Set before the signal goes out, so a listener reading the property sees the new state. The
    // signal is sent even if the value did not change.
    m_hostRegistered = registered;
    if (registered)
        emit StatusNotifierHostRegistered();
    else
        emit StatusNotifierHostUnregistered();
}

void FakeStatusNotifierWatcher::dropItem(const QString &service, const QString &id)
{
    // Matches on what the item passed, not on `id`, and removes duplicates too.
    m_registrations.removeIf([&service](const Registration &registration) {
        return registration.service == service;
    });
    emit StatusNotifierItemUnregistered(id);
}

QStringList FakeStatusNotifierWatcher::registeredItems() const
{
    QStringList items;
    // Sender and argument are joined: ":1.5" and "/StatusNotifierItem" give
    // ":1.5/StatusNotifierItem".
    for (const Registration &registration : m_registrations)
        items << registration.sender + registration.service;
    return items;
}

void FakeStatusNotifierWatcher::RegisterStatusNotifierItem(const QString &service)
{
    // message() is only meaningful while a D-Bus call is being handled, so a direct C++ call would
    // record no real sender. Repeated registrations are kept as separate entries.
    m_registrations.append({service, message().service()});
    emit StatusNotifierItemRegistered(service);
}

void FakeStatusNotifierWatcher::RegisterStatusNotifierHost(const QString &service)
{
    Q_UNUSED(service);
    setHostRegistered(true);
}

SignalRecorder::SignalRecorder(const QDBusConnection &connection, const QString &service,
                               const QString &path, const QString &interface,
                               const QStringList &members)
{
    // connect() is not const, hence the copy, which refers to the same underlying connection.
    QDBusConnection bus(connection);
    for (const QString &member : members)
        bus.connect(service, path, interface, member, this, SLOT(record(QDBusMessage)));
}

QStringList SignalRecorder::members() const
{
    QStringList names;
    for (const QDBusMessage &message : m_messages)
        names << message.member();
    return names;
}

// Connected by its string signature, so renaming it or changing its parameter breaks the SLOT()
// above at run time, not at compile time.
void SignalRecorder::record(const QDBusMessage &message)
{
    m_messages.append(message);
}

} // namespace tikora::test

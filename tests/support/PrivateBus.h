#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace tikora::test {

// Processes events until `condition` holds or `timeoutMs` passes. True when it held.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 10000);

// A D-Bus daemon of the test's own, on a socket in a temporary folder, with no service folders
// but the ones given (nothing on the machine can be activated onto it) and a policy that lets
// every connection own any name. It stands for the session bus or, for system services, the
// system bus. Processes started through it (mocks) end with it.
class PrivateBus
{
public:
    // `serviceDirectories`: folders whose service files the bus starts programs from, as a
    // session bus does from the user's own folder.
    explicit PrivateBus(const QStringList &serviceDirectories = {});
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    const QString &address() const { return m_address; }

    // A new connection to the bus, closed when the bus object goes.
    QDBusConnection connect(const QString &tag);

    // The environment of a child process that should take this bus as its session bus (and,
    // with `asSystemBus`, as its system bus too).
    QProcessEnvironment environment(bool asSystemBus = false) const;

    // Starts python3-dbusmock with `mockTemplate` and waits until it owns `serviceName`.
    bool startMock(const QString &mockTemplate, const QString &serviceName, bool systemBus,
                   const QStringList &extraArguments = {});

    // Ends the processes started through the bus now, as the bus's own end does.
    void endProcesses();

    // Starts a process that is ended with the bus.
    QProcess *startProcess(const QString &program, const QStringList &arguments,
                           const QProcessEnvironment &environment);

    // Starts an X server (Xvfb) of its own, ended with the bus, with `screen` as its first
    // screen's geometry (e.g. "1280x800x24"). The server picks a free display itself and says
    // which once it accepts connections: a number picked here from the lock files would race with
    // tests starting beside this one, two of them ending up on one server. ":N", or empty when
    // the server did not come up.
    QString startXServer(const QString &screen);
    // The process of an X server started here, by its display (":N"); nullptr for another one.
    QProcess *xServer(const QString &display) const;

    // Whether `name` has an owner now.
    bool hasOwner(const QString &name);

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QStringList m_connectionNames;
    std::vector<std::unique_ptr<QProcess>> m_children;
    QHash<QString, QProcess *> m_xServers;
    QDBusConnection m_probe{QString()};
};

} // namespace tikora::test

/*
 * Runs a private D-Bus daemon, and the programs a test needs on it, as child processes. The
 * constructor writes a configuration, starts the daemon and takes the bus address from the first
 * line it prints; a step that fails returns early and leaves the address empty, which is how
 * callers see it. Mocks and X servers both go through startProcess, which keeps them in one list,
 * and waitFor keeps this process's events running while they come up. At the end the children go
 * first, then the connections, then the daemon.
 */
#include "support/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <QUuid>

namespace tikora::test {

namespace {

constexpr int startTimeoutMs = 20000;

// A template for QString::arg: %1 becomes the socket's path, %2 zero or more whole servicedir
// lines. Another percent sign followed by a digit would be taken for a placeholder too.
const char busConfiguration[]
        = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
%2
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

} // namespace

// The condition is tested before the deadline, so it runs at least once even with a timeout of 0,
// and one that came true during the last pause still counts.
bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns at once when nothing is pending; without this pause the loop would
        // spin.
        QThread::msleep(2);
    }
    return true;
}

PrivateBus::PrivateBus(const QStringList &serviceDirectories)
    : m_dir(QDir::tempPath() + QStringLiteral("/tikora-bus-XXXXXX"))
{
    if (!m_dir.isValid())
        return;
    const QString socket = m_dir.filePath(QStringLiteral("bus"));
    const QString configPath = m_dir.filePath(QStringLiteral("bus.conf"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly))
        return;
    QString directories;
    for (const QString &directory : serviceDirectories)
        directories
                += QStringLiteral("  <servicedir>%1</servicedir>\n").arg(directory.toHtmlEscaped());
    // Both values go in with one call, so a percent sequence inside the first is not replaced by
    // the second.
    config.write(QString::fromLatin1(busConfiguration).arg(socket, directories).toUtf8());
    // Closing writes out what is still buffered: the daemon reads the file as soon as it starts.
    config.close();

    // As root the daemon complains that it cannot raise its file limit; nothing else is said.
    m_daemon.setStandardErrorFile(QProcess::nullDevice());
    // With --nofork the daemon stays the direct child, so the state and terminate() of m_daemon
    // apply to it. The address goes to descriptor 1, read below.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(startTimeoutMs))
        return;
    QByteArray printed;
    // The line can come in pieces, so they are gathered until the newline. A daemon that ends also
    // stops the wait, hence the second look for the newline afterwards.
    const bool ready = waitFor(
            [&] {
                printed += m_daemon.readAllStandardOutput();
                return printed.contains('\n') || m_daemon.state() != QProcess::Running;
            },
            startTimeoutMs);
    if (!ready || !printed.contains('\n'))
        return;
    m_address = QString::fromUtf8(printed.left(printed.indexOf('\n'))).trimmed();
    m_probe = connect(QStringLiteral("probe"));
}

void PrivateBus::endProcesses()
{
    for (const std::unique_ptr<QProcess> &child : m_children) {
        if (child->state() == QProcess::NotRunning)
            continue;
        // A child gets five seconds to end by itself and is then killed, so a stuck one holds up
        // the test by ten seconds at most.
        child->terminate();
        if (!child->waitForFinished(5000)) {
            child->kill();
            child->waitForFinished(5000);
        }
    }
    m_children.clear();
}

PrivateBus::~PrivateBus()
{
    endProcesses();
    // Closed while the daemon still runs, m_probe's connection among them.
    for (const QString &name : std::as_const(m_connectionNames))
        QDBusConnection::disconnectFromBus(name);
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }
}

QDBusConnection PrivateBus::connect(const QString &tag)
{
    // connectToBus returns the existing connection when a name is already in use. The UUID gives
    // two calls with the same tag two separate clients of the bus.
    const QString name = tag + u'-' + QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_connectionNames.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

QProcessEnvironment PrivateBus::environment(bool asSystemBus) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    if (asSystemBus)
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_address);
    return environment;
}

QProcess *PrivateBus::startProcess(const QString &program, const QStringList &arguments,
                                   const QProcessEnvironment &environment)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start(program, arguments);
    if (!process->waitForStarted(startTimeoutMs))
        return nullptr;
    // The vector owns the process. Growing it moves the smart pointers and not the processes, so
    // the pointer returned stays good until endProcesses().
    m_children.push_back(std::move(process));
    return m_children.back().get();
}

QString PrivateBus::startXServer(const QString &screen)
{
    QProcess *server = startProcess(QStringLiteral("Xvfb"),
                                    {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                     QStringLiteral("-screen"), QStringLiteral("0"), screen,
                                     QStringLiteral("-nolisten"), QStringLiteral("tcp")},
                                    environment());
    if (!server)
        return {};
    QByteArray printed;
    // The result is not needed: the newline alone tells success from a timeout or a server that
    // ended.
    waitFor(
            [&] {
                printed += server->readAllStandardOutput();
                return printed.contains('\n') || server->state() != QProcess::Running;
            },
            startTimeoutMs);
    if (!printed.contains('\n'))
        return {};
    // A printed "99" and newline become ":99".
    const QString display
            = u':' + QString::fromLatin1(printed.left(printed.indexOf('\n')).trimmed());
    m_xServers.insert(display, server);
    return display;
}

QProcess *PrivateBus::xServer(const QString &display) const
{
    return m_xServers.value(display);
}

bool PrivateBus::hasOwner(const QString &name)
{
    const QDBusConnectionInterface *daemon = m_probe.interface();
    if (!daemon)
        return false;
    const QDBusReply<bool> reply = daemon->isServiceRegistered(name);
    return reply.isValid() && reply.value();
}

bool PrivateBus::startMock(const QString &mockTemplate, const QString &serviceName, bool systemBus,
                           const QStringList &extraArguments)
{
    // Debian's own interpreter: it is the one with the dbus and gi modules.
    QStringList arguments{QStringLiteral("-m"), QStringLiteral("dbusmock")};
    if (systemBus)
        arguments << QStringLiteral("--system");
    arguments << QStringLiteral("--template") << mockTemplate << extraArguments;
    QProcess *mock
            = startProcess(QStringLiteral("/usr/bin/python3"), arguments, environment(systemBus));
    if (!mock)
        return false;
    // A mock that exits ends the wait early; asking for the owner once more makes that case false.
    return waitFor([&] { return hasOwner(serviceName) || mock->state() != QProcess::Running; },
                   startTimeoutMs)
            && hasOwner(serviceName);
}

} // namespace tikora::test

#include "AppSession.h"

#include "activityservice/shared/ActivityServiceNames.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <csignal>

#include <unistd.h>

namespace tikora::test {

namespace {

// The application under the sanitizers on a loaded machine can take its time.
constexpr int commandTimeoutMs = 60000;

int runCommand(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &environment, QByteArray *output = nullptr)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted(commandTimeoutMs) || !process.waitForFinished(commandTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

bool AppSession::Program::says(const char *text, int timeoutMs)
{
    return waitFor(
            [&] {
                log += process->readAllStandardError();
                return log.contains(text);
            },
            timeoutMs);
}

bool AppSession::Program::ends(int timeoutMs)
{
    const bool ended = waitFor([&] { return process->state() == QProcess::NotRunning; }, timeoutMs);
    log += process->readAllStandardError();
    return ended;
}

double AppSession::Program::cpuSeconds() const
{
    if (!isRunning())
        return -1;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(process->processId()));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // After the command's name in parentheses (which may hold spaces): the state, then fields
    // 4 on; utime and stime are the 14th and 15th of the line.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields.at(11).toLongLong() + fields.at(12).toLongLong())
            / double(::sysconf(_SC_CLK_TCK));
}

QMap<QString, AppSession::Program::Switches> AppSession::Program::contextSwitches() const
{
    QMap<QString, Switches> switches;
    if (!isRunning())
        return switches;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(process->processId()));
    for (const QString &thread : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(thread + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue; // ended meanwhile
        QString name;
        Switches count;
        for (const QByteArray &line : status.readAll().split('\n')) {
            const qint64 value = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
            if (line.startsWith("Name:"))
                name = QString::fromUtf8(line.mid(5).trimmed());
            else if (line.startsWith("voluntary_ctxt_switches:"))
                count.voluntary = value;
            else if (line.startsWith("nonvoluntary_ctxt_switches:"))
                count.involuntary = value;
        }
        switches.insert(thread + u' ' + name, count);
    }
    return switches;
}

AppSession::AppSession(const QString &screen)
    : m_bus({m_profile.filePath(QStringLiteral("data")) + QStringLiteral("/dbus-1/services")})
{
    for (const char *tool : {"Xvfb", "openbox", "xdotool", "xprop", "wmctrl"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            m_failure = QStringLiteral("needs %1 (scripts/deps)").arg(QString::fromLatin1(tool));
            return;
        }
    }
    if (!m_bus.isRunning() || !m_profile.isValid()) {
        m_failure = QStringLiteral("no private bus or profile folder");
        return;
    }
    for (const char *folder : {"home", "config", "data", "cache", "state", "runtime"})
        QDir().mkpath(m_profile.filePath(QString::fromLatin1(folder)));
    QFile::setPermissions(m_profile.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A server that answered can still be out of reach a moment later, under a loaded suite
    // (openbox: "Failed to open the display", on both of its tries): a new server, once more.
    QString why;
    bool managed = false;
    for (int attempt = 0; attempt < 2 && !managed; ++attempt) {
        if (!startDisplay(screen)) {
            m_failure = QStringLiteral("no X server could be started");
            return;
        }
        managed = startWindowManager(&why);
        if (!managed && !why.contains(QStringLiteral("Failed to open the display")))
            break;
    }
    if (!managed)
        m_failure = QStringLiteral("openbox did not come up: ") + why;
    else if (!updateActivationEnvironment())
        m_failure = QStringLiteral("the bus did not take the session's environment");
}

AppSession::~AppSession()
{
    if (!m_bus.isRunning())
        return;
    // The application first, so that nothing asks for the service again; then the service the bus
    // started, which would outlive the bus.
    m_bus.endProcesses();
    QDBusConnection connection = m_bus.connect(QStringLiteral("session-teardown"));
    const QString service = activityservice::serviceName();
    const QDBusReply<uint> pid = connection.interface()->servicePid(service);
    if (!pid.isValid() || pid.value() == 0)
        return;
    ::kill(pid_t(pid.value()), SIGTERM);
    waitFor([&] { return !connection.interface()->isServiceRegistered(service).value(); }, 10000);
}

bool AppSession::updateActivationEnvironment()
{
    // What a desktop session tells its bus at login: programs the bus starts belong to this
    // session, its display and its profile.
    QMap<QString, QString> variables;
    const QProcessEnvironment session = environment();
    for (const QString &name : session.keys()) {
        if (name == u"DISPLAY" || name == u"HOME" || name.startsWith(QStringLiteral("XDG_"))
            || name == u"QT_LOGGING_RULES" || name == u"NO_AT_BRIDGE")
            variables.insert(name, session.value(name));
    }
    variables.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
    variables.insert(QStringLiteral("WAYLAND_DISPLAY"), QString());
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QDBusConnection connection = m_bus.connect(QStringLiteral("session-setup"));
    QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("UpdateActivationEnvironment"));
    call << QVariant::fromValue(variables);
    return connection.call(call).type() == QDBusMessage::ReplyMessage;
}

bool AppSession::startDisplay(const QString &screen)
{
    // Now and then, about once in a hundred sessions under load, a new server runs and nobody
    // can reach it (openbox: "Failed to open the display"). That one is left holding its
    // number, and another comes up on the next.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_display = m_bus.startXServer(screen);
        if (m_display.isEmpty())
            return false;
        if (runCommand(QStringLiteral("xprop"),
                       {QStringLiteral("-root"), QStringLiteral("-len"), QStringLiteral("0")},
                       environment())
            == 0)
            return true;
    }
    return false;
}

bool AppSession::startWindowManager(QString *why)
{
    // A second try when the first one ends at once: under a full parallel suite it now and then
    // exits with 1 and nothing said, and runs fine when started again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QProcess *openbox = m_bus.startProcess(QStringLiteral("openbox"),
                                               {QStringLiteral("--sm-disable")}, environment());
        if (!openbox) {
            *why = QStringLiteral("it did not start");
            return false;
        }
        const bool up = waitFor(
                [&] {
                    if (openbox->state() == QProcess::NotRunning)
                        return true;
                    QByteArray output;
                    runCommand(QStringLiteral("xprop"),
                               {QStringLiteral("-root"),
                                QStringLiteral("_NET_SUPPORTING_WM_CHECK")},
                               environment(), &output);
                    return output.contains("window id");
                },
                commandTimeoutMs)
                && openbox->state() != QProcess::NotRunning;
        if (up)
            return true;
        *why += (openbox->state() == QProcess::Running
                         ? QStringLiteral("running on %1 without managing it; ").arg(m_display)
                         : QStringLiteral("it ended with %1; ").arg(openbox->exitCode()))
                + QString::fromLocal8Bit(openbox->readAllStandardError().right(2000))
                // openbox says why it ends on its standard output.
                + QString::fromLocal8Bit(openbox->readAllStandardOutput().right(2000));
        if (openbox->state() == QProcess::Running)
            return false;
    }
    return false;
}

QString AppSession::storeDirectory() const
{
    return dataHome() + QStringLiteral("/com.tikora.macos/Data");
}

QString AppSession::storePath(const QString &name) const
{
    return storeDirectory() + u'/' + name;
}

QProcessEnvironment AppSession::environment() const
{
    QProcessEnvironment environment = m_bus.environment();
    const auto folder
            = [&](const char *name) { return m_profile.filePath(QString::fromLatin1(name)); };
    environment.insert(QStringLiteral("HOME"), folder("home"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder("config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder("data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder("cache"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), folder("state"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder("runtime"));
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tikora.*=true"));
    // No system bus: nothing of the machine answers the application.
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                       QStringLiteral("unix:path=/nonexistent"));
    environment.remove(QStringLiteral("XAUTHORITY"));
    environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    return environment;
}

std::unique_ptr<AppSession::Program> AppSession::start(const QString &program,
                                                       const QStringList &arguments,
                                                       const QProcessEnvironment &environment)
{
    auto started = std::make_unique<Program>();
    started->process = m_bus.startProcess(
            program, arguments, environment.isEmpty() ? this->environment() : environment);
    if (!started->process)
        return nullptr;
    return started;
}

std::unique_ptr<AppSession::Program> AppSession::startTikora(const QStringList &arguments)
{
    return start(QStringLiteral(TIKORA_APP_PATH), arguments);
}

bool AppSession::alertShown()
{
    QByteArray found;
    return runCommand(QStringLiteral("xdotool"),
                      {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                       QStringLiteral("--name"), QStringLiteral("^Tikora$")},
                      environment(), &found)
            == 0
            && !found.trimmed().isEmpty();
}

bool AppSession::killDisplay()
{
    QProcess *server = m_bus.xServer(m_display);
    if (!server || server->state() != QProcess::Running)
        return false;
    return ::kill(pid_t(server->processId()), SIGKILL) == 0;
}

bool AppSession::dismissAlert()
{
    // The alert is the window titled "Tikora". Closing it through the window manager answers it
    // as its only button does, and unlike typing into it needs no focus, which openbox may give
    // late (or never, to a window it was still taking over) on a loaded machine. Ask again now
    // and then until the window is gone.
    bool seen = false;
    return waitFor(
            [&] {
                QByteArray found;
                const bool shown
                        = runCommand(QStringLiteral("xdotool"),
                                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                      QStringLiteral("--name"), QStringLiteral("^Tikora$")},
                                     environment(), &found)
                                == 0
                        && !found.trimmed().isEmpty();
                if (!shown)
                    return seen;
                seen = true;
                runCommand(QStringLiteral("wmctrl"),
                           {QStringLiteral("-F"), QStringLiteral("-c"), QStringLiteral("Tikora")},
                           environment());
                return false;
            },
            commandTimeoutMs);
}

} // namespace tikora::test

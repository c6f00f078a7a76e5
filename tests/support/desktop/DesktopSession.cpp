/*
 * Brings up one desktop for the whole test process (X server, session bus, accessibility bus,
 * window manager, web server) and drives windows on it. setUp() adds the display and the bus
 * address to m_environment as it learns them, so a program started later finds those started
 * before it, and sets them in this process too. instance() makes the session at its first call and
 * keeps the outcome. The window functions run command-line tools through run() and read what they
 * print, repeating this in waitFor where the window manager needs time. Long-lived programs go
 * through start(), whose list the destructor ends from the back.
 */
#include "support/desktop/DesktopSession.h"

#include "activityservice/shared/ActivityServiceNames.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <cstdio>

namespace activityservice::test {

namespace {

constexpr int startTimeoutMs = 30000;

// True only when the file took every byte. It is closed on return, so a program started next can
// read all of it.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write(content) == content.size();
}

} // namespace

// Calls the condition at least once, whatever the timeout. The deadline is looked at only between
// calls, so a condition that itself runs a program can carry the wait past it.
bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

// The session stays owned here; callers must not delete it. Set-up is tried once per process:
// after a failure each later call returns nullptr at once with the same text, instead of going
// through the long timeouts again.
DesktopSession *DesktopSession::instance(QString *why)
{
    static std::unique_ptr<DesktopSession> session;
    static QString failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        session.reset(new DesktopSession);
        if (!session->setUp(&failure)) {
            // What the session's programs said helps to see why.
            QFile log(session->m_dir.filePath(QStringLiteral("stderr.log")));
            // Read before the reset below, while the session can still say where its log is. The
            // programs from start() all append to this one file, so its last 2000 bytes are the
            // nearest to the failure.
            if (log.open(QIODevice::ReadOnly))
                failure += QStringLiteral("\n") + QString::fromLocal8Bit(log.readAll().right(2000));
            session.reset();
        }
    }
    if (!session && why)
        *why = failure;
    return session.get();
}

DesktopSession::~DesktopSession()
{
    // The bus daemon started this service, so it is not in m_processes, and its process can be
    // found only by asking the bus. That has to come before the bus is ended below.
    endActivatedService();
    // The newest first: the browsers and clients before the bus and the X server they need.
    for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it) {
        QProcess &process = **it;
        if (process.state() == QProcess::NotRunning)
            continue;
        process.terminate();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
}

// The program gets m_environment as it is at this moment: what setUp() inserts later does not
// reach it. A program that could not start is still listed and returned; callers find out from its
// state or from an empty readLine(). The list owns the process.
QProcess *DesktopSession::start(const QString &program, const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(m_environment);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    // Only the error output goes to the log. Standard output stays on the pipe, where readLine()
    // finds display numbers, the bus address and the port.
    process->setStandardErrorFile(m_dir.filePath(QStringLiteral("stderr.log")), QIODevice::Append);
    process->start(program, arguments);
    process->waitForStarted(5000);
    m_processes.push_back(std::move(process));
    return m_processes.back().get();
}

// Gives the trimmed output only for a normal exit with code 0. A program that cannot start, runs
// over the time, crashes or returns another code gives nullopt, while one that succeeds and prints
// nothing gives an empty string.
std::optional<QString> DesktopSession::run(const QString &program, const QStringList &arguments,
                                           int *exitCode, QString *errors)
{
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(startTimeoutMs);
    // -1 stands for a program that did not finish, or did not start: waitForFinished returns false
    // for both.
    if (exitCode)
        *exitCode = finished ? process.exitCode() : -1;
    if (errors)
        *errors = QString::fromLocal8Bit(process.readAllStandardError());
    if (!finished) {
        process.kill();
        process.waitForFinished(3000);
    }
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// Waits for a whole line, in steps of at most 100 ms. At the deadline it returns what has come so
// far, possibly nothing, which setUp() takes as a failed start.
QString DesktopSession::readLine(QProcess *process, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!process->canReadLine() && !deadline.hasExpired())
        process->waitForReadyRead(100);
    return QString::fromLocal8Bit(process->readLine()).trimmed();
}

bool DesktopSession::setUp(QString *why)
{
    // Looked for before anything is started, so that a missing program is reported by its name and
    // not as a timeout further on.
    for (const char *tool :
         {"Xvfb", "openbox", "dbus-daemon", "xterm", "xdotool", "wmctrl", "xprop", "python3"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            *why = QStringLiteral("%1 is not installed (scripts/deps installs it)")
                           .arg(QString::fromLatin1(tool));
            return false;
        }
    }
    if (!QFile::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher"))) {
        *why = QStringLiteral("at-spi2-core is not installed");
        return false;
    }
    m_environment = QProcessEnvironment::systemEnvironment();
    // GSettings kept in memory neither read nor change the settings of the user running the tests.
    m_environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    m_environment.insert(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
    m_environment.insert(QStringLiteral("GIO_USE_VOLUME_MONITOR"), QStringLiteral("unix"));
    // NO_AT_BRIDGE would keep GTK programs off the accessibility bus. Without the two Wayland
    // variables below, toolkits choose the X server started here even when the tests run from a
    // Wayland desktop.
    m_environment.remove(QStringLiteral("NO_AT_BRIDGE"));
    m_environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    m_environment.remove(QStringLiteral("XDG_SESSION_TYPE"));

    // X server: it writes the display number it chose.
    QProcess *xvfb
            = start(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                     QStringLiteral("0"), QStringLiteral("1280x800x24"),
                     QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    const QString number = readLine(xvfb, startTimeoutMs);
    if (number.isEmpty()) {
        *why = QStringLiteral("Xvfb did not start");
        return false;
    }
    // The server prints a bare number: "99" becomes ":99".
    m_display = u':' + number;
    m_environment.insert(QStringLiteral("DISPLAY"), m_display);

    // Session bus: the activity service can be started from its service folder. Callers of every
    // user may connect (on an abstract socket), so that the service's own refusal can be seen.
    const QString services = m_dir.filePath(QStringLiteral("services"));
    QDir().mkpath(services);
    // Ties the bus name to the program: a call to that name while nobody owns it makes the daemon
    // run Exec.
    const QString serviceFile
            = QStringLiteral("[D-BUS "
                             "Service]\nName=%1\nExec=%2/bin/TikoraActivityService\n")
                      .arg(activityservice::serviceName(), QStringLiteral(TIKORA_BINARY_DIR));
    const QString config
            = QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                             "Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                             "<auth>EXTERNAL</auth><servicedir>%1</servicedir>"
                             "<policy context=\"default\"><allow user=\"*\"/>"
                             "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow "
                             "eavesdrop=\"true\"/>"
                             "<allow own=\"*\"/></policy></busconfig>\n")
                      .arg(services);
    const QString configPath = m_dir.filePath(QStringLiteral("bus.conf"));
    // Both files must be complete before the daemon starts, since it reads its configuration then.
    if (!writeFile(services + QStringLiteral("/com.tikora-activity-service.service"),
                   serviceFile.toUtf8())
        || !writeFile(configPath, config.toUtf8())) {
        *why = QStringLiteral("cannot write the bus configuration");
        return false;
    }
    QProcess *bus = start(QStringLiteral("dbus-daemon"),
                          {QStringLiteral("--config-file=") + configPath,
                           QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    m_busAddress = readLine(bus, startTimeoutMs);
    if (m_busAddress.isEmpty()) {
        *why = QStringLiteral("dbus-daemon did not start");
        return false;
    }
    m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    // This process talks to the same session and display from here on.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_busAddress.toLocal8Bit());
    qputenv("DISPLAY", m_display.toLocal8Bit());
    qunsetenv("WAYLAND_DISPLAY");
    qunsetenv("XDG_SESSION_TYPE");

    // The accessibility bus, switched on as a user's setting would.
    start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"),
          {QStringLiteral("--launch-immediately")});
    // sessionBus() connects at its first use in a process and returns that same connection
    // afterwards, so the address had to be in this process's environment before this line.
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!waitFor(
                [&] {
                    return session.interface()
                            ->isServiceRegistered(QStringLiteral("org.a11y.Bus"))
                            .value();
                },
                startTimeoutMs)) {
        *why = QStringLiteral("the accessibility bus did not start");
        return false;
    }
    QDBusMessage enable = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    // Properties.Set takes its value as a D-Bus variant. Without the QDBusVariant around it the
    // boolean would go out as a plain one and the call would not match the method's signature.
    enable << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
           << QVariant::fromValue(QDBusVariant(true));
    // Waits for the answer, so the request has been dealt with before the window manager and the
    // clients start.
    session.call(enable);

    // A second try when the first one ends at once: under a full parallel suite openbox now and
    // then exits with 1 and nothing said, and runs fine when started again.
    bool managed = false;
    for (int attempt = 0; attempt < 2 && !managed; ++attempt) {
        QProcess *openbox = start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        // The wait ends in three ways: openbox has set its property on the root window, it has
        // exited, or time is up. An exit makes the condition true just to stop waiting; the state
        // check after the wait turns it back into a failure.
        managed = waitFor(
                          [&] {
                              if (openbox->state() == QProcess::NotRunning)
                                  return true;
                              const auto out = run(QStringLiteral("xprop"),
                                                   {QStringLiteral("-root"),
                                                    QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
                              return out && out->contains(QStringLiteral("window id"));
                          },
                          startTimeoutMs)
                && openbox->state() != QProcess::NotRunning;
        // The text of a failed first attempt stays behind when the second one works. instance()
        // passes it on only when there is no session, so it is not seen then.
        if (!managed) {
            *why = openbox->state() == QProcess::NotRunning
                    ? QStringLiteral("openbox did not start: it ended with %1")
                              .arg(openbox->exitCode())
                    : QStringLiteral("openbox did not start");
            // Only an openbox that ended is tried again. One still running would hold the
            // display's window manager role against a second.
            if (openbox->state() != QProcess::NotRunning)
                return false;
        }
    }
    if (!managed)
        return false;

    const QString pages = m_dir.filePath(QStringLiteral("www"));
    QDir().mkpath(pages);
    writeFile(pages + QStringLiteral("/Page.html"),
              "<html><head><title>Page One</title></head><body><h1>Hello</h1></body></html>\n");
    // Port 0 lets the system pick a free one, so sessions side by side do not collide. Python
    // holds back output written to a pipe; -u sends the line with the port at once.
    QProcess *http
            = start(QStringLiteral("python3"),
                    {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                     QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                     QStringLiteral("--directory"), pages, QStringLiteral("0")});
    // A line with "port 40123" in it gives 40123.
    const QRegularExpressionMatch port = QRegularExpression(QStringLiteral("port (\\d+)"))
                                                 .match(readLine(http, startTimeoutMs));
    if (!port.hasMatch()) {
        *why = QStringLiteral("the web server did not start");
        return false;
    }
    m_httpPort = port.captured(1).toInt();
    return true;
}

QString DesktopSession::pageUrl(const QString &page) const
{
    // The port goes in first and the page last, so a sequence such as %20 in the page's name is
    // not taken for a placeholder.
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_httpPort).arg(page);
}

// The pattern is a regular expression and can match several windows; xdotool prints one decimal id
// per line and the first is taken. No match makes xdotool fail, which gives an empty string.
QString DesktopSession::findWindow(const QString &titlePattern)
{
    const auto out = run(QStringLiteral("xdotool"),
                         {QStringLiteral("search"), QStringLiteral("--name"), titlePattern});
    return out ? out->section(u'\n', 0, 0).trimmed() : QString();
}

QString DesktopSession::startXterm(const QString &title)
{
    start(QStringLiteral("xterm"),
          {QStringLiteral("-T"), title, QStringLiteral("-e"), QStringLiteral("sleep"),
           QStringLiteral("100000")});
    // The window carries its title before the window manager has mapped it. Openbox focuses a
    // window it manages before it lists it: once listed, no late focus of this window can undo
    // an activation that follows.
    QString window;
    const bool managed = waitFor([&] {
        // Escaped and anchored, the title matches itself alone: "a.b" finds neither "axb" nor "a.b
        // - 2". Once found, the id is kept and only the window manager's list is asked again.
        if (window.isEmpty())
            window = findWindow(u'^' + QRegularExpression::escape(title) + u'$');
        return !window.isEmpty() && managedWindows().contains(window.toUInt());
    });
    return managed ? window : QString();
}

// Does not wait for a window: the process may be up well before the page shows, so callers have to
// look for it themselves.
void DesktopSession::startFirefox(const QString &url)
{
    // Every address but 127.0.0.1 goes to a proxy where nothing listens; no updates, no reports.
    const QString profile = m_dir.filePath(QStringLiteral("firefox"));
    QDir().mkpath(profile);
    // Firefox applies user.js when it starts, so the file has to be written before the start
    // below.
    writeFile(profile + QStringLiteral("/user.js"),
              "user_pref(\"network.proxy.type\", 1);\n"
              "user_pref(\"network.proxy.http\", \"127.0.0.1\");\n"
              "user_pref(\"network.proxy.http_port\", 9);\n"
              "user_pref(\"network.proxy.ssl\", \"127.0.0.1\");\n"
              "user_pref(\"network.proxy.ssl_port\", 9);\n"
              "user_pref(\"network.proxy.no_proxies_on\", \"127.0.0.1\");\n"
              "user_pref(\"network.proxy.allow_hijacking_localhost\", false);\n"
              "user_pref(\"network.captive-portal-service.enabled\", false);\n"
              "user_pref(\"network.connectivity-service.enabled\", false);\n"
              "user_pref(\"toolkit.telemetry.enabled\", false);\n"
              "user_pref(\"datareporting.policy.dataSubmissionEnabled\", false);\n"
              "user_pref(\"datareporting.healthreport.uploadEnabled\", false);\n"
              "user_pref(\"app.update.enabled\", false);\n"
              "user_pref(\"app.normandy.enabled\", false);\n"
              "user_pref(\"extensions.update.enabled\", false);\n"
              "user_pref(\"browser.safebrowsing.malware.enabled\", false);\n"
              "user_pref(\"browser.safebrowsing.phishing.enabled\", false);\n"
              "user_pref(\"browser.shell.checkDefaultBrowser\", false);\n"
              "user_pref(\"browser.aboutwelcome.enabled\", false);\n"
              "user_pref(\"browser.startup.homepage_override.mstone\", \"ignore\");\n");
    start(QStringLiteral("firefox-esr"),
          {QStringLiteral("--no-remote"), QStringLiteral("--profile"), profile, url});
}

void DesktopSession::startChromium(const QString &url)
{
    // Chromium will not run as root with its sandbox on. Forced accessibility exposes page content
    // without an assistive program being detected first, and the basic password store avoids a
    // keyring prompt. Host names other than the loopback address fail to resolve, in addition to
    // the dead proxy.
    start(QStringLiteral("chromium"),
          {QStringLiteral("--no-sandbox"), QStringLiteral("--force-renderer-accessibility"),
           QStringLiteral("--user-data-dir=") + m_dir.filePath(QStringLiteral("chromium")),
           QStringLiteral("--proxy-server=http://127.0.0.1:9"),
           QStringLiteral("--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1"),
           QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
           QStringLiteral("--disable-sync"), QStringLiteral("--password-store=basic"), url});
}

bool DesktopSession::activate(const QString &windowId)
{
    const quint32 window = windowId.toUInt();
    // wmctrl succeeds whether or not the window manager acts on its request: ask again now and
    // then until the root names the window.
    QDeadlineTimer nextRequest(0);
    // The timer starts expired, so the first round sends a request unless the window is active
    // already. Later rounds only look, with a new request about once a second.
    return waitFor([&] {
        if (activeWindow() == window)
            return true;
        if (nextRequest.hasExpired()) {
            run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-a"), windowId});
            nextRequest.setRemainingTime(1000);
        }
        return false;
    });
}

void DesktopSession::setTitle(const QString &windowId, const QString &title)
{
    run(QStringLiteral("xdotool"),
        {QStringLiteral("set_window"), QStringLiteral("--name"), title, windowId});
}

QList<quint32> DesktopSession::rootWindows(const QString &property)
{
    // xprop prints "NAME(WINDOW): window id # 0x..., 0x..." (or "NAME:  not found.").
    QList<quint32> windows;
    // A failed xprop and a property that is not set both end as an empty list.
    const auto out = run(QStringLiteral("xprop"), {QStringLiteral("-root"), property});
    if (!out)
        return windows;
    static const QRegularExpression number(QStringLiteral("0x[0-9a-fA-F]+"));
    // Base 0 lets toUInt accept the 0x prefix. "window id # 0x1400003, 0x1600003" gives two
    // entries, the first 20971523, which is the decimal form xdotool prints for the same window;
    // that is why the two can be compared as numbers.
    for (const QRegularExpressionMatch &match : number.globalMatch(*out))
        windows.append(match.captured().toUInt(nullptr, 0));
    return windows;
}

QList<quint32> DesktopSession::managedWindows()
{
    return rootWindows(QStringLiteral("_NET_CLIENT_LIST"));
}

quint32 DesktopSession::activeWindow()
{
    // The property holds one window. An empty list gives 0, so 0 means no active window or no
    // answer.
    return rootWindows(QStringLiteral("_NET_ACTIVE_WINDOW")).value(0);
}

void DesktopSession::endActivatedService()
{
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected())
        return;
    // Asking for the process of a name nobody owns brings an error reply and does not start the
    // service, so this is harmless when none is running.
    const QDBusReply<uint> pid = session.interface()->servicePid(activityservice::serviceName());
    // The check for 0 matters: kill() with 0 would signal this process's own group.
    if (!pid.isValid() || pid.value() == 0)
        return;
    ::kill(static_cast<pid_t>(pid.value()), SIGTERM);
    // The signal only asks the service to end. Once its name has left the bus, the next call to it
    // starts a new process instead of reaching the one going down.
    waitFor(
            [&] {
                return !session.interface()
                                ->isServiceRegistered(activityservice::serviceName())
                                .value();
            },
            10000);
}

// A further X server without a window manager. The session's own display and environment stay as
// they are, so the caller passes the returned ":N" to whatever should use it; the server ends with
// the session.
QString DesktopSession::startBareDisplay()
{
    QProcess *xvfb = start(QStringLiteral("Xvfb"),
                           {QStringLiteral("-displayfd"), QStringLiteral("1"),
                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    const QString number = readLine(xvfb, startTimeoutMs);
    return number.isEmpty() ? QString() : u':' + number;
}

} // namespace activityservice::test

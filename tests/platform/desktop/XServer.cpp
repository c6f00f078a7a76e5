/*
 * Starts an Xvfb server, and on request openbox, for one test, and can run that test again in a
 * child process attached to them. The constructor launches the server through `spawn`, reads the
 * display number from a pipe, then starts the window manager and probes it until it manages
 * windows. A problem on the way ends up as text in `m_failure`, which has to be checked before the
 * display is used. The two process ids are the state that start and stop share: `end` resets each
 * to -1, so stopping twice is harmless.
 */
#include "XServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace tikora::test {

namespace {

// The server and the window manager each get this long, so a constructor that starts both may take
// up to 30 seconds before it gives up.
constexpr int startTimeoutMs = 15000;
constexpr int stopTimeoutMs = 5000;
constexpr char childDisplayVariable[] = "TIKORA_TEST_CHILD_DISPLAY";

// Starts `argv` with `extraEnvironment` added, its output into `logPath`; keeps `keepFd` open
// in the child. Everything the child needs is prepared before fork.
pid_t spawn(const std::vector<QByteArray> &argv, const std::vector<QByteArray> &extraEnvironment,
            const QByteArray &logPath, int keepFd = -1)
{
    // The pointers refer to the callers' byte arrays, which stay alive through the exec. The
    // vectors are filled before fork because allocating in the child of a multithreaded process
    // can deadlock on a lock another thread held.
    std::vector<char *> args;
    for (const QByteArray &arg : argv)
        args.push_back(const_cast<char *>(arg.constData()));
    args.push_back(nullptr);
    std::vector<char *> env;
    for (const QByteArray &entry : extraEnvironment)
        env.push_back(const_cast<char *>(entry.constData()));
    // An inherited entry is dropped when an extra one has the same name, so the child sees a
    // single value. For "DISPLAY=:0" the name length is 7, and "DISPLAY=:5" matches with '=' at
    // index 7. An inherited "DISP=x" stays, because index 4 of the extra entry is 'L'.
    for (char **entry = environ; *entry; ++entry) {
        const char *equals = std::strchr(*entry, '=');
        const std::size_t nameLength = equals ? std::size_t(equals - *entry) : std::strlen(*entry);
        bool overridden = false;
        for (const QByteArray &extra : extraEnvironment)
            overridden |= extra.size() > qsizetype(nameLength)
                    && extra[qsizetype(nameLength)] == '='
                    && std::strncmp(extra.constData(), *entry, nameLength) == 0;
        if (!overridden)
            env.push_back(*entry);
    }
    env.push_back(nullptr);

    // A non-zero result is the child's id in the parent, or -1 when fork failed; `end` ignores the
    // latter.
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    const int log = open(logPath.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const int devNull = open("/dev/null", O_RDONLY);
    if (log >= 0) {
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
    }
    if (devNull >= 0)
        dup2(devNull, STDIN_FILENO);
    // The pipe is created close-on-exec. Clearing the flag here, after fork, lets only this child
    // carry the descriptor through exec.
    if (keepFd >= 0)
        fcntl(keepFd, F_SETFD, 0);
    execvpe(args[0], args.data(), env.data());
    // Reached only when exec failed. `_exit` skips the exit handlers and stdio buffers copied from
    // the parent, which would otherwise run or be written twice.
    _exit(127);
}

// Asks the process to terminate, polls for up to five seconds, then kills it. The waitpid calls
// also reap it, so no zombie is left and the id can't be reused while it is still being signalled.
void end(pid_t &pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    QDeadlineTimer deadline(stopTimeoutMs);
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
        if (deadline.hasExpired()) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            break;
        }
        QThread::msleep(5);
    }
    pid = -1;
}

} // namespace

XServer::XServer(Options options)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        m_failure = QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    const QByteArray log = QFile::encodeName(m_logs.filePath(QStringLiteral("xvfb.log")));
    // -displayfd: the server picks a free display and writes its number when it accepts
    // connections. -noreset: the last client leaving does not reset the server's state.
    m_server = spawn(
            {"Xvfb", "-displayfd", QByteArray::number(pipeFds[1]), "-screen", "0",
             QByteArray::number(options.width) + 'x' + QByteArray::number(options.height) + "x24",
             "-nolisten", "tcp", "-noreset"},
            {}, log, pipeFds[1]);
    // The parent's copy of the write end must be closed: with it open, a server that exits early
    // would never produce end of file, and the loop below would wait out its whole deadline.
    close(pipeFds[1]);
    QByteArray number;
    QDeadlineTimer deadline(startTimeoutMs);
    pollfd readable{pipeFds[0], POLLIN, 0};
    // The number may arrive in pieces, so only the newline proves it complete: "9" followed by
    // "9\n" gives 99, not 9. A poll that times out or is interrupted goes back to the deadline
    // check.
    while (!number.endsWith('\n') && !deadline.hasExpired()) {
        if (poll(&readable, 1, int(std::max<qint64>(1, deadline.remainingTime()))) <= 0)
            continue;
        char buffer[16];
        const ssize_t count = read(pipeFds[0], buffer, sizeof buffer);
        if (count <= 0)
            break;
        number.append(buffer, count);
    }
    close(pipeFds[0]);
    if (!number.endsWith('\n')) {
        QFile file(QString::fromLocal8Bit(log));
        file.open(QIODevice::ReadOnly);
        m_failure = QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(file.readAll());
        end(m_server);
        return;
    }
    m_display = u':' + QString::fromLatin1(number.trimmed());

    if (options.windowManager) {
        const QByteArray wmLog = QFile::encodeName(m_logs.filePath(QStringLiteral("openbox.log")));
        m_windowManager
                = spawn({"openbox", "--sm-disable"}, {"DISPLAY=" + m_display.toLatin1()}, wmLog);
        // On failure the server keeps running and `m_display` stays set; the destructor ends both
        // processes.
        if (!waitForWindowManager()) {
            QFile file(QString::fromLocal8Bit(wmLog));
            file.open(QIODevice::ReadOnly);
            m_failure = QStringLiteral("openbox did not start: ")
                    + QString::fromLocal8Bit(file.readAll());
        }
    }
}

XServer::~XServer()
{
    stop();
}

void XServer::stop()
{
    // The window manager goes first, while the server it is connected to still exists.
    end(m_windowManager);
    end(m_server);
}

bool XServer::waitForWindowManager()
{
    // Ready means: it manages a window that is mapped now. Its check window appears earlier,
    // while it may still be starting up.
    xcb_connection_t *c = xcb_connect(m_display.toLatin1().constData(), nullptr);
    // xcb_connect returns an object even when it fails, and that object has to be disconnected
    // too.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto atom = [c](const char *name) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
                c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : 0;
        std::free(reply);
        return result;
    };
    // Asking for one 32-bit unit is enough to tell whether the property is there. A property of
    // another type comes back with an empty value and so counts as absent.
    auto hasProperty = [c](xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
                c, xcb_get_property(c, 0, window, property, type, 0, 1), nullptr);
        const bool found = reply && xcb_get_property_value_length(reply) > 0;
        std::free(reply);
        return found;
    };
    const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t frameExtents = atom("_NET_FRAME_EXTENTS");
    // One deadline covers both phases: time spent waiting for the check window is taken from the
    // time left for the probe.
    QDeadlineTimer deadline(startTimeoutMs);
    bool found = false;
    while (!found && !deadline.hasExpired()) {
        found = hasProperty(root, check, XCB_ATOM_WINDOW);
        if (!found)
            QThread::msleep(10);
    }
    // A map request that comes while it is still starting up may be dropped: ask again
    // until it is answered.
    const xcb_window_t probe = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    bool managed = false;
    while (found && !managed && !deadline.hasExpired()) {
        // Mapping a window that is already mapped does nothing, so each attempt unmaps it first.
        // Waiting for the property reply in `hasProperty` also flushes these queued requests.
        xcb_unmap_window(c, probe);
        xcb_map_window(c, probe);
        QDeadlineTimer retry(300);
        while (!managed && !retry.hasExpired()) {
            managed = hasProperty(probe, frameExtents, XCB_ATOM_CARDINAL);
            if (!managed)
                QThread::msleep(10);
        }
    }
    xcb_destroy_window(c, probe);
    xcb_disconnect(c);
    return managed;
}

bool XServer::isChild()
{
    return qEnvironmentVariableIsSet(childDisplayVariable);
}

bool XServer::runCurrentTestInChild(Options options)
{
    // The child runs the same test body and arrives here again; the variable set by the parent
    // stops it from starting another server and child.
    if (isChild()) {
        EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        return false;
    }
    // Declared before the child process, so the server outlives it on every path out of this
    // function.
    XServer server(options);
    if (!server.failure().isEmpty()) {
        ADD_FAILURE() << server.failure().toStdString();
        return true;
    }
    const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childDisplayVariable), server.display());
    environment.insert(QStringLiteral("DISPLAY"), server.display());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
    // Removed so that nothing in the child finds the Wayland session of the desktop the tests were
    // started from.
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (options.scale != 1)
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(options.scale));
    if (!options.sessionBusAddress.isEmpty())
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), options.sessionBusAddress);
    if (!options.systemBusAddress.isEmpty())
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), options.systemBusAddress);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2")
                         .arg(QString::fromLatin1(test->test_suite_name()),
                              QString::fromLatin1(test->name()))});
    const bool finished = child.waitForFinished(120000);
    if (!finished) {
        child.kill();
        child.waitForFinished(stopTimeoutMs);
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_TRUE(finished) << "the child did not finish:\n" << output.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code is also 0 when the filter matches no test or the test is skipped, so the
    // summary has to say that one test passed.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    return true;
}

} // namespace tikora::test

#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace activityservice::test {

// Waits for `condition`, running the event loop, for at most `timeoutMs`.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 20000);

// A desktop session of its own for the tests of this process: Xvfb, a private session bus whose
// service folder can start the activity service, the accessibility bus switched on, openbox, and a
// web server on 127.0.0.1. Made on first use; the process's DISPLAY and session bus point at it.
// Every process it starts is ended by its PID when the test program ends.
class DesktopSession
{
public:
    // The session, or nothing (with the reason in `why`) when it cannot be made here.
    static DesktopSession *instance(QString *why);
    ~DesktopSession();

    const QString &display() const { return m_display; }
    const QString &busAddress() const { return m_busAddress; }
    QString pageUrl(const QString &page) const;
    QProcessEnvironment environment() const { return m_environment; }

    // Starts a process in the session; it is ended with the session.
    QProcess *start(const QString &program, const QStringList &arguments);
    // Runs a command to its end; its standard output, or nothing when it failed.
    std::optional<QString> run(const QString &program, const QStringList &arguments,
                               int *exitCode = nullptr, QString *errors = nullptr);

    // An xterm titled `title`, once the window manager manages its window (so that the focus it
    // gives a new window has been given); its X window ID, or an empty text when it never was.
    QString startXterm(const QString &title);
    void startFirefox(const QString &url);
    void startChromium(const QString &url);
    // Asks the window manager to activate the window until the root names it as the active one;
    // whether it did in time. A request for a window it does not manage yet is dropped silently.
    [[nodiscard]] bool activate(const QString &windowId);
    void setTitle(const QString &windowId, const QString &title);
    // The windows of the root's client list, and its active window (0 for none), as read now.
    QList<quint32> managedWindows();
    quint32 activeWindow();
    // The window whose title matches the regular expression, or an empty text.
    QString findWindow(const QString &titlePattern);
    // Ends the activity service that the bus started, if it runs.
    void endActivatedService();
    // Another X server, without a window manager; its display name.
    QString startBareDisplay();

private:
    DesktopSession() = default;
    bool setUp(QString *why);
    QString readLine(QProcess *process, int timeoutMs);
    QList<quint32> rootWindows(const QString &property);

    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/tikora-session-XXXXXX")};
    QProcessEnvironment m_environment;
    QString m_display;
    QString m_busAddress;
    int m_httpPort = 0;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

} // namespace activityservice::test

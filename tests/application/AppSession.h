#pragma once

#include "support/PrivateBus.h"

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace tikora::test {

// The real application in a world of its own: a private session bus, an X server of its own with
// openbox, and a fresh profile (HOME and the XDG folders) that no other test shares. As a user's
// session bus does, the bus starts programs from the profile's own service folder
// ($XDG_DATA_HOME/dbus-1/services) in the session's environment. Every process it starts ends
// with it.
class AppSession
{
public:
    // `screen`: the X server's screen, "WIDTHxHEIGHTxDEPTH" in device pixels.
    explicit AppSession(const QString &screen = QStringLiteral("1280x800x24"));
    // Ends what the bus started too (the activity service), by its process ID.
    ~AppSession();
    AppSession(const AppSession &) = delete;
    AppSession &operator=(const AppSession &) = delete;

    // Empty when the session is up; otherwise why not.
    const QString &failure() const { return m_failure; }
    PrivateBus &bus() { return m_bus; }
    const QString &display() const { return m_display; }
    QString dataHome() const { return m_profile.filePath(QStringLiteral("data")); }
    QString configHome() const { return m_profile.filePath(QStringLiteral("config")); }
    // The application's settings file (its user defaults) in this session's profile.
    QString defaultsFile() const
    {
        return configHome() + QStringLiteral("/com.tikora.macos/com.tikora.macos.plist");
    }
    QString userServiceDirectory() const { return dataHome() + QStringLiteral("/dbus-1/services"); }
    // The application's store folder and its store files.
    QString storeDirectory() const;
    QString storePath(const QString &name = QStringLiteral("wendro.storedata")) const;
    QProcessEnvironment environment() const;

    // A started program with what it has said on its error stream so far.
    struct Program
    {
        QProcess *process = nullptr;
        QByteArray log;

        // Waits until the program has said `text`.
        bool says(const char *text, int timeoutMs = 60000);
        // Waits until it has ended.
        bool ends(int timeoutMs = 60000);
        bool isRunning() const { return process && process->state() == QProcess::Running; }
        // The processor time it has taken so far (user and system, from /proc), in seconds;
        // negative when it cannot be read.
        double cpuSeconds() const;
        // A thread's context switches so far (from /proc): how often it went to sleep to be
        // woken again (voluntary), and how often the scheduler put it aside for another program
        // (involuntary, which grows with the machine's load, not with what the thread does).
        struct Switches
        {
            qint64 voluntary = 0;
            qint64 involuntary = 0;
            qint64 total() const { return voluntary + involuntary; }
        };
        // The context switches of each of its threads so far, by "TID name"; empty when they
        // cannot be read. A thread that has ended is no longer in it. The main thread's TID is
        // the process's ID.
        QMap<QString, Switches> contextSwitches() const;
    };

    std::unique_ptr<Program> start(const QString &program, const QStringList &arguments = {},
                                   const QProcessEnvironment &environment = QProcessEnvironment());
    std::unique_ptr<Program> startTikora(const QStringList &arguments = {});

    // Answers the application's alert with its default button (Return), once it shows.
    bool dismissAlert();
    // Whether an alert of the application shows now.
    bool alertShown();
    // Kills the X server (SIGKILL), as a display dies under its clients.
    bool killDisplay();

private:
    bool startDisplay(const QString &screen);
    // Whether openbox came up; what it said when it did not.
    bool startWindowManager(QString *why);
    bool updateActivationEnvironment();

    // The profile first: the bus reads its service folder, and ends its programs before the
    // profile goes.
    QTemporaryDir m_profile;
    PrivateBus m_bus;
    QString m_display;
    QString m_failure;
};

} // namespace tikora::test

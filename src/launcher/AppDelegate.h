#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

class QDBusMessage;

namespace launcher {

// The login-item launcher: started at login by its autostart entry, it starts the application
// unless that already runs, then waits until the running application tells it to quit with
// "killLauncher". The signal counts only when it names the application and comes from the
// connection that owns the application's name on the session bus.
class AppDelegate : public QObject
{
    Q_OBJECT
public:
    // The launcher's identifier, from which it derives the application's; also its bus name
    // while it waits.
    static constexpr char16_t bundleIdentifier[] = u"com.tikora-launcher";
    // Names the application to start instead of the one next to the launcher (tests, packaging).
    static constexpr char appPathVariable[] = "TIKORA_APP_PATH";

    explicit AppDelegate(const QDBusConnection &bus, QObject *parent = nullptr);

    const QString &mainAppIdentifier();
    const QString &mainAppName();
    // The application's executable: next to the launcher's own, under mainAppName().
    QString mainAppPath();

    void applicationDidFinishLaunching();
    void launchMainAppIfNeeded();
    void terminate();

private slots:
    void onKillLauncher(const QDBusMessage &message);

private:
    bool isApplicationOwner(const QString &sender) const;

    QDBusConnection m_bus;
    QString m_mainAppIdentifier;
    QString m_mainAppName;
};

} // namespace launcher

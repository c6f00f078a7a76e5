#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

class QDBusMessage;

namespace platform {

class BusNameOwner;

// The login manager (systemd-logind on the system bus): sleep and wake, and the locking of this
// login session. While the machine is awake a "sleep" delay lock is held, so that the handlers of
// prepareForSleep(true) can save their work before the machine goes down; the lock is given back
// right after those handlers have returned, and taken again on wake.
//
// Connect to prepareForSleep with a direct connection (the default for objects on the main thread):
// a queued handler would run after the lock is gone.
class LoginManager : public QObject
{
    Q_OBJECT
public:
    static constexpr char16_t serviceName[] = u"org.freedesktop.login1";

    // The one instance of the process, on the system bus, for this login session
    // ($XDG_SESSION_ID, else logind's "auto"). Created on first use.
    static LoginManager &shared();

    // `sessionId` names the login session whose Lock and Unlock to follow; empty for
    // $XDG_SESSION_ID or, without it, the session logind finds for this process.
    explicit LoginManager(const QDBusConnection &systemBus, const QString &sessionId = QString(),
                          const QString &applicationName = QString(), QObject *parent = nullptr);
    ~LoginManager() override;

    // Whether logind is on the bus.
    bool isAvailable() const;
    // Whether this process holds its sleep delay lock now.
    bool holdsSleepInhibitor() const { return m_inhibitor.isValid(); }
    bool isPreparingForSleep() const { return m_sleeping; }

signals:
    // true just before the machine sleeps (work must be saved now), false after it woke.
    void prepareForSleep(bool goingToSleep);
    // logind asks the session to lock its screen, or to unlock it.
    void sessionLockRequested();
    void sessionUnlockRequested();
    // The delay lock was taken or given back.
    void sleepInhibitorChanged(bool held);

private slots:
    void onPrepareForSleep(const QDBusMessage &message);
    void onSessionLock(const QDBusMessage &message);
    void onSessionUnlock(const QDBusMessage &message);

private:
    void takeInhibitor();
    void releaseInhibitor();
    void followSession();
    bool fromLogind(const QDBusMessage &message) const;

    QDBusConnection m_bus;
    QString m_sessionId;
    QString m_applicationName;
    BusNameOwner *m_logind = nullptr;
    QDBusUnixFileDescriptor m_inhibitor;
    bool m_inhibitPending = false;
    bool m_sleeping = false;
    QString m_sessionPath;
};

} // namespace platform

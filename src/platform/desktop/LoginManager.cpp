/*
 * Follows logind over D-Bus, passing on its sleep and session lock signals and keeping a sleep
 * delay lock while the machine is awake. When logind has or gains an owner, the lock is requested
 * and the session's object path is looked up, both asynchronously. The signal handlers check the
 * sender first. m_sleeping and m_inhibitPending tie the sleep signals to the lock replies, so that
 * a late reply does not leave a lock held during sleep.
 */
#include "platform/desktop/LoginManager.h"

#include "platform/desktop/BusNameOwner.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QPointer>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcLogin, "tikora.platform.logind")

const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");

QString login1Service()
{
    return QString::fromUtf16(LoginManager::serviceName);
}

} // namespace

LoginManager &LoginManager::shared()
{
    // The application object owns the instance. QPointer becomes null when that parent deletes it,
    // so a later call creates a new one instead of returning a dangling reference.
    static QPointer<LoginManager> instance;
    if (!instance)
        instance = new LoginManager(QDBusConnection::systemBus(), QString(), QString(),
                                    QCoreApplication::instance());
    return *instance;
}

LoginManager::LoginManager(const QDBusConnection &systemBus, const QString &sessionId,
                           const QString &applicationName, QObject *parent)
    : QObject(parent), m_bus(systemBus),
      m_sessionId(sessionId.isEmpty() ? qEnvironmentVariable("XDG_SESSION_ID") : sessionId),
      m_applicationName(applicationName.isEmpty() ? QCoreApplication::applicationName()
                                                  : applicationName)
{
    // Reached when neither the caller nor the environment names a session; GetSession is then
    // called with this word in place of an identifier.
    if (m_sessionId.isEmpty())
        m_sessionId = QStringLiteral("auto");
    m_logind = new BusNameOwner(login1Service(), m_bus, this);
    // The sender is checked in the handlers against logind's current owner.
    m_bus.connect(QString(), managerPath, managerInterface, QStringLiteral("PrepareForSleep"), this,
                  SLOT(onPrepareForSleep(QDBusMessage)));
    connect(m_logind, &BusNameOwner::ownerChanged, this, [this](const QString &newOwner) {
        // A restarted logind knows nothing of the old lock or session subscription.
        releaseInhibitor();
        // Left set, this flag would make the reply to the new Inhibit call drop the lock it
        // brings.
        m_sleeping = false;
        if (!newOwner.isEmpty()) {
            takeInhibitor();
            followSession();
        }
    });
    // An owner already known at this point is handled here in the same way as one that appears
    // later.
    if (m_logind->hasOwner()) {
        takeInhibitor();
        followSession();
    }
}

// Destroying m_inhibitor closes its descriptor, so a lock still held is given back without
// sleepInhibitorChanged being emitted.
LoginManager::~LoginManager() = default;

bool LoginManager::isAvailable() const
{
    return m_logind->hasOwner();
}

bool LoginManager::fromLogind(const QDBusMessage &message) const
{
    // A received signal carries its sender's unique bus name, not the well-known service name, so
    // it has to be matched against the current owner.
    if (m_logind->isOwner(message.service()))
        return true;
    qCWarning(lcLogin) << "ignored" << message.member() << "from" << message.service()
                       << "which is not logind";
    return false;
}

void LoginManager::takeInhibitor()
{
    if (m_inhibitor.isValid() || m_inhibitPending || !m_logind->hasOwner())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(login1Service(), managerPath, managerInterface,
                                                       QStringLiteral("Inhibit"));
    // The arguments are what to inhibit, who asks, why, and the mode. A "delay" lock only
    // postpones sleep, up to a time limit set in logind, so handlers of prepareForSleep(true) have
    // to finish quickly.
    call << QStringLiteral("sleep") << m_applicationName
         << tr("Saves the running session before the computer sleeps") << QStringLiteral("delay");
    // Set until the reply arrives, so that another call in the meantime does not request a second
    // lock.
    m_inhibitPending = true;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                m_inhibitPending = false;
                const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *finished;
                if (reply.isError() || !reply.value().isValid()) {
                    qCWarning(lcLogin) << "no sleep delay lock:" << reply.error().message();
                    return;
                }
                if (m_sleeping) {
                    // The lock came back after sleep began: holding it would only delay sleep.
                    return;
                }
                // This copy keeps the descriptor open after the watcher and its reply have been
                // deleted.
                m_inhibitor = reply.value();
                emit sleepInhibitorChanged(true);
            });
}

void LoginManager::releaseInhibitor()
{
    if (!m_inhibitor.isValid())
        return;
    // The lock is the file descriptor: closing our only copy gives it back.
    m_inhibitor = QDBusUnixFileDescriptor();
    // Emitted after the descriptor is cleared, so a handler that asks holdsSleepInhibitor()
    // already gets false.
    emit sleepInhibitorChanged(false);
}

void LoginManager::followSession()
{
    QDBusMessage call = QDBusMessage::createMethodCall(login1Service(), managerPath, managerInterface,
                                                       QStringLiteral("GetSession"));
    call << m_sessionId;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                const QDBusPendingReply<QDBusObjectPath> reply = *finished;
                if (reply.isError()) {
                    qCInfo(lcLogin) << "no login session to follow:" << reply.error().message();
                    return;
                }
                const QString path = reply.value().path();
                // A restarted logind may give the same path again. The existing connections name
                // no sender, so they still apply and are kept.
                if (path == m_sessionPath)
                    return;
                // Disconnecting needs the same arguments as connecting, including the empty sender
                // and the old path, so m_sessionPath is replaced only afterwards.
                if (!m_sessionPath.isEmpty()) {
                    m_bus.disconnect(QString(), m_sessionPath, sessionInterface,
                                     QStringLiteral("Lock"), this,
                                     SLOT(onSessionLock(QDBusMessage)));
                    m_bus.disconnect(QString(), m_sessionPath, sessionInterface,
                                     QStringLiteral("Unlock"), this,
                                     SLOT(onSessionUnlock(QDBusMessage)));
                }
                m_sessionPath = path;
                m_bus.connect(QString(), path, sessionInterface, QStringLiteral("Lock"), this,
                              SLOT(onSessionLock(QDBusMessage)));
                m_bus.connect(QString(), path, sessionInterface, QStringLiteral("Unlock"), this,
                              SLOT(onSessionUnlock(QDBusMessage)));
            });
}

void LoginManager::onPrepareForSleep(const QDBusMessage &message)
{
    // The argument check must come before constFirst(), which may not be called on an empty list.
    if (!fromLogind(message) || message.arguments().isEmpty())
        return;
    const bool goingToSleep = message.arguments().constFirst().toBool();
    // A repeated announcement is dropped, so handlers do not run twice for one sleep. As the flag
    // starts out false, a wake signal with no sleep before it is dropped too.
    if (goingToSleep == m_sleeping)
        return;
    m_sleeping = goingToSleep;
    // The handlers run first, with the lock still held; only then may the machine sleep.
    emit prepareForSleep(goingToSleep);
    if (goingToSleep)
        releaseInhibitor();
    else
        takeInhibitor();
}

void LoginManager::onSessionLock(const QDBusMessage &message)
{
    if (fromLogind(message))
        emit sessionLockRequested();
}

void LoginManager::onSessionUnlock(const QDBusMessage &message)
{
    if (fromLogind(message))
        emit sessionUnlockRequested();
}

} // namespace platform

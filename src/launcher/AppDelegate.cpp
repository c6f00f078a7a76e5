/*
 * Starts the main application unless the session bus shows it running, then stays in the event
 * loop until told to leave. The launch looks for a bus, then for the application, subscribes to
 * the quit signal, claims the launcher's own bus name and only then starts the process. When the
 * signal comes, its slot checks the application it names and its sender before quitting. The
 * application's name and identifier are derived on first use and kept.
 */
#include "launcher/AppDelegate.h"

#include "platform/desktop/LoginItem.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QLoggingCategory>
#include <QProcess>

namespace launcher {

namespace {

Q_LOGGING_CATEGORY(lcLauncher, "tikora.launcher")

} // namespace

AppDelegate::AppDelegate(const QDBusConnection &bus, QObject *parent) : QObject(parent), m_bus(bus)
{ }

const QString &AppDelegate::mainAppIdentifier()
{
    if (m_mainAppIdentifier.isEmpty())
        m_mainAppIdentifier
                = platform::login_item::mainAppIdentifier(QString::fromUtf16(bundleIdentifier));
    return m_mainAppIdentifier;
}

const QString &AppDelegate::mainAppName()
{
    if (m_mainAppName.isEmpty())
        m_mainAppName = platform::login_item::mainAppName(QString::fromUtf16(bundleIdentifier));
    return m_mainAppName;
}

QString AppDelegate::mainAppPath()
{
    // An unset and an empty variable count the same: both fall through to the path beside the
    // launcher.
    const QString overridden = qEnvironmentVariable(appPathVariable);
    if (!overridden.isEmpty())
        return overridden;
    return QDir(QCoreApplication::applicationDirPath()).filePath(mainAppName());
}

void AppDelegate::applicationDidFinishLaunching()
{
    launchMainAppIfNeeded();
}

void AppDelegate::terminate()
{
    // quit() needs a running event loop; main() provides for that by posting the launch through a
    // zero timer, which fires once exec() runs.
    QCoreApplication::quit();
}

void AppDelegate::launchMainAppIfNeeded()
{
    QDBusConnectionInterface *daemon = m_bus.isConnected() ? m_bus.interface() : nullptr;
    if (!daemon) {
        // Nobody could tell us to quit: start the application and leave.
        qCWarning(lcLauncher) << "no session bus; starting" << mainAppPath() << "and quitting";
        QProcess::startDetached(mainAppPath(), {});
        terminate();
        return;
    }
    // A query that fails counts as not running, so the launch goes ahead.
    const QDBusReply<bool> running = daemon->isServiceRegistered(mainAppIdentifier());
    if (running.isValid() && running.value()) {
        qCInfo(lcLauncher) << mainAppIdentifier() << "runs already";
        terminate();
        return;
    }

    // Listen before the application can see us: it looks for our name, then signals.
    m_bus.connect(QString(), QString::fromUtf16(platform::login_item::signalPath),
                  QString::fromUtf16(platform::login_item::signalInterface),
                  QString::fromUtf16(platform::login_item::killLauncherSignal), this,
                  SLOT(onKillLauncher(QDBusMessage)));
    // Without queueing, a second launcher is refused the name at once instead of inheriting it
    // later, and it quits below before starting the application again.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> claimed
            = daemon->registerService(QString::fromUtf16(bundleIdentifier),
                                      QDBusConnectionInterface::DontQueueService,
                                      QDBusConnectionInterface::DontAllowReplacement);
    if (!claimed.isValid() || claimed.value() != QDBusConnectionInterface::ServiceRegistered) {
        qCInfo(lcLauncher) << "another launcher waits already";
        terminate();
        return;
    }

    const QString path = mainAppPath();
    qCInfo(lcLauncher).noquote() << "Starting" << path;
    // If it does not start, keep waiting: a later start of the application still ends us.
    if (!QProcess::startDetached(path, {}))
        qCWarning(lcLauncher).noquote() << "could not start" << path;
}

bool AppDelegate::isApplicationOwner(const QString &sender) const
{
    const QDBusConnectionInterface *daemon = m_bus.interface();
    if (!daemon)
        return false;
    // The member is read directly because this method is const; onKillLauncher() has filled it
    // through mainAppIdentifier() before calling here. The owner comes back as a unique connection
    // name such as ":1.42", the same form in which a received signal gives its sender.
    const QDBusReply<QString> owner = daemon->serviceOwner(m_mainAppIdentifier);
    return owner.isValid() && !owner.value().isEmpty() && owner.value() == sender;
}

void AppDelegate::onKillLauncher(const QDBusMessage &message)
{
    // The subscription leaves the sender open, so signals from other connections arrive too; one
    // without arguments reads as an empty string.
    const QString object = message.arguments().value(0).toString();
    if (object != mainAppIdentifier()) {
        qCInfo(lcLauncher).noquote() << "killLauncher for" << object << "ignored";
        return;
    }
    if (!isApplicationOwner(message.service())) {
        qCWarning(lcLauncher).noquote() << "killLauncher from" << message.service()
                                        << "ignored: it does not own" << mainAppIdentifier();
        return;
    }
    terminate();
}

} // namespace launcher

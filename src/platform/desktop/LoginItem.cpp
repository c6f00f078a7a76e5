/*
 * Derives the launcher's and the application's names from each other by splitting and joining
 * strings, and sends the signal that ends a launcher. killLauncherIfRunning() asks the bus daemon
 * whether the derived launcher name has an owner, and only then goes on to emitKillLauncher().
 */
#include "platform/desktop/LoginItem.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QStringList>

namespace platform::login_item {

QString launcherIdentifier(const QString &applicationIdentifier)
{
    QStringList parts = applicationIdentifier.split(u'.', Qt::SkipEmptyParts);
    if (!parts.isEmpty())
        parts.removeLast();
    return parts.join(u'.') + QStringLiteral("-launcher");
}

QString mainAppIdentifier(const QString &launcherIdentifier)
{
    QStringList parts = launcherIdentifier.split(u'-', Qt::SkipEmptyParts);
    if (!parts.isEmpty())
        parts.removeLast();
    return parts.join(u'.') + QStringLiteral(".macos");
}

QString mainAppName(const QString &launcherIdentifier)
{
    const QStringList parts = launcherIdentifier.split(u'.', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QString();
    // For "com.my-app-launcher" the last dotted part is "my-app-launcher"; dropping its last word
    // leaves "my" and "app", which become "My App".
    QStringList words = parts.constLast().split(u'-', Qt::SkipEmptyParts);
    if (!words.isEmpty())
        words.removeLast();
    for (QString &word : words)
        word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(u' ');
}

bool emitKillLauncher(const QDBusConnection &bus, const QString &applicationIdentifier)
{
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromUtf16(signalPath),
                                                     QString::fromUtf16(signalInterface),
                                                     QString::fromUtf16(killLauncherSignal));
    signal << applicationIdentifier;
    // True means that the message was queued on the connection, not that a launcher received it.
    return bus.send(signal);
}

bool killLauncherIfRunning(const QDBusConnection &bus, const QString &applicationIdentifier)
{
    const QDBusConnectionInterface *daemon = bus.isConnected() ? bus.interface() : nullptr;
    if (!daemon)
        return false;
    // This call blocks until the bus daemon answers; an error reply is treated below like a
    // launcher that is not running.
    const QDBusReply<bool> running
            = daemon->isServiceRegistered(launcherIdentifier(applicationIdentifier));
    if (!running.isValid() || !running.value())
        return false;
    return emitKillLauncher(bus, applicationIdentifier);
}

} // namespace platform::login_item

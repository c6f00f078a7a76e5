#include "platform/desktop/AccessibilityAccess.h"

#include "platform/desktop/WindowSystem.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace platform {

namespace {

constexpr int a11yTimeoutMs = 1000;

} // namespace

bool AccessibilityAccess::accessibilityBusEnabled(const QDBusConnection &bus)
{
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
    // Asked, never started: a service that is not running has nothing to say.
    call.setAutoStartService(false);
    const QDBusMessage reply = QDBusConnection(bus).call(call, QDBus::Block, a11yTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

bool AccessibilityAccess::enableAccessibilityBus(const QDBusConnection &bus)
{
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    call << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
         << QVariant::fromValue(QDBusVariant(true));
    const QDBusMessage reply = QDBusConnection(bus).call(call, QDBus::Block, a11yTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool AccessibilityAccess::isTrusted()
{
    return WindowSystem::windowManager().has_value();
}

} // namespace platform

#pragma once

#include <QDBusConnection>

namespace platform {

// Whether the application may watch what the user does in other applications, which
// auto-tracking needs: an X11 display with an EWMH window manager is reachable (other windows
// can be seen) and the session's accessibility bus is switched on (documents and addresses can
// be read). Asked without changing anything: the accessibility bus is never switched on here.
class AccessibilityAccess
{
public:
    static bool isTrusted(const QDBusConnection &bus = QDBusConnection::sessionBus());
    // The accessibility bus's IsEnabled (org.a11y.Status); false when it cannot be asked.
    static bool accessibilityBusEnabled(const QDBusConnection &bus);
};

} // namespace platform

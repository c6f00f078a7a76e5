#pragma once

#include <QDBusConnection>

namespace platform {

// Whether the application may watch what the user does in other applications, which
// auto-tracking needs: an X11 display with an EWMH window manager is reachable, so the frontmost
// application and every window title can be seen. The session's accessibility bus is asked for
// separately: documents and web addresses need it switched on, applications and titles do not.
// Asked without changing anything: the accessibility bus is never switched on here.
class AccessibilityAccess
{
public:
    static bool isTrusted();
    // The accessibility bus's IsEnabled (org.a11y.Status); false when it cannot be asked.
    static bool accessibilityBusEnabled(const QDBusConnection &bus);
    // Switches the accessibility bus on (org.a11y.Status IsEnabled), for the user who asked for
    // it; false when the bus could not be told.
    static bool enableAccessibilityBus(const QDBusConnection &bus);
};

} // namespace platform

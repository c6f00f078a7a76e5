#pragma once

#include "platform/desktop/ServiceAvailability.h"

#include <QString>

namespace platform {

// The X display that the desktop services talk to, and whether the session is a Wayland one.
// In a Wayland session an X display may still be set (Xwayland), but it sees only the input
// and the windows of X11 clients: idle time and key grabs read there would be wrong, not just
// incomplete, so the services that need the whole session's input refuse it.
class X11Display
{
public:
    X11Display(const QString &name, bool waylandSession) : m_name(name), m_wayland(waylandSession)
    { }

    // DISPLAY; a Wayland session when WAYLAND_DISPLAY is set or XDG_SESSION_TYPE is "wayland".
    static X11Display fromEnvironment();

    const QString &name() const { return m_name; }
    bool isWaylandSession() const { return m_wayland; }

    // Whether a service that needs all of the session's input can use this display at all
    // (before any connection is tried): not in a Wayland session, not without a display.
    ServiceAvailability sessionAvailability() const;

private:
    QString m_name;
    bool m_wayland = false;
};

} // namespace platform

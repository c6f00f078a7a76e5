/*
 * Predicts from the environment whether Qt's platform plugin will find a display, and returns a
 * line for the user if not. Only an X display is tried by connecting; for Wayland a set variable
 * is enough.
 */
#include "platform/desktop/GraphicalSession.h"

#include <QtGlobal>

#include <xcb/xcb.h>

namespace platform {

namespace {

bool x11DisplayOpens(const QByteArray &name)
{
    xcb_connection_t *connection = xcb_connect(name.constData(), nullptr);
    // xcb_connect returns an object even when it fails, so the error state decides, and the object
    // is released either way.
    const bool opened = connection && xcb_connection_has_error(connection) == 0;
    if (connection)
        xcb_disconnect(connection);
    return opened;
}

} // namespace

QString GraphicalSession::problem()
{
    // Drops the plugin's options: "xcb:name=value" gives "xcb".
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM").section(u':', 0, 0);
    const bool wantsX11 = platform.isEmpty() || platform.startsWith(u"xcb");
    const bool wantsWayland = platform.isEmpty() || platform.startsWith(u"wayland");
    if (!wantsX11 && !wantsWayland)
        return QString();
    // Several platforms may be listed ("wayland;xcb"): any one that can open does.
    if (!platform.isEmpty() && platform.contains(u';'))
        return QString();

    const QByteArray display = qgetenv("DISPLAY");
    if (wantsWayland && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QString();
    if (wantsX11 && !display.isEmpty()) {
        if (x11DisplayOpens(display))
            return QString();
        return QStringLiteral("Tikora needs a graphical session: the X display \"%1\" cannot be "
                              "opened.")
                .arg(QString::fromLocal8Bit(display));
    }
    return QStringLiteral("Tikora needs a graphical session: no display is set (DISPLAY or "
                          "WAYLAND_DISPLAY).");
}

} // namespace platform

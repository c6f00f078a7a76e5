#pragma once

#include <QDBusConnection>

namespace platform {

// The look the user chose for the desktop: whether applications should be dark. Read from the
// desktop portal's appearance setting (org.freedesktop.appearance color-scheme, where 1 means
// "prefer dark"), which GNOME, KDE Plasma and the other portal back ends answer. No portal, or
// no preference, counts as light.
class DesktopAppearance
{
public:
    static constexpr char16_t portalService[] = u"org.freedesktop.portal.Desktop";

    static bool prefersDark(const QDBusConnection &bus = QDBusConnection::sessionBus());
};

} // namespace platform

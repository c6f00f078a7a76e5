#include "platform/desktop/X11Display.h"

#include <QtGlobal>

namespace platform {

X11Display X11Display::fromEnvironment()
{
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
            || qEnvironmentVariable("XDG_SESSION_TYPE").compare(u"wayland", Qt::CaseInsensitive)
                    == 0;
    return X11Display(qEnvironmentVariable("DISPLAY"), wayland);
}

ServiceAvailability X11Display::sessionAvailability() const
{
    if (m_wayland)
        return ServiceAvailability::unavailable(ServiceAvailability::Reason::WaylandSession);
    if (m_name.isEmpty())
        return ServiceAvailability::unavailable(ServiceAvailability::Reason::NoDisplay);
    return ServiceAvailability();
}

} // namespace platform

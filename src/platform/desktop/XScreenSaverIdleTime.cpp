#include "platform/desktop/XScreenSaverIdleTime.h"

#include "platform/desktop/x11/XcbConnection.h"

#include <xcb/screensaver.h>

namespace platform {

using x11::XcbPointer;

XScreenSaverIdleTime::XScreenSaverIdleTime(const X11Display &display)
{
    m_connection = x11::XcbConnection::open(display, &m_availability);
    if (!m_connection)
        return;
    const xcb_query_extension_reply_t *extension
            = xcb_get_extension_data(m_connection->get(), &xcb_screensaver_id);
    if (!extension || !extension->present) {
        m_availability = ServiceAvailability::unavailable(
                ServiceAvailability::Reason::ExtensionMissing, QStringLiteral("MIT-SCREEN-SAVER"));
        m_connection.reset();
    }
}

XScreenSaverIdleTime::~XScreenSaverIdleTime() = default;

std::optional<double> XScreenSaverIdleTime::idleSeconds()
{
    if (!m_connection)
        return std::nullopt;
    xcb_connection_t *c = m_connection->get();
    XcbPointer<xcb_screensaver_query_info_reply_t> info(xcb_screensaver_query_info_reply(
            c, xcb_screensaver_query_info(c, m_connection->root()), nullptr));
    if (!info) {
        if (m_connection->hasError()) {
            m_availability = ServiceAvailability::unavailable(
                    ServiceAvailability::Reason::ConnectionLost, m_connection->displayName());
            m_availability.reportOnce("Idle detection");
            m_connection.reset();
        }
        return std::nullopt;
    }
    return info->ms_since_user_input / 1000.0;
}

} // namespace platform

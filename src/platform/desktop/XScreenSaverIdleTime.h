#pragma once

#include "platform/desktop/IdleTimeSource.h"

namespace platform {

namespace x11 {
class XcbConnection;
}

// Idle time as the X server counts it for screen savers (the MIT-SCREEN-SAVER extension):
// every input resets it, a lone modifier press and input sent through XTEST included.
class XScreenSaverIdleTime final : public IdleTimeSource
{
public:
    explicit XScreenSaverIdleTime(const X11Display &display = X11Display::fromEnvironment());
    ~XScreenSaverIdleTime() override;

    std::optional<double> idleSeconds() override;
    ServiceAvailability availability() const override { return m_availability; }

private:
    std::unique_ptr<x11::XcbConnection> m_connection;
    ServiceAvailability m_availability;
};

} // namespace platform

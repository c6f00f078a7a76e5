#pragma once

#include "platform/desktop/IdleTimeSource.h"

namespace platform {

// Idle time from raw input events (XInput 2): every key, button, motion and touch counts,
// except the keys bound to modifiers (Shift, Ctrl, Alt, Super, Caps Lock...), so that a
// modifier pressed alone is not activity while the same modifier with another key is.
// Listens only between start() and stop(): raw motion wakes the process for every pointer
// movement, which is worth paying only while someone asks.
class XInputIdleTime final : public IdleTimeSource
{
public:
    explicit XInputIdleTime(const X11Display &display = X11Display::fromEnvironment());
    ~XInputIdleTime() override;

    // Nothing while unavailable or not started.
    std::optional<double> idleSeconds() override;
    ServiceAvailability availability() const override;
    void start() override;
    void stop() override;
    bool isListening() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform

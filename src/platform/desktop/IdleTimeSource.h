#pragma once

#include "platform/desktop/ServiceAvailability.h"
#include "platform/desktop/X11Display.h"

#include <memory>
#include <optional>

namespace platform {

// The time since the user's last input anywhere in the session: keyboard, pointer, wheel,
// touch. Idle detection polls it; a source that cannot tell says why (availability()) and
// never guesses.
class IdleTimeSource
{
public:
    // Which input counts as activity.
    enum class Input {
        Any,                 // every input, a lone modifier press included (XScreenSaver)
        ExceptLoneModifiers, // a modifier key pressed alone is not activity (XInput2 raw input)
    };

    virtual ~IdleTimeSource();

    // Seconds since the last input that counts; nothing while the source is unavailable.
    virtual std::optional<double> idleSeconds() = 0;
    virtual ServiceAvailability availability() const = 0;

    // Sources that listen to input events listen only between start() and stop(), and count
    // from start() until they hear input. Others answer at any time and ignore these.
    virtual void start() { }
    virtual void stop() { }

    // The X11 source for `input`. It is created also when unavailable, to say why; that reason
    // is written to the log once per process.
    static std::unique_ptr<IdleTimeSource>
    create(Input input, const X11Display &display = X11Display::fromEnvironment());
};

} // namespace platform

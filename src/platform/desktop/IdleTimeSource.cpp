/*
 * Picks the X11 idle-time source that fits the input to be counted.
 */
#include "platform/desktop/IdleTimeSource.h"

#include "platform/desktop/XInputIdleTime.h"
#include "platform/desktop/XScreenSaverIdleTime.h"

namespace platform {

IdleTimeSource::~IdleTimeSource() = default;

std::unique_ptr<IdleTimeSource> IdleTimeSource::create(Input input, const X11Display &display)
{
    std::unique_ptr<IdleTimeSource> source;
    if (input == Input::Any)
        source = std::make_unique<XScreenSaverIdleTime>(display);
    else
        source = std::make_unique<XInputIdleTime>(display);
    // Logged here, while the source is returned even when unavailable, so callers need not check
    // for null.
    source->availability().reportOnce("Idle detection");
    return source;
}

} // namespace platform

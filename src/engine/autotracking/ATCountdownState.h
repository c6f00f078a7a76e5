#pragma once

// What auto-tracking counts down to: nothing, the start of a session (no session runs), or the
// pause of the running session.
enum class ATCountdownState : int {
    none = 0,
    toStart = 1,
    toPause = 2,
};

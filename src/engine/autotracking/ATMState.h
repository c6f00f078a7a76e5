#pragma once

// Auto-tracking's state as a whole: its activity state, and while it monitors, whether a
// countdown runs. Derived by the monitor, never set from outside.
enum class ATMState : int {
    off = 0,
    monitoring = 1,
    suspended = 2,
    countingDown = 3,
};

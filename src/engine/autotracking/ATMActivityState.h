#pragma once

// Whether auto-tracking runs: off, monitoring the user's activity, or running with the activity
// service's monitoring stopped (during sleep and while a prompt is open).
enum class ATMActivityState : int {
    off = 0,
    monitoring = 1,
    suspended = 2,
};

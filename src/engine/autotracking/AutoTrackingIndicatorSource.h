#pragma once

#include "engine/autotracking/ATCountdownState.h"

class Task;

namespace platform {
class Observable;
}

// What the tray item and the start buttons show of auto-tracking: the countdown towards a start
// or a pause with its progress and task, and whether some live match is blacklisted; and the one
// thing they ask of it, to abort the countdown. The monitor satisfies it; tests give their own.
//
// observable() announces changes of the keys "countdownState", "countdownProgress",
// "countdownTask" and "hasBlacklistedMatches".
class AutoTrackingIndicatorSource
{
public:
    virtual ~AutoTrackingIndicatorSource() = default;

    virtual platform::Observable &observable() = 0;
    virtual ATCountdownState countdownState() const = 0;
    // 0...1: rising towards a start, falling towards a pause.
    virtual float countdownProgress() const = 0;
    // The task whose start or pause is counted down; none when several share the countdown.
    virtual Task *countdownTask() const = 0;
    virtual bool hasBlacklistedMatches() const = 0;
    virtual void abortCountdown() = 0;
};

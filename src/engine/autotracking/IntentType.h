#pragma once

// What the intent prompt asks: whether to start tracking a matched task, or whether to pause the
// running auto-tracked session.
enum class IntentType : int {
    start = 0,
    pause = 1,
};

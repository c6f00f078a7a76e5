#pragma once

#include <optional>

// The looks of the start/pause button.
enum class StartPauseButtonState {
    paused = 0,        // a play triangle in the task colour on a dimmed background
    running = 1,       // the task colour fills the button; a dark pause glyph on it
    autoTracking = 2,  // as running, with a dark lightning bolt
    startCountdown = 3 // the lightning bolt in the task colour; under the pointer an abort glyph
};

// The state of a raw value; nothing for a value outside 0 to 3.
constexpr std::optional<StartPauseButtonState> startPauseButtonState(int rawValue)
{
    if (rawValue < 0 || rawValue > 3)
        return std::nullopt;
    return StartPauseButtonState(rawValue);
}

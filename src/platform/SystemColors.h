#pragma once

#include "platform/Rgba.h"

namespace platform {

// The system's named colours as the dark appearance gives them, the only appearance the
// application uses. The palette of the control kit and the model's rich texts both read them, so
// a colour named "label" is the same everywhere.
class SystemColors
{
public:
    static constexpr Rgba label() { return {255, 255, 255, 217}; }          // white at 0.85
    static constexpr Rgba secondaryLabel() { return {255, 255, 255, 140}; } // white at 0.55
    static constexpr Rgba tertiaryLabel() { return {255, 255, 255, 64}; }   // white at 0.25
    static constexpr Rgba separator() { return {255, 255, 255, 26}; }
    static constexpr Rgba selectedControlText() { return {255, 255, 255, 217}; }
    static constexpr Rgba textBackground() { return {30, 30, 30, 255}; }
    static constexpr Rgba windowBackground() { return {50, 50, 50, 255}; }
    static constexpr Rgba controlBackground() { return {30, 30, 30, 255}; }
    // Selected rows: with keyboard focus (emphasised) and without.
    static constexpr Rgba alternateSelectedControl() { return {0, 88, 208, 255}; }
    static constexpr Rgba secondarySelectedControl() { return {70, 70, 70, 255}; }
    static constexpr Rgba systemBlue() { return {10, 132, 255, 255}; }
    // The fixed, appearance-independent grey (white 0.5) that stands for an unset colour.
    static constexpr Rgba gray() { return {128, 128, 128, 255}; }
};

} // namespace platform

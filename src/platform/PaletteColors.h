#pragma once

#include "platform/Rgba.h"

namespace platform {

// The label colours of the application's own palette, fixed values of its dark look. Code below
// the GUI layer (the model's rich texts) draws with them too, so "the label colour" is one colour
// in every window. They differ from the system colours of SystemColors: the palette's label is an
// opaque light grey, not translucent white.
class PaletteColors
{
public:
    static constexpr Rgba label() { return {0xf3, 0xf3, 0xf3, 0xff}; }
    static constexpr Rgba secondaryLabel() { return {0xff, 0xff, 0xff, 0x9a}; }
    static constexpr Rgba tertiaryLabel() { return {0xff, 0xff, 0xff, 0x36}; }
};

} // namespace platform

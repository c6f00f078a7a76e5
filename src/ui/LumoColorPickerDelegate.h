#pragma once

#include <optional>

// Told which swatch of a colour picker the user clicked.
class LumoColorPickerDelegate
{
public:
    virtual ~LumoColorPickerDelegate() = default;
    // The index of the clicked swatch; none when the swatch is no longer the picker's.
    virtual void colorPickerDidSelect(std::optional<int> index) = 0;
};

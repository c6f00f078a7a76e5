/*
 * Applies a dark colour preset and corner radius to a segmented control at the end of each layout
 * pass, with the palette colours fetched anew each time.
 */
#include "ui/LumoDarkSegmentedControl.h"

#include "ui/Palette.h"

void LumoDarkSegmentedControl::layout()
{
    LumoSegmentedControl::layout();
    storeCornerRadius(4.0);
    applyCornerPositions();

    const QColor label = Palette::paletteLabel();
    const QColor textBackground = Palette::paletteTextBackground();
    setBackgroundColor(Palette::withAlpha(label, 0.11));
    setBackgroundPressedColor(Palette::withAlpha(label, 0.24));
    // Selection swaps the roles: the label colour fills the segment, and the text background
    // colour draws its title and image.
    setBackgroundSelectedColor(Palette::withAlpha(label, 0.7));
    setBackgroundSelectedPressedColor(Palette::withAlpha(label, 0.8));
    setTitleColor(Palette::paletteSecondaryLabel());
    setTitlePressedColor(Palette::paletteSelectedText());
    setTitleSelectedColor(Palette::withAlpha(textBackground, 0.8));
    setTitleSelectedPressedColor(Palette::withAlpha(textBackground, 0.8));
    setImageColor(Palette::withAlpha(label, 0.8));
    setImagePressedColor(label);
    setImageSelectedColor(Palette::withAlpha(textBackground, 0.8));
    setImageSelectedPressedColor(Palette::withAlpha(textBackground, 0.8));
    setFlashColor(Palette::withAlpha(label, 0.8));
}

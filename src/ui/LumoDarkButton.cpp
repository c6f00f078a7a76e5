/*
 * Gives a flat button its dark-window look through two hooks of the base: awakeFromNib() sets the
 * corner radius, and layout() fetches the palette colours anew and fills in the colours for each
 * state.
 */
#include "ui/LumoDarkButton.h"

#include "ui/Palette.h"

void LumoDarkButton::awakeFromNib()
{
    LumoFlatButton::awakeFromNib();
    setCornerRadius(4.0);
    layoutBackground();
}

void LumoDarkButton::layout()
{
    // The base's pass comes first, so the presets below are the last colours set.
    LumoFlatButton::layout();
    const QColor label = Palette::paletteLabel();
    const QColor secondary = Palette::paletteSecondaryLabel();
    const QColor selectedText = Palette::paletteSelectedText();
    const QColor accent = Palette::paletteAccent();
    setTitleColor(secondary);
    setImageColor(Palette::withAlpha(secondary, 0.6));
    setBackgroundColor(Palette::withAlpha(label, 0.11));
    setTitlePressedColor(selectedText);
    setImagePressedColor(label);
    setBackgroundPressedColor(Palette::withAlpha(label, 0.24));
    setTitleSelectedColor(selectedText);
    setImageSelectedColor(selectedText);
    setBackgroundSelectedColor(accent);
    setTitleSelectedPressedColor(selectedText);
    setImageSelectedPressedColor(selectedText);
    setBackgroundSelectedPressedColor(accent);
}

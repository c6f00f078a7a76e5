/*
 * Sets the corner radius once at set-up and works out the colours of every state from the palette
 * at each layout pass, so a colour set from outside lasts only until the next pass.
 */
#include "ui/LumoTransparentButton.h"

#include "ui/Palette.h"

LumoTransparentButton::LumoTransparentButton(QWidget *parent) : LumoFlatButton(parent) { }

void LumoTransparentButton::awakeFromNib()
{
    LumoFlatButton::awakeFromNib();
    setCornerRadius(4.0);
    layoutBackground();
}

void LumoTransparentButton::layout()
{
    LumoFlatButton::layout();
    const QColor label = Palette::paletteLabel();
    const QColor selectedText = Palette::paletteSelectedText();
    // The colour of selected text, with the opacity of the system's selected control text.
    const QColor imageSelected
            = Palette::withAlpha(selectedText, Palette::selectedControlTextColor().alphaF());
    setTitleColor(Palette::paletteSecondaryLabel());
    // The flag's setter only stores it, so a change shows at the next layout pass.
    setImageColor(m_preMojaveDarkMode ? Palette::withAlpha(Palette::paletteSecondaryLabel(), 0.85)
                                      : Palette::withAlpha(Palette::labelColor(), 0.85));
    setBackgroundColor(QColor(Qt::transparent));
    setTitlePressedColor(selectedText);
    setImagePressedColor(Palette::withAlpha(label, Palette::labelColor().alphaF()));
    setBackgroundPressedColor(Palette::withAlpha(label, 0.1));
    setTitleSelectedColor(selectedText);
    setImageSelectedColor(imageSelected);
    setBackgroundSelectedColor(Palette::withAlpha(label, 0.475));
    setTitleSelectedPressedColor(selectedText);
    setImageSelectedPressedColor(imageSelected);
    setBackgroundSelectedPressedColor(Palette::withAlpha(label, 0.595));
}

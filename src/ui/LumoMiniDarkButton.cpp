/*
 * Runs the base class's setup and layout first and then applies the small button's own values, so
 * these override the base's.
 */
#include "ui/LumoMiniDarkButton.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"

void LumoMiniDarkButton::awakeFromNib()
{
    LumoDarkButton::awakeFromNib();
    setCornerRadius(3.0);
    layoutBackground();
    setFont(Fonts::systemFont(11.0, QFont::Medium));
    setPadding({0.0, 3.0, 1.0, 3.0});
    layoutTitle();
    layoutImage();
}

void LumoMiniDarkButton::layout()
{
    LumoDarkButton::layout();
    setTitleColor(Palette::paletteLabel());
}

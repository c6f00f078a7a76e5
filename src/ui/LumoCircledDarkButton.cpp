/*
 * Rounds the button at setup: a height of 30 gives radius 15.
 */
#include "ui/LumoCircledDarkButton.h"

void LumoCircledDarkButton::awakeFromNib()
{
    LumoDarkButton::awakeFromNib();
    setCornerRadius(height() * 0.5);
    layoutBackground();
}

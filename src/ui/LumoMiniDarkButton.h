#pragma once

#include "ui/LumoDarkButton.h"

// The small dark button: corner radius 3, an 11 px medium title in the label colour, padding 3
// on the sides and 1 at the bottom.
class LumoMiniDarkButton : public LumoDarkButton
{
    Q_OBJECT
public:
    using LumoDarkButton::LumoDarkButton;

    void awakeFromNib() override;

protected:
    void layout() override;
};

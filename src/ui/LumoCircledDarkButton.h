#pragma once

#include "ui/LumoDarkButton.h"

// The round dark button: its corner radius is half its height when it is set up, so a square
// button is a circle. The radius stays when the button is resized later.
class LumoCircledDarkButton : public LumoDarkButton
{
    Q_OBJECT
public:
    using LumoDarkButton::LumoDarkButton;

    void awakeFromNib() override;
};

#pragma once

#include "ui/LumoFlatButton.h"

// The button of the dark windows: a translucent label-coloured background (0.11, 0.24 pressed),
// the accent colour when on, secondary-label titles and images, corner radius 4.
//
// The corner radius is set once, in awakeFromNib(). The colours are set again at every layout
// pass, after the base's: colours that callers set last only until the next one; a subclass that
// wants others overrides layout().
class LumoDarkButton : public LumoFlatButton
{
    Q_OBJECT
public:
    using LumoFlatButton::LumoFlatButton;

    void awakeFromNib() override;

protected:
    void layout() override;
};

#pragma once

#include "ui/LumoDarkButton.h"

// The begin and end times of the timer panel: a clear dark button whose label-coloured title
// sits on a faint background under the pointer; corner radius 2, padding 2 right and bottom.
class BorderedTimeLabelButton : public LumoDarkButton
{
    Q_OBJECT
public:
    using LumoDarkButton::LumoDarkButton;

    // The room around the title, left and right together.
    static constexpr double titleInset = 8.0;

    void awakeFromNib() override;
    // Widens the button to the title's width plus 8 when it is narrower; it never shrinks.
    virtual void widenToFitTitle();

protected:
    void layout() override;
};

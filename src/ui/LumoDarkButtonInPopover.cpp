#include "ui/LumoDarkButtonInPopover.h"

LumoDarkButtonInPopover::LumoDarkButtonInPopover(QWidget *parent) : LumoDarkButton(parent)
{
    setInnerSpacing(7.0);
}

QSize LumoDarkButtonInPopover::sizeHint() const
{
    if (innerSpacing() != 7.0) {
        // The spacing is part of what the size is measured from, so the measurement sets it
        // (and lays out the title and image with it) first; the button itself is never const.
        const_cast<LumoDarkButtonInPopover *>(this)->setInnerSpacing(7.0);
    }
    return LumoDarkButton::sizeHint() + QSize(7, 0);
}

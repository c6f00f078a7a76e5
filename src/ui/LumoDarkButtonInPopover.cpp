#include "ui/LumoDarkButtonInPopover.h"

LumoDarkButtonInPopover::LumoDarkButtonInPopover(QWidget *parent) : LumoDarkButton(parent)
{
    setInnerSpacing(7.0);
}

QSize LumoDarkButtonInPopover::sizeHint() const
{
    return LumoDarkButton::sizeHint() + QSize(7, 0);
}

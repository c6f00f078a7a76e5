#pragma once

#include "ui/LumoDarkButton.h"

// The dark button of popovers: 7 between image and title, and 7 wider than its content. Asking
// for its size puts the spacing back to 7, whatever was set in between.
class LumoDarkButtonInPopover : public LumoDarkButton
{
    Q_OBJECT
public:
    explicit LumoDarkButtonInPopover(QWidget *parent = nullptr);

    QSize sizeHint() const override;
};

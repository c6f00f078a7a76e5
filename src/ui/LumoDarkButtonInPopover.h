#pragma once

#include "ui/LumoDarkButton.h"

// The dark button of popovers: 7 between image and title, and 7 wider than its content.
class LumoDarkButtonInPopover : public LumoDarkButton
{
    Q_OBJECT
public:
    explicit LumoDarkButtonInPopover(QWidget *parent = nullptr);

    QSize sizeHint() const override;
};

#pragma once

#include "ui/LumoDarkButton.h"

// The dark button with a badge: a round orange badge 12 across that overlaps the button's upper
// right corner (over the edge: the button does not mask to its bounds). The badge starts hidden;
// its owner shows and hides it through badgeLayer(). When on, the button shows the label colour
// at 0.7 instead of the accent colour; its flash runs in the label colour at 0.8.
class LumoBadgeDarkButton : public LumoDarkButton
{
    Q_OBJECT
public:
    explicit LumoBadgeDarkButton(QWidget *parent = nullptr);

    // Hides the badge and places it over the corner: frame (width - 8, -4, 12, 12), radius 6.
    virtual void setupBadge();

protected:
    void layout() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeBadge();
};

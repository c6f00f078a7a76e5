/*
 * Adds a corner badge to the dark button and colours the button in shades of the palette's label
 * colour. Construction hides and places the badge, and a resize places it again.
 */
#include "ui/LumoBadgeDarkButton.h"

#include "ui/Palette.h"

LumoBadgeDarkButton::LumoBadgeDarkButton(QWidget *parent) : LumoDarkButton(parent)
{
    setFlashColor(Palette::withAlpha(Palette::paletteLabel(), 0.8));
    setMasksToBounds(false);
    // A virtual call in a constructor runs this class's version, not a subclass's override.
    setupBadge();
}

void LumoBadgeDarkButton::setupBadge()
{
    setMasksToBounds(false);
    BadgeLayer &badge = badgeLayer();
    badge.hidden = true;
    badge.cornerRadius = 6.0;
    placeBadge();
}

void LumoBadgeDarkButton::placeBadge()
{
    // At width 40 the badge spans x 32 to 44 and y -4 to 8, a third of it outside each edge.
    badgeLayer().frame = QRectF(width() - 8.0, -4.0, 12.0, 12.0);
    update();
}

void LumoBadgeDarkButton::resizeEvent(QResizeEvent *event)
{
    LumoDarkButton::resizeEvent(event);
    // Widgets get their final size after they are made: the badge keeps to the corner.
    placeBadge();
}

void LumoBadgeDarkButton::layout()
{
    // The base goes first so that the colours set below win.
    LumoDarkButton::layout();
    const QColor label = Palette::paletteLabel();
    setBackgroundColor(Palette::withAlpha(label, 0.11));
    setBackgroundPressedColor(Palette::withAlpha(label, 0.24));
    setBackgroundSelectedColor(Palette::withAlpha(label, 0.7));
    setBackgroundSelectedPressedColor(Palette::withAlpha(label, 0.8));
    setFlashColor(Palette::withAlpha(label, 0.8));
}

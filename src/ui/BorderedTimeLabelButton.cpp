/*
 * Adds its own metrics and colours to the base button: the set-up runs once through
 * awakeFromNib(), the colours are taken from the palette again at each layout().
 */
#include "ui/BorderedTimeLabelButton.h"

#include "ui/Palette.h"

#include <QFontMetricsF>

#include <cmath>

void BorderedTimeLabelButton::awakeFromNib()
{
    LumoDarkButton::awakeFromNib();
    setCornerRadius(2.0);
    layoutBackground();
    setPadding({0.0, 0.0, 2.0, 2.0});
    layoutTitle();
    layoutImage();
}

void BorderedTimeLabelButton::widenToFitTitle()
{
    // Rounded up so the title is not cut: a title 40.3 wide needs 48.3, and the button becomes 49.
    const double needed = QFontMetricsF(font()).horizontalAdvance(title()) + titleInset;
    if (width() < needed)
        resize(static_cast<int>(std::ceil(needed)), height());
}

void BorderedTimeLabelButton::layout()
{
    LumoDarkButton::layout();
    const QColor label = Palette::paletteLabel();
    setBackgroundColor(QColor(Qt::transparent));
    setTitleHoverColor(label);
    setBackgroundHoverColor(Palette::withAlpha(label, 0.11));
}

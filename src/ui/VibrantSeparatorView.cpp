/*
 * Fills the whole widget with the palette's separator colour.
 */
#include "ui/VibrantSeparatorView.h"

#include "ui/Palette.h"

#include <QPainter>

void VibrantSeparatorView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::separatorColor());
}

/*
 * Paints the pill behind the durations in one of three looks, picked from two flags that the
 * setters store before asking for a repaint. The highlight outranks the dark look in the painting
 * and in the pill's geometry alike.
 */
#include "timerwindow/StatusBarViewBackground.h"

#include "ui/Palette.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

StatusBarViewBackground::StatusBarViewBackground(QWidget *parent) : QWidget(parent)
{
    // Clicks fall through to the widget underneath, so the pill takes none away.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StatusBarViewBackground::setHighlighted(bool highlighted)
{
    _isHighlighted = highlighted;
    update();
}

void StatusBarViewBackground::setDarkMode(bool dark)
{
    _darkMode = dark;
    update();
}

QRectF StatusBarViewBackground::pillRect() const
{
    QRectF frame = rect();
    // Half a pixel in, so that a one-pixel stroke lies on whole pixels.
    if (_darkMode && !_isHighlighted)
        frame.adjust(0.5, 0.5, -0.5, -0.5);
    // A dark view of 60 by 22 gives (0.5, 0.5, 59, 21) above and a pill of (5.5, 3.5, 49, 15)
    // here.
    return frame.adjusted(_paddingHoriz, _paddingVert, -_paddingHoriz, -_paddingVert);
}

void StatusBarViewBackground::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (_isHighlighted)
        painter.fillRect(event->rect(), Palette::statusItemHighlightColor(_darkMode));

    QPainterPath shape;
    shape.addRoundedRect(pillRect(), _cornerRadius, _cornerRadius);
    if (_isHighlighted) {
        painter.fillPath(shape, Qt::white);
    } else if (_darkMode) {
        painter.setPen(QPen(Palette::withAlpha(Palette::paletteLabel(), 0.5), _strokeWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    } else {
        // The light look's text colour (black) at 0.73: a dark pill for white durations.
        painter.fillPath(shape, Palette::withAlpha(Qt::black, 0.73));
    }
}

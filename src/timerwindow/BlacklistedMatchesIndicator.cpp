/*
 * Draws a dot either as a widget, at its own alpha, or through drawDot() into a painter the caller
 * supplies.
 */
#include "timerwindow/BlacklistedMatchesIndicator.h"

#include <QPainter>

BlacklistedMatchesIndicator::BlacklistedMatchesIndicator(QWidget *parent) : QWidget(parent)
{
    // Mouse events pass through to whatever lies beneath the dot.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BlacklistedMatchesIndicator::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void BlacklistedMatchesIndicator::setAlphaValue(double alpha)
{
    if (alpha == m_alpha)
        return;
    m_alpha = alpha;
    update();
}

// Does not apply m_alpha: paintEvent() sets that on its painter, while other callers keep their
// own opacity. An area of 30 by 10 gives a radius of 5, so a pill rather than a circle.
void BlacklistedMatchesIndicator::drawDot(QPainter &painter, const QRectF &area) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    // Corner radius half the height: a circle in a square area.
    const double radius = area.height() / 2.0;
    painter.drawRoundedRect(area, radius, radius);
    painter.restore();
}

void BlacklistedMatchesIndicator::paintEvent(QPaintEvent *)
{
    if (m_alpha <= 0.0)
        return;
    QPainter painter(this);
    painter.setOpacity(m_alpha);
    drawDot(painter, rect());
}

/*
 * Paints a rounded fill with a border on top from a few stored values. The setters only store and
 * schedule a repaint, so several changes in a row cost one paint. Resize, show and layout requests
 * all lead to the layout() hook, where a subclass can call those setters.
 */
#include "ui/BackgroundColoredView.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

BackgroundColoredView::BackgroundColoredView(QWidget *parent) : QWidget(parent) { }

void BackgroundColoredView::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    update();
}

void BackgroundColoredView::setBorderWidth(double width)
{
    m_borderWidth = width;
    update();
}

void BackgroundColoredView::setBorderColor(const QColor &color)
{
    m_borderColor = color;
    update();
}

void BackgroundColoredView::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    update();
}

void BackgroundColoredView::setOpacity(double opacity)
{
    m_opacity = std::clamp(opacity, 0.0, 1.0);
    update();
}

bool BackgroundColoredView::event(QEvent *event)
{
    // Handled here and not passed on to QWidget; Qt posts this request when a child's size hint
    // changes.
    if (event->type() == QEvent::LayoutRequest) {
        layout();
        return true;
    }
    return QWidget::event(event);
}

void BackgroundColoredView::resizeEvent(QResizeEvent *event)
{
    // The base class goes first, so layout() works with the new size.
    QWidget::resizeEvent(event);
    layout();
}

void BackgroundColoredView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    layout();
}

void BackgroundColoredView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBackground(painter, m_backgroundColor);
}

void BackgroundColoredView::paintBackground(QPainter &painter, const QColor &fill) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    const QRectF bounds = rect();
    // A corner radius beyond half the shorter side rounds to a circle or a capsule, not further.
    const double radius
            = std::clamp(m_cornerRadius, 0.0, std::min(bounds.width(), bounds.height()) / 2.0);
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);
    painter.fillPath(shape, fill);
    // Limited to half the shorter side, so the inner edges cannot cross: a border of 8 in a 20 by
    // 10 view is drawn as 5.
    const double bw = std::min(m_borderWidth, std::min(bounds.width(), bounds.height()) / 2.0);
    if (bw > 0.0 && m_borderColor.alpha() > 0) {
        // The border lies inside the bounds and follows the rounded corners.
        QPainterPath ring;
        // Odd-even filling leaves the inner rectangle open, so only the band between the two
        // outlines is painted.
        ring.setFillRule(Qt::OddEvenFill);
        ring.addRoundedRect(bounds, radius, radius);
        // A radius of 6 with a border of 2 gives an inner radius of 4, which keeps the band
        // equally wide around the corner. A border wider than the radius gets square inner
        // corners.
        const double inner = std::max(0.0, radius - bw);
        ring.addRoundedRect(bounds.adjusted(bw, bw, -bw, -bw), inner, inner);
        painter.fillPath(ring, m_borderColor);
    }
}

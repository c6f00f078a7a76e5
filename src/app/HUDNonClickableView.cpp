/*
 * Paints the plate in the colour that the dark flag selects and accepts mouse events so that they
 * go no further.
 */
#include "app/HUDNonClickableView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

HUDNonClickableView::HUDNonClickableView(QWidget *parent) : QWidget(parent)
{
    // Without this the area outside the rounded corners would not stay see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void HUDNonClickableView::setDark(bool dark)
{
    if (m_dark == dark)
        return;
    m_dark = dark;
    update();
}

QColor HUDNonClickableView::plateColor() const
{
    // The last value is the opacity: 0xe0 is 224 of 255, about 88%, and 0xe6 is 230, about 90%.
    return m_dark ? QColor(0x1e, 0x1e, 0x1e, 0xe0) : QColor(0xf0, 0xf0, 0xf0, 0xe6);
}

void HUDNonClickableView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(plateColor());
    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.drawPath(plate);
}

void HUDNonClickableView::mousePressEvent(QMouseEvent *event)
{
    // An ignored press would travel on to the parent widget.
    event->accept();
}

void HUDNonClickableView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void HUDNonClickableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}

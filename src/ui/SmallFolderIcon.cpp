/*
 * Paints a disc and a translucent white ring around it, both placed from the icon width and the
 * view's height; toImage() sends the same painting into an image.
 */
#include "ui/SmallFolderIcon.h"

#include <QPainter>
#include <QPen>

SmallFolderIcon::SmallFolderIcon(QWidget *parent) : QWidget(parent) { }

QRectF SmallFolderIcon::discRect(double iconWidth, double height)
{
    // From the bottom left corner, as the icon is drawn in y-up coordinates.
    return QRectF(0.0, height - iconWidth, iconWidth, iconWidth).adjusted(1.0, 1.0, -1.0, -1.0);
}

QRectF SmallFolderIcon::ringRect(double iconWidth, double height)
{
    // Inset by half the pen's width: for a 10-wide icon the stroke runs from 10 across down to 8,
    // where the disc begins.
    return QRectF(0.0, height - iconWidth, iconWidth, iconWidth).adjusted(0.5, 0.5, -0.5, -0.5);
}

void SmallFolderIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(discRect(m_iconWidth, height()));
    QPen ring(QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.7f));
    ring.setWidthF(1.0);
    painter.setPen(ring);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ringRect(m_iconWidth, height()));
}

QImage SmallFolderIcon::toImage(double devicePixelRatio)
{
    // A 12×12 view at ratio 2 gives 24×24 pixels; setting the ratio on the image keeps the
    // painting in view coordinates.
    QImage image(size() * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, so the surroundings stay transparent.
    render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

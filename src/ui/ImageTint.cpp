/*
 * Recolours an image by filling a copy whose alpha limits where the colour lands.
 */
#include "ui/ImageTint.h"

#include <QPainter>

QImage ImageTint::tinted(const QImage &image, const QColor &color)
{
    if (image.isNull())
        return image;
    QImage copy = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&copy);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    // The painter works in logical units: 32 pixels at ratio 2 are filled as 16.
    painter.fillRect(QRectF(QPointF(0, 0), copy.deviceIndependentSize()), color);
    painter.end();
    return copy;
}

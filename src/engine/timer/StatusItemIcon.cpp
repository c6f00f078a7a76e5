/*
 * Paints the status icon with QPainter as a coloured plate carrying either a text or a triangle.
 * All measures are fractions of the requested size, so the same code serves the tray and the
 * larger application icon.
 */
#include "engine/timer/StatusItemIcon.h"

#include "model/TimeInterval.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

QColor StatusItemIcon::neutralColor()
{
    return QColor(0x11, 0x6c, 0xd6);
}

QColor StatusItemIcon::inkFor(const QColor &background)
{
    // Relative luminance (sRGB weights) decides: light backgrounds take dark ink.
    const double luminance = 0.2126 * background.redF() + 0.7152 * background.greenF()
            + 0.0722 * background.blueF();
    // The neutral blue comes to about 0.38 and so takes white ink.
    return luminance > 0.6 ? QColor(0x1d, 0x1d, 0x1d) : QColor(Qt::white);
}

QString StatusItemIcon::iconText(double seconds)
{
    const qint64 hours = TimeInterval::hoursComponent(seconds);
    const qint64 minutes = TimeInterval::minutesComponent(seconds);
    // 1 hour and 5 minutes read "1:05"; qAbs keeps a minus sign out of the minutes, so only the
    // hours can show one.
    return QStringLiteral("%1:%2").arg(hours).arg(qAbs(minutes), 2, 10, QLatin1Char('0'));
}

QImage StatusItemIcon::render(const QString &text, const QColor &color, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, which would show around the rounded corners.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double s = size;
    const QRectF plate(s * 0.03, s * 0.03, s * 0.94, s * 0.94);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(plate, s * 0.2, s * 0.2);
    const QColor ink = inkFor(color);

    if (text.isEmpty()) {
        QPainterPath triangle;
        triangle.moveTo(s * 0.36, s * 0.25);
        triangle.lineTo(s * 0.76, s * 0.5);
        triangle.lineTo(s * 0.36, s * 0.75);
        triangle.closeSubpath();
        painter.setBrush(ink);
        painter.drawPath(triangle);
        return image;
    }

    // As large as the square allows: the text fills its width with a small margin.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(std::max(1, int(s * 0.5)));
    const double available = plate.width() * 0.86;
    const double width = QFontMetricsF(font).horizontalAdvance(text);
    // Long texts only shrink. At size 64 the font starts at 32 px with about 51.7 px available, so
    // a text 80 px wide drops to 20 px.
    if (width > available)
        font.setPixelSize(std::max(1, int(font.pixelSize() * available / width)));
    painter.setFont(font);
    // Text is drawn with the pen, which was switched off for the plate; without this line nothing
    // would appear.
    painter.setPen(ink);
    painter.drawText(plate, Qt::AlignCenter, text);
    return image;
}

QImage StatusItemIcon::applicationIcon(int size)
{
    return render(QString(), neutralColor(), size);
}

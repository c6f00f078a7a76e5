/*
 * Draws the two dollar icons once in white and hands out tinted copies, along with the colour that
 * belongs to each billing state. Both shapes come from one drawing routine and one glyph path, so
 * ring and disc carry the same dollar sign.
 */
#include "sessions/BillingIcons.h"

#include "model/Session.h"
#include "ui/ImageTint.h"
#include "ui/Palette.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int points = 16;
constexpr double ratio = 2.0;

// The dollar sign as a path, centred in a square of `size` pixels.
QPainterPath dollarSign(double size)
{
    // At 32 pixels the font is int(22.4) = 22 pixels high. The text is laid out from the origin,
    // then moved by the centre of its actual outline, so font metrics don't push it off centre.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(int(size * 0.7));
    font.setBold(true);
    QPainterPath path;
    path.addText(0, 0, font, QStringLiteral("$"));
    const QRectF bounds = path.boundingRect();
    path.translate(size / 2.0 - bounds.center().x(), size / 2.0 - bounds.center().y());
    return path;
}

QImage draw(bool filled)
{
    const int pixels = int(points * ratio);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(1.5, 1.5, pixels - 3.0, pixels - 3.0);
    if (filled) {
        QPainterPath shape;
        shape.addEllipse(disc);
        // Subtracting the glyph leaves a hole, so whatever lies behind the icon shows through the
        // dollar sign.
        painter.fillPath(shape.subtracted(dollarSign(pixels)), Qt::white);
    } else {
        painter.setPen(QPen(Qt::white, 2.0));
        painter.drawEllipse(disc.adjusted(0.6, 0.6, -0.6, -0.6));
        painter.fillPath(dollarSign(pixels), Qt::white);
    }
    painter.end();
    // Set after painting: the coordinates above are pixels (32 across), and a ratio set earlier
    // would make the painter count in points (16 across).
    image.setDevicePixelRatio(ratio);
    return image;
}

} // namespace

QImage BillingIcons::strokeDollarIcon()
{
    // Drawn at the first call and shared by later ones.
    static const QImage image = draw(false);
    return image;
}

QImage BillingIcons::filledDollarIcon()
{
    static const QImage image = draw(true);
    return image;
}

QImage BillingIcons::icon(bool filled, const QColor &color)
{
    return ImageTint::tinted(filled ? filledDollarIcon() : strokeDollarIcon(), color);
}

QColor BillingIcons::stateColor(std::int16_t state)
{
    switch (state) {
    case Session::billed:
        return Palette::paletteOrangeFF7601();
    case Session::paid:
        return Palette::paletteGreen37B403();
    default:
        return Palette::paletteGrayA5A5A5();
    }
}

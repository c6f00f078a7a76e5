/*
 * Renders a progress value as a bar, pie or arc into a stored image. The setters defined here
 * change the state and end in render(), which starts a fresh transparent image, turns the
 * coordinates y-up, and calls drawShape() and then, if wanted, drawText(). The inline setters for
 * single colours only store their value, so it waits for the next render. fontSize() serves both
 * the drawing of the text and the test of whether it fits.
 */
#include "ui/ProgressImage.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

// Shared by all instances: a change affects each arc at its next render, and constructing any
// ProgressImage sets it back to 270.
double ProgressImage::arcSweep = 270.0;

namespace {

// The content is drawn in y-up coordinates, with angles counter-clockwise from the positive x
// axis, as its geometry is defined. Qt's arcTo measures angles with y pointing down, so in y-up
// space its angles are mirrored: negate them.
void appendArc(QPainterPath &path, QPointF center, double radius, double startDegrees,
               double endDegrees, bool clockwise)
{
    // The loops add or remove whole turns until the sign fits the direction. From -135° to -45°
    // the difference is 90; clockwise it becomes -270, the long way round. A difference of 360
    // counter-clockwise stays a full circle.
    double sweep = endDegrees - startDegrees;
    if (clockwise) {
        while (sweep > 0.0)
            sweep -= 360.0;
    } else {
        while (sweep < 0.0)
            sweep += 360.0;
    }
    const QRectF box(center.x() - radius, center.y() - radius, 2.0 * radius, 2.0 * radius);
    // Only an empty path jumps to the arc's start. A path that already has a point gets a straight
    // line to it, which gives the pie sector its first edge.
    if (path.elementCount() == 0)
        path.arcMoveTo(box, -startDegrees);
    path.arcTo(box, -startDegrees, -sweep);
}

} // namespace

ProgressImage::ProgressImage() : ProgressImage(defaultType, defaultSize) { }

ProgressImage::ProgressImage(ProgressType type) : ProgressImage(type, defaultSize) { }

ProgressImage::ProgressImage(QSizeF size) : ProgressImage(defaultType, size) { }

ProgressImage::ProgressImage(ProgressType type, QSizeF size)
    : m_color(Palette::tertiaryLabelColor()), m_colorDarkMode(Palette::tertiaryLabelColor()),
      m_progressColor(Palette::tertiaryLabelColor()),
      m_progressColorDarkMode(Palette::tertiaryLabelColor()),
      m_percentageColor(Palette::tertiaryLabelColor()),
      m_percentageColorDarkMode(Palette::tertiaryLabelColor()), m_size(defaultSize)
{
    // During construction this virtual call runs ProgressImage's own configure(), even when a
    // derived class overrides it. The colours must be initialised by now, since configure()
    // applies them again.
    configure(type, size);
}

void ProgressImage::configure(ProgressType type, QSizeF size)
{
    // Only a size with both sides zero is replaced; 0 × 10 is kept and gives a null image.
    if (size.width() == 0.0 && size.height() == 0.0)
        size = defaultSize;
    setSize(size);
    m_type = type;
    render();
    arcSweep = 270.0;
    // Spreads the base colour over the progress, background and percentage colours, so any that
    // were set singly are overwritten.
    setColor(m_color);
    setColorDarkMode(m_colorDarkMode);
}

void ProgressImage::setType(ProgressType type)
{
    m_type = type;
    render();
}

void ProgressImage::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    render();
}

void ProgressImage::setShowPercentage(bool show)
{
    m_showPercentage = show;
    render();
}

void ProgressImage::setProgress(double progress)
{
    // std::clamp would pass a NaN through unchanged. Infinity also ends up as 0 here, not as full
    // progress.
    if (!std::isfinite(progress))
        progress = 0.0;
    m_progress = std::clamp(progress, 0.0, 1.0);
    render();
}

void ProgressImage::setColor(const QColor &color)
{
    m_color = color;
    m_progressColor = color;
    m_progressBackgroundColor = color;
    m_percentageColor = color;
    render();
}

void ProgressImage::setColorDarkMode(const QColor &color)
{
    m_colorDarkMode = color;
    m_progressColorDarkMode = color;
    m_progressBackgroundColorDarkMode = color;
    m_percentageColorDarkMode = color;
    render();
}

void ProgressImage::setSize(QSizeF size)
{
    m_size = size;
    render();
}

void ProgressImage::setTemplate(bool isTemplate)
{
    m_template = isTemplate;
    m_progressBackgroundColor = m_progressColor;
    m_progressBackgroundColorDarkMode = m_progressColorDarkMode;
    render();
}

void ProgressImage::setDevicePixelRatio(double ratio)
{
    m_devicePixelRatio = ratio > 0.0 && std::isfinite(ratio) ? ratio : 1.0;
    render();
}

QString ProgressImage::valueText(bool withPercentSign) const
{
    // The format rounds to a whole number: 0.456 shows as 46, and 0.996 already shows as 100.
    const double percent = m_progress * 100.0;
    return withPercentSign ? QString::asprintf("%.0f%%", percent)
                           : QString::asprintf("%.0f", percent);
}

double ProgressImage::fontSize() const
{
    const double m = std::min(m_size.width(), m_size.height());
    const bool bar = m_type == ProgressType::horizontal || m_type == ProgressType::vertical;
    // Follows the shorter side: a 24 × 16 bar gets size 8, a pie or arc of the same size 5.6.
    return m * (bar ? 0.5 : 0.35);
}

QString ProgressImage::percentageText() const
{
    const bool bar = m_type == ProgressType::horizontal || m_type == ProgressType::vertical;
    QString text = valueText(bar);
    if (!bar)
        return text;
    // A bar too short for the number with its sign shows the number alone.
    const QFont font = Fonts::namedFont(QStringLiteral("Arial Black"), fontSize(), QFont::Black);
    const double tw = QFontMetricsF(font).horizontalAdvance(text);
    // The text of a vertical bar runs along its height, so that is the length it has to fit. An
    // exact fit counts as too short.
    const double room = m_type == ProgressType::horizontal ? m_size.width() : m_size.height();
    if (room <= tw)
        text = valueText(false);
    return text;
}

void ProgressImage::render()
{
    // Rounding up keeps a fractional edge inside the image: 24.5 points at ratio 1.5 are 36.75
    // pixels, so 37 are made.
    const QSize pixels(static_cast<int>(std::ceil(m_size.width() * m_devicePixelRatio)),
                       static_cast<int>(std::ceil(m_size.height() * m_devicePixelRatio)));
    if (pixels.isEmpty()) {
        m_image = QImage();
        return;
    }
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return; // no room to draw in: the content stays as it was
    // Set before the painter starts, so that everything below can work in points whatever the
    // ratio.
    image.setDevicePixelRatio(m_devicePixelRatio);
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // y-up coordinates over the image's points.
    painter.setTransform(QTransform(1, 0, 0, -1, 0, m_size.height()));
    drawShape(painter);
    // A bar leaves its clip at the progress edge, which would otherwise cut off the number too.
    painter.setClipping(false);
    if (m_showPercentage)
        drawText(painter);
    // Copying an image that is still being painted on makes a deep copy; once the painter has
    // ended, m_image can share the pixels.
    painter.end();
    m_image = image;
}

void ProgressImage::drawShape(QPainter &painter) const
{
    const double W = m_size.width();
    const double H = m_size.height();
    const double m = std::min(W, H);
    const double p = m_progress;
    painter.setPen(Qt::NoPen);

    switch (m_type) {
    case ProgressType::horizontal:
    case ProgressType::vertical: {
        // The background shape is clear and leaves the image transparent; the filled part is the
        // rounded bar cut at the progress.
        QPainterPath bar;
        bar.addRoundedRect(QRectF(0, 0, W, H), m_cornerRadius, m_cornerRadius);
        painter.fillPath(bar, Qt::transparent);
        // Clipping the full bar keeps its rounded corners in place and makes the moving edge
        // straight. A width of 24 at 0.5 is cut at x = 12; with y up, the vertical clip grows from
        // the bottom.
        painter.setClipRect(m_type == ProgressType::horizontal ? QRectF(0, 0, W * p, H)
                                                               : QRectF(0, 0, W, H * p));
        painter.fillPath(bar, m_progressColor);
        break;
    }
    case ProgressType::pie: {
        const QPointF c(W / 2.0, H / 2.0);
        const double r = m / 2.0;
        QPainterPath disc;
        disc.addEllipse(c, r - 3.0, r - 3.0);
        painter.fillPath(disc, Qt::transparent);

        QPainterPath outline;
        // The 2-wide stroke is centred 1 inside the edge. With a shorter side of 16 it covers
        // radii 6 to 8, and the sector of radius 5 leaves a gap of 1.
        appendArc(outline, c, m / 2.0 - 1.0, 0.0, 360.0, false);
        painter.strokePath(outline, QPen(m_progressColor, 2.0, Qt::SolidLine, Qt::RoundCap));

        if (p > 0.0) {
            QPainterPath sector;
            sector.moveTo(c);
            // The sector ends at twelve o'clock and its start moves back clockwise. At 0.25 it
            // spans 0° to 90°, the upper right quarter; at 1 it spans -270° to 90°, the full disc.
            appendArc(sector, c, r - 3.0, 90.0 - 360.0 * p, 90.0, false);
            sector.closeSubpath();
            painter.fillPath(sector, m_progressColor);
        }
        break;
    }
    case ProgressType::arc: {
        const QPointF c(W / 2.0, H / 2.0 - 1.0);
        // Half the value's 3-wide stroke is taken off, so its outer edge has a radius of exactly m
        // / 2.
        const double R = m / 2.0 - 1.5;
        QPainterPath track;
        appendArc(track, c, R, -135.0, -45.0, true);
        painter.strokePath(track, QPen(Qt::transparent, 1.0, Qt::SolidLine, Qt::RoundCap));
        if (p > 0.0) {
            QPainterPath value;
            // Starts at the lower left and runs clockwise. With a sweep of 270, progress 0.5 ends
            // at -270°, which is straight up.
            appendArc(value, c, R, -135.0, -135.0 - arcSweep * p, true);
            painter.strokePath(value, QPen(m_progressColor, 3.0, Qt::SolidLine, Qt::RoundCap));
        }
        break;
    }
    }
}

void ProgressImage::drawText(QPainter &painter) const
{
    const double W = m_size.width();
    const double H = m_size.height();
    const double f = fontSize();
    // "Arial Black" where installed, else the system font in the same black weight.
    const QFont font = Fonts::namedFont(QStringLiteral("Arial Black"), f, QFont::Black);
    const QString text = percentageText();
    const QFontMetricsF metrics(font);
    const double tw = metrics.horizontalAdvance(text);
    const double th = metrics.height();

    painter.save();
    if (m_type == ProgressType::vertical) {
        // Reads upwards along the bar.
        painter.rotate(90.0);
        // These shifts cancel the box's own placement below. Along the bar, half of W drops out
        // and the text's middle lands at 0.53 H; across it, 0.53 H drops out and the position is
        // relative to half the width.
        painter.translate(0.53 * H - 0.5 * W, -0.53 * H - 0.5 * W);
    }
    // The text rectangle in y-up coordinates; text is set upright from its top edge.
    const QRectF box((W - tw) / 2.0, (H - f) * 0.53, tw, th);
    // In y-up space box.top() is the lower edge, so adding th reaches the upper one. Flipping y
    // there makes (0, 0) the text's top left corner and keeps the glyphs from being mirrored.
    painter.translate(box.left(), box.top() + th);
    painter.scale(1.0, -1.0);
    painter.setFont(font);
    painter.setPen(m_percentageColor);
    painter.drawText(QRectF(0, 0, tw, th), Qt::AlignLeft | Qt::AlignTop, text);
    painter.restore();
}

void ProgressImage::draw(QPainter &painter, const QRectF &target)
{
    // Picks up single colours stored since the last render.
    render();
    painter.drawImage(target, m_image);
}

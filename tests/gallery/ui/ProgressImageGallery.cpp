/*
 * Draws sample pictures of ProgressImage for the gallery: bars, pies and arcs at chosen sizes and
 * progress values. The entries' lambdas call shown(), which paints one image onto a canvas in the
 * window background colour, and picture() wraps that canvas in an item without a widget. The
 * registration is a namespace-scope constant, so the table is built during static initialisation,
 * while the drawing waits until a lambda is called.
 */
#include "Gallery.h"

#include "ui/Palette.h"
#include "ui/ProgressImage.h"

#include <QPainter>

namespace {

using Type = ProgressImage::ProgressType;

// The image on the window background, as a folder row shows it; `scale` pixels per point so that
// the small default sizes can be looked at closely.
// With the percentage on, the text gets a colour of its own here (white), so it shows over the
// filled part too; by default it has the bar's colour.
QImage shown(Type type, QSizeF size, double progress, bool percentage, double scale,
             QColor color = Palette::tertiaryLabelColor())
{
    // `size` is in points. The same `scale` goes to the image and to the target rectangle below,
    // so the two must be changed together.
    ProgressImage image(type, size);
    image.setDevicePixelRatio(scale);
    image.setColor(color);
    if (percentage)
        image.setPercentageColor(Qt::white);
    image.setProgress(progress);
    image.setShowPercentage(percentage);
    const QSizeF pixels = size * scale;
    // The extra 20 pixels leave a margin of 10 on each side: 24 × 16 at scale 4 is 96 × 64, on a
    // canvas of 116 × 84.
    QImage out(pixels.toSize() + QSize(20, 20), QImage::Format_ARGB32_Premultiplied);
    out.fill(Palette::windowBackgroundColor());
    QPainter painter(&out);
    // Drawing into a rectangle fits the whole image to it, whatever device pixel ratio the image
    // carries.
    painter.drawImage(QRectF(QPointF(10, 10), pixels), image.image());
    return out;
}

GalleryItem picture(QImage image)
{
    return GalleryItem{nullptr, std::move(image), {}};
}

// Being a namespace-scope object, it can be used by the lambdas below without a capture.
const QColor orange = QColor(0xff, 0x76, 0x01);

const GalleryRegistration progressImageRegistration{
        {QStringLiteral("ui"), QStringLiteral("ProgressImage"),
         QStringLiteral("horizontal 0.5, 24 × 16 at 4x"),
         QStringLiteral("Default size 24 × 16 (drawn 4x): the left half of a radius-5 bar, cut "
                        "straight, in the tertiary label colour"),
         [] {
             return picture(shown(Type::horizontal, {24, 16}, 0.5, false, 4));
         }},
        {QStringLiteral("ui"), QStringLiteral("ProgressImage"),
         QStringLiteral("horizontal 0.64 with percentage"),
         QStringLiteral("96 × 16 (drawn 2x): \"64%\" in the black weight (Arial Black where "
                        "installed), 8 px, centred"),
         [] {
             // The fill ends at 0.64 × 96 = 61.44 points, right of the centre at 48, so the
             // centred text lies largely over the orange.
             return picture(shown(Type::horizontal, {96, 16}, 0.64, true, 2, orange));
         }},
        {QStringLiteral("ui"), QStringLiteral("ProgressImage"),
         QStringLiteral("horizontal 1.0 with percentage, narrow"),
         QStringLiteral("24 × 16: too narrow for \"100%\", so \"100\""),
         [] {
             return picture(shown(Type::horizontal, {24, 16}, 1.0, true, 4, orange));
         }},
        {QStringLiteral("ui"), QStringLiteral("ProgressImage"),
         QStringLiteral("vertical 0.25 with percentage"),
         QStringLiteral("16 × 48: the bottom quarter filled; the number reads upwards"),
         [] {
             return picture(shown(Type::vertical, {16, 48}, 0.25, true, 4, orange));
         }},
        {QStringLiteral("ui"), QStringLiteral("ProgressImage"), QStringLiteral("pie 0.25"),
         QStringLiteral(
                 "32 × 32: twelve to three o'clock filled inside a full 2 px outline, a 1 px gap "
                 "between them"),
         [] {
             return picture(shown(Type::pie, {32, 32}, 0.25, false, 4, orange));
         }},
        {QStringLiteral("ui"), QStringLiteral("ProgressImage"),
         QStringLiteral("pie 0.7 with percentage"),
         QStringLiteral("48 × 48: \"70\" without a percent sign"),
         [] {
             // No colour is passed, so the pie keeps the tertiary label colour while the number is
             // white. The filled part spans 0.7 × 360 = 252°.
             return picture(shown(Type::pie, {48, 48}, 0.7, true, 3));
         }},
        {QStringLiteral("ui"), QStringLiteral("ProgressImage"), QStringLiteral("arc 1.0"),
         QStringLiteral("32 × 32: 270° from the lower left over the top to the lower right, 3 px, "
                        "round caps"),
         [] {
             return picture(shown(Type::arc, {32, 32}, 1.0, false, 4, orange));
         }},
        {QStringLiteral("ui"), QStringLiteral("ProgressImage"),
         QStringLiteral("arc 0.4 with percentage"),
         QStringLiteral("48 × 48: 108° from the lower left, and \"40\""),
         [] {
             // The sweep is a share of the 270° arc, not of a full circle: 0.4 × 270 = 108.
             return picture(shown(Type::arc, {48, 48}, 0.4, true, 3, orange));
         }},
};

} // namespace

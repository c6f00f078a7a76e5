/*
 * Paints three images for the gallery instead of showing widgets: the palette's colours with their
 * values, durations in the timer font, and a shape beside its tinted copy. Each function fills an
 * image with the window background, draws on it and returns it, and the registered lambda passes
 * it on in an item that has no widget. The background comes first because translucent colours can
 * be judged only against it.
 */
#include "Gallery.h"

#include "ui/Fonts.h"
#include "ui/ImageTint.h"
#include "ui/Palette.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>

namespace {

// Every palette colour as a swatch over the window background, with its name.
QImage paletteSwatches()
{
    const std::vector<std::pair<const char *, QColor>> colors{
            {"paletteAccent", Palette::paletteAccent()},
            {"paletteLabel", Palette::paletteLabel()},
            {"paletteSecondaryLabel", Palette::paletteSecondaryLabel()},
            {"paletteTertiaryLabel", Palette::paletteTertiaryLabel()},
            {"paletteSeparator", Palette::paletteSeparator()},
            {"paletteDisabledLabel", Palette::paletteDisabledLabel()},
            {"paletteSelectedText", Palette::paletteSelectedText()},
            {"paletteTextBackground", Palette::paletteTextBackground()},
            {"paletteDark222222", Palette::paletteDark222222()},
            {"paletteDark272727", Palette::paletteDark272727()},
            {"paletteDark333333", Palette::paletteDark333333()},
            {"paletteBlue116CD6", Palette::paletteBlue116CD6()},
            {"paletteGrayA5A5A5", Palette::paletteGrayA5A5A5()},
            {"paletteOrangeFF7601", Palette::paletteOrangeFF7601()},
            {"paletteGreen37B403", Palette::paletteGreen37B403()},
            {"paletteDark1D1D1D", Palette::paletteDark1D1D1D()},
            {"statusItemHighlightColor(dark)", Palette::statusItemHighlightColor(true)},
            {"statusItemHighlightColor(light)", Palette::statusItemHighlightColor(false)},
    };
    const int row = 22;
    // The height follows the list: 18 colours of 22 px plus a margin of 4 at the top and bottom
    // make 404. A colour added above gets its room without further changes.
    QImage image(320, int(colors.size()) * row + 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(Palette::windowBackgroundColor());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(Fonts::systemFont(12));
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const int y = 4 + int(i) * row;
        // The swatch is 4 px lower than its row, which leaves a gap to the next one. A translucent
        // colour is blended with the background here, so the swatch shows how it looks in use.
        painter.fillRect(QRect(8, y + 2, 40, row - 4), colors[i].second);
        painter.setPen(Palette::paletteLabel());
        painter.drawText(QRect(56, y, 260, row), Qt::AlignVCenter,
                         QString::fromLatin1(colors[i].first) + QStringLiteral("  ")
                                 + colors[i].second.name(QColor::HexArgb));
    }
    return image;
}

// Running durations in the timer font, one under the other with their right edges marked: a
// duration keeps its width whatever its digits.
QImage timerDigits()
{
    const QFont font = Fonts::timerFont(28, QFont::Light);
    const QFontMetricsF metrics(font);
    const QStringList texts{QStringLiteral("0:00:00"), QStringLiteral("1:11:11"),
                            QStringLiteral("8:47:59"), QStringLiteral("11:11:11")};
    // The 4 stands for the number of texts and must grow with the list. Four lines of 40 px and 24
    // for the caption make 184.
    QImage image(260, 4 * 40 + 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Palette::windowBackgroundColor());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font);
    for (int i = 0; i < texts.size(); ++i) {
        const double baseline = 36 + i * 40;
        // The mark is placed by the measured advance, not by the painted digits. The first three
        // texts have 7 characters and their marks line up if all digits are equally wide; the
        // fourth has 8, so its mark lies further to the right.
        const double width = metrics.horizontalAdvance(texts[i]);
        painter.setPen(Palette::paletteLabel());
        painter.drawText(QPointF(10, baseline), texts[i]);
        painter.setPen(Palette::paletteOrangeFF7601());
        painter.drawLine(QPointF(10 + width, baseline - 26), QPointF(10 + width, baseline + 4));
    }
    painter.setPen(Palette::paletteSecondaryLabel());
    painter.setFont(Fonts::systemFont(11));
    // QFontInfo reports the family that is really used, which can differ from the one requested
    // when that is not installed. The caption makes such a substitution visible.
    painter.drawText(QPointF(10, image.height() - 8), QFontInfo(font).family());
    return image;
}

// A folder-like shape (opaque, with a soft half-transparent edge) and its tinted copy.
QImage tintedSample()
{
    QImage shape(32, 24, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined content, so it is cleared before drawing. The transparent
    // surroundings are also what the tinting has to leave alone.
    shape.fill(Qt::transparent);
    {
        // The block ends the painter before the shape is read below, so that all drawing is
        // finished by the time it is copied and tinted.
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen is centred on the outline: its inner half lies over the grey fill, while the
        // outer 1 px has nothing behind it and stays half transparent. This is the edge whose
        // alpha the tinted copy has to keep.
        painter.setPen(QPen(QColor(255, 255, 255, 128), 2));
        painter.setBrush(QColor(200, 200, 200));
        painter.drawRoundedRect(QRectF(3, 5, 26, 16), 3, 3);
        painter.drawRect(QRectF(3, 3, 10, 4));
    }
    QImage image(100, 44, QImage::Format_ARGB32_Premultiplied);
    image.fill(Palette::windowBackgroundColor());
    QPainter painter(&image);
    painter.drawImage(QPointF(10, 10), shape);
    // The original covers x from 10 to 42 and the copy from 58 to 90, which leaves 16 px between
    // them and a margin of 10 on either side of the 100 px image.
    painter.drawImage(QPointF(58, 10), ImageTint::tinted(shape, QColor(QStringLiteral("#FF7B00"))));
    return image;
}

const GalleryRegistration paletteRegistration{
        {QStringLiteral("ui"), QStringLiteral("Palette"), QStringLiteral("colours"),
         QStringLiteral("Every palette colour over the window background, with its value: the "
                        "fixed dark values (#f3f3f3 label, white at 0x9a and 0x36)"),
         [] {
             return GalleryItem{nullptr, paletteSwatches(), {}};
         }},
        {QStringLiteral("ui"), QStringLiteral("Palette"), QStringLiteral("timer font"),
         QStringLiteral("Durations in the timer font (28 px light): the orange marks at their "
                        "right ends line up for 7-character texts"),
         [] {
             return GalleryItem{nullptr, timerDigits(), {}};
         }},
        {QStringLiteral("ui"), QStringLiteral("Palette"), QStringLiteral("tinted image"),
         QStringLiteral("A grey shape and its copy tinted #FF7B00: transparent stays "
                        "transparent, the soft edge keeps its alpha"),
         [] {
             return GalleryItem{nullptr, tintedSample(), {}};
         }},
};

} // namespace

#include "ui/Palette.h"

#include "platform/SystemColors.h"

#include <QApplication>
#include <QStyleFactory>

using platform::SystemColors;

namespace {

QColor fromRgba(platform::Rgba c)
{
    return QColor(c.red, c.green, c.blue, c.alpha);
}

} // namespace

QColor Palette::paletteLabel()
{
    return labelColor();
}

QColor Palette::paletteSecondaryLabel()
{
    return secondaryLabelColor();
}

QColor Palette::paletteSelectedText()
{
    return fromRgba(SystemColors::selectedControlText());
}

QColor Palette::paletteTextBackground()
{
    return fromRgba(SystemColors::textBackground());
}

QColor Palette::paletteDark222222()
{
    return QColor(0x22, 0x22, 0x22);
}

QColor Palette::paletteOrangeFF7601()
{
    return QColor(0xff, 0x76, 0x01);
}

QColor Palette::paletteBlue116CD6()
{
    return QColor(0x11, 0x6c, 0xd6);
}

QColor Palette::labelColor()
{
    return fromRgba(SystemColors::label());
}

QColor Palette::secondaryLabelColor()
{
    return fromRgba(SystemColors::secondaryLabel());
}

QColor Palette::tertiaryLabelColor()
{
    return fromRgba(SystemColors::tertiaryLabel());
}

QColor Palette::separatorColor()
{
    return fromRgba(SystemColors::separator());
}

QColor Palette::systemBlueColor()
{
    return fromRgba(SystemColors::systemBlue());
}

QColor Palette::alternateSelectedControlColor()
{
    return fromRgba(SystemColors::alternateSelectedControl());
}

QColor Palette::secondarySelectedControlColor()
{
    return fromRgba(SystemColors::secondarySelectedControl());
}

QColor Palette::windowBackgroundColor()
{
    return fromRgba(SystemColors::windowBackground());
}

QColor Palette::grayColor()
{
    return fromRgba(SystemColors::gray());
}

QColor Palette::withAlpha(const QColor &color, double alpha)
{
    QColor out = color;
    out.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return out;
}

QPalette Palette::darkPalette()
{
    const QColor window = windowBackgroundColor();
    const QColor base = fromRgba(SystemColors::controlBackground());
    // Palette roles are drawn without blending by some styles, so they get opaque colours: the
    // label colour over the window background.
    const QColor text(0xe0, 0xe0, 0xe0);
    const QColor disabledText(0x80, 0x80, 0x80);

    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window.lighter(110));
    palette.setColor(QPalette::ToolTipBase, window.lighter(130));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, disabledText);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window.lighter(120));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Light, window.lighter(150));
    palette.setColor(QPalette::Midlight, window.lighter(125));
    palette.setColor(QPalette::Mid, window.darker(120));
    palette.setColor(QPalette::Dark, window.darker(150));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, alternateSelectedControlColor());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, systemBlueColor());
    palette.setColor(QPalette::LinkVisited, systemBlueColor().darker(120));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    return palette;
}

void Palette::applyDarkAppearance(QApplication &application)
{
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    application.setPalette(darkPalette());
}

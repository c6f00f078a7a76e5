/*
 * Supplies the colours that controls draw with and installs the dark look on the application.
 * Colours come from three places: hex literals parsed here, PaletteColors, and SystemColors, the
 * last two converted through fromRgba(). darkPalette() assembles system colours and a few fixed
 * greys into a QPalette, and applyDarkAppearance() hands it to the application and to the tool
 * tips. The functions keep no state apart from the cached hex colours.
 */
#include "ui/Palette.h"

#include "platform/PaletteColors.h"
#include "platform/SystemColors.h"
#include "ui/ColorManipulation.h"
#include "ui/DarkStyle.h"

#include <QApplication>
#include <QToolTip>

using platform::PaletteColors;
using platform::SystemColors;

namespace {

// Bridges the platform layer's colour struct to QColor, alpha included, so translucent colours
// stay translucent.
QColor fromRgba(platform::Rgba c)
{
    return QColor(c.red, c.green, c.blue, c.alpha);
}

} // namespace

QColor Palette::paletteAccent()
{
    // Parsed on the first call and kept; later calls return a copy. The other hex colours below
    // work the same way.
    static const QColor color = ColorManipulation::fromHex(QStringLiteral("#116cd6"));
    return color;
}

QColor Palette::paletteLabel()
{
    return fromRgba(PaletteColors::label());
}

QColor Palette::paletteSecondaryLabel()
{
    return fromRgba(PaletteColors::secondaryLabel());
}

QColor Palette::paletteTertiaryLabel()
{
    return fromRgba(PaletteColors::tertiaryLabel());
}

QColor Palette::paletteSeparator()
{
    // withAlpha() replaces the label's alpha rather than multiplying it, so the result is 0.07
    // whatever alpha the label has.
    return withAlpha(paletteLabel(), 0.07);
}

QColor Palette::paletteDisabledLabel()
{
    // Comes from SystemColors, unlike the palette labels above, so a change to
    // PaletteColors::secondaryLabel() does not reach disabled labels.
    return secondaryLabelColor();
}

QColor Palette::paletteSelectedText()
{
    return QColor(Qt::white);
}

QColor Palette::paletteTextBackground()
{
    return withAlpha(QColor(Qt::black), 0.8);
}

QColor Palette::paletteDark222222()
{
    static const QColor color = ColorManipulation::fromHex(QStringLiteral("#222222"));
    return color;
}

QColor Palette::paletteDark272727()
{
    static const QColor color = ColorManipulation::fromHex(QStringLiteral("#272727"));
    return color;
}

QColor Palette::paletteDark333333()
{
    static const QColor color = ColorManipulation::fromHex(QStringLiteral("#333333"));
    return color;
}

QColor Palette::paletteBlue116CD6()
{
    // The same value as paletteAccent() but a literal of its own: changing one leaves the other as
    // it is.
    static const QColor color = ColorManipulation::fromHex(QStringLiteral("#116cd6"));
    return color;
}

QColor Palette::paletteGrayA5A5A5()
{
    static const QColor color = ColorManipulation::fromHex(QStringLiteral("#a5a5a5"));
    return color;
}

QColor Palette::paletteOrangeFF7601()
{
    static const QColor color = ColorManipulation::fromHex(QStringLiteral("#ff7601"));
    return color;
}

QColor Palette::paletteGreen37B403()
{
    static const QColor color = ColorManipulation::fromHex(QStringLiteral("#37b403"));
    return color;
}

QColor Palette::paletteDark1D1D1D()
{
    static const QColor color = ColorManipulation::fromHex(QStringLiteral("#1d1d1d"));
    return color;
}

QColor Palette::adjustedForDarkMode(const QColor &color, bool darkMode)
{
    // Tested before the shading, so an unset colour gives white for both kinds of bar.
    if (!color.isValid())
        return QColor(Qt::white);
    return darkMode ? ColorManipulation::darker(color, 0.1)
                    : ColorManipulation::lighter(color, 0.1);
}

QColor Palette::statusItemHighlightColor(bool darkMode)
{
    // Shading comes first and saturation is raised on its result. The accent is fixed, so there
    // are just two possible results, one for each value of darkMode.
    const QColor accent = paletteAccent();
    const QColor shaded = darkMode ? ColorManipulation::darker(accent, 0.2)
                                   : ColorManipulation::lighter(accent, 0.2);
    return ColorManipulation::saturated(shaded, 0.3);
}

QColor Palette::labelColor()
{
    // Read from SystemColors on each call, with nothing cached here; the same goes for the system
    // colours that follow.
    return fromRgba(SystemColors::label());
}

QColor Palette::selectedControlTextColor()
{
    return fromRgba(SystemColors::selectedControlText());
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
    // Clamped because setAlphaF() takes values from 0 to 1 only: 1.5 becomes fully opaque, -0.2
    // fully transparent. An alpha of 0.8 is 204 on the 0 to 255 scale.
    out.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return out;
}

QPalette Palette::darkPalette()
{
    // The button, tool tip, bevel and alternate row shades below are derived from this colour, so
    // changing it moves them together.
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
    // The factors are percentages of the colour's HSV value: lighter(110) multiplies it by 1.1,
    // darker(120) divides it by 1.2.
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
    // The calls above name no colour group and so set all groups. This loop must come after them,
    // or they would overwrite the disabled text colours.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    return palette;
}

void Palette::applyDarkAppearance(QApplication &application)
{
    // Fusion, with Qt's own controls drawn in the kit's look.
    QApplication::setStyle(new DarkStyle);
    // QToolTip holds a separate palette, so a change to darkPalette() reaches both only through
    // these two calls.
    application.setPalette(darkPalette());
    // Tool tips keep the desktop theme's palette of their own (light on most desktops) unless
    // told otherwise.
    QToolTip::setPalette(darkPalette());
}

void Palette::setTextColor(QWidget *widget, const QColor &color)
{
    // Works on a copy of the widget's palette, so its other roles keep their colours. WindowText
    // is the role a QLabel draws with by default; it is set for all groups, so a disabled widget
    // shows this colour too.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

#pragma once

#include <QColor>
#include <QString>

// Colours from hex strings and their lighter, darker and more saturated variants: the small
// colour arithmetic the palette and the task colours build on. The variants work on the HSL
// scale, move one component by an amount and clamp it to 0 to 1; hue and alpha are kept.
class ColorManipulation
{
public:
    // "#RRGGBB" or "RRGGBB"; with eight or more characters (after trimming) the last two hex
    // digits are the alpha ("#RRGGBBAA"). Leading hex digits are read as far as they go; a
    // string that starts with none gives opaque black.
    static QColor fromHex(const QString &hex);

    // Lightness plus or minus `amount`.
    static QColor lighter(const QColor &color, double amount);
    static QColor darker(const QColor &color, double amount);
    // Saturation plus `amount`.
    static QColor saturated(const QColor &color, double amount);
};

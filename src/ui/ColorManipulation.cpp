/*
 * Reads colours from hex text and shifts one HSL component of a colour. The three variants share
 * one helper, which clamps the result and converts it back to RGB.
 */
#include "ui/ColorManipulation.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

int hexDigit(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    // Tells fromHex to stop reading at this character.
    return -1;
}

enum class Component { lightness, saturation };

QColor shifted(const QColor &color, Component component, double amount)
{
    const QColor hsl = color.toHsl();
    // An achromatic colour has no hue (-1): it keeps hue 0, where saturation 0 leaves it grey.
    const float hue = std::max(0.0f, hsl.hslHueF());
    float saturation = hsl.hslSaturationF();
    float lightness = hsl.lightnessF();
    // The reference picks which of the two locals changes; the other goes back unaltered.
    // Lightness 0.9 plus 0.2 is clamped to 1.
    float &value = component == Component::lightness ? lightness : saturation;
    value = static_cast<float>(std::clamp(value + amount, 0.0, 1.0));
    return QColor::fromHslF(hue, saturation, lightness, hsl.alphaF()).toRgb();
}

} // namespace

QColor ColorManipulation::fromHex(const QString &hex)
{
    const QString trimmed = hex.trimmed();
    qsizetype i = trimmed.startsWith(QLatin1Char('#')) ? 1 : 0;
    std::uint64_t value = 0;
    bool scanned = false;
    for (; i < trimmed.size(); ++i) {
        const int digit = hexDigit(trimmed.at(i));
        if (digit < 0)
            break;
        scanned = true;
        // Too many digits saturate, as a scanner of 64-bit numbers does.
        value = value > (std::numeric_limits<std::uint64_t>::max() >> 4)
                ? std::numeric_limits<std::uint64_t>::max()
                : (value << 4) | std::uint64_t(digit);
    }
    if (!scanned)
        return QColor(0, 0, 0);
    // For "#FF8000" the value is 0xFF8000: shift 16 gives 255, shift 8 gives 128 and shift 0 gives
    // 0.
    const auto byte = [value](int shift) { return int((value >> shift) & 0xff); };
    // The length includes the "#": "#RRGGBB" has seven characters and stays opaque. "#11223344"
    // has nine, so red is 0x11 and alpha 0x44.
    if (trimmed.size() >= 8)
        return QColor(byte(24), byte(16), byte(8), byte(0));
    return QColor(byte(16), byte(8), byte(0));
}

QColor ColorManipulation::lighter(const QColor &color, double amount)
{
    return shifted(color, Component::lightness, amount);
}

QColor ColorManipulation::darker(const QColor &color, double amount)
{
    return shifted(color, Component::lightness, -amount);
}

QColor ColorManipulation::saturated(const QColor &color, double amount)
{
    return shifted(color, Component::saturation, amount);
}

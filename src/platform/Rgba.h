#pragma once

#include <QString>

#include <cstdint>

namespace platform {

// A colour as red, green, blue and alpha bytes, for code below the GUI layer (the model's rich
// texts); widgets turn it into a QColor.
struct Rgba
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;

    constexpr bool operator==(const Rgba &) const = default;

    // The same colour with alpha `alpha` (0 to 1, rounded to the nearest byte).
    constexpr Rgba withAlpha(double alpha) const
    {
        const double clamped = alpha < 0.0 ? 0.0 : (alpha > 1.0 ? 1.0 : alpha);
        return {red, green, blue, static_cast<std::uint8_t>(clamped * 255.0 + 0.5)};
    }

    // "#AARRGGBB": the form both QColor and the CSS of Qt's rich text read with alpha.
    QString name() const
    {
        return QStringLiteral("#%1%2%3%4")
                .arg(uint(alpha), 2, 16, QLatin1Char('0'))
                .arg(uint(red), 2, 16, QLatin1Char('0'))
                .arg(uint(green), 2, 16, QLatin1Char('0'))
                .arg(uint(blue), 2, 16, QLatin1Char('0'));
    }
};

} // namespace platform

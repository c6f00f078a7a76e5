#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace tikora::test {

// The widget and its children as they paint themselves, over an opaque backdrop.
inline QImage render(QWidget &widget, const QColor &backdrop = Qt::black)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(backdrop);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// `color` with alpha, as it shows over an opaque backdrop.
inline QColor over(const QColor &color, const QColor &backdrop)
{
    const double a = color.alphaF();
    const auto mixed = [a](int top, int bottom) {
        return static_cast<int>(top * a + bottom * (1.0 - a) + 0.5);
    };
    return QColor(mixed(color.red(), backdrop.red()), mixed(color.green(), backdrop.green()),
                  mixed(color.blue(), backdrop.blue()));
}

inline ::testing::AssertionResult sameColor(const QColor &actual, const QColor &expected,
                                            int tolerance = 2)
{
    const bool close = std::abs(actual.red() - expected.red()) <= tolerance
            && std::abs(actual.green() - expected.green()) <= tolerance
            && std::abs(actual.blue() - expected.blue()) <= tolerance
            && std::abs(actual.alpha() - expected.alpha()) <= tolerance;
    if (close)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
            << "colour " << actual.name(QColor::HexArgb).toStdString() << " is not "
            << expected.name(QColor::HexArgb).toStdString();
}

// Whether some pixel inside `area` has the colour (exactly, give or take rounding): text and
// silhouettes are antialiased at their edges, but their cores show the colour itself.
inline bool containsColor(const QImage &image, const QRect &area, const QColor &color,
                          int tolerance = 2)
{
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (sameColor(image.pixelColor(x, y), color, tolerance))
                return true;
    return false;
}

} // namespace tikora::test

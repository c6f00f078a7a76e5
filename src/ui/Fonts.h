#pragma once

#include <QFont>
#include <QString>

// Fonts by the sizes and weights the windows ask for. Sizes are in pixels: a size the windows
// give in points is laid out as that many device-independent pixels, so text keeps its
// proportions to the controls around it.
class Fonts
{
public:
    // The size of ordinary control text.
    static constexpr double systemFontSize = 13.0;

    // The desktop's general font at the size and weight.
    static QFont systemFont(double pixelSize = systemFontSize,
                            QFont::Weight weight = QFont::Normal);
    // The named family at the size and weight when it is installed; otherwise the system font of
    // the same size and weight, so a heavy face stays heavy.
    static QFont namedFont(const QString &family, double pixelSize, QFont::Weight weight);
    static bool hasFamily(const QString &family);
};

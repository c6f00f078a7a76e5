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

    // The font of running durations: the system font at the size and weight when all its digits
    // are equally wide, else the first installed fallback family (DejaVu Sans, from the Debian
    // fonts the application depends on) whose digits are. Kerning is off, so a changing digit
    // never moves the text after it: a running duration keeps its place and width.
    static QFont timerFont(double pixelSize, QFont::Weight weight = QFont::Normal);
    // Whether every digit 0 to 9 has the same advance in the font.
    static bool hasTabularDigits(const QFont &font);
};

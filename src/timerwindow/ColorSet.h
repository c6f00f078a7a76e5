#pragma once

#include <QColor>

// One task colour: the colour itself and the alpha it is drawn with as a dimmed background.
struct ColorSet
{
    QColor baseColor;
    float dimmedColorAlpha = 0.0f;
};

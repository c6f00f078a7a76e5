#pragma once

#include <QColor>

#include <array>

// One task colour: the colour itself and the alpha it is drawn with as a dimmed background.
//
// The nineteen task colour sets are fixed data that every node's colour number indexes, so they
// live here with the nodes; ColorSetManager hands them out to new nodes in its rotation.
struct ColorSet
{
    static constexpr int taskColorSetCount = 19;

    QColor baseColor;
    float dimmedColorAlpha = 0.0f;

    // The task colour sets, index = colour number.
    static const std::array<ColorSet, taskColorSetCount> &taskColorSets();
    // Where no node applies: a light grey.
    static const ColorSet &defaultColorSet();
    // The set of a colour number; the default set for a number outside the table (a damaged
    // backup or import), so that a stored number never indexes past it.
    static const ColorSet &forColorId(int colorId);
};

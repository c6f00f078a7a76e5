/*
 * Holds the fixed colour table, built on first use, and looks colour numbers up in it, answering
 * with a light grey for those outside.
 */
#include "model/ColorSet.h"

#include <QString>

namespace {

ColorSet makeColorSet(const char *hex, float alpha)
{
    return ColorSet{QColor(QString::fromLatin1(hex)), alpha};
}

} // namespace

const std::array<ColorSet, ColorSet::taskColorSetCount> &ColorSet::taskColorSets()
{
    // The position is the colour number, so moving an entry recolours the nodes that carry its
    // number. With fewer than nineteen entries the array would still compile, leaving the last
    // ones with an invalid colour.
    static const std::array<ColorSet, taskColorSetCount> sets{
            makeColorSet("#FF0050", 0.3f),    makeColorSet("#FF7B00", 0.25f),
            makeColorSet("#FFF002", 0.175f),  makeColorSet("#95FF00", 0.175f),
            makeColorSet("#00C35C", 0.2875f), makeColorSet("#00D9D8", 0.2375f),
            makeColorSet("#1E8DE8", 0.25f),   makeColorSet("#A243FF", 0.2375f),
            makeColorSet("#FF00DC", 0.2375f), makeColorSet("#FF6E77", 0.2375f),
            makeColorSet("#FFB87B", 0.2f),    makeColorSet("#E0FF91", 0.183f),
            makeColorSet("#BAFF79", 0.1625f), makeColorSet("#74FF9E", 0.2f),
            makeColorSet("#AAFFFF", 0.1875f), makeColorSet("#6DB9FF", 0.2125f),
            makeColorSet("#BB75FF", 0.225f),  makeColorSet("#FF77ED", 0.2125f),
            makeColorSet("#A3A2A3", 0.3f)};
    return sets;
}

const ColorSet &ColorSet::defaultColorSet()
{
    static const ColorSet set = makeColorSet("#d8d8d8", 0.2f);
    return set;
}

const ColorSet &ColorSet::forColorId(int colorId)
{
    // Number 18 gives the last entry, #A3A2A3; 19 and -1 give the default.
    if (colorId < 0 || colorId >= taskColorSetCount)
        return defaultColorSet();
    return taskColorSets()[static_cast<std::size_t>(colorId)];
}

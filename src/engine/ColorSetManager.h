#pragma once

#include "model/ColorSet.h"

#include <QList>

#include <array>
#include <cstdint>
#include <utility>

// The nineteen task colour sets (the model's ColorSet table), indexed by a node's colour number,
// and the rotation that gives each new node the next colour. The position in the rotation
// survives restarts in the user defaults, written by the settings' writer thread: a node made
// by hand never waits for the disk, and a power cut at worst hands a colour out again.
class ColorSetManager
{
public:
    // While one lives, the colours handed out advance the rotation in memory only; the end of
    // the outermost one writes the position once. For work that makes many nodes at once (an
    // import of thousands of new tasks would otherwise write the settings for each).
    class Batch
    {
    public:
        Batch();
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;
    };

    static constexpr int colorSetCount = ColorSet::taskColorSetCount;
    static constexpr std::int16_t jiraColorId = 18;

    static ColorSetManager &shared();
    // Forgets the shared instance, so that the next shared() reads the counter anew (tests).
    static void resetShared();

    const ColorSet &defaultColorSet() const { return ColorSet::defaultColorSet(); }
    const std::array<ColorSet, colorSetCount> &_colorSets() const
    {
        return ColorSet::taskColorSets();
    }
    const std::array<int, colorSetCount> &_initiationSorting() const { return m_initiationSorting; }
    int _initiationCounter() const { return m_initiationCounter; }

    // The colour set for a new node and its colour number; advances the rotation and stores it
    // (in the background; at the end of the batch while one lives).
    std::pair<ColorSet, std::int16_t> nextColorSet();
    // The base colours in colour-number order, for the colour picker.
    QList<QColor> baseColors() const;
    // The colour set of a colour number; the default set for a number outside the table (a
    // damaged backup or import).
    const ColorSet &colorSet(int colorId) const;

private:
    ColorSetManager();

    std::array<int, colorSetCount> m_initiationSorting;
    int m_initiationCounter = 0;
};

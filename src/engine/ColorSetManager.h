#pragma once

#include "model/ColorSet.h"
#include "platform/UserDefaults.h"

#include <QList>

#include <array>
#include <cstdint>
#include <utility>

// The nineteen task colour sets (the model's ColorSet table), indexed by a node's colour number,
// and the rotation that gives each new node the next colour. The position in the rotation
// survives restarts in the user defaults, written by the settings' writer thread (for work that
// makes many nodes at once, once when it is done): a node made by hand never waits for the disk,
// and a power cut at worst hands a colour out again.
class ColorSetManager
{
public:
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
    // as `write` asks (Write::later: the caller writes the settings once it has made its nodes).
    std::pair<ColorSet, std::int16_t>
    nextColorSet(platform::UserDefaults::Write write = platform::UserDefaults::Write::inBackground);
    // Moves the rotation back by `turns` colours handed out: for work that made nodes and then
    // kept none of them (a failed or cancelled import), so the next node gets the colour it
    // would have had.
    void takeBack(qint64 turns);
    // The base colours in colour-number order, for the colour picker.
    QList<QColor> baseColors() const;
    // The colour set of a colour number; the default set for a number outside the table (a
    // damaged backup or import).
    const ColorSet &colorSet(int colorId) const;

private:
    ColorSetManager();
    void moveRotation(qint64 steps, platform::UserDefaults::Write write);

    std::array<int, colorSetCount> m_initiationSorting;
    int m_initiationCounter = 0;
};

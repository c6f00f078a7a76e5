/*
 * Holds the fixed table of task colours and hands them out in rotation. A colour id is an index
 * into that table, and colorSet() turns it back into a colour. nextColorSet() walks a separate
 * order list with a counter kept in the user defaults, so the rotation continues after a restart.
 */
#include "timerwindow/ColorSetManager.h"

#include "platform/UserDefaults.h"

#include <memory>

namespace {

const QString counterKey = QStringLiteral("RVColorSetManager.initiationCounter");

std::unique_ptr<ColorSetManager> &sharedInstance()
{
    static std::unique_ptr<ColorSetManager> instance;
    return instance;
}

ColorSet makeColorSet(const char *hex, float alpha)
{
    return ColorSet{QColor(QString::fromLatin1(hex)), alpha};
}

} // namespace

ColorSetManager &ColorSetManager::shared()
{
    auto &instance = sharedInstance();
    if (!instance)
        instance.reset(new ColorSetManager);
    return *instance;
}

// References obtained from shared() or colorSet() dangle after this. The next shared() builds a
// new manager, which reads the counter from the defaults again.
void ColorSetManager::resetShared()
{
    sharedInstance().reset();
}

// Position in the colour table is the id tasks refer to, so reordering it would recolour existing
// tasks. The sorting list names each id from 0 to 18 once and can be reordered freely, provided it
// stays a permutation.
ColorSetManager::ColorSetManager()
    : m_defaultColorSet(makeColorSet("#d8d8d8", 0.2f)),
      m_colorSets{makeColorSet("#FF0050", 0.3f),    makeColorSet("#FF7B00", 0.25f),
                  makeColorSet("#FFF002", 0.175f),  makeColorSet("#95FF00", 0.175f),
                  makeColorSet("#00C35C", 0.2875f), makeColorSet("#00D9D8", 0.2375f),
                  makeColorSet("#1E8DE8", 0.25f),   makeColorSet("#A243FF", 0.2375f),
                  makeColorSet("#FF00DC", 0.2375f), makeColorSet("#FF6E77", 0.2375f),
                  makeColorSet("#FFB87B", 0.2f),    makeColorSet("#E0FF91", 0.183f),
                  makeColorSet("#BAFF79", 0.1625f), makeColorSet("#74FF9E", 0.2f),
                  makeColorSet("#AAFFFF", 0.1875f), makeColorSet("#6DB9FF", 0.2125f),
                  makeColorSet("#BB75FF", 0.225f),  makeColorSet("#FF77ED", 0.2125f),
                  makeColorSet("#A3A2A3", 0.3f)},
      m_initiationSorting{5, 0, 3, 7, 2, 4, 6, 1, 8, 14, 9, 12, 16, 11, 13, 15, 10, 17, 18}
{
    // The range is checked on the 64-bit value, before it is narrowed to int.
    const qint64 stored = platform::UserDefaults::standard().integerForKey(counterKey);
    // A counter edited out of range starts the rotation from its beginning.
    m_initiationCounter = stored >= 0 && stored < colorSetCount ? static_cast<int>(stored) : 0;
}

std::pair<ColorSet, std::int16_t> ColorSetManager::nextColorSet()
{
    // With the counter at 0 this picks id 5, #00D9D8; the next call picks id 0, #FF0050.
    const int colorId = m_initiationSorting[static_cast<std::size_t>(m_initiationCounter)];
    m_initiationCounter = (m_initiationCounter + 1) % colorSetCount;
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setValue(counterKey, m_initiationCounter);
    defaults.synchronize();
    return {m_colorSets[static_cast<std::size_t>(colorId)], static_cast<std::int16_t>(colorId)};
}

QList<QColor> ColorSetManager::baseColors() const
{
    QList<QColor> colors;
    for (const ColorSet &set : m_colorSets)
        colors.append(set.baseColor);
    return colors;
}

// An id outside the table, such as -1, gives the default grey instead of failing.
const ColorSet &ColorSetManager::colorSet(int colorId) const
{
    if (colorId < 0 || colorId >= colorSetCount)
        return m_defaultColorSet;
    return m_colorSets[static_cast<std::size_t>(colorId)];
}

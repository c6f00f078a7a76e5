/*
 * Hands out task colours in a fixed mixed order and remembers the place in that order across
 * launches. m_initiationCounter is a position in m_initiationSorting, not a colour number;
 * nextColorSet looks the colour up there and then steps on. Both directions go through
 * moveRotation, which wraps the position and stores it.
 */
#include "engine/ColorSetManager.h"

#include "engine/SharedInstance.h"
#include "platform/UserDefaults.h"


namespace {

const QString counterKey = QStringLiteral("RVColorSetManager.initiationCounter");

} // namespace

ColorSetManager &ColorSetManager::shared()
{
    auto &instance = sharedInstanceSlot<ColorSetManager>();
    if (!instance)
        instance.reset(new ColorSetManager);
    return *instance;
}

void ColorSetManager::resetShared()
{
    sharedInstanceSlot<ColorSetManager>().reset();
}

ColorSetManager::ColorSetManager()
    : m_initiationSorting{5, 0, 3, 7, 2, 4, 6, 1, 8, 14, 9, 12, 16, 11, 13, 15, 10, 17, 18}
{
    const qint64 stored = platform::UserDefaults::standard().integerForKey(counterKey);
    // A counter edited out of range starts the rotation from its beginning.
    m_initiationCounter = stored >= 0 && stored < colorSetCount ? static_cast<int>(stored) : 0;
}

std::pair<ColorSet, std::int16_t> ColorSetManager::nextColorSet(platform::UserDefaults::Write write)
{
    // Read before the rotation moves, as the counter points at the colour to hand out next.
    const int colorId = m_initiationSorting[static_cast<std::size_t>(m_initiationCounter)];
    moveRotation(1, write);
    return {ColorSet::forColorId(colorId), static_cast<std::int16_t>(colorId)};
}

void ColorSetManager::takeBack(qint64 turns)
{
    // Whole rounds cancel out: taking back 20 turns moves the position back by 1.
    moveRotation(-(turns % colorSetCount), platform::UserDefaults::Write::inBackground);
}

void ColorSetManager::moveRotation(qint64 steps, platform::UserDefaults::Write write)
{
    const qint64 moved = (m_initiationCounter + steps) % colorSetCount;
    // The remainder of a negative number is negative in C++, so it is lifted back into range:
    // position 1 less 3 steps gives -2, which becomes 17. Going forward, 18 plus 1 wraps to 0.
    m_initiationCounter = static_cast<int>(moved < 0 ? moved + colorSetCount : moved);
    platform::UserDefaults::standard().setValue(counterKey, m_initiationCounter, write);
}

QList<QColor> ColorSetManager::baseColors() const
{
    QList<QColor> colors;
    for (const ColorSet &set : ColorSet::taskColorSets())
        colors.append(set.baseColor);
    return colors;
}

const ColorSet &ColorSetManager::colorSet(int colorId) const
{
    return ColorSet::forColorId(colorId);
}

#include "engine/ColorSetManager.h"

#include "engine/SharedInstance.h"
#include "platform/UserDefaults.h"

#include <memory>
#include <utility>

namespace {

const QString counterKey = QStringLiteral("RVColorSetManager.initiationCounter");

int colorBatches = 0;
// The rotation moved while a batch lived: its end has the position written.
bool batchedCounterWaits = false;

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

ColorSetManager::Batch::Batch()
{
    ++colorBatches;
}

ColorSetManager::Batch::~Batch()
{
    if (--colorBatches != 0 || !std::exchange(batchedCounterWaits, false))
        return;
    platform::UserDefaults::standard().synchronizeInBackground();
}

std::pair<ColorSet, std::int16_t> ColorSetManager::nextColorSet()
{
    const int colorId = m_initiationSorting[static_cast<std::size_t>(m_initiationCounter)];
    m_initiationCounter = (m_initiationCounter + 1) % colorSetCount;
    using Write = platform::UserDefaults::Write;
    const bool batched = colorBatches > 0;
    platform::UserDefaults::standard().setValue(counterKey, m_initiationCounter,
                                                batched ? Write::later : Write::inBackground);
    batchedCounterWaits = batchedCounterWaits || batched;
    return {ColorSet::forColorId(colorId), static_cast<std::int16_t>(colorId)};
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

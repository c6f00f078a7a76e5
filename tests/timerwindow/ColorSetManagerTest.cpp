#include "engine/ColorSetManager.h"

#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

using platform::UserDefaults;

namespace {

const QString counterKey = QStringLiteral("RVColorSetManager.initiationCounter");

class ColorSetManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaults::standard().removeObject(counterKey);
        relaunch();
    }
    static void relaunch()
    {
        ColorSetManager::resetShared();
        UserDefaults::resetStandard();
    }
};

} // namespace

TEST_F(ColorSetManagerTest, RotationStartsAt5AndSurvivesRelaunches)
{
    std::vector<int> handedOut;
    for (int i = 0; i < 3; ++i)
        handedOut.push_back(ColorSetManager::shared().nextColorSet().second);
    EXPECT_EQ(handedOut, (std::vector<int>{5, 0, 3}));
    EXPECT_EQ(UserDefaults::standard().integerForKey(counterKey), 3);

    relaunch(); // the rotation goes on where it stopped
    const auto [set, colorId] = ColorSetManager::shared().nextColorSet();
    EXPECT_EQ(colorId, 7);
    EXPECT_EQ(set.baseColor, QColor(QStringLiteral("#A243FF")));
    EXPECT_FLOAT_EQ(set.dimmedColorAlpha, 0.2375f);
}

TEST_F(ColorSetManagerTest, WrapsAfterTheLastColourAndRepairsABadCounter)
{
    UserDefaults::standard().setValue(counterKey, 18);
    relaunch();
    EXPECT_EQ(ColorSetManager::shared().nextColorSet().second, 18);
    EXPECT_EQ(UserDefaults::standard().integerForKey(counterKey), 0);
    EXPECT_EQ(ColorSetManager::shared().nextColorSet().second, 5);

    UserDefaults::standard().setValue(counterKey, 40); // an edited defaults file
    relaunch();
    EXPECT_EQ(ColorSetManager::shared().nextColorSet().second, 5);
}

TEST_F(ColorSetManagerTest, TablesAndLookups)
{
    const ColorSetManager &manager = ColorSetManager::shared();
    const QList<QColor> colors = manager.baseColors();
    ASSERT_EQ(colors.size(), 19);
    EXPECT_EQ(colors[0], QColor(QStringLiteral("#FF0050")));
    EXPECT_EQ(colors[18], QColor(QStringLiteral("#A3A2A3")));
    std::array<int, 19> sorted = manager._initiationSorting();
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i); // a permutation of the colour numbers
    EXPECT_EQ(manager.colorSet(-1).baseColor, QColor(QStringLiteral("#d8d8d8")));
    EXPECT_EQ(&manager.colorSet(19), &manager.defaultColorSet());
}

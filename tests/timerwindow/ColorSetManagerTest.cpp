#include "engine/ColorSetManager.h"

#include "platform/UserDefaults.h"

#include <QFile>

#include <gtest/gtest.h>

#include <optional>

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

namespace {

// The write calls this thread has made (the kernel's count, /proc/thread-self/io).
qint64 writesOfThisThread()
{
    QFile io(QStringLiteral("/proc/thread-self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("syscw:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

} // namespace

// A new node's colour never waits for the disk on the caller's thread (the main thread): the
// settings' writer thread writes the rotation's position. Many colours handed out in a batch
// (an import of thousands of new tasks) write the settings once, at its end. Either way the
// rotation goes on after a relaunch where it stopped.
TEST_F(ColorSetManagerTest, TheRotationIsWrittenOffTheCallersThreadAndOnceForABatch)
{
    const struct
    {
        const char *name;
        int colors;
        bool batched;
    } cases[] = {{"one at a time", 3, false}, {"an import's batch", 2000, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaults::standard().removeObject(counterKey);
        relaunch();
        ColorSetManager &manager = ColorSetManager::shared();
        const quint64 writesBefore = UserDefaults::standard().writeCount();
        const qint64 syscallsBefore = writesOfThisThread();
        ASSERT_GE(syscallsBefore, 0) << "no /proc/thread-self/io";
        {
            std::optional<UserDefaults::Batch> batch;
            if (c.batched)
                batch.emplace(UserDefaults::standard(), UserDefaults::Write::inBackground);
            for (int i = 0; i < c.colors; ++i)
                manager.nextColorSet();
            if (c.batched) {
                EXPECT_EQ(UserDefaults::standard().writeCount(), writesBefore);
            }
        }
        EXPECT_EQ(writesOfThisThread(), syscallsBefore) << "the caller's thread wrote";
        const quint64 writes = UserDefaults::standard().writeCount() - writesBefore;
        if (c.batched) {
            EXPECT_EQ(writes, 1U);
        } else {
            EXPECT_GE(writes, 1U);
        }
        relaunch();
        EXPECT_EQ(UserDefaults::standard().integerForKey(counterKey), c.colors % 19);
    }
}

/*
 * Pins the task colours to a fixed table and checks how a colour number leads to one of them. The
 * first test compares the palette entry by entry, along with the lookup by number and the default
 * colour. The second goes through a task and covers numbers outside the palette.
 */
#include "ModelFixture.h"

#include "model/ColorSet.h"

using tikora::test::ModelFixture;

// The task colours as the nodes show them, entry by entry.
TEST(ColorSet, TaskColourTable)
{
    struct Entry
    {
        int colorId;
        const char *baseColor;
        float dimmedColorAlpha;
    };
    const Entry table[] = {
            {0, "#FF0050", 0.3f},     {1, "#FF7B00", 0.25f},   {2, "#FFF002", 0.175f},
            {3, "#95FF00", 0.175f},   {4, "#00C35C", 0.2875f}, {5, "#00D9D8", 0.2375f},
            {6, "#1E8DE8", 0.25f},    {7, "#A243FF", 0.2375f}, {8, "#FF00DC", 0.2375f},
            {9, "#FF6E77", 0.2375f},  {10, "#FFB87B", 0.2f},   {11, "#E0FF91", 0.183f},
            {12, "#BAFF79", 0.1625f}, {13, "#74FF9E", 0.2f},   {14, "#AAFFFF", 0.1875f},
            {15, "#6DB9FF", 0.2125f}, {16, "#BB75FF", 0.225f}, {17, "#FF77ED", 0.2125f},
            {18, "#A3A2A3", 0.3f},
    };
    // Stops the test on a mismatch, because the loop uses each number from 0 to 18 as an index
    // into the palette.
    ASSERT_EQ(ColorSet::taskColorSets().size(), std::size(table));
    for (const Entry &entry : table) {
        SCOPED_TRACE(entry.colorId);
        const ColorSet &set = ColorSet::taskColorSets()[static_cast<std::size_t>(entry.colorId)];
        const QColor expected(QString::fromLatin1(entry.baseColor));
        EXPECT_EQ(set.baseColor.rgba(), expected.rgba()); // opaque RGB
        EXPECT_EQ(set.dimmedColorAlpha, entry.dimmedColorAlpha);
        // Compares addresses: the lookup must return the palette's own entry, not an equal copy.
        EXPECT_EQ(&ColorSet::forColorId(entry.colorId), &set);
    }
    EXPECT_EQ(ColorSet::defaultColorSet().baseColor.rgba(), QColor(0xd8, 0xd8, 0xd8).rgba());
    EXPECT_EQ(ColorSet::defaultColorSet().dimmedColorAlpha, 0.2f);
}

using NodeColorTest = ModelFixture;

TEST_F(NodeColorTest, ANodeShowsTheBaseColourOfItsNumber)
{
    Task *task = makeTask("Task");
    // 0 and 18 are the ends of the palette, 19 and -1 the first numbers beyond them.
    const std::pair<std::int16_t, QColor> cases[] = {
            {0, QColor(0xFF, 0x00, 0x50)},
            {18, QColor(0xA3, 0xA2, 0xA3)},
            {19, QColor(0xd8, 0xd8, 0xd8)}, // from a damaged backup: the default colour
            {-1, QColor(0xd8, 0xd8, 0xd8)},
    };
    for (const auto &[colorId, colour] : cases) {
        task->setColorId(colorId);
        EXPECT_EQ(task->color(), colour) << colorId;
    }
}

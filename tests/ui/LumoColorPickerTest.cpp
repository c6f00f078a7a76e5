#include "ui/LumoColorPicker.h"
#include "ui/LumoColorPickerDelegate.h"
#include "ui/LumoColorPickerItem.h"

#include <gtest/gtest.h>

#include <QTest>

#include <vector>

namespace {

struct Clicks : LumoColorPickerDelegate
{
    std::vector<std::optional<int>> indexes;
    void colorPickerDidSelect(std::optional<int> index) override { indexes.push_back(index); }
};

QList<QColor> colours(int count)
{
    QList<QColor> result;
    for (int i = 0; i < count; ++i)
        result << QColor::fromHsv(i * 18, 200, 220);
    return result;
}

std::vector<QPoint> positions(const LumoColorPicker &picker)
{
    std::vector<QPoint> result;
    for (const LumoColorPickerItem *item : picker.itemViews())
        result.push_back(item->pos());
    return result;
}

} // namespace

TEST(LumoColorPicker, SwatchesFillTheWidthInRowsFromTheTop)
{
    // 220 × 80 with swatches of 17: 9 a row, gaps of 8.375 used as 8; 19 colours in rows of 9,
    // 9 and 1. Measured from the bottom the rows stand at 63, 38 and 13: from the top at 0, 25
    // and 50.
    LumoColorPicker picker;
    picker.resize(220, 80);
    picker.setColors(colours(19));
    picker.reloadItems();
    const std::vector<QPoint> at = positions(picker);
    ASSERT_EQ(at.size(), 19u);
    for (int i = 0; i < 19; ++i) {
        EXPECT_EQ(at[std::size_t(i)], QPoint(25 * (i % 9), 25 * (i / 9))) << i;
        EXPECT_EQ(picker.itemViews()[std::size_t(i)]->size(), QSize(17, 17));
        EXPECT_EQ(80 - at[std::size_t(i)].y() - 17,
                  std::vector<int>({63, 38, 13})[std::size_t(i / 9)]);
    }

    // Reloading again leaves one set of swatches, laid out from the first position.
    picker.reloadItems();
    EXPECT_EQ(picker.findChildren<LumoColorPickerItem *>().size(), 19);
    EXPECT_EQ(positions(picker), at);
}

TEST(LumoColorPicker, ANarrowPickerStacksItsSwatches)
{
    // Narrower than two swatches a row (or than one): one swatch a row, never a division by zero.
    for (int width : {28, 17, 10, 0}) {
        LumoColorPicker picker;
        picker.resize(width, 80);
        picker.setColors(colours(3));
        picker.reloadItems();
        EXPECT_EQ(LumoColorPicker::itemsPerRow(width, 17.0), 1) << width;
        EXPECT_EQ(positions(picker), (std::vector<QPoint>{{0, 0}, {0, 17}, {0, 34}})) << width;
    }
    EXPECT_EQ(LumoColorPicker::itemsPerRow(100.0, 0.0), 17);
    EXPECT_EQ(LumoColorPicker::itemsPerRow(100.0, -6.0), 1);

    // Whole-pixel gaps that leave the last place of a row short of the width: the row still ends
    // after the nine swatches that fit (208 = 9 × 17 + 55: gaps of 6.875 used as 6, so the
    // tenth place would begin at 207 and stick out).
    LumoColorPicker picker;
    picker.resize(208, 80);
    picker.setColors(colours(10));
    picker.reloadItems();
    EXPECT_EQ(positions(picker).back(), QPoint(0, 23));
}

TEST(LumoColorPicker, SelectionByReloadByClickAndFromCode)
{
    Clicks clicks;
    LumoColorPicker picker;
    picker.resize(220, 80);
    picker.setDelegate(&clicks);
    picker.setColors(colours(19));
    picker.setSelectedIndex(4);
    picker.reloadItems();
    const auto &items = picker.itemViews();
    EXPECT_EQ(picker.selectedItem(), items[4]);
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i]->selected(), i == 4) << i;

    // A click selects and tells the delegate; clicking the selected one tells it again.
    picker.show();
    QTest::mouseClick(items[7], Qt::LeftButton, {}, QPoint(8, 8));
    QTest::mouseClick(items[7], Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(clicks.indexes, (std::vector<std::optional<int>>{7, 7}));
    EXPECT_TRUE(items[7]->selected());
    EXPECT_FALSE(items[4]->selected());
    EXPECT_EQ(picker.selectedIndex(), 4) << "the delegate keeps the choice";

    // From code: selected without a word to the delegate.
    picker.selectItem(items[2]);
    EXPECT_TRUE(items[2]->selected());
    EXPECT_FALSE(items[7]->selected());
    EXPECT_EQ(clicks.indexes.size(), 2u);

    // A selected index beyond the colours selects nothing.
    picker.setSelectedIndex(19);
    picker.reloadItems();
    EXPECT_EQ(picker.selectedItem(), nullptr);
    for (const LumoColorPickerItem *item : picker.itemViews())
        EXPECT_FALSE(item->selected());
}

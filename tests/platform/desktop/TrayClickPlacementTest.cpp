// A window dropped down from a tray item that the host reported only as the point of a click:
// the item estimated around the point, then the window placed under it.
#include "platform/desktop/WindowSystem.h"

#include <gtest/gtest.h>

#include <string>

using platform::WindowSystem;

namespace {

struct ClickCase
{
    const char *name;
    QPoint click;
    QRect expectedItem;
    QPoint expectedWindow; // top left corner of a 300 × 400 window
};

class TrayClickPlacement : public testing::TestWithParam<ClickCase>
{
};

TEST_P(TrayClickPlacement, ItemAroundTheClickAndTheWindowUnderIt)
{
    const ClickCase &c = GetParam();
    const QRect screen(0, 0, 1280, 800);
    const QRect available = c.name == std::string("bottomPanel") ? QRect(0, 0, 1280, 770)
            : c.name == std::string("noPanelRoom")               ? screen
                                                                 : QRect(0, 30, 1280, 770);
    const QSize itemSize(80, 22);
    const QRect item = WindowSystem::itemAround(c.click, itemSize, screen, available);
    EXPECT_EQ(item, c.expectedItem);
    const QRect window = WindowSystem::placementUnder(item, QSize(300, 400), available);
    EXPECT_EQ(window.topLeft(), c.expectedWindow);
    EXPECT_TRUE(available.contains(window));
}

INSTANTIATE_TEST_SUITE_P(
        Clicks, TrayClickPlacement,
        testing::Values(
                // a click in a top panel of 30 pixels: the item spans the panel, the window
                // hangs from its lower edge with the item's left edge
                ClickCase{"topPanel", {400, 12}, {360, 0, 80, 30}, {360, 30}},
                // near the right edge: the window's right edge is the item's
                ClickCase{"topPanelRight", {1150, 12}, {1110, 0, 80, 30}, {890, 30}},
                // the last item of the panel: the window stays on the screen
                ClickCase{"topPanelCorner", {1270, 20}, {1230, 0, 80, 30}, {980, 30}},
                // the first item: under it from the left edge
                ClickCase{"topPanelLeft", {20, 5}, {-20, 0, 80, 30}, {0, 30}},
                // a panel along the bottom: the window above the panel
                ClickCase{"bottomPanel", {600, 790}, {560, 770, 80, 30}, {560, 370}},
                // a panel that reserves no room: the item centred on the click
                ClickCase{"noPanelRoom", {600, 12}, {560, 1, 80, 22}, {560, 23}}),
        [](const auto &test) { return std::string(test.param.name); });

} // namespace

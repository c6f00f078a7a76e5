#include "ui/LumoColorPicker.h"

#include "ui/LumoColorPickerDelegate.h"
#include "ui/LumoColorPickerItem.h"

#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {
// The smallest gap between two swatches of a row.
constexpr double minimumGap = 6.0;
} // namespace

LumoColorPicker::LumoColorPicker(QWidget *parent) : QWidget(parent) { }

LumoColorPicker::~LumoColorPicker() = default;

int LumoColorPicker::itemsPerRow(double width, double itemWidth)
{
    const double perRow = std::floor((width + minimumGap) / (itemWidth + minimumGap));
    // Narrower than one swatch (or a swatch of no width): still one per row, never none.
    if (!std::isfinite(perRow) || perRow < 1.0)
        return 1;
    return int(std::min(perRow, 10000.0));
}

void LumoColorPicker::reloadItems()
{
    for (LumoColorPickerItem *item : m_itemViews)
        delete item;
    m_itemViews.clear();
    m_selectedItem = nullptr;

    const int side = std::max(0, int(std::lround(m_itemWidth)));
    for (int i = 0; i < int(m_colors.size()); ++i) {
        auto *item = new LumoColorPickerItem(QRect(0, 0, side, side), this);
        item->setColor(m_colors.at(i));
        item->setSelected(false);
        item->setTargetAction(this, [this](QObject *sender) {
            itemClicked(qobject_cast<LumoColorPickerItem *>(sender));
        });
        if (i == m_selectedIndex) {
            m_selectedItem = item;
            item->setSelected(true);
        }
        item->show();
        m_itemViews.push_back(item);
    }
    layoutItems();
}

void LumoColorPicker::layoutItems()
{
    if (m_itemViews.empty())
        return;
    const double width = this->width();
    const double w = m_itemWidth;
    const int perRow = itemsPerRow(width, w);
    // The width left over, shared out between the swatches of a row; with one swatch per row
    // there is nothing between them.
    const double gap = perRow > 1 ? std::floor((width - w * perRow) / (perRow - 1)) : 0.0;
    double x = 0.0;
    double row = 0.0;
    int inRow = 0;
    for (LumoColorPickerItem *item : m_itemViews) {
        // Rows from the top: the first one at y = 0.
        item->move(int(std::lround(x)), int(std::lround(row)));
        x += gap + w;
        // A row ends after as many swatches as fit: the whole-pixel gaps can leave room short of
        // the width, where one more swatch would stick out.
        if (++inRow == perRow || width <= x) {
            row += gap + w;
            x = 0.0;
            inRow = 0;
        }
    }
}

void LumoColorPicker::itemClicked(LumoColorPickerItem *item)
{
    if (!item)
        return;
    selectItem(item);
    if (!m_delegate)
        return;
    const auto found = std::find(m_itemViews.begin(), m_itemViews.end(), item);
    m_delegate->colorPickerDidSelect(
            found == m_itemViews.end() ? std::nullopt
                                       : std::optional<int>(int(found - m_itemViews.begin())));
}

void LumoColorPicker::selectItem(LumoColorPickerItem *item)
{
    if (m_selectedItem)
        m_selectedItem->setSelected(false);
    if (item)
        item->setSelected(true);
    m_selectedItem = item;
}

void LumoColorPicker::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutItems();
}

/*
 * Fills the widget with month cells for the year of visibleDate and files each in a map under its
 * month's first moment. updateSelection() looks up the selected date there and moves the mark from
 * the old cell to the new one. A cell's click comes back through itemClicked() and goes on to the
 * delegate.
 */
#include "ui/LumoMonthPicker.h"

#include "model/DateHelper.h"
#include "ui/LumoMonthyPickerItemView.h"

namespace {

platform::Date yearStart(platform::Date date)
{
    return DateHelper::dateForType(DateHelper::dateForType(date, DateForType::startOfYear),
                                   DateForType::startOfDay);
}

platform::Date yearEnd(platform::Date date)
{
    return DateHelper::dateForType(DateHelper::dateForType(date, DateForType::endOfYear),
                                   DateForType::endOfDay);
}

} // namespace

LumoMonthPicker::LumoMonthPicker(QWidget *parent)
    : QWidget(parent), visibleDate(platform::Date::now())
{
    resize(sizeHint());
    reloadItems();
    updateSelection();
}

platform::Date LumoMonthPicker::monthKey(platform::Date date)
{
    return DateHelper::dateForType(DateHelper::dateForType(date, DateForType::startOfMonth),
                                   DateForType::startOfDay);
}

void LumoMonthPicker::reloadItems()
{
    for (auto &[key, item] : m_items)
        delete item;
    m_items.clear();
    // It may point at one of the cells just deleted, and updateSelection() would then write to it.
    m_selectedItem = nullptr;

    const platform::Date end = yearEnd(visibleDate);
    platform::Date cursor = yearStart(visibleDate);
    int column = 0;
    int row = 0;
    while (cursor < end) {
        auto *item = new LumoMonthyPickerItemView(
                cursor, QRect(column * columnStep, row * rowStep, cellWidth, cellHeight), this);
        item->setTargetAction(this, [this](QObject *sender) { itemClicked(sender); });
        m_items[monthKey(cursor)] = item;
        item->show();
        // Three columns to a row: April, the fourth month, lands in column 0 of row 1, so at x 0,
        // y 112.
        if (++column > 2) {
            column = 0;
            ++row;
        }
        cursor = DateHelper::adding(cursor, DateComponentType::month, 1);
    }
}

LumoMonthyPickerItemView *LumoMonthPicker::itemForDate(platform::Date date) const
{
    if (date < yearStart(visibleDate) || date > yearEnd(visibleDate))
        return nullptr;
    // Cells are filed by the first moment of their month, so 15 March finds the cell stored under
    // 1 March.
    const auto found = m_items.find(monthKey(date));
    return found == m_items.end() ? nullptr : found->second;
}

void LumoMonthPicker::updateSelection()
{
    LumoMonthyPickerItemView *item = selectedDate ? itemForDate(*selectedDate) : nullptr;
    // A null item goes on from here, so the old mark is cleared when the date is unset or lies in
    // another year.
    if (item && item == m_selectedItem)
        return;
    if (m_selectedItem) {
        m_selectedItem->setSelected(false);
        m_selectedItem->setNeedsLayout();
    }
    if (item) {
        item->setSelected(true);
        item->setNeedsLayout();
    }
    m_selectedItem = item;
}

void LumoMonthPicker::itemClicked(QObject *sender)
{
    auto *item = qobject_cast<LumoMonthyPickerItemView *>(sender);
    if (item && m_delegate)
        m_delegate->monthPickerDidSelectMonth(item->dateValue());
}

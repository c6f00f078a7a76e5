#pragma once

#include "platform/Date.h"

#include <QWidget>

#include <map>
#include <optional>

class LumoMonthyPickerItemView;

// Told about a clicked month of a LumoMonthPicker.
class LumoMonthPickerDelegate
{
public:
    virtual ~LumoMonthPickerDelegate() = default;
    // The clicked cell's month, as its first moment.
    virtual void monthPickerDidSelectMonth(std::optional<platform::Date> date) = 0;
};

// The twelve months of one year as a grid of four rows of three month cells, January at the top
// left, with the month of the selected date marked when it lies in the shown year. A click on a
// month goes to the delegate; the grid does not change its own selection.
//
// Setting the dates redraws nothing: after visibleDate call reloadItems() and updateSelection(),
// after selectedDate updateSelection().
class LumoMonthPicker : public QWidget
{
    Q_OBJECT
public:
    static constexpr int columnStep = 100;
    // Tall enough for the sixth week row of dots (95 to 99 px below a cell's top) and a margin
    // under it.
    static constexpr int rowStep = 112;
    static constexpr int cellWidth = 92;
    static constexpr int cellHeight = 104;

    explicit LumoMonthPicker(QWidget *parent = nullptr);

    LumoMonthPickerDelegate *delegate() const { return m_delegate; }
    void setDelegate(LumoMonthPickerDelegate *delegate) { m_delegate = delegate; }
    std::optional<platform::Date> selectedDate;
    platform::Date visibleDate;

    const std::map<platform::Date, LumoMonthyPickerItemView *> &_items() const { return m_items; }
    LumoMonthyPickerItemView *_selectedItem() const { return m_selectedItem; }

    virtual void itemClicked(QObject *sender);
    virtual void updateSelection();
    // The cell of the month of `date`; none outside the shown year.
    virtual LumoMonthyPickerItemView *itemForDate(platform::Date date) const;
    virtual void reloadItems();

    // The first moment of the month of `date`, the key of its cell.
    static platform::Date monthKey(platform::Date date);

    QSize sizeHint() const override
    {
        return {2 * columnStep + cellWidth, 3 * rowStep + cellHeight};
    }

private:
    LumoMonthPickerDelegate *m_delegate = nullptr;
    std::map<platform::Date, LumoMonthyPickerItemView *> m_items;
    LumoMonthyPickerItemView *m_selectedItem = nullptr;
};

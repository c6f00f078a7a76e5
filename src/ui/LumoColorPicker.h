#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include <vector>

class LumoColorPickerItem;
class LumoColorPickerDelegate;

// A grid of round colour swatches, one per colour, with one of them selected; a click on a
// swatch selects it and tells the delegate its index. The swatches fill the width: as many per
// row as fit with at least 6 px between them, the rest of the width shared out as equal gaps
// (whole pixels), the rows as far apart as the columns, the first row at the top.
//
// A picker narrower than two swatches lays them out one per row, one under the other.
class LumoColorPicker : public QWidget
{
    Q_OBJECT
public:
    explicit LumoColorPicker(QWidget *parent = nullptr);
    ~LumoColorPicker() override;

    QList<QColor> colors() const { return m_colors; }
    void setColors(const QList<QColor> &colors) { m_colors = colors; }
    double itemWidth() const { return m_itemWidth; }
    void setItemWidth(double width) { m_itemWidth = width; }
    // The swatch reloadItems() selects; a click does not change it.
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index) { m_selectedIndex = index; }
    LumoColorPickerDelegate *delegate() const { return m_delegate; }
    void setDelegate(LumoColorPickerDelegate *delegate) { m_delegate = delegate; }

    const std::vector<LumoColorPickerItem *> &itemViews() const { return m_itemViews; }
    LumoColorPickerItem *selectedItem() const { return m_selectedItem; }

    // Builds one swatch per colour anew, selects the one at selectedIndex (if any) and lays
    // them out.
    virtual void reloadItems();
    virtual void layoutItems();
    // A swatch was clicked: it is selected and the delegate hears its index.
    virtual void itemClicked(LumoColorPickerItem *item);
    // Selects a swatch without telling the delegate.
    virtual void selectItem(LumoColorPickerItem *item);

    // How many swatches fit in a row of `width`, at least one.
    static int itemsPerRow(double width, double itemWidth);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<QColor> m_colors;
    double m_itemWidth = 17.0;
    int m_selectedIndex = 0;
    LumoColorPickerDelegate *m_delegate = nullptr;
    std::vector<LumoColorPickerItem *> m_itemViews;
    LumoColorPickerItem *m_selectedItem = nullptr;
};

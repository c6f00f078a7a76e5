#pragma once

#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>

class BilledPopupTableCellView;
#include "ui/LumoFlatButton.h"
class QLabel;

// Told when one of a row's billing buttons is clicked.
class BilledPopupTableCellDelegate
{
public:
    virtual ~BilledPopupTableCellDelegate() = default;
    virtual void billedPopupCellDidSelectState(int state, BilledPopupTableCellView &cell) = 0;
};

// One batch of the billed-sessions popup: its amount, then its date, number of sessions and
// time, and three buttons that put the whole batch into not billed (tag 1), billed (tag 2) or
// paid (tag 3). A button whose state the batch is in shows its dollar filled.
class BilledPopupTableCellView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 52;

    explicit BilledPopupTableCellView(QWidget *parent = nullptr);

    BilledPopupTableCellDelegate *delegate() const { return m_delegate; }
    void setDelegate(BilledPopupTableCellDelegate *delegate) { m_delegate = delegate; }
    // The row of the table this cell shows.
    int row() const { return m_row; }
    void setRow(int row) { m_row = row; }

    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *subTitleLabel() const { return m_subTitleLabel; }
    LumoFlatButton *button(std::int16_t state) const;
    // Icons: the button of `state` filled, the others outlined (another state: all outlined).
    void setFilledState(std::int16_t state);
    bool isFilled(std::int16_t state) const;
    // Title and subtitle at full strength or dimmed (a paid batch).
    void setLabelsOpacity(double opacity);
    double labelsOpacity() const { return m_labelsOpacity; }

    // The action of the three buttons: the sender's tag is the state.
    void setBillableState(QObject *sender);

private:
    BilledPopupTableCellDelegate *m_delegate = nullptr;
    int m_row = -1;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_subTitleLabel = nullptr;
    std::array<QPointer<LumoFlatButton>, 3> m_buttons;
    std::array<bool, 3> m_filled{};
    double m_labelsOpacity = 1.0;
};

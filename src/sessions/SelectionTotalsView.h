#pragma once

#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

#include "ui/LumoFlatButton.h"
class QHBoxLayout;
class QLabel;
class Session;

// The bar under the session list that sums up the selected sessions: how many, how long and,
// when every one of them has an hourly rate, how much money, with three billing buttons beside
// it (not billed, billed, paid). A button's dollar icon is filled when every selected session is
// in its state; a click puts every selected session into that state and saves.
//
// The list hands it the sessions of its selected rows in row order; a session selected in two
// day parts (it crosses midnight) is listed twice and counted once. The bar hides itself while
// no session is selected.
class SelectionTotalsView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int buttonsWidth = 157;
    static inline const QString className = QStringLiteral("Tikora.SessionListViewController");

    explicit SelectionTotalsView(QWidget *parent = nullptr);

    // The sessions of the selected rows, in row order (repeats allowed); recomputes the bar.
    void setSelectedSessions(std::vector<Session *> sessions);
    const std::vector<Session *> &selectedSessions() const { return m_sessions; }
    // Recomputes the label and the icons from the selection.
    void updateSelectionTotals();

    // The billing buttons' actions.
    void setNotBuiltForSelectedSessions();
    void setBuiltForSelectedSessions();
    void setPaidForSelectedSessions();
    // Applies `state` to the selected sessions and saves; false when the save failed (the
    // sessions are then as they were, and so are the icons).
    bool setBillableStateForSelectedSessions(std::int16_t state);

    QLabel *selectedTotalLabel() const { return _selectedTotalLabel; }
    LumoFlatButton *totalNotBuiltBtn() const { return _totalNotBuiltBtn; }
    LumoFlatButton *totalBuiltBtn() const { return _totalBuiltBtn; }
    LumoFlatButton *totalPaidBtn() const { return _totalPaidBtn; }
    // The room the buttons take at the right: buttonsWidth while they are offered, else 0.
    int trailingSelectedTotalView() const { return m_trailing; }
    // Whether the button of state 1, 2 or 3 shows its filled icon.
    bool isFilled(std::int16_t state) const;

private:
    LumoFlatButton *makeButton(std::int16_t state, const QString &tip);
    void setIcons(std::int16_t filledState);

    std::vector<Session *> m_sessions;
    QLabel *_selectedTotalLabel = nullptr;
    QWidget *m_buttons = nullptr;
    QPointer<LumoFlatButton> _totalNotBuiltBtn;
    QPointer<LumoFlatButton> _totalBuiltBtn;
    QPointer<LumoFlatButton> _totalPaidBtn;
    std::array<bool, 3> m_filled{};
    int m_trailing = 0;
};

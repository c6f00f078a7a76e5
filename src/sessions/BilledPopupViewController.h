#pragma once

#include "sessions/BilledPopupTableCellView.h"

#include "platform/store/FetchedResultsController.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class LumoDarkButtonInPopover;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class Session;

// The billed-sessions popup: one row per batch of sessions billed together (newest first), billed
// ones and paid ones until the user clears them, with the batch's amount, date, number of
// sessions and time. A row's buttons move the whole batch back to not billed, leave it billed or
// mark it paid; "Clear Paid" takes the paid batches out of the popup (they stay paid).
//
// A batch is the sessions that carry one billing stamp (SessionBilling::batchKey). The popup
// follows the store while it is open. Made anew at every opening, in a popover of the reports
// window.
class BilledPopupViewController : public QWidget, public BilledPopupTableCellDelegate
{
    Q_OBJECT
public:
    static inline const QString className = QStringLiteral("Tikora.BilledPopupViewController");
    // Up to this many batches show at once; more scroll.
    static constexpr int maximumVisibleRows = 6;

    explicit BilledPopupViewController(QWidget *parent = nullptr);
    ~BilledPopupViewController() override;

    // The batches: one section per stamp, newest first.
    using Controller = platform::store::FetchedResultsController<Session>;
    const Controller *fetchedResultController() const { return m_controller.get(); }
    int numberOfRows() const;
    BilledPopupTableCellView *cellAt(int row) const;

    LumoDarkButtonInPopover *clearPaidButton() const { return m_clearPaidButton; }
    QLabel *emptyTitleLabel() const { return m_emptyTitleLabel; }
    QWidget *tableView() const { return m_tableView; }

    void updateEmptyState();
    void reloadTable();
    void clearAllPaidSessions();

    void billedPopupCellDidSelectState(int state, BilledPopupTableCellView &cell) override;

private:
    void configure(BilledPopupTableCellView &cell, int row) const;
    // The popup as tall as its rows, its title and Clear Paid need, also as the batches change.
    void fitToContent();

    std::unique_ptr<Controller> m_controller;
    QWidget *m_tableView = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rows = nullptr;
    std::vector<QPointer<BilledPopupTableCellView>> m_cells;
    QLabel *m_emptyTitleLabel = nullptr;
    LumoDarkButtonInPopover *m_clearPaidButton = nullptr;
};

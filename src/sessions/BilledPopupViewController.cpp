/*
 * Shows one row per billing batch and turns clicks on a row's buttons into a state change for that
 * whole batch. A fetched results controller groups the billed and the uncleared paid sessions into
 * sections, and row n of the table stands for section n. The section list is the state the methods
 * share: reloadTable rebuilds the cells from it, then the empty state and the height are brought
 * into line. Clicks and Clear Paid go through SessionBilling, and the table is rebuilt afterwards,
 * as it is whenever the controller reports a change.
 */
#include "sessions/BilledPopupViewController.h"

#include "engine/sessions/SessionBilling.h"

#include "engine/AppAnalytics.h"
#include "model/Currency.h"
#include "model/DataProvider.h"
#include "model/DateHelper.h"
#include "model/Session.h"
#include "model/TimeInterval.h"
#include "ui/Fonts.h"
#include "ui/LumoDarkButtonInPopover.h"
#include "ui/Palette.h"
#include "ui/Popover.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using platform::store::FetchRequest;
using platform::store::SortDescriptor;

namespace {

// The class entry is the same for each event of this popup; `action` tells them apart.
void track(const QString &name, const QString &action)
{
    AppAnalytics::trackEvent(name,
                             {{QStringLiteral("class"), BilledPopupViewController::className},
                              {QStringLiteral("action"), action}});
}

} // namespace

BilledPopupViewController::BilledPopupViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BilledPopupViewController"));
    setFixedWidth(340);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 10);
    layout->setSpacing(8);

    auto *header = new QLabel(tr("Billed Sessions"), this);
    header->setFont(Fonts::systemFont(13.0, QFont::DemiBold));
    QPalette label = header->palette();
    label.setColor(QPalette::WindowText, Palette::paletteLabel());
    header->setPalette(label);
    header->setContentsMargins(14, 0, 14, 0);
    layout->addWidget(header);

    auto *scroll = m_scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("BilledPopupScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_tableView = new QWidget;
    m_tableView->setObjectName(QStringLiteral("BilledPopupTable"));
    m_tableView->setAutoFillBackground(false);
    m_rows = new QVBoxLayout(m_tableView);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    // The stretch stays last: reloadTable inserts row n at index n, ahead of it, so a short list
    // is packed at the top instead of being spread over the height.
    m_rows->addStretch();
    scroll->setWidget(m_tableView);
    layout->addWidget(scroll, 1);

    // Sits in the same layout as the scroll area; updateEmptyState shows one of the two and hides
    // the other.
    m_emptyTitleLabel = new QLabel(tr("No billed sessions"), this);
    m_emptyTitleLabel->setObjectName(QStringLiteral("BilledPopupEmpty"));
    m_emptyTitleLabel->setAlignment(Qt::AlignCenter);
    m_emptyTitleLabel->setFont(Fonts::systemFont(13.0));
    QPalette empty = m_emptyTitleLabel->palette();
    empty.setColor(QPalette::WindowText, Palette::paletteSecondaryLabel());
    m_emptyTitleLabel->setPalette(empty);
    m_emptyTitleLabel->setMinimumHeight(80);
    layout->addWidget(m_emptyTitleLabel);
    // updateEmptyState reads this property back to find the widget it has to show or hide.
    m_tableView->setProperty("scrollArea", QVariant::fromValue<QObject *>(scroll));

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(14, 0, 14, 0);
    footer->addStretch();
    m_clearPaidButton = new LumoDarkButtonInPopover(this);
    m_clearPaidButton->setObjectName(QStringLiteral("ClearPaidButton"));
    m_clearPaidButton->setTitle(tr("Clear Paid"));
    m_clearPaidButton->setFocusPolicy(Qt::NoFocus);
    connect(m_clearPaidButton, &QAbstractButton::clicked, this, [this] { clearAllPaidSessions(); });
    footer->addWidget(m_clearPaidButton);
    layout->addLayout(footer);

    track(QStringLiteral("billing session popup"), QStringLiteral("Open billed popup"));

    // Without a provider no controller is made, numberOfRows stays 0 and the popup shows its empty
    // label. The predicate takes billed sessions whatever their paid flag is, but paid ones just
    // while billableHasPaid is set. That is how a cleared batch can leave the popup and still be
    // paid.
    if (DataProvider *provider = DataProvider::shared()) {
        FetchRequest<Session> request;
        request.predicate = [](const Session &s) {
            return s.billableState() == Session::billed
                    || (s.billableHasPaid() && s.billableState() == Session::paid);
        };
        // Newest batch first; inside a batch by begin, so the first session is always the same.
        request.sortDescriptors = {SortDescriptor<Session>::by(&Session::billedSectionDate, false),
                                   SortDescriptor<Session>::by(&Session::begin)};
        // The key groups the sessions and also names the section; configure gets the batch's date
        // back from that name. The sort above puts the date first, so the sessions of one batch
        // lie next to each other.
        m_controller = std::make_unique<Controller>(
                provider->managedObjectContext(), request,
                [](const Session &s) { return SessionBilling::batchKey(s); });
        m_controller->delegate.didChangeContent = [this] { reloadTable(); };
        m_controller->performFetch();
    }
    // Called outright, also when there is no controller: this first pass shows the empty label,
    // sets the state of Clear Paid and gives the popup its height.
    reloadTable();
}

BilledPopupViewController::~BilledPopupViewController() = default;

// One row per section, and 0 without a controller, so callers can loop or compare without testing
// the controller first.
int BilledPopupViewController::numberOfRows() const
{
    return m_controller ? int(m_controller->sections().size()) : 0;
}

// Null for a row outside the table, and also for a cell that has since been deleted, because the
// list holds QPointers.
BilledPopupTableCellView *BilledPopupViewController::cellAt(int row) const
{
    return row >= 0 && std::size_t(row) < m_cells.size() ? m_cells[std::size_t(row)].data()
                                                         : nullptr;
}

// Run after each rebuild. Clear Paid is enabled as soon as one session in one section has the paid
// flag, the same flag the fetch tests, so the button is off when there is nothing for it to
// remove.
void BilledPopupViewController::updateEmptyState()
{
    const bool empty = numberOfRows() == 0;
    m_emptyTitleLabel->setVisible(empty);
    if (QObject *scroll = m_tableView->property("scrollArea").value<QObject *>())
        static_cast<QWidget *>(scroll)->setVisible(!empty);
    bool anyPaid = false;
    if (m_controller)
        for (const auto &section : m_controller->sections())
            for (const Session *session : section.objects)
                anyPaid = anyPaid || session->billableHasPaid();
    m_clearPaidButton->setEnabled(anyPaid);
}

// Throws the cells away and builds them again from the current sections, so no cell keeps the row
// number or totals of an earlier grouping.
void BilledPopupViewController::reloadTable()
{
    for (const QPointer<BilledPopupTableCellView> &cell : m_cells)
        delete cell.data();
    m_cells.clear();
    const int rows = numberOfRows();
    for (int row = 0; row < rows; ++row) {
        auto *cell = new BilledPopupTableCellView(m_tableView);
        configure(*cell, row);
        // Deleted cells have left the layout by now, so index and row number agree again and the
        // stretch stays behind the last row.
        m_rows->insertWidget(row, cell);
        m_cells.emplace_back(cell);
    }
    // Before the height is fitted: which of the scroll area and the empty label is visible decides
    // how tall the layout wants to be.
    updateEmptyState();
    fitToContent();
}

// Three batches give a list of 3 * 52 = 156 pixels. Nine are capped at maximumVisibleRows, 6 * 52
// = 312, and the rest scroll.
void BilledPopupViewController::fitToContent()
{
    const int rows = std::min(numberOfRows(), maximumVisibleRows);
    m_scroll->setFixedHeight(rows * BilledPopupTableCellView::rowHeight);
    // The layout is recalculated first, so that adjustSize works with the new list height and not
    // with a cached size hint.
    layout()->activate();
    adjustSize();
    // In its popover: the popover follows, so that Clear Paid is never cut off.
    if (auto *popover = qobject_cast<Popover *>(window()); popover && popover->isVisible())
        popover->fitToContent();
}

// Fills a cell from section `row`. The controller must exist and the row must be below
// numberOfRows; reloadTable's loop guarantees both.
void BilledPopupViewController::configure(BilledPopupTableCellView &cell, int row) const
{
    // This method is const, but the cell needs a delegate it can call for changes.
    cell.setDelegate(const_cast<BilledPopupViewController *>(this));
    cell.setRow(row);
    const auto &section = m_controller->sections()[std::size_t(row)];
    double duration = 0.0;
    float amount = 0.0f;
    for (const Session *session : section.objects) {
        duration += session->effectiveDuration();
        amount += SessionBilling::amountOf(*session);
    }
    cell.setLabelsOpacity(1.0);
    cell.setFilledState(-1);
    if (!section.objects.empty()) {
        // A batch changes state as a whole, so its first session speaks for it. The plain look set
        // just above remains for any state other than billed and paid.
        const std::int16_t state = section.objects.front()->billableState();
        if (state == Session::billed) {
            cell.setFilledState(Session::billed);
        } else if (state == Session::paid) {
            cell.setFilledState(Session::paid);
            cell.setLabelsOpacity(0.4);
        }
    }
    cell.titleLabel()->setText(Float::currencyString(amount));
    // A section name that yields no date leaves the subtitle unset; title, icons and opacity are
    // already in place.
    if (const std::optional<platform::Date> date = SessionBilling::batchDate(section.name)) {
        // The numeric date as the locale writes it (3/5/2024 in English, 5.3.2024 in German).
        const platform::Locale locale = platform::Locale::current();
        const QString day
                = DateHelper::cachedFormatter(platform::DateFormatter::patternFromSkeleton(
                                                      QStringLiteral("yMd"), locale),
                                              platform::TimeZone::current(), locale)
                          .format(*date);
        cell.subTitleLabel()->setText(
                day + QStringLiteral(" \u00b7 ") + SessionBilling::countText(section.objects.size())
                + QLatin1Char(' ') + TimeInterval::shortDurationString(duration));
    }
}

// Finds the batch by the cell's row, hands its sessions to SessionBilling and rebuilds the table.
// A row that no longer exists, or an empty batch, is ignored.
void BilledPopupViewController::billedPopupCellDidSelectState(int state,
                                                              BilledPopupTableCellView &cell)
{
    const int row = cell.row();
    if (!m_controller || row < 0 || row >= numberOfRows())
        return;
    // A copy: the save regroups the sections.
    const std::vector<Session *> sessions = m_controller->sections()[std::size_t(row)].objects;
    if (sessions.empty())
        return;
    const std::optional<platform::ErrorReport> failure
            = SessionBilling::setBatchState(sessions, std::int16_t(state));
    if (!failure) {
        // One event per session, not per click: marking a batch of three as paid sends three
        // events.
        const QString word = SessionBilling::actionWord(std::int16_t(state));
        for (std::size_t i = 0; i < sessions.size(); ++i)
            track(QStringLiteral("billing session popup"), word);
    }
    // Also after a failure, so that the buttons show the state the sessions really have.
    reloadTable();
}

// Hands over the whole fetched list, billed sessions included, and leaves it to
// SessionBilling::clearPaid to deal with the paid ones. Unlike a row's button, this sends a single
// event for the action, and none after a failure.
void BilledPopupViewController::clearAllPaidSessions()
{
    if (!m_controller)
        return;
    const std::vector<Session *> sessions = m_controller->fetchedObjects();
    const std::optional<platform::ErrorReport> failure = SessionBilling::clearPaid(sessions);
    reloadTable();
    if (!failure)
        track(QStringLiteral("billing session action"), QStringLiteral("clear all paid sessions"));
}

/*
 * Lists the running applications an activity source reports and keeps the list current while it is
 * visible. Showing the view copies the source's states into m_apps, sorted by bundle identifier,
 * and starts observing the client's notifications; hiding it stops that. A full update rebuilds
 * the table, a single application's update replaces one row, and a front application update
 * changes just the label. Rows are made empty and filled on a later pass of the event loop, found
 * again by identifier rather than by position.
 */
#include "autotracking/ASMViewController.h"

#include "autotracking/ASMCellView.h"
#include "engine/autotracking/ActivitySource.h"
#include "engine/autotracking/AutoTrackingMonitor.h"
#include "engine/autotracking/WendroActivityClient.h"
#include "platform/NotificationCenter.h"
#include "ui/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

// The source is kept as a plain pointer and not owned, so it has to outlive this view. Null
// selects the shared monitor's client.
ASMViewController::ASMViewController(ActivitySource *source, QWidget *parent)
    : QWidget(parent), m_source(source)
{
    setObjectName(QStringLiteral("ASMViewController"));
    setWindowTitle(tr("Activity Monitor"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(12, 10, 12, 10);
    header->setSpacing(6);
    _appsCountLabel = new QLabel(this);
    _appsCountLabel->setObjectName(QStringLiteral("AppsCountLabel"));
    _appsCountLabel->setTextFormat(Qt::PlainText);
    header->addWidget(_appsCountLabel);
    header->addStretch(1);
    auto *frontTitle = new QLabel(tr("Front:"), this);
    frontTitle->setTextFormat(Qt::PlainText);
    QPalette secondary = frontTitle->palette();
    secondary.setColor(QPalette::WindowText, Palette::secondaryLabelColor());
    frontTitle->setPalette(secondary);
    header->addWidget(frontTitle);
    _frontAppLabel = new QLabel(this);
    _frontAppLabel->setObjectName(QStringLiteral("FrontAppLabel"));
    _frontAppLabel->setTextFormat(Qt::PlainText);
    header->addWidget(_frontAppLabel);
    column->addLayout(header);

    _tableView = new QListWidget(this);
    _tableView->setObjectName(QStringLiteral("AppTable"));
    // A list to read: nothing to select or focus.
    _tableView->setSelectionMode(QAbstractItemView::NoSelection);
    _tableView->setFocusPolicy(Qt::NoFocus);
    _tableView->setFrameShape(QFrame::NoFrame);
    _tableView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _tableView->setAlternatingRowColors(true);
    column->addWidget(_tableView, 1);
    resize(560, 480);
}

ASMViewController::~ASMViewController() = default;

ActivitySource &ASMViewController::source() const
{
    // Resolved at each call, so without a given source the shared monitor is not touched until the
    // view first needs data.
    return m_source ? *m_source : AutoTrackingMonitor::shared().activityClient();
}

void ASMViewController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Nothing was observed while the view was hidden, so the copy may be out of date and is taken
    // afresh at each showing.
    reloadAppStates();
    addClientObservers();
    reloadAppTable();
    updateFrontAppLabel();
}

void ASMViewController::hideEvent(QHideEvent *event)
{
    // Dropping the tokens ends the observation, so a hidden view does no work for incoming
    // updates.
    m_observations.clear();
    QWidget::hideEvent(event);
}

void ASMViewController::addClientObservers()
{
    // A show event can arrive without a hide event before it, for example when a minimised window
    // is restored; clearing first keeps each notification handled once.
    m_observations.clear();
    auto &center = platform::NotificationCenter::defaultCenter();
    m_observations.push_back(
            center.addObserver(WendroActivityClient::didUpdateAllStatesNotification(), nullptr,
                               [this](const platform::Notification &) { refreshAllStates(); }));
    m_observations.push_back(center.addObserver(
            WendroActivityClient::didUpdateAppStateNotification(), nullptr,
            [this](const platform::Notification &notice) { replaceAppState(notice.userInfo); }));
    m_observations.push_back(
            center.addObserver(WendroActivityClient::didUpdateFrontAppNotification(), nullptr,
                               [this](const platform::Notification &) {
                                   // Only the identifier is read again; the application states and
                                   // the rows stay as they are.
                                   m_frontAppBundleId = source().frontAppBundleId();
                                   updateFrontAppLabel();
                               }));
}

void ASMViewController::refreshAllStates()
{
    reloadAppStates();
    reloadAppTable();
    updateFrontAppLabel();
}

void ASMViewController::reloadAppStates()
{
    const QHash<QString, AppState> &states = source().apps();
    // The states are copied, so the rows keep matching m_apps even when the source changes before
    // its next notification.
    m_apps.clear();
    m_apps.reserve(std::size_t(states.size()));
    for (const AppState &state : states)
        m_apps.push_back(state);
    // QHash has no fixed order; sorting keeps the rows from jumping between refreshes. The
    // comparison is case-sensitive: "com.Zed" comes before "com.abc".
    std::sort(m_apps.begin(), m_apps.end(),
              [](const AppState &a, const AppState &b) { return a.bundleId < b.bundleId; });
    m_frontAppBundleId = source().frontAppBundleId();
}

void ASMViewController::reloadAppTable()
{
    // Clearing deletes the items together with their row views. Fills still queued for the old
    // rows are harmless, since fillRow() looks up the new ones.
    _tableView->clear();
    for (int row = 0; row < numberOfRows(); ++row) {
        auto *item = new QListWidgetItem(_tableView);
        // The item needs its own height because the list does not take it from the view placed on
        // it. The width of 0 leaves the row to the list's layout.
        item->setSizeHint(QSize(0, ASMCellView::rowHeight));
        setRowView(row);
    }
    _appsCountLabel->setText(tr("%1 app(s) launched").arg(numberOfRows()));
}

void ASMViewController::updateFrontAppLabel()
{
    _frontAppLabel->setText(m_frontAppBundleId.value_or(QString()));
}

void ASMViewController::replaceAppState(const QVariantMap &userInfo)
{
    const QVariant app = userInfo.value(QStringLiteral("app"));
    // A notification without a string under "app" is ignored.
    if (app.typeId() != QMetaType::QString)
        return;
    const QString bundleId = app.toString();
    const auto state = source().apps().constFind(bundleId);
    // The application may have left the source by the time its notification is handled; its row
    // then stays until the next full refresh.
    if (state == source().apps().cend())
        return;
    const int row = rowOf(bundleId);
    // A new application waits for the next full refresh.
    if (row < 0)
        return;
    // The new state was looked up by the identifier the list is sorted by, so the row keeps its
    // place and no sorting is needed.
    m_apps[std::size_t(row)] = *state;
    // The row gets a fresh, empty view, which is filled from m_apps a moment later.
    setRowView(row);
}

// Gives the position in m_apps, which is also the table row since reloadAppTable() adds the rows
// in that order; -1 when the application is not listed.
int ASMViewController::rowOf(const QString &bundleId) const
{
    const auto found = std::find_if(m_apps.begin(), m_apps.end(), [&](const AppState &state) {
        return state.bundleId == bundleId;
    });
    return found == m_apps.end() ? -1 : int(found - m_apps.begin());
}

ASMCellView *ASMViewController::cellAt(int row) const
{
    QListWidgetItem *item = _tableView->item(row);
    // Null both for a row outside the table and for an item that has no view yet.
    return item ? qobject_cast<ASMCellView *>(_tableView->itemWidget(item)) : nullptr;
}

void ASMViewController::setRowView(int row)
{
    QListWidgetItem *item = _tableView->item(row);
    if (!item)
        return;
    // The list takes the view and deletes the one it replaces.
    _tableView->setItemWidget(item, viewForRow(row));
}

ASMCellView *ASMViewController::viewForRow(int row)
{
    if (row < 0 || row >= numberOfRows())
        return nullptr;
    // Made without a parent; setRowView() hands it to the list, which owns it from then on.
    auto *view = new ASMCellView;
    const QString bundleId = m_apps[std::size_t(row)].bundleId;
    // The zero delay lets the whole table be built before any texts are set. The identifier is
    // captured instead of the row or the view, as both may be replaced before the timer fires;
    // with `this` as context, the call is dropped if the controller is destroyed first.
    QTimer::singleShot(0, this, [this, bundleId] { fillRow(bundleId); });
    return view;
}

void ASMViewController::fillRow(const QString &bundleId)
{
    // Looked up again: the list may have changed since the row was made.
    const int row = rowOf(bundleId);
    // The application disappeared in a refresh after this fill was queued.
    if (row < 0)
        return;
    ASMCellView *cell = cellAt(row);
    if (!cell)
        return;
    // Takes the state held now, not the one from when the row was made. If two fills are queued
    // for one application, both write the same current state into its current view.
    cell->fill(m_apps[std::size_t(row)]);
}

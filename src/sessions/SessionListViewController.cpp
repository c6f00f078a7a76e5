#include "sessions/SessionListViewController.h"

#include "sessions/SessionListModel.h"
#include "sessions/SessionOutlineView.h"

#include "engine/timer/WDTimer.h"
#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/DateUtil.h"
#include "model/Session.h"
#include "model/Task.h"
#include "platform/NotificationCenter.h"
#include "platform/store/Context.h"
#include "platform/store/SaveNotice.h"
#include "sessions/SessionEditViewController.h"
#include "ui/Alert.h"
#include "ui/LumoProgressIndicator.h"
#include "ui/Popover.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QThreadPool>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_set>

namespace {

struct ColumnSetup
{
    int left;
    int right;
    Qt::Alignment alignment;
};

// The header's paddings and alignments by column.
constexpr ColumnSetup columnSetups[] = {
        {24, 2, Qt::AlignLeft}, // fromTo
        {26, 2, Qt::AlignLeft}, // task
        {2, 2, Qt::AlignLeft},  // notes
        {2, 2, Qt::AlignLeft},  // billing
        {2, 24, Qt::AlignRight} // duration
};

bool touchesSessions(const std::vector<platform::store::ManagedObject *> &objects)
{
    return std::any_of(objects.begin(), objects.end(), [](platform::store::ManagedObject *o) {
        return dynamic_cast<Session *>(o) || dynamic_cast<Node *>(o);
    });
}

} // namespace

SessionListViewController::SessionListViewController(ReportScopePtr scope, QWidget *parent)
    : ReportRepresentationViewController(std::move(scope), parent)
{
    m_model = new SessionListModel(this);
    m_outline = new SessionOutlineView(this);
    m_outline->setObjectName(QStringLiteral("SessionsList"));
    m_outline->setSessionModel(m_model);
    m_outline->lower();
    m_outline->hide();

    SessionListHeaderView *header = m_outline->listHeader();
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(40);
    for (int column = 0; column < SessionListModel::columnCount_; ++column) {
        const ColumnSetup &setup = columnSetups[column];
        header->setPadding(column, {setup.left, setup.right});
        header->setTitleAlignment(column, setup.alignment);
    }
    header->setSectionResizeMode(SessionListModel::fromToColumn, QHeaderView::Fixed);
    header->setSectionResizeMode(SessionListModel::taskColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(SessionListModel::notesColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(SessionListModel::billingColumn, QHeaderView::Fixed);
    header->setSectionResizeMode(SessionListModel::durationColumn, QHeaderView::Fixed);
    header->resizeSection(SessionListModel::billingColumn, 110);
    header->resizeSection(SessionListModel::durationColumn, 130);
    updateFirstColumnWidth();

    // The rows' menu: its first four places are the list's own (hidden on day rows), the items
    // tagged 0 and 2 act on one row only.
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("SessionsCellMenu"));
    m_editAction = m_menu->addAction(tr("Edit Session…"));
    m_editAction->setData(0);
    connect(m_editAction, &QAction::triggered, this, [this] {
        const QModelIndexList rows = targetRows();
        if (rows.size() == 1)
            editSession(rows.front());
    });
    m_deleteAction = m_menu->addAction(tr("Delete"));
    m_deleteAction->setData(1);
    connect(m_deleteAction, &QAction::triggered, this,
            [this] { confirmDeleteSessions(targetRows()); });
    m_addForTaskAction = m_menu->addAction(tr("New Session for This Task…"));
    m_addForTaskAction->setData(2);
    connect(m_addForTaskAction, &QAction::triggered, this, [this] { addSessionToCurrentNode(); });
    m_menu->addSeparator();
    connect(m_outline, &QAbstractItemView::doubleClicked, this, [this] {
        const QModelIndexList rows = targetRows();
        if (rows.size() == 1)
            editSession(rows.front());
    });
    m_outline->addSessionClicked = [this](const QModelIndex &dayRow, const QRect &button) {
        addSessionForSection(dayRow, button);
    };
    m_outline->addNotesClicked = [this](const QModelIndex &row) { editSession(row, true); };

    m_newSessionButton = new QPushButton(QStringLiteral("+"), this);
    m_newSessionButton->setObjectName(QStringLiteral("NewSessionButton"));
    m_newSessionButton->setToolTip(tr("New Session"));
    m_newSessionButton->setFixedSize(28, 24);
    m_newSessionButton->hide();
    connect(m_newSessionButton, &QPushButton::clicked, this,
            [this] { presentNewSession(m_newSessionButton); });
    connect(m_menu, &QMenu::aboutToShow, this, [this] { updateMenu(); });
    m_outline->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_outline, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { showContextMenu(pos); });
    m_outline->keyDown = [this](QKeyEvent *event) { return handleKey(event); };
    connect(m_outline->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        m_lastSelection = selectedSessions();
        emit selectedSessionsChanged(m_lastSelection);
    });

    // Every save that touches a session or a node loads the list anew.
    if (DataProvider *provider = DataProvider::shared()) {
        m_saves = provider->context().onDidSave([this](const platform::store::SaveNotice &notice) {
            if (touchesSessions(notice.inserted) || touchesSessions(notice.updated)
                || touchesSessions(notice.deleted))
                scheduleReload();
        });
        m_batchDeletes = provider->context().onDidBatchDelete(
                [this](const std::vector<platform::store::ManagedObject *> &deleted) {
                    if (touchesSessions(deleted))
                        scheduleReload();
                });
    }
    // The running session's part grows with the clock.
    m_ticks = platform::NotificationCenter::defaultCenter().addObserver(
            WDTimer::NotificationName::durationChanged, nullptr,
            [this](const platform::Notification &) { refreshRunningRows(); });

    reloadSessions();
}

SessionListViewController::~SessionListViewController()
{
    // The window holds the button while the list is shown.
    delete m_newSessionButton.data();
}

QWidget *SessionListViewController::representationCustomView()
{
    return m_newSessionButton;
}

const std::vector<SessionDayGroup> &SessionListViewController::_prepareDataController() const
{
    return m_model->groups();
}

// --- Loading -----------------------------------------------------------------------------------

void SessionListViewController::scheduleReload()
{
    if (m_reloadScheduled)
        return;
    m_reloadScheduled = true;
    // Saves come in bursts (a save's observers may save again): one load for all of them.
    QMetaObject::invokeMethod(
            this,
            [this] {
                m_reloadScheduled = false;
                reloadSessions();
            },
            Qt::QueuedConnection);
}

void SessionListViewController::reloadSessions()
{
    // What is selected and where the list stands, to be found again in the new result (a load
    // that starts while another is under way keeps what the first one remembered).
    if (m_model->partCount() > 0) {
        Restore restore;
        for (const QModelIndex &row : m_outline->selectionModel()->selectedRows())
            if (const SessionDayPart *part = m_model->partAt(row))
                restore.selection.emplace_back(part->session, part->dayStart);
        restore.scroll = m_outline->verticalScrollBar()->value();
        m_restore = std::move(restore);
    }
    const std::uint64_t generation = beginLoad();
    m_lastLoad = generation;
    m_model->setGroups({});

    SessionDaySnapshot snapshot = SessionDaySnapshot::take(*scope());
    QPointer<SessionListViewController> self(this);
    QThreadPool::globalInstance()->start([snapshot = std::move(snapshot), self, generation] {
        std::vector<SessionDayGroup> groups = snapshot.groups();
        // The application object lives on the main thread for as long as anything runs; the
        // list is looked at there only.
        QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, generation, groups = std::move(groups)]() mutable {
                    if (SessionListViewController *list = self)
                        list->applyLoad(generation, std::move(groups));
                },
                Qt::QueuedConnection);
    });
}

void SessionListViewController::applyLoad(std::uint64_t generation,
                                          std::vector<SessionDayGroup> groups)
{
    if (!finishLoad(generation)) {
        // Dropped because the window handed the list its scope again while this load ran,
        // not for a newer load of the list's own: load again, or the list would wait forever.
        if (generation == m_lastLoad)
            reloadSessions();
        return;
    }
    // A part whose session was deleted while the load ran is left out.
    for (SessionDayGroup &group : groups)
        std::erase_if(group, [](const SessionDayPart &part) { return part.session->isDeleted(); });
    std::erase_if(groups, [](const SessionDayGroup &group) { return group.empty(); });

    m_model->setGroups(std::move(groups));
    configureOutline();

    if (m_restore) {
        QItemSelection selection;
        for (const auto &[session, day] : m_restore->selection) {
            const QModelIndex row = m_model->indexOf(session, day);
            if (row.isValid())
                selection.select(row, row.siblingAtColumn(SessionListModel::columnCount_ - 1));
        }
        m_outline->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect
                                                               | QItemSelectionModel::Rows);
        m_outline->verticalScrollBar()->setValue(m_restore->scroll);
        m_restore.reset();
    }
    const std::vector<Session *> selected = selectedSessions();
    if (selected != m_lastSelection) {
        m_lastSelection = selected;
        emit selectedSessionsChanged(m_lastSelection);
    }
    emit sessionsLoaded();
}

void SessionListViewController::configureOutline()
{
    updateFirstColumnWidth();
    updateNoEntriesView();
    // An empty list shows no column titles.
    m_outline->setHeaderHidden(numberOfEntries() == 0);
}

int SessionListViewController::numberOfEntries() const
{
    return m_model ? m_model->partCount() : 0;
}

void SessionListViewController::updateNoEntriesView()
{
    ReportRepresentationViewController::updateNoEntriesView();
}

void SessionListViewController::updateLoadingState()
{
    if (!m_outline)
        return;
    LumoProgressIndicator *indicator = _progressIndicator();
    if (isLoading()) {
        indicator->show();
        indicator->raise();
        indicator->startAnimation();
    } else {
        indicator->stopAnimation();
        indicator->hide();
    }
    m_outline->setHidden(isLoading());
}

void SessionListViewController::updateFirstColumnWidth()
{
    const int width = DateUtil::uses24HourClock() ? 135 : 180;
    m_outline->listHeader()->resizeSection(SessionListModel::fromToColumn, width);
}

void SessionListViewController::refreshRunningRows()
{
    if (!m_outline->isVisible())
        return;
    // Only those rows are painted again, each across the list's width: a repaint of the whole
    // list at every tick costs the more the taller the window is, and a fill that large is
    // spread over Qt's painting threads, which then all wake every second.
    QWidget *viewport = m_outline->viewport();
    for (const int row : m_model->runningRows()) {
        const QRect cell = m_outline->visualRect(m_model->index(row, 0));
        if (cell.isValid())
            viewport->update(QRect(0, cell.top(), viewport->width(), cell.height()));
    }
}

void SessionListViewController::changeEvent(QEvent *event)
{
    ReportRepresentationViewController::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        m_outline->viewport()->update();
        updateFirstColumnWidth();
    }
}

void SessionListViewController::resizeEvent(QResizeEvent *event)
{
    ReportRepresentationViewController::resizeEvent(event);
    m_outline->setGeometry(rect());
}

// --- Selection and commands --------------------------------------------------------------------

std::vector<Session *> SessionListViewController::selectedSessions() const
{
    std::vector<Session *> sessions;
    std::unordered_set<const Session *> seen;
    QModelIndexList rows = m_outline->selectionModel()->selectedRows();
    // The model is flat and shown in its own order: the row number is the place on screen (and
    // costs nothing, where asking the view for each row's place walks the rows above it).
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    for (const QModelIndex &row : rows)
        if (const SessionDayPart *part = m_model->partAt(row))
            if (seen.insert(part->session).second)
                sessions.push_back(part->session);
    return sessions;
}

QModelIndexList SessionListViewController::targetRows() const
{
    const QModelIndex clicked = m_outline->clickedIndex();
    const QModelIndexList selected = m_outline->selectionModel()->selectedRows();
    QModelIndexList rows;
    if (clicked.isValid() && !m_outline->selectionModel()->isRowSelected(clicked.row(),
                                                                         clicked.parent()))
        rows << clicked.siblingAtColumn(0);
    else
        rows = selected;
    rows.removeIf([this](const QModelIndex &row) { return !m_model->partAt(row); });
    return rows;
}

void SessionListViewController::confirmDeleteSessions(const QModelIndexList &rows)
{
    // Each session once, also when two of its day parts are among the rows.
    std::vector<Session *> sessions;
    std::unordered_set<const Session *> seen;
    for (const QModelIndex &row : rows)
        if (const SessionDayPart *part = m_model->partAt(row))
            if (seen.insert(part->session).second)
                sessions.push_back(part->session);
    if (sessions.empty())
        return;
    auto alert = std::make_shared<Alert>();
    alert->alertStyle = Alert::Style::warning;
    if (sessions.size() == 1) {
        alert->messageText = tr("Are you sure you want to remove this session?");
        alert->addButton(tr("Delete session"));
    } else {
        alert->messageText = tr("Are you sure you want to remove these %1 sessions?")
                                     .arg(sessions.size());
        alert->addButton(tr("Delete sessions"));
    }
    alert->addButton(tr("Cancel"));
    // Held by identity: a session deleted meanwhile (by another window, an import) is skipped.
    std::vector<platform::store::ObjectID> ids;
    for (Session *session : sessions)
        ids.push_back(session->objectID());
    QPointer<SessionListViewController> self(this);
    alert->beginSheetModal(window(), [alert, self, ids](int response) {
        DataProvider *provider = DataProvider::shared();
        if (!self || !provider || response != Alert::firstButtonReturn)
            return;
        std::vector<Session *> still;
        for (const platform::store::ObjectID &id : ids)
            if (auto *session = dynamic_cast<Session *>(provider->context().existingObject(id)))
                still.push_back(session);
        self->deleteSessions(still);
    });
}

void SessionListViewController::deleteSessions(const std::vector<Session *> &sessions)
{
    DataProvider *provider = DataProvider::shared();
    if (!provider || sessions.empty())
        return;
    // The failure's alert runs an event loop, in which the list may go.
    const QPointer<SessionListViewController> self(this);
    WDTimer &timer = WDTimer::shared();
    // A refused save takes the deletion back: the sessions and their tasks' marks are as they
    // were before the click. The timer is left alone until the deletion is on disk: letting go
    // of its session is heard at once (its tick stops, auto-tracking takes the session from its
    // rule), which no rollback could take back.
    platform::store::Context::Checkpoint checkpoint(provider->context());
    bool releasesCurrent = false;
    for (Session *session : sessions) {
        if (session->isDeleted())
            continue;
        releasesCurrent = releasesCurrent || timer.currentSession() == session;
        if (Task *task = session->task())
            provider->_nodesWantUpdateConfirmedDuration.insert(task);
        provider->context().deleteObject(session);
    }
    // The deletion is all this takes back: what others change from here on stays.
    checkpoint.seal();
    CoreDataManager *manager = provider->coreDataManager();
    if (!manager) {
        if (releasesCurrent)
            timer.clear();
        return;
    }
    // The failure is handed over before its alert waits for the user: the deletion goes back
    // right then, so that the store's retry goes on writing what others change while the alert
    // is up, and a pause made meanwhile is never taken back with it.
    bool failed = false;
    manager->saveChanges(
            [&failed, &checkpoint](const platform::ErrorReport &) {
                failed = true;
                checkpoint.rollback();
            },
            CoreDataManager::Shown::everyTime);
    if (failed) {
        if (self)
            reloadSessions();
        return;
    }
    // The timer lets go of the session without ending it (the provider's processing of the
    // save may have done so already; then this does nothing).
    if (releasesCurrent && timer.currentSession() && timer.currentSession()->isDeleted())
        timer.clear();
}

void SessionListViewController::showContextMenu(const QPoint &pos)
{
    m_outline->setClickedIndex(m_outline->indexAt(pos));
    updateMenu();
    // A day row or empty space has no command of its own: no menu rather than an empty one.
    const QList<QAction *> actions = m_menu->actions();
    const bool any = std::any_of(actions.begin(), actions.end(), [](const QAction *action) {
        return action->isVisible() && !action->isSeparator();
    });
    if (any)
        m_menu->exec(m_outline->viewport()->mapToGlobal(pos));
    m_outline->setClickedIndex({});
}

void SessionListViewController::updateMenu()
{
    // No row, or a day row: the list's own commands are hidden.
    const QModelIndex clicked = m_outline->clickedIndex();
    const bool hidden = !clicked.isValid() || m_model->isGroup(clicked);
    const QList<QAction *> actions = m_menu->actions();
    const bool several = m_outline->selectionModel()->selectedRows().size() >= 2;
    for (int i = 0; i < std::min<int>(4, int(actions.size())); ++i) {
        actions[i]->setVisible(!hidden);
        const int tag = actions[i]->data().isValid() ? actions[i]->data().toInt() : -1;
        actions[i]->setEnabled(hidden || !several || (tag != 0 && tag != 2));
    }
}

// --- Editing and adding ------------------------------------------------------------------------

void SessionListViewController::closeLastPopover()
{
    if (Popover *popover = m_lastOpenedPopover)
        popover->performClose();
}

void SessionListViewController::remember(Popover *popover)
{
    m_lastOpenedPopover = popover;
}

void SessionListViewController::editSession(const QModelIndex &row, bool focusOnNotes)
{
    const SessionDayPart *part = m_model->partAt(row);
    if (!part)
        return;
    closeLastPopover();
    m_outline->scrollTo(row);
    QRect cell = m_outline->visualRect(row.siblingAtColumn(SessionListModel::fromToColumn));
    remember(SessionEditViewController::presentEditor(part->session, m_outline->viewport(), cell,
                                                      Qt::LeftEdge, focusOnNotes));
}

void SessionListViewController::presentNewSession(QWidget *sender)
{
    if (!sender)
        return;
    closeLastPopover();
    const platform::Date now = platform::Date::now();
    const platform::Date from = scope()->from(), to = scope()->to();
    const platform::Date begin = from <= now && now <= to
            ? now
            : SessionEditViewController::nineOClockOf(from);
    remember(SessionEditViewController::presentNewSession(
            nullptr, begin, begin.addingTimeInterval(3600.0), sender, {}, Qt::RightEdge));
}

void SessionListViewController::addSessionToCurrentNode()
{
    const QModelIndex clicked = m_outline->clickedIndex();
    const SessionDayPart *part = m_model->partAt(clicked);
    if (!part)
        return;
    closeLastPopover();
    const Session *session = part->session;
    const platform::Date now = platform::Date::now();
    const platform::Date begin = session->begin().value_or(now);
    const platform::Date end = session->isRunning() ? now : session->end().value_or(now);
    QRect row = m_outline->visualRect(clicked.siblingAtColumn(0));
    row.setLeft(0);
    row.setRight(m_outline->viewport()->width() - 1);
    remember(SessionEditViewController::presentNewSession(session->task(), begin,
                                                          end.addingTimeInterval(3600.0),
                                                          m_outline->viewport(), row,
                                                          Qt::RightEdge));
}

void SessionListViewController::addSessionForSection(const QModelIndex &dayRow,
                                                     const QRect &button)
{
    const SessionDayGroup *group = m_model->groupAt(dayRow);
    if (!group)
        return;
    closeLastPopover();
    Popover *popover = SessionEditViewController::presentNewSessionOnDay(
            group->front().dayStart, m_outline->viewport(), button, Qt::RightEdge);
    remember(popover);
    // The button stays shown until its editor goes. An editor that would not close (its values
    // cannot be saved) stays open beside the new one, and keeps its own day's button.
    if (popover) {
        m_outline->keepAddButton(dayRow, popover);
        connect(popover, &QObject::destroyed, m_outline,
                [outline = m_outline](QObject *gone) { outline->releaseAddButton(gone); });
    }
}

bool SessionListViewController::handleKey(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers
            = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    const bool deleteKey = (event->key() == Qt::Key_Delete && modifiers == Qt::NoModifier)
            || (event->key() == Qt::Key_Backspace && modifiers == Qt::ControlModifier);
    if (deleteKey) {
        confirmDeleteSessions(targetRows());
        return true;
    }
    return false;
}

/*
 * Joins the task tree to its outline view and carries out what the user asks of the rows: start,
 * pause, create, rename, edit, archive and delete. Nodes pass from the tree model through the
 * proxy to the view, which calls back through hooks for row widgets, heights, keys and drags. Menu
 * items and keys share action methods that take their nodes from the clicked row or the selection,
 * change them and save. Open folders and the selection are also held here as node pointers,
 * because a model reset wipes them from the view; open folders are written to the user defaults
 * too.
 */
#include "tasks/BaseTaskListViewController.h"

#include "engine/ColorSetManager.h"
#include "engine/autotracking/AutoTrackingMonitor.h"
#include "engine/tasks/NodeDeletionKind.h"
#include "engine/tasks/TaskTreeModel.h"
#include "engine/timer/WDTimer.h"
#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/Folder.h"
#include "model/Session.h"
#include "model/Task.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/store/Context.h"
#include "tasks/FolderCellView.h"
#include "tasks/FolderEditViewController.h"
#include "tasks/JiraFolderCellView.h"
#include "tasks/JiraTaskCellView.h"
#include "tasks/TaskCellView.h"
#include "tasks/TaskEditViewController.h"
#include "tasks/TaskListOutlineView.h"
#include "tasks/TaskListViewControllerDelegate.h"
#include "tasks/TaskOutlineRowView.h"
#include "ui/Alert.h"
#include "ui/KeyMainPanel.h"
#include "ui/LumoInlineEditingLabel.h"
#include "ui/Popover.h"

#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The rows from the root down to `index`: sorting by it gives the order shown.
std::vector<int> rowPath(QModelIndex index)
{
    std::vector<int> path;
    for (; index.isValid(); index = index.parent())
        path.push_back(index.row());
    // The walk goes from the row up to the root, so it has to be turned round: the third child of
    // the first top row is collected as {2, 0} and returned as {0, 2}.
    std::reverse(path.begin(), path.end());
    return path;
}

void sortShown(QModelIndexList &indexes)
{
    // Vectors compare element by element and a prefix counts as smaller, so a parent sorts ahead
    // of its children and these ahead of the next sibling: {1} < {1, 0} < {2}.
    std::sort(indexes.begin(), indexes.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return rowPath(a) < rowPath(b); });
}

platform::Date now()
{
    return platform::Clock::current().now();
}

} // namespace

BaseTaskListViewController::BaseTaskListViewController(QWidget *parent)
    : QWidget(parent), m_model(new TaskTreeModel(*DataProvider::shared(), this)),
      m_proxy(new TaskListProxyModel(*m_model, this)), m_outlineView(new TaskListOutlineView(this)),
      m_outlineViewMenu(new QMenu(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_outlineView);
    m_outlineView->setModel(m_proxy);
    // The hooks are matched by position, not by name: a new or moved entry has to follow the order
    // in which the view declares them.
    m_outlineView->setHooks({
            [this](const QModelIndex &index) { return makeRow(index); },
            [this](const QModelIndex &index) { return rowHeight(index); },
            [this](QKeyEvent *event) { return keyDown(event); },
            [this](const QModelIndexList &indexes) { beginDrag(indexes); },
            [this](const QModelIndex &target, int at) { return validateDrop(target, at); },
            [this](const QModelIndex &target, int at) { return acceptDrop(target, at); },
            [this] { dragEnded(); },
    });
    connect(m_outlineView, &QAbstractItemView::doubleClicked, this, [this] { edit(); });
    connect(m_outlineView, &QTreeView::expanded, this,
            [this](const QModelIndex &index) { itemDidExpandOrCollapse(index, true); });
    connect(m_outlineView, &QTreeView::collapsed, this,
            [this](const QModelIndex &index) { itemDidExpandOrCollapse(index, false); });
    m_outlineView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_outlineView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { showContextMenu(pos); });
    connect(m_proxy, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { modelAboutToReset(); });
    // Connected after setModel, which hooks up the view's own reset. Qt runs slots in the order of
    // connection, so the view has already dropped its state when modelDidReset puts it back;
    // connected earlier, the restored state would be wiped again.
    connect(m_proxy, &QAbstractItemModel::modelReset, this, [this] { modelDidReset(); });
    buildMenu();
}

BaseTaskListViewController::~BaseTaskListViewController()
{
    // A write still waiting on the zero timer would be lost, since that timer is bound to this
    // object and goes with it.
    flushExpandedItems();
    // editNode gives its popover to the window, not to this widget, so it would outlive the
    // controller that its editor has as delegate.
    if (m_lastOpenedPopover)
        delete m_lastOpenedPopover.data();
}

DataProvider &BaseTaskListViewController::dataProvider() const
{
    return m_model->dataProvider();
}

QSize BaseTaskListViewController::minimumSizeHint() const
{
    // Only the width comes from the layout. The height is fixed at one task row, so the list can
    // be squeezed down to that.
    return {QWidget::minimumSizeHint().width(), taskRowHeight};
}

TaskListProxyModel::Sorting BaseTaskListViewController::tasksSortDescriptors() const
{
    return TaskListProxyModel::Sorting::issueIdThenOrder;
}

Node *BaseTaskListViewController::nodeAt(const QModelIndex &index) const
{
    return m_proxy->nodeAt(index);
}

QModelIndex BaseTaskListViewController::indexOf(Node *node) const
{
    return m_proxy->indexOf(node);
}

// --- Rows -------------------------------------------------------------------------------------

namespace {

// The folders the Jira sync made for its issues (archived ones keep their ordinary row).
bool isJiraIntegrationFolder(const Node *node)
{
    return !node->archived()
            && (node->issueId() == QLatin1String("JiraCloudIntegrateFolder")
                || node->issueId() == QLatin1String("JiraIntegrateFolder"));
}

} // namespace

FolderCellView *BaseTaskListViewController::makeFolderCell() const
{
    // makeRow uses this for ordinary folders only; a folder of the Jira integration gets its cell
    // there directly.
    return new FolderCellView;
}

TaskOutlineRowView *BaseTaskListViewController::makeRow(const QModelIndex &index)
{
    Node *node = nodeAt(index);
    if (!node)
        return nullptr;
    // A node that is neither task nor folder leaves this row without a cell, so callers have to
    // check cellView() for null as well as the row.
    auto *row = new TaskOutlineRowView;
    row->setObjectName(TaskOutlineRowView::reuseIdentifier);
    if (node->isTask()) {
        auto *task = static_cast<Task *>(node);
        // Having an issue id is the whole test for a Jira task; the folder it lies in plays no
        // part.
        const bool fromJira = !task->issueId().isEmpty();
        auto *cell = fromJira ? new JiraTaskCellView : new TaskCellView;
        cell->setObjectName(fromJira ? JiraTaskCellView::identifierName
                                     : TaskCellView::identifierName);
        cell->setTask(task);
        cell->setMouseIsOver(false);
        cell->setDelegate(this);
        cell->setShowFolderName(showsFolderName());
        cell->updateFolderName();
        row->setTask(task);
        row->setCellView(cell);
    } else if (node->isFolder() && isJiraIntegrationFolder(node)) {
        // This branch stands before the plain folder one because an integration folder is a folder
        // too and would otherwise get the ordinary cell.
        auto *cell = new JiraFolderCellView;
        cell->setObjectName(JiraFolderCellView::identifierName);
        cell->setDelegate(this);
        cell->setJiraFolder(static_cast<Folder *>(node));
        cell->setIsCollapsed(!m_outlineView->isExpanded(index));
        cell->animateRunningState();
        row->setTask(nullptr);
        row->setCellView(cell);
    } else if (node->isFolder()) {
        FolderCellView *cell = makeFolderCell();
        cell->setObjectName(FolderCellView::identifierName);
        cell->setDelegate(this);
        cell->setFolder(static_cast<Folder *>(node));
        // Read from the view, because a row can be made long after its folder was opened. Later
        // changes reach the cell through itemDidExpandOrCollapse.
        cell->setIsCollapsed(!m_outlineView->isExpanded(index));
        cell->animateRunningState();
        row->setTask(nullptr);
        row->setCellView(cell);
    }
    return row;
}

int BaseTaskListViewController::rowHeight(const QModelIndex &index) const
{
    const Node *node = nodeAt(index);
    if (!node)
        return 0;
    return node->isTask() ? taskRowHeight : node->isFolder() ? folderRowHeight : 0;
}

// --- Which nodes ------------------------------------------------------------------------------

QModelIndexList BaseTaskListViewController::actionRowIndexes() const
{
    const QModelIndex clicked = m_outlineView->clickedIndex();
    QItemSelectionModel *selection = m_outlineView->selectionModel();
    // A click outside the selection acts on that row alone, a click inside it on the whole
    // selection. With rows 2 and 3 selected, a click on 5 gives {5} and a click on 3 gives {2, 3}.
    if (clicked.isValid() && !selection->isRowSelected(clicked.row(), clicked.parent()))
        return {clicked};
    QModelIndexList rows = selection->selectedRows();
    // The selection model lists rows by selection range, not by place in the tree, so they are
    // sorted into the order shown. archiveSelectedNodes relies on this to meet a folder before its
    // contents.
    sortShown(rows);
    return rows;
}

std::vector<Node *> BaseTaskListViewController::selectedNodes() const
{
    std::vector<Node *> nodes;
    for (const QModelIndex &index : actionRowIndexes())
        if (Node *node = nodeAt(index))
            nodes.push_back(node);
    return nodes;
}

QModelIndex BaseTaskListViewController::actionRow() const
{
    // Unlike actionRowIndexes, this yields one row at most. The clicked row wins even inside a
    // larger selection; without a click, two or more selected rows give an invalid index and the
    // single-row actions do nothing.
    if (const QModelIndex clicked = m_outlineView->clickedIndex(); clicked.isValid())
        return clicked;
    const QModelIndexList rows = m_outlineView->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.first() : QModelIndex();
}

Node *BaseTaskListViewController::actionNode() const
{
    return nodeAt(actionRow());
}

// --- Actions ----------------------------------------------------------------------------------

void BaseTaskListViewController::edit()
{
    const QModelIndex row = actionRow();
    if (!row.isValid())
        return;
    // editNode anchors its popover to the row's cell widget and gives up when there is none, so
    // the row is brought into view and its widget made first.
    m_outlineView->scrollTo(row);
    m_outlineView->ensureRowViews();
    editNode(row);
}

void BaseTaskListViewController::deleteSelected()
{
    confirmDeletion(selectedNodes());
}

void BaseTaskListViewController::newSession()
{
    if (const QModelIndex row = actionRow(); row.isValid())
        newSession(row);
}

void BaseTaskListViewController::toggleSelectedTask()
{
    const std::vector<Node *> nodes = selectedNodes();
    // Only a single task can be toggled; with two tasks selected, or a folder, the command does
    // nothing.
    if (nodes.size() == 1 && nodes.front()->isTask())
        toggleTask(static_cast<Task *>(nodes.front()));
}

void BaseTaskListViewController::showSelectedInReports()
{
    const std::vector<Node *> nodes = selectedNodes();
    if (!nodes.empty() && showInReports)
        showInReports(nodes);
}

void BaseTaskListViewController::editRules()
{
    Node *node = actionNode();
    if (node && node->isTask() && showRulesWindow)
        showRulesWindow(static_cast<Task *>(node));
}

void BaseTaskListViewController::toggleTask(Task *task)
{
    WDTimer &timer = WDTimer::shared();
    // As the button shows: Pause on the running task, or on the task of a start that waits for
    // an import's rows (the timer's Pause takes that start back and pauses what runs meanwhile);
    // else a start, which resumes the task's paused session.
    if (timer.showsRunning(task)) {
        timer.pauseSession(now(), false);
        return;
    }
    // For a task A there are three cases. A showing as running was paused above; A owning the
    // current but stopped session is started again with a null task; anything else, such as a
    // current session on task B, is a start that names A.
    Session *session = timer.currentSession();
    if (session && session->task() == task && !session->isRunning()) {
        timer.requestStart(nullptr, now());
        return;
    }
    timer.requestStart(task, now());
}

void BaseTaskListViewController::editNode(const QModelIndex &row)
{
    Node *node = nodeAt(row);
    TaskOutlineRowView *rowView = m_outlineView->rowViewAt(row);
    QWidget *cell = rowView ? rowView->cellView() : nullptr;
    // Checked before the previous editor is closed, so a row that cannot be edited leaves the open
    // popover alone.
    if (!node || !cell)
        return;
    closeLastOpenedPopover();
    auto *popover = new Popover(window());
    PopoverEditViewController *editor = nullptr;
    if (node->isTask())
        editor = new TaskEditViewController(static_cast<Task *>(node), popover);
    else if (node->isFolder())
        editor = new FolderEditViewController(static_cast<Folder *>(node), popover);
    // A node of some other kind has no editor, and the popover already made for it must not be
    // left behind on the window.
    if (!editor) {
        delete popover;
        return;
    }
    editor->setDelegate(this);
    popover->setContentViewController(editor);
    popover->show(cell->rect(), cell, Qt::LeftEdge);
    // Remembered so that the next editor, or the destructor, can close it.
    m_lastOpenedPopover = popover;
}

void BaseTaskListViewController::newSession(const QModelIndex &row)
{
    Node *node = nodeAt(row);
    TaskOutlineRowView *rowView = m_outlineView->rowViewAt(row);
    QWidget *cell = rowView ? rowView->cellView() : nullptr;
    // The editor comes from a callback that the application may leave unset. As in editNode,
    // nothing is closed until it is clear that a new editor can be asked for.
    if (!node || !node->isTask() || !cell || !presentNewSessionEditor)
        return;
    closeLastOpenedPopover();
    m_lastOpenedPopover = presentNewSessionEditor(static_cast<Task *>(node), cell);
}

void BaseTaskListViewController::closeLastOpenedPopover()
{
    // Nothing here resets m_lastOpenedPopover after the delete below, so the code depends on a
    // guarded pointer that becomes null by itself.
    Popover *popover = m_lastOpenedPopover;
    if (!popover)
        return;
    // A closed editor goes at once, with its draft: it must not outlive the store. One whose
    // values cannot be saved stays open with them.
    if (popover->performClose() || !popover->isShown())
        delete popover;
}

bool BaseTaskListViewController::renameNode(const QModelIndex &row)
{
    if (!row.isValid())
        return false;
    m_outlineView->scrollTo(row);
    m_outlineView->ensureRowViews();
    TaskOutlineRowView *rowView = m_outlineView->rowViewAt(row);
    // A row without a widget, or with a cell that is no TableCellView, ends as a null field and
    // the method returns false.
    auto *cell = rowView ? qobject_cast<TableCellView *>(rowView->cellView()) : nullptr;
    NSTextFieldRespondable *field = cell ? cell->textField() : nullptr;
    // True only if editing really began; a disabled field refuses the rename.
    return field && field->isEnabled() && field->beginEditing();
}

// --- Node actions -----------------------------------------------------------------------------

Folder *BaseTaskListViewController::commonParentFolder() const
{
    const std::vector<Node *> nodes = selectedNodes();
    if (nodes.empty())
        return nullptr;
    // One selected folder stands for itself, one task for the folder it is in. Several nodes need
    // the same direct parent: two tasks of folder F give F, but F together with one of its own
    // tasks gives null, as F's parent is not F. Null also stands for the top level.
    if (nodes.size() == 1) {
        Node *node = nodes.front();
        return node->isFolder() ? static_cast<Folder *>(node) : node->parent();
    }
    Folder *parent = nodes.front()->parent();
    if (!parent)
        return nullptr;
    for (const Node *node : nodes)
        if (node->parent() != parent)
            return nullptr;
    return parent;
}

void BaseTaskListViewController::createFolder(Folder *parent, bool archived)
{
    DataProvider &provider = dataProvider();
    auto *folder = provider.context().insert<Folder>();
    // A folder inside another takes over its parent's colour; a top-level one gets the next colour
    // set from the manager, whose id is the second half of the returned pair.
    QVariantMap values{
            {QStringLiteral("name"), tr("New folder")},
            {QStringLiteral("colorId"),
             QVariant::fromValue<std::int16_t>(
                     parent ? parent->colorId() : ColorSetManager::shared().nextColorSet().second)},
            {QStringLiteral("parent"), QVariant::fromValue<Node *>(parent)},
            {QStringLiteral("archived"), archived},
            {QStringLiteral("moveToRoot"), false},
    };
    // Without a parent there is nothing to inherit, so the key is left out altogether rather than
    // sent as false.
    if (parent)
        values.insert(QStringLiteral("isBillable"), parent->isBillable());
    provider.updateNode(folder, values);
    saveChanges();
    // Opens the ancestors and makes the new folder the only selected row, before its name field is
    // opened for typing.
    selectNode(folder);
    startEditingName(folder);
}

void BaseTaskListViewController::createTask(Folder *parent)
{
    DataProvider &provider = dataProvider();
    auto *task = provider.context().insert<Task>();
    // Colour and billable state are inherited as in createFolder, but no archived or moveToRoot
    // value is passed for a task.
    QVariantMap values{
            {QStringLiteral("name"), tr("New task")},
            {QStringLiteral("colorId"),
             QVariant::fromValue<std::int16_t>(
                     parent ? parent->colorId() : ColorSetManager::shared().nextColorSet().second)},
            {QStringLiteral("parent"), QVariant::fromValue<Node *>(parent)},
    };
    if (parent)
        values.insert(QStringLiteral("isBillable"), parent->isBillable());
    provider.updateNode(task, values);
    saveChanges();
    selectNode(task);
    startEditingName(task);
}

void BaseTaskListViewController::startEditingName(Node *node)
{
    // A node that no row shows (a filter hides it) is still made and selected.
    renameNode(indexOf(node));
}

void BaseTaskListViewController::archiveSelectedNodes()
{
    DataProvider &provider = dataProvider();
    WDTimer &timer = WDTimer::shared();
    // The list is built once, before the loop, so rows that move or vanish as nodes are archived
    // do not disturb it.
    for (Node *node : selectedNodes()) {
        // Folders come ahead of their contents here, so a child already archived along with its
        // folder is passed over and not pulled out to the top level.
        if (node->archived())
            continue;
        // A start that waits on it shows as running on it, and goes as a session running on it
        // would: with a pause, so that nothing runs after it.
        if (timer.startWaitsWithin(node))
            timer.pauseSession(now(), false);
        if (node->hasRunningSession()) {
            // A start that waits on another task is what shows as running: it stays.
            timer.pauseBeforeWaitingStart(now());
            // The timer is emptied and its observers told before the node is archived, so that no
            // session goes on running inside the archive.
            timer.clear();
            timer.setIdle();
            platform::NotificationCenter::defaultCenter().post(WDTimer::NotificationName::cleared);
        }
        provider.archiveSubtree(node);
        // A null parent means the top level: the chosen node leaves its folder.
        provider.moveNodeToParent(node, nullptr);
    }
    saveChanges();
    if (TaskListViewControllerDelegate *delegate = m_delegate.get())
        delegate->flashContentModeSegment(2);
    // Posted after the save, so observers meet stored changes. It is sent even if each node was
    // skipped.
    postNotification(archivedNotification);
}

void BaseTaskListViewController::unarchiveSelectedNodes()
{
    DataProvider &provider = dataProvider();
    for (Node *node : selectedNodes()) {
        if (!node->archived())
            continue;
        provider.unarchiveSubtree(node);
        // The node comes back at the top level; the folder it was in before archiving is not
        // looked up.
        provider.moveNodeToParent(node, nullptr);
    }
    saveChanges();
    if (TaskListViewControllerDelegate *delegate = m_delegate.get())
        delegate->flashContentModeSegment(0);
    postNotification(unarchivedNotification);
}

void BaseTaskListViewController::confirmDeletion(const std::vector<Node *> &nodes)
{
    // Without a KeyMainPanel as its window there is nothing to attach the sheet to, and nothing is
    // deleted.
    auto *panel = qobject_cast<KeyMainPanel *>(window());
    // Nothing to delete: no question.
    if (!panel || nodes.empty())
        return;
    const NodeDeletionKind kind = NodeDeletion::kindOf(nodes);
    // Shared because the callback below holds it too, which keeps the alert alive after this
    // method has returned.
    auto alert = std::make_shared<Alert>();
    alert->messageText = NodeDeletion::message(kind, int(nodes.size()));
    alert->alertStyle = Alert::Style::warning;
    // The order of the two calls matters: the callback takes firstButtonReturn as consent, so the
    // deleting button has to be added before Cancel.
    alert->addButton(NodeDeletion::buttonTitle(kind));
    alert->addButton(tr("Cancel"));
    // The window stays open while the sheet is up, whatever takes the focus.
    panel->setClosesOnKeyResign(false);
    // Window and controller can each go away while the question is open, so the callback holds
    // both weakly and checks them one by one.
    QPointer<KeyMainPanel> guard(panel);
    QPointer<BaseTaskListViewController> self(this);
    // The nodes are held by identity: one deleted meanwhile (by a sync, an undo) is skipped.
    std::vector<platform::store::ObjectID> ids;
    for (Node *node : nodes)
        ids.push_back(node->objectID());
    alert->beginSheetModal(panel, [alert, guard, self, ids](int response) {
        // Done ahead of the early return, so the panel closes on loss of focus again after Cancel
        // too, and even when this controller is gone.
        if (KeyMainPanel *guarded = guard)
            guarded->setClosesOnKeyResign(true);
        if (!self || response != Alert::firstButtonReturn)
            return;
        std::vector<Node *> still;
        for (const platform::store::ObjectID &id : ids)
            if (auto *node
                = dynamic_cast<Node *>(self->dataProvider().context().existingObject(id)))
                still.push_back(node);
        self->deleteNodes(still);
    });
}

void BaseTaskListViewController::deleteNodes(const std::vector<Node *> &nodes)
{
    DataProvider &provider = dataProvider();
    WDTimer &timer = WDTimer::shared();
    for (Node *node : nodes) {
        // A list holding a folder and a task inside it may reach the task when it has already gone
        // with the folder.
        if (node->isDeleted())
            continue;
        // A start that waits on it shows as running on it: it goes with a pause, so that nothing
        // runs after it, as after deleting a task that runs.
        if (timer.startWaitsWithin(node))
            timer.pauseSession(now(), false);
        // The timer lets go of its task before the task goes: a session must never run on a
        // deleted task. A folder holding the current task counts too.
        Task *current = timer.currentTask();
        // Being the timer's current task is enough, running or paused, whereas
        // archiveSelectedNodes asks for a running session.
        if (current && (current == node || current->isDescendant(node))) {
            timer.setIdle();
            platform::NotificationCenter::defaultCenter().post(WDTimer::NotificationName::cleared);
        }
        // The parent is read while the node still has one, and noted as a folder whose confirmed
        // duration needs updating, since it loses this node's share.
        if (Folder *parent = node->parent())
            provider._nodesWantUpdateConfirmedDuration.insert(parent);
        provider.context().deleteObject(node);
    }
    saveChanges();
}

void BaseTaskListViewController::saveChanges()
{
    // Without a manager the changes simply stay in the context.
    if (CoreDataManager *manager = dataProvider().coreDataManager())
        manager->saveChanges();
}

void BaseTaskListViewController::postNotification(const QString &name)
{
    platform::NotificationCenter::defaultCenter().post(name);
}

// --- Showing, selection and expanded folders -------------------------------------------------

void BaseTaskListViewController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Only a show asked for by the application reloads the list.
    if (!event->spontaneous())
        viewDidAppear();
}

void BaseTaskListViewController::viewDidAppear()
{
    m_model->reload();
    // Stored folders are opened after a delay, not during the show itself; the row widgets for
    // what is visible now are made at once below.
    if (m_autosaveExpandedItems)
        m_autosaveTimer.start(autosaveDelay, false, [this] { restoreExpandedItems(); });
    m_outlineView->ensureRowViews();
}

void BaseTaskListViewController::setAutosaveExpandedItems(bool on, const QString &name)
{
    // Both values are read when the view appears, so set them before it is first shown. An empty
    // name turns off restoring as well as saving.
    m_autosaveExpandedItems = on;
    m_autosaveName = name;
}

void BaseTaskListViewController::selectNode(Node *node)
{
    const QModelIndex index = indexOf(node);
    if (!index.isValid())
        return;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        m_outlineView->expand(up);
    m_outlineView->selectionModel()->select(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // NoUpdate moves the keyboard position to the row without touching the selection just made.
    m_outlineView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_outlineView->scrollTo(index);
}

QByteArray BaseTaskListViewController::persistentObjectForItem(const QModelIndex &index) const
{
    const Node *node = nodeAt(index);
    // A node pointer means nothing in the next run, so an archived URI is what gets stored.
    return node ? DataProvider::archiveObjectURI(node) : QByteArray();
}

QModelIndex BaseTaskListViewController::itemForPersistentObject(const QVariant &object) const
{
    // The defaults can hold a value of another type; such an entry is ignored, as is one whose
    // object is gone or is not a node.
    if (object.metaType() != QMetaType::fromType<QByteArray>())
        return {};
    auto *node = dynamic_cast<Node *>(dataProvider().objectFromArchivedURI(object.toByteArray()));
    return node ? indexOf(node) : QModelIndex();
}

void BaseTaskListViewController::restoreExpandedItems()
{
    if (m_autosaveName.isEmpty())
        return;
    // Each expand() below reports back through itemDidExpandOrCollapse. The flag lets that record
    // the folder in m_expanded but keeps saveExpandedItems from writing the list back while it is
    // being read.
    m_restoring = true;
    const QVariantList stored = platform::UserDefaults::standard().arrayForKey(
            expandedItemsKeyPrefix + m_autosaveName);
    for (const QVariant &object : stored)
        if (const QModelIndex index = itemForPersistentObject(object); index.isValid())
            m_outlineView->expand(index);
    m_restoring = false;
    m_outlineView->ensureRowViews();
}

void BaseTaskListViewController::saveExpandedItems()
{
    if (!m_autosaveExpandedItems || m_autosaveName.isEmpty() || m_restoring)
        return;
    // Many folders open at once (expanding all, a restore) make one write, after the event.
    if (m_expandedSavePending)
        return;
    m_expandedSavePending = true;
    // Opening 20 folders in one go schedules this once, for the first; the other 19 calls return
    // at the flag above.
    QTimer::singleShot(0, this, [this] { flushExpandedItems(); });
}

void BaseTaskListViewController::flushExpandedItems()
{
    // The flag makes a second call harmless, such as the timer's after a flush that has already
    // run.
    if (!m_expandedSavePending)
        return;
    m_expandedSavePending = false;
    QVariantList stored;
    for (Node *node : m_expanded) {
        if (node->isDeleted())
            continue;
        // The URI is worked out once per node and kept. An empty result is left out of the list
        // and tried again at the next write.
        QByteArray &data = m_archivedURIs[node];
        if (data.isEmpty())
            data = DataProvider::archiveObjectURI(node);
        if (!data.isEmpty())
            stored.push_back(data);
    }
    platform::UserDefaults::standard().setValue(expandedItemsKeyPrefix + m_autosaveName, stored);
}

void BaseTaskListViewController::itemDidExpandOrCollapse(const QModelIndex &index, bool expanded)
{
    Node *node = nodeAt(index);
    if (!node)
        return;
    if (expanded)
        m_expanded.insert(node);
    else
        m_expanded.erase(node);
    saveExpandedItems();
    if (!node->isFolder())
        return;
    // A row may have no widget at this moment; makeRow then reads the open or closed state from
    // the view when it creates one.
    if (TaskOutlineRowView *row = m_outlineView->rowViewAt(index))
        if (auto *cell = qobject_cast<FolderCellView *>(row->cellView())) {
            cell->setIsCollapsed(!expanded);
            cell->animateRunningState();
        }
}

void BaseTaskListViewController::modelAboutToReset()
{
    // Nodes are kept instead of indexes, because the reset makes the old indexes invalid.
    m_selectionBeforeReset.clear();
    for (const QModelIndex &index : m_outlineView->selectionModel()->selectedRows())
        if (Node *node = nodeAt(index))
            m_selectionBeforeReset.push_back(node);
}

void BaseTaskListViewController::modelDidReset()
{
    // The view forgets what was open and selected when its model resets; the nodes are still
    // the same, so both come back.
    const bool wasRestoring = m_restoring;
    // Reopening folders emits expanded, which must not count as a change by the user. The earlier
    // value is put back afterwards, since a reset can come while the flag is already on.
    m_restoring = true;
    // A copy is walked because the loop erases from m_expanded, and expand() inserts into it
    // through the signal.
    std::vector<Node *> expanded(m_expanded.begin(), m_expanded.end());
    bool dropped = false;
    for (Node *node : expanded) {
        const QModelIndex index = node->isDeleted() ? QModelIndex() : indexOf(node);
        if (index.isValid()) {
            m_outlineView->expand(index);
        } else {
            m_expanded.erase(node);
            dropped = true;
        }
    }
    // Has to come before saveExpandedItems, which does nothing while the flag is on.
    m_restoring = wasRestoring;
    // Folders that went (deleted, or moved to another list) are no longer kept as open.
    if (dropped)
        saveExpandedItems();
    QItemSelection selection;
    for (Node *node : m_selectionBeforeReset)
        if (const QModelIndex index = node->isDeleted() ? QModelIndex() : indexOf(node);
            index.isValid())
            selection.select(index, index);
    // Applied in one step. Rows widens each single index to its whole row, and an empty selection
    // just clears what is there.
    m_outlineView->selectionModel()->select(
            selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_selectionBeforeReset.clear();
}

// --- Rows' and editors' callbacks --------------------------------------------------------------

void BaseTaskListViewController::taskCellViewDidChangeNameWithCell(TaskCellView *, const QString &)
{
    // Only saves; the new name passed in is not applied here.
    saveChanges();
}

void BaseTaskListViewController::taskCellViewDidClickStartPlayButtonWithCell(TaskCellView *cell)
{
    if (Task *task = cell->task())
        toggleTask(task);
}

void BaseTaskListViewController::taskCellViewDidClickAutoTrackingButtonWithCell(TaskCellView *cell)
{
    Task *task = cell->task();
    if (!task)
        return;
    // The button has two meanings: with a blacklisted match it lifts that block, otherwise it
    // opens the rules window if the application supplies one.
    if (task->hasBlacklistedMatch())
        AutoTrackingMonitor::shared().clearBlacklist(task);
    else if (showRulesWindow)
        showRulesWindow(task);
}

void BaseTaskListViewController::folderCellViewDidChangeNameWithCell(FolderCellView *,
                                                                     const QString &)
{
    saveChanges();
}

void BaseTaskListViewController::editViewControllerDidSave(ManagedObjectEditViewController *)
{
    // Gives the keyboard back to the list, so that the shortcuts in keyDown work again after
    // editing.
    if (m_outlineView->window())
        m_outlineView->setFocus();
}

void BaseTaskListViewController::editViewControllerDidCancel(ManagedObjectEditViewController *)
{
    if (m_outlineView->window())
        m_outlineView->setFocus();
}

// --- Menu and keys ----------------------------------------------------------------------------

QAction *BaseTaskListViewController::addMenuAction(const QString &name, const QString &title,
                                                   std::function<void()> run, bool taskOnly)
{
    QAction *action = m_outlineViewMenu->addAction(title);
    // This name, not the translated title, is the item's identity: menuAction, hiddenMenuActions
    // and menuNeedsUpdate compare it, so a change has to be made in all of them.
    action->setObjectName(name);
    if (taskOnly)
        action->setProperty("tag", taskOnlyTag);
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    return action;
}

void BaseTaskListViewController::buildMenu()
{
    addMenuAction(
            QStringLiteral("toggleSelectedTask:"), tr("Start/Pause"),
            [this] { toggleSelectedTask(); }, true);
    // Carries no task-only tag, yet menuNeedsUpdate shows it on tasks alone because it tests for
    // this name.
    addMenuAction(QStringLiteral("newSession:"), tr("New Session…"), [this] { newSession(); });
    addMenuAction(QStringLiteral("edit:"), tr("Edit…"), [this] { edit(); });
    addMenuAction(
            QStringLiteral("editRules:"), tr("Edit Rules…"), [this] { editRules(); }, true);
    m_outlineViewMenu->addSeparator();
    addMenuAction(QStringLiteral("newFolder:"), tr("New Folder"), [this] { newFolder(); });
    addMenuAction(QStringLiteral("showInReports:"), tr("Show in Reports"),
                  [this] { showSelectedInReports(); });
    m_outlineViewMenu->addSeparator();
    addMenuAction(QStringLiteral("archive:"), tr("Archive"), [this] { archiveSelectedNodes(); });
    addMenuAction(QStringLiteral("unarchive:"), tr("Unarchive"),
                  [this] { unarchiveSelectedNodes(); });
    addMenuAction(QStringLiteral("delete:"), tr("Delete…"), [this] { deleteSelected(); });
}

QAction *BaseTaskListViewController::menuAction(const QString &name) const
{
    for (QAction *action : m_outlineViewMenu->actions())
        if (action->objectName() == name)
            return action;
    return nullptr;
}

void BaseTaskListViewController::menuNeedsUpdate()
{
    const QStringList hidden = hiddenMenuActions();
    // Follows the clicked row, so that has to be set beforehand. Without a click and with several
    // rows selected there is no node, and the task-only items vanish.
    const Node *node = actionNode();
    const bool onTask = node && node->isTask();
    for (QAction *action : m_outlineViewMenu->actions()) {
        const QString name = action->objectName();
        if (name.isEmpty())
            continue; // separators
        bool visible = !hidden.contains(name);
        // Only an item still visible is tested, so a task under the pointer cannot bring back one
        // that the list hides.
        if (visible
            && (name == QLatin1String("newSession:")
                || action->property("tag").toInt() == taskOnlyTag))
            visible = onTask;
        // Items whose service the application has not given stay hidden.
        if ((name == QLatin1String("newSession:") && !presentNewSessionEditor)
            || (name == QLatin1String("showInReports:") && !showInReports)
            || (name == QLatin1String("editRules:") && !showRulesWindow))
            visible = false;
        action->setVisible(visible);
    }
}

void BaseTaskListViewController::showContextMenu(const QPoint &pos)
{
    // The clicked row is set first because both the menu's update and its actions read it. exec()
    // returns once the menu has closed and the chosen action has run; clearing the row then makes
    // later key commands use the selection again.
    m_outlineView->setClickedIndex(m_outlineView->indexAt(pos));
    menuNeedsUpdate();
    m_outlineViewMenu->exec(m_outlineView->viewport()->mapToGlobal(pos));
    m_outlineView->setClickedIndex({});
}

bool BaseTaskListViewController::keyDown(QKeyEvent *event)
{
    // Dropping the keypad flag lets the keypad's Enter and Delete count as the plain keys. The
    // comparisons are exact otherwise: Ctrl+Shift+E does not open the editor.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if ((mods == Qt::ControlModifier && key == Qt::Key_Backspace)
        || (mods == Qt::NoModifier && key == Qt::Key_Delete)) {
        confirmDeletion(selectedNodes());
        return true;
    }
    if (mods == Qt::ControlModifier && key == Qt::Key_E) {
        edit();
        return true;
    }
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && key == Qt::Key_N) {
        newFolder();
        return true;
    }
    if (mods == Qt::NoModifier && key == Qt::Key_Space) {
        toggleSelectedTask();
        return true;
    }
    if (mods == Qt::NoModifier && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        const QModelIndexList rows = m_outlineView->selectionModel()->selectedRows();
        // With several rows selected no name is edited, but the key still counts as handled.
        if (rows.size() == 1)
            renameNode(rows.first());
        return true;
    }
    // Reports the key as not handled here.
    return false;
}

/*
 * Shows root nodes and their children as an outline with a checkbox and a total per node, and
 * passes the user's filter choices to the delegate. A scope and its summary come in through
 * setScope(), which fetches the roots, and reloadOutline() then either rebuilds the tree or only
 * refreshes its cells. updateSummary() and updateRunningTotals() are the lighter ways in, for new
 * totals under the same task filter. Ticks and menu choices do not change the scope here: the
 * delegate is told, and cached checkbox states stay until the next setScope().
 */
#include "reports/TaskFilterListViewController.h"

#include "engine/reports/TaskFilterTreeController.h"

#include "engine/AppAnalytics.h"
#include "engine/timer/WDTimer.h"
#include "model/Currency.h"
#include "model/CurrentSessionSource.h"
#include "model/DataProvider.h"
#include "model/Folder.h"
#include "model/Session.h"
#include "model/Task.h"
#include "model/TimeInterval.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "sessions/SessionEditViewController.h"
#include "tasks/FolderEditViewController.h"
#include "tasks/TaskEditViewController.h"
#include "tasks/TaskListOutlineView.h"
#include "tasks/TaskOutlineRowView.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Popover.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_set>

using platform::UserDefaults;
using platform::store::FetchRequest;
using platform::store::SortDescriptor;

namespace {

// The section name of archived roots; the others get "false". reloadData() produces these names,
// while makeRow() and sectionTitles() compare against this one to choose the header's text, so the
// three must agree.
const QString archivedSection = QStringLiteral("true");

// The task lists' outline with section headers that have no disclosure triangle and no drags.
class FilterOutlineView : public TaskListOutlineView
{
public:
    // Keeps a reference to the tree, not a copy, because drawBranches() asks it on each paint
    // whether a row is a section. The tree must therefore outlive the view.
    FilterOutlineView(TaskFilterTreeController &tree, QWidget *parent)
        : TaskListOutlineView(parent), m_tree(tree)
    {
        setRootIsDecorated(false);
        setDragEnabled(false);
        setAcceptDrops(false);
        // Several rows can be selected at once, which is why editTarget() has to pick one of them.
        setSelectionMode(QAbstractItemView::ExtendedSelection);
    }

protected:
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override
    {
        if (!m_tree.isSection(index))
            TaskListOutlineView::drawBranches(painter, rect, index);
    }

private:
    TaskFilterTreeController &m_tree;
};

// Accepts null and answers false for it, so the menu code can pass the clicked node without
// checking it first.
bool isFolder(const Node *node)
{
    return node && node->isFolder();
}

} // namespace

TaskFilterListViewController::TaskFilterListViewController(QWidget *parent)
    : QWidget(parent), m_tree(new TaskFilterTreeController(this))
{
    setObjectName(QStringLiteral("TaskFilterList"));
    auto *layout = new QStackedLayout(this);
    // StackAll keeps both widgets visible, with the current one in front. The first widget added
    // becomes current, so the placeholder lies over the outline and is shown or hidden by
    // reloadOutline() alone, without switching pages.
    layout->setStackingMode(QStackedLayout::StackAll);
    m_placeholder = new QLabel(tr("No Tasks"), this);
    m_placeholder->setObjectName(QStringLiteral("NoTasksPlaceholder"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setFont(Fonts::systemFont(13.0));
    QPalette placeholder = m_placeholder->palette();
    placeholder.setColor(QPalette::WindowText, Palette::paletteSecondaryLabel());
    m_placeholder->setPalette(placeholder);
    // The label covers the outline, so without this it would take the clicks and context menu
    // requests meant for the rows below.
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *outline = new FilterOutlineView(*m_tree, this);
    m_outlineView = outline;
    m_outlineView->setObjectName(QStringLiteral("TaskFilterOutline"));
    m_outlineView->setModel(m_tree);
    // The outline asks back through these hooks for a row's widget and height. The hooks left
    // empty are not used by this list.
    m_outlineView->setHooks({[this](const QModelIndex &index) { return makeRow(index); },
                             [this](const QModelIndex &index) { return rowHeight(index); },
                             {},
                             {},
                             {},
                             {},
                             {}});
    m_outlineView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_outlineView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { showContextMenu(pos); });
    layout->addWidget(m_placeholder);
    layout->addWidget(m_outlineView);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("TaskFilterMenu"));
    // The tag is stored as the action's data, and updateMenu() later uses it to decide what to
    // show, enable or check.
    const auto item = [this](const QString &title, int tag, auto action) {
        QAction *a = m_menu->addAction(title);
        a->setData(tag);
        connect(a, &QAction::triggered, this, action);
        return a;
    };
    // The actions read m_clickedNode when they are triggered, not when the menu is built, so one
    // menu serves all rows. Edit goes through editTarget() because it also takes the selection
    // into account.
    item(tr("Edit…"), editTag, [this] { editNode(editTarget()); });
    item(tr("Add Session…"), addSessionTag, [this] { addNewSession(m_clickedNode); });
    item(tr("Select Only This"), selectOnlyTag, [this] { selectOnlyThisNode(m_clickedNode); });
    item(tr("Expand"), expandTag, [this] { expand(m_clickedNode); });
    // Shares its tag with Expand, so updateMenu() shows both for a folder and hides both
    // otherwise.
    item(tr("Collapse"), expandTag, [this] { collapse(m_clickedNode); });
    // This separator carries a tag so that it disappears together with the node's items when no
    // node was clicked. The later separator has none and stays.
    m_menu->addSeparator()->setData(int(nodeSeparatorTag));
    item(tr("Select All"), selectAllTag, [this] { selectAllNodes(); });
    item(tr("Expand All"), 0, [this] { expandAll(); });
    item(tr("Collapse All"), 0, [this] { collapseAll(); });
    m_menu->addSeparator();
    item(tr("Show Archived"), showArchivedTag, [this] {
        if (m_delegate)
            m_delegate->taskFilterToggleArchived();
    })->setCheckable(true);
    item(tr("Show Only Tracked Tasks"), showOnlyTrackedTag, [this] {
        toggleShowOnlyTracked();
    })->setCheckable(true);
    QAction *amounts = item(tr("Show Amounts"), 0, [this] { toggleRevenue(); });
    // The tag is 0, as for Expand All and Collapse All, so updateMenu() recognizes this item by
    // its object name. Renaming it here alone would stop its check mark from being updated.
    amounts->setObjectName(QStringLiteral("ShowAmounts"));
    amounts->setCheckable(true);

    m_placeholder->setVisible(true);

    // A new session of the task, an hour from now, beside its row.
    presentNewSessionEditor = [](Task *task, QWidget *anchor) {
        // One reading of the clock serves both ends, so the proposed session is exactly 3600
        // seconds long.
        const platform::Date now = platform::Date::now();
        return SessionEditViewController::presentNewSession(
                task, now, now.addingTimeInterval(3600.0), anchor, {}, Qt::RightEdge);
    };
}

void TaskFilterListViewController::closeLastOpenedPopover()
{
    Popover *open = m_lastOpenedPopover.data();
    if (!open)
        return;
    // A closed editor goes at once, with its draft; one whose values cannot be saved stays. A
    // popover that deletes itself on closing is gone by then.
    const QPointer<Popover> guard(open);
    // performClose() may delete the popover, so afterwards it is reached only through the guard.
    // It is deleted here if it reports closing or is no longer shown; one that refused to close
    // and is still shown is left alone.
    const bool closed = open->performClose();
    if (Popover *still = guard.data(); still && (closed || !still->isShown()))
        delete still;
}

// An edit popover is created as a child of window(), not of this list, so destroying the list's
// own children would not remove it.
TaskFilterListViewController::~TaskFilterListViewController()
{
    if (m_lastOpenedPopover)
        delete m_lastOpenedPopover.data();
}

Popover *TaskFilterListViewController::lastOpenedPopover() const
{
    return m_lastOpenedPopover;
}

// Replaces both tables of totals and forgets the cached checkbox states, which depend on the
// scope's task sets. An existing fetch is kept: after a change of the archived flag,
// discardFetchedResultController() must be called first, or the old set of roots stays listed.
void TaskFilterListViewController::setScope(ReportScopePtr scope, const ReportSummary &summary)
{
    m_scope = std::move(scope);
    m_taskFilterDurations.emplace(summary.nodesReport().begin(), summary.nodesReport().end());
    m_taskFilterRates.emplace(summary.nodesReportRate().begin(), summary.nodesReportRate().end());
    m_taskFilterCheckboxStates.clear();
    reloadData();
    reloadOutline();
}

// Keeps the checkbox cache and the fetched roots, so it suits a new summary whose scope has the
// same task filter and archived flag. With a different task filter the cells would go on showing
// the old checkbox states.
void TaskFilterListViewController::updateSummary(ReportScopePtr scope, const ReportSummary &summary)
{
    m_scope = std::move(scope);
    m_taskFilterDurations.emplace(summary.nodesReport().begin(), summary.nodesReport().end());
    m_taskFilterRates.emplace(summary.nodesReportRate().begin(), summary.nodesReportRate().end());
    reloadOutline();
}

// The cheap path for the running session: it copies only the nodes named in the advance and
// redraws only their rows, instead of walking the whole outline. It needs tables to patch, so
// before the first summary it falls back to updateSummary().
void TaskFilterListViewController::updateRunningTotals(const ReportSummary &summary,
                                                       const ReportSummary::Advance &advance)
{
    if (!m_taskFilterDurations || !m_taskFilterRates) {
        updateSummary(summary.scope(), summary);
        return;
    }
    // A node that has left the summary is erased rather than set to zero, because shownTotal() and
    // the tracked filter treat the mere presence of an entry as tracked.
    const auto copy = [](std::unordered_map<Node *, double> &to,
                         const ReportHelper::NodeTable &from, Node *node) {
        if (const auto found = from.find(node); found != from.end())
            to[node] = found->second;
        else
            to.erase(node);
    };
    for (Node *node : advance.nodes) {
        copy(*m_taskFilterDurations, summary.nodesReport(), node);
        copy(*m_taskFilterRates, summary.nodesReportRate(), node);
    }
    // Only tracked tasks listed: a node that gained its first total gains its row.
    if (advance.entriesChanged && UserDefaults::standard().boolForKey(showOnlyTrackedKey)) {
        reloadOutline();
        return;
    }
    std::vector<Node *> rows = advance.nodes;
    // The timer tells of a start or a pause after the save that had every row drawn: a row that
    // is no longer, or now, running changes its look at this tick.
    const auto absent = [](const std::vector<Node *> &nodes, Node *node) {
        return std::find(nodes.begin(), nodes.end(), node) == nodes.end();
    };
    // Adds the rows whose running state differs between the last drawing and now. If folder F and
    // task A were shown running and now F and B are, this loop adds B and the next adds A; F is
    // redrawn only if the advance names it.
    for (Node *node : m_currentRunningNodes)
        if (absent(m_runningNodesShown, node) && absent(rows, node))
            rows.push_back(node);
    for (Node *node : m_runningNodesShown)
        if (absent(m_currentRunningNodes, node) && absent(rows, node))
            rows.push_back(node);
    m_runningNodesShown = m_currentRunningNodes;
    for (Node *node : rows)
        if (NodeFilterCellView *cell = shownCellFor(node))
            showTotal(*cell, node);
}

// Drops the fetch so that the next reloadData() makes a new one. The rows stay until
// reloadOutline() runs, which without a fetch lists nothing and shows the placeholder, so
// setScope() should follow rather than updateSummary().
void TaskFilterListViewController::discardFetchedResultController()
{
    m_fetchedResultController.reset();
}

// Does nothing while a fetch exists or when there is no data provider.
void TaskFilterListViewController::reloadData()
{
    if (m_fetchedResultController)
        return;
    DataProvider *provider = DataProvider::shared();
    if (!provider)
        return;
    FetchRequest<Node> request;
    // Taken by value into the predicate, so a fetch keeps the archived choice it was made with
    // even when m_scope is replaced later.
    const bool archived = m_scope && m_scope->includingArchived();
    request.predicate = [archived](const Node &node) {
        // Only roots are fetched; the levels below come from childrenOf() while the tree is built.
        return !node.parent() && (archived || !node.archived());
    };
    // Sorting by the archived flag first keeps the roots of one section together, as the section
    // name is derived from the same flag; the user's order applies within a section.
    request.sortDescriptors
            = {SortDescriptor<Node>::by(&Node::archived), SortDescriptor<Node>::by(&Node::order)};
    m_fetchedResultController = std::make_unique<RootsController>(
            provider->managedObjectContext(), request, [](const Node &node) {
                return node.archived() ? archivedSection : QStringLiteral("false");
            });
    m_fetchedResultController->performFetch();
}

// With the filter on, a node needs an entry in the durations table. Before the first summary, or
// with an empty one, nothing passes, and a running task passes only once it has a total.
bool TaskFilterListViewController::passesTrackedFilter(Node *node) const
{
    if (!UserDefaults::standard().boolForKey(showOnlyTrackedKey))
        return true;
    return m_taskFilterDurations && !m_taskFilterDurations->empty()
            && m_taskFilterDurations->count(node) > 0;
}

// Filters one level only. A folder that fails the filter is not listed, and neither is anything
// inside it.
std::vector<Node *> TaskFilterListViewController::childrenOf(Node *node) const
{
    std::vector<Node *> children;
    for (Node *child : node->notEmptyChildren())
        if (passesTrackedFilter(child))
            children.push_back(child);
    return children;
}

// Brings the outline in line with the fetched roots, the tracked filter and the totals. It does
// not fetch, so it can be called whenever only the filter or the figures changed.
void TaskFilterListViewController::reloadOutline()
{
    std::vector<TaskFilterTreeController::Section> sections;
    if (m_fetchedResultController)
        for (const auto &section : m_fetchedResultController->sections()) {
            TaskFilterTreeController::Section listed{section.name, {}};
            // Deleted roots are skipped, since the fetched sections may still hold them. A section
            // left without roots is still added, so its header remains.
            for (Node *root : section.objects)
                if (!root->isDeleted() && passesTrackedFilter(root))
                    listed.roots.push_back(root);
            sections.push_back(std::move(listed));
        }
    const TaskFilterTreeController::Children children
            = [this](Node *node) { return childrenOf(node); };
    // With the same nodes in the same places, only the cells are updated, which leaves the rows,
    // the open folders and the selection as they are.
    if (m_tree->rowCount() > 0 && m_tree->sameShape(sections, children)) {
        refreshVisibleCells();
    } else {
        // The same folders stay open across a rebuild; the sections are always open.
        std::unordered_set<Node *> expanded;
        // Must run before rebuild(), because isExpanded() looks the nodes up in the tree as it
        // stands. Nodes that are missing from the new tree are skipped when the folders are opened
        // again.
        for (Node *node : listedNodes())
            if (isExpanded(node))
                expanded.insert(node);
        m_tree->rebuild(sections, children);
        for (int s = 0; s < m_tree->rowCount(); ++s)
            m_outlineView->expand(m_tree->sectionIndex(s));
        for (Node *node : expanded)
            if (const QModelIndex index = m_tree->indexOf(node); index.isValid())
                m_outlineView->expand(index);
        m_outlineView->ensureRowViews();
    }
    // Both branches have just drawn the rows with the current running nodes, so
    // updateRunningTotals() compares against this state.
    m_runningNodesShown = m_currentRunningNodes;
    // Depends on the fetched sections, not on the filtered rows: when the tracked filter hides
    // every node, the headers remain and the placeholder stays hidden.
    m_placeholder->setVisible(!m_fetchedResultController
                              || m_fetchedResultController->sections().empty());
}

// Goes through the model, so nodes inside closed folders are included; the section rows have no
// node and are left out.
std::vector<Node *> TaskFilterListViewController::listedNodes() const
{
    std::vector<Node *> nodes;
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int row = 0; row < m_tree->rowCount(parent); ++row) {
            const QModelIndex index = m_tree->index(row, 0, parent);
            if (Node *node = m_tree->nodeAt(index))
                nodes.push_back(node);
            walk(index);
        }
    };
    walk({});
    return nodes;
}

std::vector<QString> TaskFilterListViewController::sectionTitles() const
{
    std::vector<QString> titles;
    for (int s = 0; s < m_tree->rowCount(); ++s)
        titles.push_back(m_tree->sectionAt(m_tree->sectionIndex(s)) == archivedSection
                                 ? tr("Archive").toUpper()
                                 : tr("Tasks").toUpper());
    return titles;
}

bool TaskFilterListViewController::isExpanded(Node *node) const
{
    const QModelIndex index = m_tree->indexOf(node);
    return index.isValid() && m_outlineView->isExpanded(index);
}

// Returns 1 for on, 0 for off and -1 for a folder whose children differ. Without a scope or a task
// filter everything is on, and nothing is cached. Other results are cached until setScope() clears
// them.
int TaskFilterListViewController::checkboxStateForNode(Node *node)
{
    if (!m_scope)
        return 1;
    if (m_scope->excludingTasks().empty() && m_scope->includingTasks().empty())
        return 1;
    if (const auto cached = m_taskFilterCheckboxStates.find(node);
        cached != m_taskFilterCheckboxStates.end())
        return cached->second;
    int state = 1;
    if (node && node->isTask()) {
        state = m_scope->includesTask(static_cast<Task *>(node)) ? 1 : 0;
    } else if (isFolder(node)) {
        // Takes all non-empty children rather than childrenOf(), so tasks hidden by the tracked
        // filter still count towards the folder's state.
        const std::vector<Node *> children = node->notEmptyChildren();
        std::optional<int> common;
        for (Node *child : children) {
            const int childState = checkboxStateForNode(child);
            if (!common) {
                // Children with 1, 1 and 0 give a common state of 1, then a mismatch at the third,
                // so the folder gets -1. A subfolder at -1 beside a task at 1 also gives -1. A
                // folder without children counts as on.
                common = childState;
            } else if (*common != childState) {
                common = -1;
                break;
            }
        }
        state = common.value_or(1);
    }
    m_taskFilterCheckboxStates[node] = state;
    return state;
}

// Collects the running task and its folders, or nothing without a session. It only updates the
// list; rows change their look at the next updateRunningTotals() or reloadOutline().
void TaskFilterListViewController::updateRunningNodes()
{
    m_currentRunningNodes.clear();
    Session *current = CurrentSessionSource::currentSession();
    if (Task *task = current ? current->task() : nullptr) {
        for (Folder *folder : task->ancestors())
            m_currentRunningNodes.push_back(folder);
        m_currentRunningNodes.push_back(task);
    }
}

void TaskFilterListViewController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // State changes are observed only while the list is visible, so whatever happened while it was
    // hidden is caught up here.
    updateRunningNodes();
    // Clearing first keeps a repeated show event from leaving two observers.
    m_visibleObservers.clear();
    m_visibleObservers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            WDTimer::NotificationName::stateChanged, nullptr,
            [this](const platform::Notification &) { updateRunningNodes(); }));
}

void TaskFilterListViewController::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_visibleObservers.clear();
}

TaskOutlineRowView *TaskFilterListViewController::makeRow(const QModelIndex &index)
{
    if (m_tree->isSection(index)) {
        auto *row = new TaskOutlineRowView;
        row->setObjectName(QStringLiteral("HeaderRow"));
        auto *header
                = new QLabel(m_tree->sectionAt(index) == archivedSection ? tr("Archive").toUpper()
                                                                         : tr("Tasks").toUpper());
        header->setObjectName(QStringLiteral("HeaderCell"));
        header->setFont(Fonts::systemFont(11.0, QFont::DemiBold));
        header->setContentsMargins(12, 6, 0, 0);
        QPalette palette = header->palette();
        palette.setColor(QPalette::WindowText, Palette::paletteSecondaryLabel());
        header->setPalette(palette);
        row->setCellView(header);
        return row;
    }
    Node *node = m_tree->nodeAt(index);
    if (!node)
        return nullptr;
    auto *row = new TaskOutlineRowView;
    row->setObjectName(TaskOutlineRowView::reuseIdentifier);
    row->setTask(nullptr);
    auto *cell = new NodeFilterCellView;
    // Makes the cell report its ticks to nodeFilterCellChanged().
    cell->setDelegate(this);
    cell->setNode(node);
    configure(*cell, node);
    row->setCellView(cell);
    return row;
}

int TaskFilterListViewController::rowHeight(const QModelIndex &index) const
{
    if (m_tree->isSection(index))
        return sectionRowHeight;
    return m_tree->nodeAt(index) ? nodeRowHeight : 0;
}

// Works out a row's figures for both configure() and showTotal(), so full and light updates agree.
// An entry makes the node active even when its value is 0.
TaskFilterListViewController::ShownTotal TaskFilterListViewController::shownTotal(Node *node) const
{
    ShownTotal shown;
    if (m_taskFilterDurations) {
        const auto found = m_taskFilterDurations->find(node);
        if (found != m_taskFilterDurations->end()) {
            shown.seconds = found->second;
            shown.active = true;
        } else {
            // The running task and its folders are active before they have a total.
            shown.active
                    = std::find(m_currentRunningNodes.begin(), m_currentRunningNodes.end(), node)
                    != m_currentRunningNodes.end();
        }
    }
    if (m_toggleRevenue) {
        // A node without a rate shows the amount 0 in currency format. The seconds are still
        // passed to the cell, whichever text is shown.
        double amount = 0.0;
        if (m_taskFilterRates)
            if (const auto found = m_taskFilterRates->find(node); found != m_taskFilterRates->end())
                amount = found->second;
        shown.text = Float::currencyString(float(amount));
    } else {
        shown.text = TimeInterval::durationString(shown.seconds);
    }
    return shown;
}

void TaskFilterListViewController::configure(NodeFilterCellView &cell, Node *node)
{
    cell.setCheckboxState(checkboxStateForNode(node));
    const ShownTotal shown = shownTotal(node);
    cell.setDuration(shown.text);
    cell.setDurationValue(shown.seconds);
    cell.setActive(shown.active);
    cell.updateAppearance();
}

// Leaves the checkbox alone, unlike configure(), and touches the text and appearance only when
// they changed, since it runs for the running rows on every tick.
void TaskFilterListViewController::showTotal(NodeFilterCellView &cell, Node *node)
{
    const ShownTotal shown = shownTotal(node);
    if (cell.duration() != shown.text)
        cell.setDuration(shown.text);
    cell.setDurationValue(shown.seconds);
    if (cell.isActive() != shown.active) {
        cell.setActive(shown.active);
        cell.updateAppearance();
    }
}

// Visits the whole tree but updates only rows that have a view; header labels fail the cast and
// are skipped. Rows without a view are configured when makeRow() builds them.
void TaskFilterListViewController::refreshVisibleCells()
{
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int row = 0; row < m_tree->rowCount(parent); ++row) {
            const QModelIndex index = m_tree->index(row, 0, parent);
            if (TaskOutlineRowView *rowView = m_outlineView->rowViewAt(index))
                if (auto *cell = qobject_cast<NodeFilterCellView *>(rowView->cellView()))
                    configure(*cell, m_tree->nodeAt(index));
            walk(index);
        }
    };
    walk({});
}

NodeFilterCellView *TaskFilterListViewController::cellFor(Node *node)
{
    return qobject_cast<NodeFilterCellView *>(cellViewFor(node));
}

// Looks up a cell without opening folders or scrolling, so a tick does not move the outline under
// the user. cellFor() does both, and may return a cell that was hidden before.
NodeFilterCellView *TaskFilterListViewController::shownCellFor(const Node *node) const
{
    const QModelIndex index = m_tree->indexOf(node);
    TaskOutlineRowView *row = index.isValid() ? m_outlineView->rowViewAt(index) : nullptr;
    return row ? qobject_cast<NodeFilterCellView *>(row->cellView()) : nullptr;
}

QWidget *TaskFilterListViewController::cellViewFor(Node *node)
{
    const QModelIndex index = m_tree->indexOf(node);
    if (!index.isValid())
        return nullptr;
    // A row inside a closed folder has no view: open the way to it first.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        m_outlineView->expand(up);
    m_outlineView->scrollTo(index);
    m_outlineView->ensureRowViews();
    TaskOutlineRowView *row = m_outlineView->rowViewAt(index);
    return row ? row->cellView() : nullptr;
}

void TaskFilterListViewController::nodeFilterCellChanged(NodeFilterCellView &cell, bool activated,
                                                         bool exclusively)
{
    if (m_delegate && cell.node())
        m_delegate->taskFilterChanged(cell.node(), activated, exclusively);
}

// --- The context menu ----------------------------------------------------------------------

void TaskFilterListViewController::showContextMenu(const QPoint &pos)
{
    const QModelIndex index = m_outlineView->indexAt(pos);
    m_clickedNode = m_tree->nodeAt(index);
    m_outlineView->setClickedIndex(index);
    updateMenu();
    // The position is in the viewport's coordinates, as indexAt() above expects, so it is mapped
    // from the viewport. exec() returns once the menu has closed, and only then is the clicked
    // row's mark removed.
    m_menu->exec(m_outlineView->viewport()->mapToGlobal(pos));
    m_outlineView->setClickedIndex({});
}

// Runs before the menu opens and after the two toggles kept here, so that the check marks follow
// the stored state. Without a scope, Select All and Show Archived keep what they had.
void TaskFilterListViewController::updateMenu()
{
    Node *node = m_clickedNode;
    const bool onlyTracked = UserDefaults::standard().boolForKey(showOnlyTrackedKey);
    for (QAction *action : m_menu->actions()) {
        const int tag = action->data().toInt();
        switch (tag) {
        case editTag:
        case selectOnlyTag:
        case nodeSeparatorTag:
            action->setVisible(node != nullptr);
            break;
        case addSessionTag:
            action->setVisible(node && node->isTask() && presentNewSessionEditor);
            break;
        case expandTag:
            action->setVisible(isFolder(node));
            break;
        case selectAllTag:
            if (m_scope)
                action->setEnabled(!m_scope->excludingTasks().empty()
                                   || !m_scope->includingTasks().empty());
            break;
        case showArchivedTag:
            if (m_scope)
                action->setChecked(m_scope->includingArchived());
            break;
        case showOnlyTrackedTag:
            action->setChecked(onlyTracked);
            break;
        default:
            if (action->objectName() == QLatin1String("ShowAmounts"))
                action->setChecked(m_toggleRevenue);
            break;
        }
    }
}

Node *TaskFilterListViewController::editTarget() const
{
    const QModelIndex clicked = m_tree->indexOf(m_clickedNode);
    QItemSelectionModel *selection = m_outlineView->selectionModel();
    if (!clicked.isValid() || !selection
        || !selection->isRowSelected(clicked.row(), clicked.parent()))
        return m_clickedNode;
    // A click inside the selection edits its first row, top to bottom in the outline.
    const auto path = [](QModelIndex index) {
        QList<int> rows;
        for (; index.isValid(); index = index.parent())
            rows.prepend(index.row());
        return rows;
    };
    const QModelIndexList rows = selection->selectedRows();
    const auto first = std::min_element(
            rows.begin(), rows.end(),
            [&](const QModelIndex &a, const QModelIndex &b) { return path(a) < path(b); });
    return first == rows.end() ? m_clickedNode : m_tree->nodeAt(*first);
}

void TaskFilterListViewController::editNode(Node *node)
{
    if (!node || (!node->isTask() && !node->isFolder()))
        return;
    // Opens the folders above the node and scrolls to it, since the popover needs a visible cell
    // as its anchor. Without a cell, the method returns before the previous popover is closed.
    QWidget *cell = cellViewFor(node);
    if (!cell)
        return;
    closeLastOpenedPopover();
    auto *popover = new Popover(window());
    QWidget *editor = node->isTask()
            ? static_cast<QWidget *>(new TaskEditViewController(static_cast<Task *>(node), popover))
            : static_cast<QWidget *>(
                    new FolderEditViewController(static_cast<Folder *>(node), popover));
    popover->setContentViewController(editor);
    popover->show(cell->rect(), cell, Qt::TopEdge);
    // Remembered so that the next editor, or the destructor, can close this one.
    m_lastOpenedPopover = popover;
}

void TaskFilterListViewController::addNewSession(Node *node)
{
    if (!node || !node->isTask() || !presentNewSessionEditor)
        return;
    QWidget *cell = cellViewFor(node);
    if (!cell)
        return;
    closeLastOpenedPopover();
    m_lastOpenedPopover = presentNewSessionEditor(static_cast<Task *>(node), cell);
}

void TaskFilterListViewController::selectOnlyThisNode(Node *node)
{
    if (node && m_delegate)
        m_delegate->taskFilterActivatedOne(node);
}

void TaskFilterListViewController::selectAllNodes()
{
    if (m_delegate)
        m_delegate->taskFilterActivatedAll();
}

void TaskFilterListViewController::expand(Node *node)
{
    if (!isFolder(node))
        return;
    if (const QModelIndex index = m_tree->indexOf(node); index.isValid())
        m_outlineView->expandRecursively(index);
}

// Closes the subfolders before the folder itself, so opening it again shows them closed instead of
// as they were left.
void TaskFilterListViewController::collapse(Node *node)
{
    if (!isFolder(node))
        return;
    const QModelIndex index = m_tree->indexOf(node);
    if (!index.isValid())
        return;
    std::function<void(const QModelIndex &)> close = [&](const QModelIndex &at) {
        for (int row = 0; row < m_tree->rowCount(at); ++row)
            close(m_tree->index(row, 0, at));
        m_outlineView->collapse(at);
    };
    close(index);
}

void TaskFilterListViewController::expandAll()
{
    for (int s = 0; s < m_tree->rowCount(); ++s)
        m_outlineView->expandRecursively(m_tree->sectionIndex(s));
}

void TaskFilterListViewController::collapseAll()
{
    // Starts below the section rows, which always stay open; collapse() ignores tasks.
    for (int s = 0; s < m_tree->rowCount(); ++s) {
        const QModelIndex section = m_tree->sectionIndex(s);
        for (int row = 0; row < m_tree->rowCount(section); ++row)
            collapse(m_tree->nodeAt(m_tree->index(row, 0, section)));
    }
}

void TaskFilterListViewController::toggleShowOnlyTracked()
{
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setValue(showOnlyTrackedKey, !defaults.boolForKey(showOnlyTrackedKey));
    defaults.synchronize();
    updateMenu();
    // The filter decides which nodes are listed, so the tree usually has to be rebuilt;
    // toggleRevenue() changes only texts, and there the same call ends in a refresh of the cells.
    reloadOutline();
}

// Switches the rows between durations and amounts. The choice is held in the member only and,
// unlike the tracked filter, is not written to the user defaults.
void TaskFilterListViewController::toggleRevenue()
{
    m_toggleRevenue = !m_toggleRevenue;
    updateMenu();
    reloadOutline();
}

#pragma once

#include "engine/reports/ReportScope.h"
#include "engine/reports/ReportSummary.h"
#include "reports/NodeFilterCellView.h"
#include "reports/TaskFilterListViewControllerDelegate.h"

#include "platform/ObservationToken.h"
#include "platform/store/FetchedResultsController.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class Popover;
class QLabel;
class QMenu;
class Task;
class TaskFilterTreeController;
class TaskListOutlineView;
class TaskOutlineRowView;

// The sidebar of the reports window: the user's folders and tasks as an outline, one row per node
// with a coloured three-state check box, its name and its total for the report's period (a
// duration, or an amount of money). Checking and unchecking rows chooses the tasks of the report:
// the list tells its delegate (the window), which builds the new scope and hands it back through
// setScope.
//
// Two sections: the current root nodes ("TASKS"), then, while archived nodes are shown, the
// archived ones ("ARCHIVE"). Below a node come its tasks and the folders that hold something.
// With "Show Only Tracked Tasks" (kept in "WDTaskFilterShowOnlyTrackedTasks") only nodes with a
// total in the period are listed. The context menu edits a node, adds a session to a task,
// selects only one node or all, expands and collapses, and switches archived nodes, tracked-only
// and amounts on and off. Ctrl+click on a box selects only that node.
class TaskFilterListViewController : public QWidget, public NodeFilterCellViewDelegate
{
    Q_OBJECT
public:
    static inline const QString showOnlyTrackedKey
            = QStringLiteral("WDTaskFilterShowOnlyTrackedTasks");
    static constexpr int nodeRowHeight = 28;
    static constexpr int sectionRowHeight = 26;
    // The menu items' tags; the rules of updateMenu() go by them.
    enum MenuTag {
        editTag = 100,
        selectOnlyTag = 110,
        addSessionTag = 102,
        nodeSeparatorTag = 111,
        expandTag = 103,
        selectAllTag = 105,
        showArchivedTag = 120,
        showOnlyTrackedTag = 130,
    };

    explicit TaskFilterListViewController(QWidget *parent = nullptr);
    ~TaskFilterListViewController() override;

    TaskFilterListViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(TaskFilterListViewControllerDelegate *delegate) { m_delegate = delegate; }
    // Opens the session editor for a new session of the task beside `anchor` (begin now, an hour
    // long: the session editor by default); none: "Add Session…" is not offered.
    std::function<Popover *(Task *, QWidget *anchor)> presentNewSessionEditor;

    // A new scope and its summary: the checkbox states are computed anew and the roots fetched
    // when there is no fetch yet.
    void setScope(ReportScopePtr scope, const ReportSummary &summary);
    // New totals for the same rows, every row drawn again.
    void updateSummary(ReportScopePtr scope, const ReportSummary &summary);
    // The timer's tick: the totals of the nodes that `advance` names (the running task and its
    // folders) from `summary`. Only their rows, and the rows whose running mark changed since
    // they were drawn, are drawn again, and in them only what changed; the rows are laid out
    // anew only where a node gained its first total while only tracked tasks are listed.
    void updateRunningTotals(const ReportSummary &summary, const ReportSummary::Advance &advance);
    // Forgets the fetch of the root nodes: the next setScope fetches them anew (after a change
    // of the store or of the archived filter).
    void discardFetchedResultController();
    void reloadOutline();

    // 1 on, 0 off, -1 mixed.
    int checkboxStateForNode(Node *node);
    void updateRunningNodes();
    const std::vector<Node *> &currentRunningNodes() const { return m_currentRunningNodes; }

    // The menu's actions.
    void updateMenu();
    void editNode(Node *node);
    // The node Edit acts on: the clicked one, or the first selected one when the click fell
    // inside the selection.
    Node *editTarget() const;
    void addNewSession(Node *node);
    void selectOnlyThisNode(Node *node);
    void selectAllNodes();
    void expand(Node *node);
    void collapse(Node *node);
    void expandAll();
    void collapseAll();
    void toggleShowOnlyTracked();
    void toggleRevenue();
    bool showsRevenue() const { return m_toggleRevenue; }

    // What the list shows, for the window and the tests.
    TaskListOutlineView *outlineView() const { return m_outlineView; }
    TaskFilterTreeController *treeController() const { return m_tree; }
    QMenu *taskFilterMenu() const { return m_menu; }
    QLabel *noTasksPlaceholder() const { return m_placeholder; }
    // The row of `node` (made on demand when it is listed); nullptr when it is not listed.
    NodeFilterCellView *cellFor(Node *node);
    // The row of `node` when it has one now; nothing is opened, scrolled or made for it.
    NodeFilterCellView *shownCellFor(const Node *node) const;
    // The nodes listed, section by section and in outline order (expanded or not).
    std::vector<Node *> listedNodes() const;
    std::vector<QString> sectionTitles() const;
    bool isExpanded(Node *node) const;
    // The node the context menu is for (set while it opens).
    Node *clickedNode() const { return m_clickedNode; }
    void setClickedNode(Node *node) { m_clickedNode = node; }
    Popover *lastOpenedPopover() const;

    void nodeFilterCellChanged(NodeFilterCellView &cell, bool activated, bool exclusively) override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void reloadData();
    bool passesTrackedFilter(Node *node) const;
    std::vector<Node *> childrenOf(Node *node) const;
    TaskOutlineRowView *makeRow(const QModelIndex &index);
    int rowHeight(const QModelIndex &index) const;
    // What a node's row shows of its total.
    struct ShownTotal
    {
        QString text;
        double seconds = 0.0;
        bool active = false;
    };
    ShownTotal shownTotal(Node *node) const;
    void configure(NodeFilterCellView &cell, Node *node);
    // Sets what differs from `cell`'s total: an unchanged row is not drawn again.
    void showTotal(NodeFilterCellView &cell, Node *node);
    void refreshVisibleCells();
    void showContextMenu(const QPoint &pos);
    void closeLastOpenedPopover();
    QWidget *cellViewFor(Node *node);

    TaskFilterListViewControllerDelegate *m_delegate = nullptr;
    TaskListOutlineView *m_outlineView = nullptr;
    TaskFilterTreeController *m_tree = nullptr;
    QMenu *m_menu = nullptr;
    QLabel *m_placeholder = nullptr;

    using RootsController = platform::store::FetchedResultsController<Node>;
    std::unique_ptr<RootsController> m_fetchedResultController;
    std::optional<std::unordered_map<Node *, double>> m_taskFilterDurations;
    std::optional<std::unordered_map<Node *, double>> m_taskFilterRates;
    std::unordered_map<Node *, int> m_taskFilterCheckboxStates;
    ReportScopePtr m_scope;
    bool m_toggleRevenue = false;
    QPointer<Popover> m_lastOpenedPopover;
    std::vector<Node *> m_currentRunningNodes;
    // The running nodes as the rows showed them when they were last all drawn.
    std::vector<Node *> m_runningNodesShown;
    Node *m_clickedNode = nullptr;
    bool m_firstFetch = true;
    std::vector<platform::ObservationToken> m_visibleObservers;
};

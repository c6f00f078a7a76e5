#pragma once

#include "engine/tasks/TaskListProxyModel.h"
#include "platform/Clock.h"
#include "platform/ObservationToken.h"
#include "platform/WeakRef.h"
#include "tasks/FolderCellViewDelegate.h"
#include "tasks/ManagedObjectEditViewControllerDelegate.h"
#include "tasks/TaskCellViewDelegate.h"
#include "tasks/TaskListViewControllerDelegate.h"

#include "ui/Popover.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class DataProvider;
class Folder;
class Node;
class QMenu;
class QAction;
class Task;
class TaskListOutlineView;
class TaskOutlineRowView;
class TaskTreeModel;

// The common base of the task lists (All, Recent and Archive): folders and tasks as an outline
// over the main context, with the task and folder rows, a context menu, keyboard commands, the
// start and pause of tasks from their rows, the editors in popovers, and the node actions
// (create, archive, unarchive, delete after a confirmation). The lists are plain widgets: the
// timer window places them, sets itself as their delegate and gives them the application's
// services (reports, rules, new sessions), whose menu items stay hidden while none is given.
//
// Which nodes an action applies to: while a context menu is open on a row that is not selected,
// that row alone, otherwise the selected rows, in the order shown.
//
// Lists that remember their expanded folders keep them in the user defaults under
// "NSOutlineView Items <autosave name>" as a list of keyed archives of the folders' object URIs;
// folders deleted since are skipped.
class BaseTaskListViewController : public QWidget,
                                   public TaskCellViewDelegate,
                                   public FolderCellViewDelegate,
                                   public ManagedObjectEditViewControllerDelegate
{
    Q_OBJECT
public:
    static constexpr int taskRowHeight = 49;
    static constexpr int folderRowHeight = 33;
    static inline const QString archivedNotification = QStringLiteral("taskDidArchived");
    static inline const QString unarchivedNotification = QStringLiteral("taskDidUnarchived");
    static inline const QString expandedItemsKeyPrefix = QStringLiteral("NSOutlineView Items ");
    // The delay after the list appears before its expanded folders come back.
    static constexpr double autosaveDelay = 0.05;
    // Menu items that only apply to a task carry this tag (the "tag" property).
    static constexpr int taskOnlyTag = 10;

    explicit BaseTaskListViewController(QWidget *parent = nullptr);
    ~BaseTaskListViewController() override;

    TaskListOutlineView *outlineView() const { return m_outlineView; }
    TaskTreeModel &treeModel() const { return *m_model; }
    TaskListProxyModel &proxyModel() const { return *m_proxy; }
    QMenu *outlineViewMenu() const { return m_outlineViewMenu; }
    // The menu's item for an action name ("edit:", "delete:", …).
    QAction *menuAction(const QString &name) const;
    Popover *lastOpenedPopover() const { return m_lastOpenedPopover; }

    TaskListViewControllerDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(TaskListViewControllerDelegate *delegate) { m_delegate = delegate; }

    // The application's services that the lists reach.
    std::function<void(const std::vector<Node *> &)> showInReports;
    std::function<void(Task *)> showRulesWindow;
    // Opens the editor of a new session for the task beside `cell`; returns its popover.
    std::function<Popover *(Task *, QWidget *cell)> presentNewSessionEditor;

    // At least one task row high, so that a row in sight is whole.
    QSize minimumSizeHint() const override;

    // --- Overridable behaviour ---
    virtual bool showsFolderName() const { return false; }
    virtual QStringList hiddenMenuActions() const { return {}; }
    virtual TaskListProxyModel::Sorting tasksSortDescriptors() const;
    virtual void newFolder() { }

    // --- Which nodes an action applies to ---
    QModelIndexList actionRowIndexes() const;
    std::vector<Node *> selectedNodes() const;
    QModelIndex actionRow() const;
    Node *actionNode() const;
    Node *nodeAt(const QModelIndex &index) const;
    QModelIndex indexOf(Node *node) const;

    // --- Actions ---
    void edit();
    void deleteSelected();
    void newSession();
    void toggleSelectedTask();
    void showSelectedInReports();
    void editRules();
    void toggleTask(Task *task);
    void editNode(const QModelIndex &row);
    void newSession(const QModelIndex &row);
    // Starts renaming the node of the row in its name field; false without a row view.
    bool renameNode(const QModelIndex &row);

    // --- Node actions ---
    void createFolder(Folder *parent, bool archived);
    void createTask(Folder *parent);
    Folder *commonParentFolder() const;
    void archiveSelectedNodes();
    void unarchiveSelectedNodes();
    void confirmDeletion(const std::vector<Node *> &nodes);
    void deleteNodes(const std::vector<Node *> &nodes);

    // --- Showing ---
    // What the view does each time it appears: the outline reloads; a list that remembers its
    // expanded folders brings them back autosaveDelay later (on the current clock).
    void viewDidAppear();
    void selectNode(Node *node);
    // The remembered expanded folders: the name under which they are kept (empty: not kept).
    QString autosaveName() const { return m_autosaveName; }
    bool autosaveExpandedItems() const { return m_autosaveExpandedItems; }
    void setAutosaveExpandedItems(bool on, const QString &name);
    // Restores the expanded folders kept under the autosave name.
    void restoreExpandedItems();
    QByteArray persistentObjectForItem(const QModelIndex &index) const;
    QModelIndex itemForPersistentObject(const QVariant &object) const;

    // --- Row and editor callbacks ---
    void taskCellViewDidChangeNameWithCell(TaskCellView *cell, const QString &newValue) override;
    void taskCellViewDidClickStartPlayButtonWithCell(TaskCellView *cell) override;
    void taskCellViewDidClickAutoTrackingButtonWithCell(TaskCellView *cell) override;
    void folderCellViewDidChangeNameWithCell(FolderCellView *cell,
                                             const QString &newValue) override;
    void editViewControllerDidSave(ManagedObjectEditViewController *) override;
    void editViewControllerDidCancel(ManagedObjectEditViewController *) override;

    // Hides and shows the menu's items for the nodes the menu acts on.
    void menuNeedsUpdate();
    // Opens the context menu for the row at `pos` (the outline's viewport coordinates).
    void showContextMenu(const QPoint &pos);
    // Key commands; true when the key was handled.
    virtual bool keyDown(QKeyEvent *event);

protected:
    // The row cell of a folder (the Archive list's has its own look).
    virtual class FolderCellView *makeFolderCell() const;
    // Drag and drop, for the lists that take it.
    virtual void beginDrag(const QModelIndexList &) { }
    virtual bool validateDrop(const QModelIndex &, int) { return false; }
    virtual bool acceptDrop(const QModelIndex &, int) { return false; }
    virtual void dragEnded() { }

    void showEvent(QShowEvent *event) override;
    void saveChanges();
    void postNotification(const QString &name);
    DataProvider &dataProvider() const;
    QAction *addMenuAction(const QString &name, const QString &title, std::function<void()> run,
                           bool taskOnly = false);

private:
    void buildMenu();
    TaskOutlineRowView *makeRow(const QModelIndex &index);
    int rowHeight(const QModelIndex &index) const;
    void itemDidExpandOrCollapse(const QModelIndex &index, bool expanded);
    void saveExpandedItems();
    void flushExpandedItems();
    void modelAboutToReset();
    void modelDidReset();
    void startEditingName(Node *node);
    void closeLastOpenedPopover();

    TaskTreeModel *m_model;
    TaskListProxyModel *m_proxy;
    TaskListOutlineView *m_outlineView;
    QMenu *m_outlineViewMenu;
    QPointer<Popover> m_lastOpenedPopover;
    platform::WeakRef<TaskListViewControllerDelegate> m_delegate;
    QString m_autosaveName;
    bool m_autosaveExpandedItems = false;
    bool m_restoring = false;
    platform::Timer m_autosaveTimer;
    // Kept across the model's reloads: the expanded folders and the selection.
    std::unordered_set<Node *> m_expanded;
    std::vector<Node *> m_selectionBeforeReset;
    bool m_expandedSavePending = false;
    // The archived URIs of the folders, made once each.
    std::unordered_map<const Node *, QByteArray> m_archivedURIs;
};

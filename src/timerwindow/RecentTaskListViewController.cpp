/*
 * Sets the inherited task list up as a flat list: the tree model gets its rows from the array
 * controller, and the proxy model sorts them by name.
 */
#include "timerwindow/RecentTaskListViewController.h"

#include "engine/tasks/TaskTreeModel.h"
#include "tasks/TaskListOutlineView.h"

RecentTaskListViewController::RecentTaskListViewController(QWidget *parent)
    : BaseTaskListViewController(parent)
{
    // Fetched anew at every reload, that is after every save.
    treeModel().setFlatFetch(
            [this] { return m_arrayController.fetch(treeModel().dataProvider()); });
    // During construction this virtual call reaches this class's own version, not a subclass's.
    proxyModel().setSorting(tasksSortDescriptors());
    outlineView()->setRootIsDecorated(false);
}

QStringList RecentTaskListViewController::hiddenMenuActions() const
{
    return {QStringLiteral("unarchive:"), QStringLiteral("newFolder:")};
}

TaskListProxyModel::Sorting RecentTaskListViewController::tasksSortDescriptors() const
{
    return TaskListProxyModel::Sorting::name;
}

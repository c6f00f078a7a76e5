#pragma once

#include "engine/tasks/RecentTasksArrayController.h"
#include "tasks/BaseTaskListViewController.h"

// The most recently started tasks, flat, by name, each row with its folder's name. Its rows
// cannot be dragged; it makes no folders.
class RecentTaskListViewController : public BaseTaskListViewController
{
    Q_OBJECT
public:
    explicit RecentTaskListViewController(QWidget *parent = nullptr);

    RecentTasksArrayController &arrayController() { return m_arrayController; }

    bool showsFolderName() const override { return true; }
    QStringList hiddenMenuActions() const override;
    TaskListProxyModel::Sorting tasksSortDescriptors() const override;

private:
    RecentTasksArrayController m_arrayController;
};

#pragma once

#include "tasks/DraggableTaskListViewController.h"

// The list of every folder and task that is not archived, as a tree, with its expanded folders
// remembered across launches. Ctrl+N makes a task, Ctrl+Shift+N a folder, where the selection
// is.
class AllTaskListViewController : public DraggableTaskListViewController
{
    Q_OBJECT
public:
    static inline const QString autosaveName = QStringLiteral("AllTaskListViewController");

    explicit AllTaskListViewController(QWidget *parent = nullptr);

    // Starts the CSV import (the application gives it; none: the command is not offered).
    std::function<void()> performCSVImport;

    QStringList hiddenMenuActions() const override;
    void newFolder() override;
    void newTask();
    bool keyDown(QKeyEvent *event) override;
};

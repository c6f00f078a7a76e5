#pragma once

#include "tasks/DraggableTaskListViewController.h"

// The list of the archived folders and tasks, as a tree, with its expanded folders remembered
// across launches. Folders made here are archived from the start.
class ArchiveViewController : public DraggableTaskListViewController
{
    Q_OBJECT
public:
    static inline const QString autosaveName = QStringLiteral("ArchiveViewController");

    explicit ArchiveViewController(QWidget *parent = nullptr);

    QStringList hiddenMenuActions() const override;
    void newFolder() override;

protected:
    FolderCellView *makeFolderCell() const override;
};

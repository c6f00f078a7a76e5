/*
 * Configures the shared task list for archived nodes: the filter, the hidden commands, the folder
 * cell and the archived flag for new folders all differ from the unarchived list.
 */
#include "timerwindow/ArchiveViewController.h"

#include "tasks/ArchivedFolderCellView.h"

ArchiveViewController::ArchiveViewController(QWidget *parent)
    : DraggableTaskListViewController(parent)
{
    proxyModel().setArchivedFilter(true);
    proxyModel().setSorting(tasksSortDescriptors());
    setAutosaveExpandedItems(true, autosaveName);
}

QStringList ArchiveViewController::hiddenMenuActions() const
{
    return {QStringLiteral("archive:"), QStringLiteral("newSession:")};
}

void ArchiveViewController::newFolder()
{
    // The true marks the new folder as archived, so it passes this list's own filter.
    createFolder(commonParentFolder(), true);
}

FolderCellView *ArchiveViewController::makeFolderCell() const
{
    return new ArchivedFolderCellView;
}

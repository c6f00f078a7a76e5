/*
 * Shows the folder icon in the fully opaque label colour, again after each base layout.
 */
#include "tasks/ArchivedFolderCellView.h"

#include "tasks/TaskListImages.h"
#include "ui/Palette.h"

void ArchivedFolderCellView::updateIcon()
{
    TaskListImages::showFolderIcon(imageView(), Palette::withAlpha(Palette::paletteLabel(), 1.0));
}

void ArchivedFolderCellView::layout()
{
    FolderCellView::layout();
    updateIcon();
}

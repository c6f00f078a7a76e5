#pragma once

#include "tasks/FolderCellView.h"

// The folder row of the Archive list: its icon is always in the label colour, whatever the
// folder's colour.
class ArchivedFolderCellView : public FolderCellView
{
    Q_OBJECT
public:
    using FolderCellView::FolderCellView;

    void updateIcon() override;

protected:
    void layout() override;
};

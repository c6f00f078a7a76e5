#pragma once

#include "platform/WeakRef.h"

#include <QString>

class FolderCellView;

// The list behind a folder row: told about the row's renames.
class FolderCellViewDelegate : public platform::WeakReferenceable
{
public:
    // Editing the name ended; the row has already put `newValue` on the folder: the list saves.
    virtual void folderCellViewDidChangeNameWithCell(FolderCellView *cell, const QString &newValue)
            = 0;
};

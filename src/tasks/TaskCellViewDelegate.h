#pragma once

#include "platform/WeakRef.h"

#include <QString>

class TaskCellView;

// The list behind a task row: told about the row's renames and the clicks on its buttons.
class TaskCellViewDelegate : public platform::WeakReferenceable
{
public:
    // Editing the name ended; the row has already put `newValue` on the task: the list saves.
    virtual void taskCellViewDidChangeNameWithCell(TaskCellView *cell, const QString &newValue) = 0;
    // The start/pause button was clicked: the list starts or pauses the task.
    virtual void taskCellViewDidClickStartPlayButtonWithCell(TaskCellView *cell) = 0;
    // The rules button was clicked: the list clears the task's blacklist or opens its rules.
    virtual void taskCellViewDidClickAutoTrackingButtonWithCell(TaskCellView *cell) = 0;
};

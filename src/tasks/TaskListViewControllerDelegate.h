#pragma once

#include "platform/WeakRef.h"

// The window that holds the task lists: after archiving or unarchiving it flashes the tab of the
// list the nodes went to (0 All, 1 Recent, 2 Archive).
class TaskListViewControllerDelegate : public platform::WeakReferenceable
{
public:
    virtual void flashContentModeSegment(int index) = 0;
};

#pragma once

class Node;

// What the task filter list asks of the reports window: the list never changes the scope itself.
class TaskFilterListViewControllerDelegate
{
public:
    virtual ~TaskFilterListViewControllerDelegate() = default;
    // A row's box was clicked: its tasks on (`activated`) or off; `exclusively`: only its tasks.
    virtual void taskFilterChanged(Node *node, bool activated, bool exclusively) = 0;
    // Only the tasks of this node.
    virtual void taskFilterActivatedOne(Node *node) = 0;
    // No task filter.
    virtual void taskFilterActivatedAll() = 0;
    // The menu's "Show Archived": the window's own switch.
    virtual void taskFilterToggleArchived() { }
};

#pragma once

#include <cstddef>
#include <vector>

class DataProvider;
class Task;

// The tasks of the Recent list: the unarchived tasks whose last session began most recently, at
// most tasksLimit of them; tasks never tracked come last, so they show only while fewer tasks
// were tracked.
class RecentTasksArrayController
{
public:
    std::size_t tasksLimit = 7;

    std::vector<Task *> fetch(DataProvider &provider) const;
};

#pragma once

#include <vector>

class Session;
class Task;

// The sessions of one task inside one report bucket. The report code creates a group with its
// task, no sessions and zero totals, and fills it. Shared by reference (std::shared_ptr) between
// the bucket and the chart that shows it.
class SessionGroup
{
public:
    Task *task = nullptr;            // owned by its store context, which outlives the chart data
    double duration = 0.0;           // seconds of the task inside the bucket
    std::vector<Session *> sessions; // the task's sessions of the bucket
    double rate = 0.0;               // money earned by those sessions inside the bucket
};

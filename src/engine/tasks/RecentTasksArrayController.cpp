/*
 * Describes the wanted tasks as a store request (filter, order, limit) and runs it in the
 * provider's context on each call, so no result is kept here.
 */
#include "engine/tasks/RecentTasksArrayController.h"

#include "model/DataProvider.h"
#include "model/Task.h"
#include "platform/store/Context.h"

std::vector<Task *> RecentTasksArrayController::fetch(DataProvider &provider) const
{
    platform::store::FetchRequest<Task> request;
    request.predicate = [](const Task &task) { return !task.archived(); };
    // By the last session's begin, latest first; a task without one sorts last.
    request.sortDescriptors.push_back({[](const Task &a, const Task &b) {
        const auto x = a.lastSessionBegin(), y = b.lastSessionBegin();
        if (x.has_value() != y.has_value())
            return x ? -1 : 1;
        if (!x)
            return 0;
        // Negative puts a first: begins at 200 for a and 100 for b give -1, so the later one
        // leads.
        return *y < *x ? -1 : *x < *y ? 1 : 0;
    }});
    request.fetchLimit = tasksLimit;
    return provider.context().fetch(request);
}

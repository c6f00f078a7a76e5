#pragma once

#include "model/ObjectIDSet.h"

#include <cstdint>
#include <span>

class Session;
class Task;

// Which sessions a list or a total takes by their task and billing: those of the included tasks
// (or, with none included, of every task but the excluded ones), leaving out archived tasks and
// sessions without a task unless archived ones are asked for, and only those in `billableState`
// (0 = any). Tasks are matched by object identifier, so tasks of an edit form's child context
// stand for the same tasks of the main context.
class SessionTaskFilter
{
public:
    SessionTaskFilter(std::span<const Task *const> includedTasks,
                      std::span<const Task *const> excludedTasks, bool includeArchived,
                      std::int16_t billableState);

    bool accepts(const Session &session) const;

private:
    ObjectIDSet m_included;
    ObjectIDSet m_excluded;
    bool m_includeArchived;
    std::int16_t m_billableState;
};

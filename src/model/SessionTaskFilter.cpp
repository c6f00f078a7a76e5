/*
 * Tests a session against the task lists, then the archive setting, then the billing state; the
 * first test that fails rejects it.
 */
#include "model/SessionTaskFilter.h"

#include "model/Session.h"
#include "model/Task.h"

SessionTaskFilter::SessionTaskFilter(std::span<const Task *const> includedTasks,
                                     std::span<const Task *const> excludedTasks,
                                     bool includeArchived, std::int16_t billableState)
    : m_included(ObjectIDSet::of(includedTasks)), m_excluded(ObjectIDSet::of(excludedTasks)),
      m_includeArchived(includeArchived), m_billableState(billableState)
{ }

bool SessionTaskFilter::accepts(const Session &session) const
{
    const Task *task = session.task();
    // A non-empty included list switches the excluded one off: a task in both is accepted here.
    // Without it, a session with no task passes this step and is left to the archive test.
    if (!m_included.empty()) {
        if (!task || !m_included.contains(task->objectID()))
            return false;
    } else if (task && m_excluded.contains(task->objectID())) {
        return false;
    }
    if (!m_includeArchived && (!task || task->archived()))
        return false;
    return m_billableState == 0 || session.billableState() == m_billableState;
}

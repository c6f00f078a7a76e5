/*
 * Describes the task's stored fields and relations to the store and computes its time of today.
 * The finished part comes from SessionTotals with this task as the only included one;
 * effectiveDurationToday adds the running session on top.
 */
#include "model/Task.h"

#include "model/CurrentSessionSource.h"
#include "model/DateHelper.h"
#include "model/RuleSet.h"
#include "model/Session.h"
#include "model/SessionTotals.h"
#include "platform/store/EntityDescription.h"

#include <array>

using platform::Date;
using platform::store::DeleteRule;
using platform::store::EntityBuilder;

const platform::store::EntityDescription &Task::entity()
{
    // Built on the first call and shared afterwards. Both relations cascade, so deleting a task
    // deletes its sessions and its rule set.
    static const platform::store::EntityDescription description
            = EntityBuilder<Task>("Task")
                      .parent(Node::entity())
                      .attribute("notes", &Task::m_notes)
                      .toMany("sessions", &Task::m_sessions, "task", DeleteRule::Cascade)
                      .toOneInverse("ruleSet", &Task::m_ruleSet, "task", DeleteRule::Cascade)
                      .build();
    return description;
}

RuleSet *Task::ruleSet() const
{
    return m_ruleSet.get();
}

void Task::setRuleSet(RuleSet *ruleSet)
{
    setToOne(m_ruleSet, ruleSet);
}

void Task::setHasBlacklistedMatch(bool on)
{
    if (m_hasBlacklistedMatch != on)
        changeValueForKey("hasBlacklistedMatch", [&] { m_hasBlacklistedMatch = on; });
}

double Task::confirmedDurationToday() const
{
    // One clock reading serves both bounds, so they name the same day even when the call falls on
    // midnight.
    const Date now = Date::now();
    const Date start = DateHelper::dateForType(now, DateForType::startOfDay);
    const Date end = DateHelper::dateForType(now, DateForType::endOfDay);
    const std::array<const Task *, 1> only{this};
    // Archived tasks are asked for because the filter would otherwise reject every session of an
    // archived task and return 0. State 0 takes any billing state.
    return SessionTotals::completedSessionsTotals(start, end, only, {}, true, 0).duration;
}

double Task::effectiveDurationToday() const
{
    double duration = confirmedDurationToday();
    // The total above holds only sessions with an end, so the running one is not counted twice.
    // The current session may be null and then adds nothing.
    if (hasRunningSession()) {
        if (const Session *session = CurrentSessionSource::currentSession())
            duration += session->durationToday();
    }
    return duration;
}

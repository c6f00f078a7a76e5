/*
 * Describes a rule set to the store and turns its stored index numbers into usable settings.
 * Delays are looked up in the shared table and the pause type is mapped to its enum; a number
 * outside the known ones falls back to no delay or no pause, while the stored value stays as it
 * was.
 */
#include "model/RuleSet.h"

#include "model/RuleBase.h"
#include "model/Task.h"
#include "platform/store/EntityDescription.h"

using platform::store::DeleteRule;
using platform::store::EntityBuilder;

namespace {

double delayAt(std::int16_t index)
{
    // The sign is tested before the cast, which would turn -1 into a huge index. Index 3 gives 180
    // seconds, index 5 gives 0.
    if (index < 0 || static_cast<std::size_t>(index) >= ruleDelayTable.size())
        return 0.0;
    return ruleDelayTable[static_cast<std::size_t>(index)];
}

} // namespace

const platform::store::EntityDescription &RuleSet::entity()
{
    // Deleting a rule set deletes its top-level items, and through their own cascade the items
    // inside combinations.
    static const platform::store::EntityDescription description
            = EntityBuilder<RuleSet>("RuleSet")
                      .attribute("active", &RuleSet::m_active)
                      .attribute("startTypeIndex", &RuleSet::m_startTypeIndex)
                      .attribute("startDelayIndex", &RuleSet::m_startDelayIndex)
                      .attribute("pauseTypeIndex", &RuleSet::m_pauseTypeIndex)
                      .attribute("pauseDelayIndex", &RuleSet::m_pauseDelayIndex)
                      .toOne("task", &RuleSet::m_task, "ruleSet")
                      .toMany("rules", &RuleSet::m_rules, "set", DeleteRule::Cascade)
                      .build();
    return description;
}

Task *RuleSet::task() const
{
    return m_task.get();
}

void RuleSet::setTask(Task *task)
{
    setToOne(m_task, task);
}

double RuleSet::startDelay() const
{
    return delayAt(m_startDelayIndex);
}

double RuleSet::pauseDelay() const
{
    return delayAt(m_pauseDelayIndex);
}

RulePauseType RuleSet::pauseType() const
{
    switch (m_pauseTypeIndex) {
    case 1:
        return RulePauseType::ask;
    case 2:
        return RulePauseType::pauseAutomatically;
    default:
        return RulePauseType::none;
    }
}

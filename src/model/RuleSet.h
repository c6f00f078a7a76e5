#pragma once

#include "model/RuleTypes.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/ManagedObject.h"

class RuleBase;
class Task;

// A task's auto-tracking configuration: its start and pause behaviour and its top-level rules
// and rule combinations.
class RuleSet : public platform::store::ManagedObject
{
public:
    static const platform::store::EntityDescription &entity();
    static platform::store::FetchRequest<RuleSet> fetchRequest() { return {}; }

    bool active() const { return m_active; }
    void setActive(bool on) { set(m_active, on); }
    std::int16_t startTypeIndex() const { return m_startTypeIndex; }
    void setStartTypeIndex(std::int16_t index) { set(m_startTypeIndex, index); }
    std::int16_t startDelayIndex() const { return m_startDelayIndex; }
    void setStartDelayIndex(std::int16_t index) { set(m_startDelayIndex, index); }
    std::int16_t pauseTypeIndex() const { return m_pauseTypeIndex; }
    void setPauseTypeIndex(std::int16_t index) { set(m_pauseTypeIndex, index); }
    std::int16_t pauseDelayIndex() const { return m_pauseDelayIndex; }
    void setPauseDelayIndex(std::int16_t index) { set(m_pauseDelayIndex, index); }

    Task *task() const;
    void setTask(Task *task);
    platform::store::ToManyView<RuleBase> rules() const { return toMany(m_rules); }

    // Seconds from the delay table; an index outside it (from a restored backup) means none.
    double startDelay() const;
    double pauseDelay() const;
    // A stored value outside the known ones reads as none: such a rule set never pauses.
    RulePauseType pauseType() const;
    static bool pauseTypeEquals(RulePauseType a, RulePauseType b) { return a == b; }

private:
    // A new rule set takes part in auto-tracking; a stored one keeps its stored value.
    bool m_active = true;
    std::int16_t m_startTypeIndex = 0;
    std::int16_t m_startDelayIndex = 0;
    std::int16_t m_pauseTypeIndex = 0;
    std::int16_t m_pauseDelayIndex = 0;
    platform::store::ToOne<Task> m_task;
    platform::store::ToMany<RuleBase> m_rules;
};

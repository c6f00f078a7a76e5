#pragma once

#include "platform/store/FetchRequest.h"
#include "platform/store/ManagedObject.h"

class RuleSet;

// An item of a rule set: a rule or a combination of rules. A top-level item belongs to the rule
// set (`set`); an item inside a combination belongs to it (`parent`) and not to the set.
class RuleBase : public platform::store::ManagedObject
{
public:
    static const platform::store::EntityDescription &entity();
    static platform::store::FetchRequest<RuleBase> fetchRequest() { return {}; }

    bool active() const { return m_active; }
    void setActive(bool on) { set(m_active, on); }
    std::int16_t order() const { return m_order; }
    void setOrder(std::int16_t order) { set(m_order, order); }

    RuleSet *set() const;
    void setSet(RuleSet *ruleSet);
    RuleBase *parent() const { return m_parent.get(); }
    void setParent(RuleBase *parent) { setToOne(m_parent, parent); }
    platform::store::ToManyView<RuleBase> children() const { return toMany(m_children); }

protected:
    using ManagedObject::set;

private:
    // A new rule or combination takes part in auto-tracking; a stored one keeps its stored value.
    bool m_active = true;
    std::int16_t m_order = 0;
    platform::store::ToOne<RuleSet> m_set;
    platform::store::ToOne<RuleBase> m_parent;
    platform::store::ToMany<RuleBase> m_children;
};

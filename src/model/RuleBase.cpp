/*
 * Maps the fields shared by rules and combinations onto the store and manages an item's link to
 * its rule set.
 */
#include "model/RuleBase.h"

#include "model/RuleSet.h"
#include "platform/store/EntityDescription.h"

using platform::store::DeleteRule;
using platform::store::EntityBuilder;

RuleSet *RuleBase::set() const
{
    return m_set.get();
}

void RuleBase::setSet(RuleSet *ruleSet)
{
    setToOne(m_set, ruleSet);
}

const platform::store::EntityDescription &RuleBase::entity()
{
    // Each relation names its inverse on the other side, so these names must match the ones there.
    // Cascade makes deleting an item delete its children too.
    static const platform::store::EntityDescription description
            = EntityBuilder<RuleBase>("RuleBase")
                      .abstract()
                      .attribute("active", &RuleBase::m_active)
                      .attribute("order", &RuleBase::m_order)
                      .toOne("set", &RuleBase::m_set, "rules")
                      .toOne("parent", &RuleBase::m_parent, "children")
                      .toMany("children", &RuleBase::m_children, "parent", DeleteRule::Cascade)
                      .build();
    return description;
}

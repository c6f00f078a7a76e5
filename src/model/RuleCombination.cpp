/*
 * Registers combinations with the store as a child entity of RuleBase, adding no attributes or
 * relations of its own.
 */
#include "model/RuleCombination.h"

#include "platform/store/EntityDescription.h"

const platform::store::EntityDescription &RuleCombination::entity()
{
    static const platform::store::EntityDescription description
            = platform::store::EntityBuilder<RuleCombination>("RuleCombination")
                      .parent(RuleBase::entity())
                      .build();
    return description;
}

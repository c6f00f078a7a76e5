#pragma once

#include "model/RuleBaseVO.h"

#include <memory>
#include <vector>

class RuleCombination;

// A plain copy of a combination of auto-tracking conditions.
class RuleCombinationVO : public RuleBaseVO
{
public:
    std::vector<std::unique_ptr<RuleBaseVO>> rules;

    static RuleCombinationVO initFromRuleCombination(const RuleCombination &combination);
    // The item keys and "rules" (RuleBaseVO::itemsFromRecords).
    static RuleCombinationVO initFromDictionary(const QVariantMap &dictionary);
    // "rules" is always there, an empty list when there are none.
    QVariantMap dictionary() const override;

private:
    RuleCombinationVO() = default;
};

#pragma once

#include "model/RuleBase.h"

// A combination of rules: its conditions are its children (rules only, never combinations).
class RuleCombination : public RuleBase
{
public:
    static const platform::store::EntityDescription &entity();
    static platform::store::FetchRequest<RuleCombination> fetchRequest() { return {}; }
};

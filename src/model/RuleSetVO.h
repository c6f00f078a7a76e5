#pragma once

#include "model/RuleBaseVO.h"

#include <QVariantMap>

#include <QtGlobal>

#include <memory>
#include <vector>

class RuleSet;

// A plain copy of a task's auto-tracking rule set with its items, the "ruleSet" of a task's
// record. Built only from a managed object or from a record.
class RuleSetVO
{
public:
    bool active = true;
    qint64 startType = 0;
    qint64 startDelay = 0;
    qint64 pauseType = 0;
    qint64 pauseDelay = 0;
    std::vector<std::unique_ptr<RuleBaseVO>> rules;

    static RuleSetVO initFromRuleSet(const RuleSet &ruleSet);
    // "active", "startType", "startDelay", "pauseType", "pauseDelay" and "rules". A start or
    // pause type or a delay index outside its table reads as the default 0. Never fails.
    static RuleSetVO initFromDictionary(const QVariantMap &dictionary);
    // "rules" is always there, an empty list when there are none.
    QVariantMap dictionary() const;

private:
    RuleSetVO() = default;
};

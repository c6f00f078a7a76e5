/*
 * Builds a plain copy of a rule set, with its whole tree of items, from a stored object or from a
 * record, and writes the copy out as a record. Both ways in apply the same upper limits, so a copy
 * fresh from either one holds only indexes that fit their tables. The items are converted by the
 * rule and combination classes.
 */
#include "model/RuleSetVO.h"

#include "model/RecordReader.h"
#include "model/Rule.h"
#include "model/RuleCombination.h"
#include "model/RuleCombinationVO.h"
#include "model/RuleSet.h"
#include "model/RuleTypes.h"
#include "model/RuleVO.h"

namespace {

// The limits come from the last enumerators and the table size: five delays make 4 the last valid
// index. An enumerator added after these needs its limit moved to it.
constexpr qint64 lastStartType = qint64(RuleStartType::startAutomatically);
constexpr qint64 lastPauseType = qint64(RulePauseType::pauseAutomatically);
constexpr qint64 lastDelay = qint64(ruleDelayTable.size()) - 1;

// Out-of-range values become 0 instead of being clamped to the nearest end: with a last index of
// 4, a stored 7 gives 0, not 4.
qint64 ruleSetChecked(qint64 value, qint64 last)
{
    return value < 0 || value > last ? 0 : value;
}

} // namespace

RuleSetVO RuleSetVO::initFromRuleSet(const RuleSet &ruleSet)
{
    RuleSetVO vo;
    vo.active = ruleSet.active();
    vo.startType = ruleSetChecked(ruleSet.startTypeIndex(), lastStartType);
    vo.startDelay = ruleSetChecked(ruleSet.startDelayIndex(), lastDelay);
    vo.pauseType = ruleSetChecked(ruleSet.pauseTypeIndex(), lastPauseType);
    vo.pauseDelay = ruleSetChecked(ruleSet.pauseDelayIndex(), lastDelay);
    for (const RuleBase *item : ruleSet.rules()) {
        // The entity check is what makes the static casts valid. An item that is neither a rule
        // nor a combination is left out of the copy.
        if (item->isKindOf(Rule::entity()))
            vo.rules.push_back(std::make_unique<RuleVO>(
                    RuleVO::initFromRule(static_cast<const Rule &>(*item))));
        else if (item->isKindOf(RuleCombination::entity()))
            vo.rules.push_back(
                    std::make_unique<RuleCombinationVO>(RuleCombinationVO::initFromRuleCombination(
                            static_cast<const RuleCombination &>(*item))));
    }
    return vo;
}

RuleSetVO RuleSetVO::initFromDictionary(const QVariantMap &dictionary)
{
    const RecordReader reader(dictionary);
    RuleSetVO vo;
    vo.active = reader.boolean(QStringLiteral("active")).value_or(vo.active);
    vo.startType = reader.index(QStringLiteral("startType"), 0, lastStartType).value_or(0);
    vo.startDelay = reader.index(QStringLiteral("startDelay"), 0, lastDelay).value_or(0);
    vo.pauseType = reader.index(QStringLiteral("pauseType"), 0, lastPauseType).value_or(0);
    vo.pauseDelay = reader.index(QStringLiteral("pauseDelay"), 0, lastDelay).value_or(0);
    vo.rules = RuleBaseVO::itemsFromRecords(dictionary.value(QStringLiteral("rules")));
    return vo;
}

QVariantMap RuleSetVO::dictionary() const
{
    return {
            {QStringLiteral("active"), active},
            {QStringLiteral("startType"), startType},
            {QStringLiteral("startDelay"), startDelay},
            {QStringLiteral("pauseType"), pauseType},
            {QStringLiteral("pauseDelay"), pauseDelay},
            {QStringLiteral("rules"), RuleBaseVO::recordsOfItems(rules)},
    };
}

/*
 * Makes a plain copy of a combination from a stored object or a record, and turns the copy back
 * into a record. From a stored object only children that are rules are taken; from a record nested
 * combinations are accepted too, because itemsFromRecords calls back into initFromDictionary for
 * them.
 */
#include "model/RuleCombinationVO.h"

#include "model/RecordReader.h"
#include "model/Rule.h"
#include "model/RuleCombination.h"
#include "model/RuleVO.h"

RuleCombinationVO RuleCombinationVO::initFromRuleCombination(const RuleCombination &combination)
{
    RuleCombinationVO vo;
    // A negative stored order becomes 0, as it does when read from a record.
    vo.order = combination.order() < 0 ? 0 : combination.order();
    vo.active = combination.active();
    // A combination holds rules only.
    for (const RuleBase *child : combination.children())
        if (child->isKindOf(Rule::entity()))
            vo.rules.push_back(std::make_unique<RuleVO>(
                    RuleVO::initFromRule(static_cast<const Rule &>(*child))));
    return vo;
}

RuleCombinationVO RuleCombinationVO::initFromDictionary(const QVariantMap &dictionary)
{
    RuleCombinationVO vo;
    vo.readItem(RecordReader(dictionary));
    vo.rules = itemsFromRecords(dictionary.value(QStringLiteral("rules")));
    return vo;
}

QVariantMap RuleCombinationVO::dictionary() const
{
    QVariantMap record = RuleBaseVO::dictionary();
    record.insert(QStringLiteral("rules"), recordsOfItems(rules));
    return record;
}

/*
 * Converts between records and lists of rule items, and handles the two keys that both item kinds
 * share. Reading picks the concrete class from the record; writing relies on the virtual
 * dictionary() to do the reverse.
 */
#include "model/RuleBaseVO.h"

#include "model/RecordReader.h"
#include "model/RuleCombinationVO.h"
#include "model/RuleVO.h"

RuleBaseVO RuleBaseVO::initFromDictionary(const QVariantMap &dictionary)
{
    RuleBaseVO vo;
    vo.readItem(RecordReader(dictionary));
    return vo;
}

void RuleBaseVO::readItem(const RecordReader &reader)
{
    // An order of 40000 or -1 is outside the range, so the item keeps the value it already has.
    order = reader.index(QStringLiteral("order"), 0, maximumOrder).value_or(order);
    active = reader.boolean(QStringLiteral("active")).value_or(active);
}

QVariantMap RuleBaseVO::dictionary() const
{
    return {{QStringLiteral("order"), order}, {QStringLiteral("active"), active}};
}

std::vector<std::unique_ptr<RuleBaseVO>> RuleBaseVO::itemsFromRecords(const QVariant &rules)
{
    std::vector<std::unique_ptr<RuleBaseVO>> items;
    // The bare value is wrapped in a one-key record so that the reader's list check can be applied
    // to it.
    const std::optional<std::vector<QVariantMap>> records
            = RecordReader({{QStringLiteral("rules"), rules}})
                      .dictionaries(QStringLiteral("rules"), nullptr);
    if (!records)
        return items;
    for (const QVariantMap &record : *records) {
        // The key's presence decides, not its value: a typeValue of 9 still makes a RuleVO, whose
        // type then reads as none.
        if (record.contains(QStringLiteral("typeValue")))
            items.push_back(std::make_unique<RuleVO>(RuleVO::initFromDictionary(record)));
        else
            items.push_back(std::make_unique<RuleCombinationVO>(
                    RuleCombinationVO::initFromDictionary(record)));
    }
    return items;
}

QVariantList RuleBaseVO::recordsOfItems(const std::vector<std::unique_ptr<RuleBaseVO>> &items)
{
    QVariantList records;
    // Null entries are skipped, so the result can be shorter than the input.
    for (const auto &item : items)
        if (item)
            records.push_back(item->dictionary());
    return records;
}

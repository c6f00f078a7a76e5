#pragma once

#include <QVariant>
#include <QVariantMap>

#include <QtGlobal>

#include <memory>
#include <vector>

class RecordReader;

// A plain copy of an item of a rule set: a rule (RuleVO) or a combination of rules
// (RuleCombinationVO). Built only from a managed object or from a record.
class RuleBaseVO
{
public:
    static constexpr qint64 maximumOrder = 32767;

    virtual ~RuleBaseVO() = default;
    RuleBaseVO(RuleBaseVO &&) = default;
    RuleBaseVO &operator=(RuleBaseVO &&) = default;

    qint64 order = 0;
    bool active = true;

    // "order" (negative or beyond 16 bits: the default 0) and "active".
    static RuleBaseVO initFromDictionary(const QVariantMap &dictionary);
    virtual QVariantMap dictionary() const;

    // The items of a "rules" list, in list order: a record with "typeValue" is a rule, one
    // without it a combination (read the same way, recursively). A value that is not a list of
    // records gives no items.
    static std::vector<std::unique_ptr<RuleBaseVO>> itemsFromRecords(const QVariant &rules);
    static QVariantList recordsOfItems(const std::vector<std::unique_ptr<RuleBaseVO>> &items);

protected:
    RuleBaseVO() = default;
    void readItem(const RecordReader &reader);
};

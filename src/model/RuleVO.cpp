/*
 * Copies one condition from a stored rule or a record into optional fields, and writes back only
 * the fields that hold a value. A missing or unusable entry thus stays distinguishable from a real
 * 0 or an empty text.
 */
#include "model/RuleVO.h"

#include "model/RecordReader.h"
#include "model/Rule.h"
#include "model/RuleTypes.h"

namespace {

constexpr qint64 lastRuleType = qint64(RuleType::website);
constexpr qint64 lastRelation = qint64(RuleRelation::endsWith);

// Only a null string counts as absent; an empty string that is not null is kept as a value.
std::optional<QString> present(const QString &text)
{
    return text.isNull() ? std::nullopt : std::optional<QString>(text);
}

// Gives none rather than 0 for a number outside the table, because 0 is itself a valid type and
// relation. With a last relation of 3, a stored 4 gives none.
std::optional<qint64> inTable(qint64 value, qint64 last)
{
    return value < 0 || value > last ? std::nullopt : std::optional<qint64>(value);
}

} // namespace

RuleVO RuleVO::initFromRule(const Rule &rule)
{
    RuleVO vo;
    vo.order = rule.order() < 0 ? 0 : rule.order();
    vo.active = rule.active();
    vo.applicationPath = present(rule.applicationPath());
    vo.filePath = present(rule.filePath());
    vo.typeValue = inTable(rule.typeValue(), lastRuleType);
    vo.websiteUrl = present(rule.websiteUrl());
    vo.text = present(rule.text());
    vo.relationValue = inTable(rule.relationValue(), lastRelation);
    return vo;
}

RuleVO RuleVO::initFromDictionary(const QVariantMap &dictionary)
{
    const RecordReader reader(dictionary);
    RuleVO vo;
    // Order and active are read by the base class; they fall back to defaults, unlike the optional
    // fields below.
    vo.readItem(reader);
    vo.applicationPath = reader.string(QStringLiteral("applicationPath"));
    vo.filePath = reader.string(QStringLiteral("filePath"));
    vo.typeValue = reader.index(QStringLiteral("typeValue"), 0, lastRuleType);
    vo.websiteUrl = reader.string(QStringLiteral("websiteUrl"));
    vo.text = reader.string(QStringLiteral("text"));
    vo.relationValue = reader.index(QStringLiteral("relationValue"), 0, lastRelation);
    return vo;
}

QVariantMap RuleVO::dictionary() const
{
    QVariantMap record = RuleBaseVO::dictionary();
    // Generic, so that it takes both optional texts and optional numbers; an empty optional adds
    // no key.
    const auto put = [&](const char *key, const auto &value) {
        if (value)
            record.insert(QString::fromLatin1(key), *value);
    };
    put("applicationPath", applicationPath);
    put("filePath", filePath);
    put("typeValue", typeValue);
    put("websiteUrl", websiteUrl);
    put("text", text);
    put("relationValue", relationValue);
    return record;
}

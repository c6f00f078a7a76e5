#pragma once

#include "model/RuleBaseVO.h"

#include <QString>

#include <optional>

class Rule;

// A plain copy of one auto-tracking condition. Whether the window must be in focus is not part
// of the record.
class RuleVO : public RuleBaseVO
{
public:
    std::optional<QString> applicationPath;
    std::optional<QString> filePath;
    std::optional<qint64> typeValue;
    std::optional<QString> websiteUrl;
    std::optional<QString> text;
    std::optional<qint64> relationValue;

    static RuleVO initFromRule(const Rule &rule);
    // The item keys, then "applicationPath", "filePath", "typeValue", "websiteUrl", "text" and
    // "relationValue"; a rule type or relation outside its table reads as none.
    static RuleVO initFromDictionary(const QVariantMap &dictionary);
    // The six condition keys only where they hold a value.
    QVariantMap dictionary() const override;

private:
    RuleVO() = default;
};

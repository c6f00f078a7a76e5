#pragma once

#include <QString>

#include <optional>

// The kind of period a report covers. The raw values are what the user defaults keep
// ("WDReportScopeType", "customType"), so 0 (an absent key) is never a type.
enum class ReportScopeType : int {
    daily = 1,
    weekly = 2,
    monthly = 3,
    yearly = 4,
    custom = 5,
};

// The type of a raw value; none outside 1 to 5.
inline std::optional<ReportScopeType> reportScopeTypeFromRawValue(long long raw)
{
    if (raw < 1 || raw > 5)
        return std::nullopt;
    return static_cast<ReportScopeType>(raw);
}

inline int rawValue(ReportScopeType type)
{
    return static_cast<int>(type);
}

// "daily", "weekly", "monthly", "yearly" or "custom".
inline QString caseName(ReportScopeType type)
{
    switch (type) {
    case ReportScopeType::daily:
        return QStringLiteral("daily");
    case ReportScopeType::weekly:
        return QStringLiteral("weekly");
    case ReportScopeType::monthly:
        return QStringLiteral("monthly");
    case ReportScopeType::yearly:
        return QStringLiteral("yearly");
    case ReportScopeType::custom:
        return QStringLiteral("custom");
    }
    return {};
}

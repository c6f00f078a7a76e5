#pragma once

#include <optional>

// How the reports window shows its scope. The raw values are what "WDReportRepresentationType"
// keeps.
enum class RepresentationType : int {
    list = 1,
    chart = 2,
    timeline = 3,
};

// The type of a raw value; none outside 1 to 3.
inline std::optional<RepresentationType> representationTypeFromRawValue(long long raw)
{
    if (raw < 1 || raw > 3)
        return std::nullopt;
    return static_cast<RepresentationType>(raw);
}

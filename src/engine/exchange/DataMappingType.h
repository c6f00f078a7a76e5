#pragma once

#include <QString>

#include <optional>

// What one column of an imported CSV file means. The raw values are stored per column.
enum class DataMappingType : int {
    ignore = 0,
    beginDate = 1,
    endDate = 2,
    beginTimestamp = 3, // seconds since 1 January 1970
    endTimestamp = 4,
    beginTime = 5, // time of day added to the begin date
    endTime = 6,
    duration = 7, // end = begin + duration
    task = 8,
    folder = 9,
    notes = 10,
    isArchived = 11,
    rate = 12,
    sum = 13,
};

namespace dataMappingType {

constexpr int count = 14;

// Absent for a raw value that names no type.
constexpr std::optional<DataMappingType> fromRaw(int raw)
{
    if (raw < 0 || raw >= count)
        return std::nullopt;
    return static_cast<DataMappingType>(raw);
}

// The column title in the import window, translated.
QString title(DataMappingType type);

constexpr bool isDateType(DataMappingType type)
{
    return type == DataMappingType::beginDate || type == DataMappingType::endDate;
}

constexpr bool isTimestampType(DataMappingType type)
{
    return type == DataMappingType::beginTimestamp || type == DataMappingType::endTimestamp;
}

constexpr bool isTimeType(DataMappingType type)
{
    return type == DataMappingType::beginTime || type == DataMappingType::endTime
            || type == DataMappingType::duration;
}

// Cells of these types are never checked and never invalid. A folder path is checked for its
// depth only.
constexpr bool isUncheckedType(DataMappingType type)
{
    return type == DataMappingType::ignore || type == DataMappingType::task
            || type == DataMappingType::notes;
}

constexpr bool isBeginType(DataMappingType type)
{
    return type == DataMappingType::beginDate || type == DataMappingType::beginTimestamp
            || type == DataMappingType::beginTime;
}

constexpr bool isEndType(DataMappingType type)
{
    return type == DataMappingType::endDate || type == DataMappingType::endTimestamp
            || type == DataMappingType::endTime;
}

constexpr bool isBeginEndType(DataMappingType type)
{
    return static_cast<int>(type) >= 1 && static_cast<int>(type) <= 6;
}

} // namespace dataMappingType

#pragma once

#include "platform/Date.h"

#include <QString>

#include <cstdint>
#include <variant>

namespace platform::store {

// One attribute value at the generic boundary of the store (key-value access, sort by key,
// migrations). Entity classes keep typed members; this variant appears only where code does
// not know the attribute's type. std::monostate is nil.
using Value = std::variant<std::monostate, std::int64_t, double, bool, QString, Date>;

inline bool isNil(const Value &value)
{
    return std::holds_alternative<std::monostate>(value);
}

// The numeric value of a number, boolean (1 or 0) or date (seconds since 1970); 0 otherwise.
double numberOf(const Value &value);

// Orders two values: nil first, then numbers (integers, doubles, booleans and dates compare by
// their numeric value), then strings (by code unit). Returns <0, 0 or >0.
int compareValues(const Value &a, const Value &b);

} // namespace platform::store

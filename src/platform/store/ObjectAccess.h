/*
 * Reads, writes, compares and copies attribute members, given only an object and a property
 * description. withAttribute turns the description's type and storage into a typed reference and
 * hands it to a callable, and the toValue and fromValue overloads convert between that member and
 * a Value. Nothing here announces a change, records it or updates an index, so a caller that needs
 * this must do it around the call, as setValueForKey does with willSet and didSet.
 */
#pragma once

// Internal to the store: typed access to an object's members through the descriptions.

#include "platform/store/ManagedObject.h"

#include <cmath>
#include <limits>
#include <optional>

namespace platform::store::detail {

// The offset counts from the ManagedObject part of the object, as in propertyIndexOf. T must be
// the member's exact type, since nothing checks it. Constness is dropped, so the result can be
// written through even for a const object.
template<typename T>
T &memberAt(const ManagedObject *object, std::size_t offset)
{
    return *reinterpret_cast<T *>(const_cast<char *>(reinterpret_cast<const char *>(object))
                                  + offset);
}

inline ToOneBase &toOneMember(const ManagedObject *object, const PropertyDescription &p)
{
    return memberAt<ToOneBase>(object, p.offset);
}

inline ToManyBase &toManyMember(const ManagedObject *object, const PropertyDescription &p)
{
    return memberAt<ToManyBase>(object, p.offset);
}

// Calls f with a reference to the attribute's member, typed after its description.
template<typename F>
decltype(auto) withAttribute(const ManagedObject *object, const PropertyDescription &p, F &&f)
{
    // Applies to numbers and booleans only. A string marks nil by being null, and a date has its
    // own optional type.
    const bool optional = p.storage == Storage::StdOptional;
    switch (p.type) {
    case AttributeType::String:
        return f(memberAt<QString>(object, p.offset));
    case AttributeType::Int16:
        return optional ? f(memberAt<std::optional<std::int16_t>>(object, p.offset))
                        : f(memberAt<std::int16_t>(object, p.offset));
    case AttributeType::Int32:
        return optional ? f(memberAt<std::optional<std::int32_t>>(object, p.offset))
                        : f(memberAt<std::int32_t>(object, p.offset));
    case AttributeType::Int64:
        return optional ? f(memberAt<std::optional<std::int64_t>>(object, p.offset))
                        : f(memberAt<std::int64_t>(object, p.offset));
    case AttributeType::Float:
        return optional ? f(memberAt<std::optional<float>>(object, p.offset))
                        : f(memberAt<float>(object, p.offset));
    case AttributeType::Double:
        return optional ? f(memberAt<std::optional<double>>(object, p.offset))
                        : f(memberAt<double>(object, p.offset));
    case AttributeType::Boolean:
        return optional ? f(memberAt<std::optional<bool>>(object, p.offset))
                        : f(memberAt<bool>(object, p.offset));
    case AttributeType::Date:
        return p.storage == Storage::NanDate ? f(memberAt<OptionalDate>(object, p.offset))
                                             : f(memberAt<Date>(object, p.offset));
    }
    // A new AttributeType needs a case above, because getting here is undefined behaviour.
    Q_UNREACHABLE();
}

// Value conversions of the member types.
inline Value toValue(const QString &v)
{
    // Only a null string is nil; an empty string that is not null stays a value.
    return v.isNull() ? Value() : Value(v);
}
inline Value toValue(Date v)
{
    return Value(v);
}
inline Value toValue(const OptionalDate &v)
{
    return v ? Value(*v) : Value();
}
// As a non-template this is preferred to the integral template below, which would turn a bool into
// an int64.
inline Value toValue(bool v)
{
    return Value(v);
}
inline Value toValue(float v)
{
    return Value(double(v));
}
inline Value toValue(double v)
{
    return Value(v);
}
template<typename I>
requires std::is_integral_v<I> Value toValue(I v)
{
    return Value(std::int64_t(v));
}
// Must follow the overloads above: for built-in types such as float, a template finds only the
// functions declared before it.
template<typename T>
Value toValue(const std::optional<T> &v)
{
    return v ? toValue(*v) : Value();
}

// Anything but a string, nil included, leaves a null string, which toValue reads back as nil.
inline void fromValue(const Value &v, QString &out)
{
    if (const auto *s = std::get_if<QString>(&v))
        out = *s;
    else
        out = QString();
}
inline void fromValue(const Value &v, Date &out)
{
    out = Date(numberOf(v));
}
inline void fromValue(const Value &v, OptionalDate &out)
{
    out = isNil(v) ? OptionalDate() : OptionalDate(Date(numberOf(v)));
}
inline void fromValue(const Value &v, bool &out)
{
    out = numberOf(v) != 0.0;
}
template<typename N>
requires std::is_arithmetic_v<N>
void fromValue(const Value &v, N &out)
{
    // Integers skip the detour through double, which is exact only up to 2^53: 9007199254740993
    // would come back as 9007199254740992.
    if (const auto *i = std::get_if<std::int64_t>(&v))
        out = N(*i);
    else
        out = N(numberOf(v));
}
template<typename T>
void fromValue(const Value &v, std::optional<T> &out)
{
    if (isNil(v)) {
        out.reset();
    } else {
        // Converts through a plain T, so an optional follows the same rules as a plain member of
        // its type.
        T value{};
        fromValue(v, value);
        out = value;
    }
}

inline Value readValue(const ManagedObject *object, const PropertyDescription &p)
{
    return withAttribute(object, p, [](const auto &member) { return toValue(member); });
}

inline void writeValue(const ManagedObject *object, const PropertyDescription &p, const Value &v)
{
    withAttribute(object, p, [&](auto &member) { fromValue(v, member); });
}

// Both objects must have the property at the same offset, since b is read with the type and offset
// found for a. The comparison is the one set() uses.
inline bool sameValue(const ManagedObject *a, const ManagedObject *b, const PropertyDescription &p)
{
    return withAttribute(a, p, [&](const auto &member) {
        using T = std::decay_t<decltype(member)>;
        return sameStoredValue(member, memberAt<T>(b, p.offset));
    });
}

// Overwrites the target's member directly, with the same demand on the two layouts as sameValue.
inline void copyValue(const ManagedObject *from, ManagedObject *to, const PropertyDescription &p)
{
    withAttribute(from, p, [&](const auto &member) {
        using T = std::decay_t<decltype(member)>;
        memberAt<T>(to, p.offset) = member;
    });
}

// The numeric key of an indexed attribute; NaN when nil.
inline double numericKey(const ManagedObject *object, const PropertyDescription &p)
{
    // Only dates and doubles are handled: any other type would be read as a double, so an indexed
    // attribute has to be one of these two.
    if (p.type == AttributeType::Date) {
        return p.storage == Storage::NanDate ? memberAt<OptionalDate>(object, p.offset).rawSeconds()
                                             : memberAt<Date>(object, p.offset).secondsSince1970();
    }
    if (p.storage == Storage::StdOptional) {
        const auto &v = memberAt<std::optional<double>>(object, p.offset);
        return v ? *v : std::numeric_limits<double>::quiet_NaN();
    }
    return memberAt<double>(object, p.offset);
}

} // namespace platform::store::detail

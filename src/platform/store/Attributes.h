#pragma once

#include "platform/Date.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

namespace platform::store {

class ManagedObject;

enum class AttributeType : std::uint8_t {
    String,
    Int16,
    Int32,
    Int64,
    Float,
    Double,
    Boolean,
    Date
};

// How an attribute's C++ member holds its value; the generic layer reads and writes members
// through this without knowing the entity class.
enum class Storage : std::uint8_t {
    Plain,       // the value type itself, never nil
    StdOptional, // std::optional<value type>
    NanDate,     // OptionalDate: NaN is nil
    NullString,  // QString: a null QString is nil, an empty one is the empty string
};

// An optional date in 8 bytes (NaN = none), for entity members; reads as std::optional<Date>.
class OptionalDate
{
public:
    constexpr OptionalDate() = default;
    constexpr OptionalDate(std::nullopt_t) { }
    constexpr OptionalDate(Date date) : m_seconds(date.secondsSince1970()) { }
    OptionalDate(const std::optional<Date> &date)
        : m_seconds(date ? date->secondsSince1970() : std::numeric_limits<double>::quiet_NaN())
    { }

    bool has_value() const { return !std::isnan(m_seconds); }
    explicit operator bool() const { return has_value(); }
    Date value() const { return Date(m_seconds); }
    Date operator*() const { return Date(m_seconds); }
    Date value_or(Date fallback) const { return has_value() ? value() : fallback; }
    operator std::optional<Date>() const
    {
        return has_value() ? std::optional<Date>(value()) : std::nullopt;
    }
    double rawSeconds() const { return m_seconds; } // NaN when none

    bool operator==(const OptionalDate &other) const
    {
        return (!has_value() && !other.has_value()) || m_seconds == other.m_seconds;
    }
    // None orders first, as with std::optional.
    bool operator<(const OptionalDate &other) const
    {
        if (!has_value())
            return other.has_value();
        return other.has_value() && m_seconds < other.m_seconds;
    }

private:
    double m_seconds = std::numeric_limits<double>::quiet_NaN();
};

// Whether two member values are the same stored value. QString's own == takes a null string
// (nil) for equal to an empty one; the store keeps them apart.
template<typename T>
bool sameStoredValue(const T &a, const T &b)
{
    return a == b;
}
inline bool sameStoredValue(const QString &a, const QString &b)
{
    return a.isNull() == b.isNull() && a == b;
}

// The attribute type and storage of each C++ member type an entity may use for a stored
// attribute. Any other type is refused at compile time.
template<typename T>
struct AttributeTraits;

#define PLATFORM_STORE_PLAIN_TRAITS(CppType, Type) \
    template<> \
    struct AttributeTraits<CppType> \
    { \
        static constexpr AttributeType type = AttributeType::Type; \
        static constexpr Storage storage = Storage::Plain; \
    }; \
    template<> \
    struct AttributeTraits<std::optional<CppType>> \
    { \
        static constexpr AttributeType type = AttributeType::Type; \
        static constexpr Storage storage = Storage::StdOptional; \
    };
PLATFORM_STORE_PLAIN_TRAITS(std::int16_t, Int16)
PLATFORM_STORE_PLAIN_TRAITS(std::int32_t, Int32)
PLATFORM_STORE_PLAIN_TRAITS(std::int64_t, Int64)
PLATFORM_STORE_PLAIN_TRAITS(float, Float)
PLATFORM_STORE_PLAIN_TRAITS(double, Double)
PLATFORM_STORE_PLAIN_TRAITS(bool, Boolean)
#undef PLATFORM_STORE_PLAIN_TRAITS

template<>
struct AttributeTraits<Date>
{
    static constexpr AttributeType type = AttributeType::Date;
    static constexpr Storage storage = Storage::Plain;
};
template<>
struct AttributeTraits<OptionalDate>
{
    static constexpr AttributeType type = AttributeType::Date;
    static constexpr Storage storage = Storage::NanDate;
};
template<>
struct AttributeTraits<QString>
{
    static constexpr AttributeType type = AttributeType::String;
    static constexpr Storage storage = Storage::NullString;
};

// The member that holds a to-one relationship. Entity classes read it with get() and change it
// only through ManagedObject::setToOne, which keeps the inverse side in step.
class ToOneBase
{
public:
    ManagedObject *object() const { return m_object; }

private:
    friend class ManagedObject;
    friend class Context;
    friend class Store;
    ManagedObject *m_object = nullptr;
};

template<typename T>
class ToOne : public ToOneBase
{
public:
    T *get() const { return static_cast<T *>(object()); }
};

// The member that holds a to-many relationship: an unordered set of objects whose inverse
// to-one refers back. Read it only through ManagedObject::toMany(), which fills it in child
// contexts on first access; change it by setting the inverse to-one.
class ToManyBase
{
private:
    friend class ManagedObject;
    friend class Context;
    friend class Store;
    std::vector<ManagedObject *> m_objects;
    bool m_fault = false; // not filled yet (child contexts only)
};

template<typename T>
class ToMany : public ToManyBase
{
};

// A read-only typed view of a to-many relationship.
template<typename T>
class ToManyView
{
public:
    using Items = std::vector<ManagedObject *>;
    class Iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T *;
        using difference_type = std::ptrdiff_t;
        using pointer = T *const *;
        using reference = T *;
        Iterator() = default;
        explicit Iterator(Items::const_iterator it) : m_it(it) { }
        T *operator*() const { return static_cast<T *>(*m_it); }
        Iterator &operator++()
        {
            ++m_it;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator old = *this;
            ++m_it;
            return old;
        }
        difference_type operator-(const Iterator &other) const { return m_it - other.m_it; }
        bool operator==(const Iterator &other) const { return m_it == other.m_it; }

    private:
        Items::const_iterator m_it;
    };

    explicit ToManyView(const Items &items) : m_items(&items) { }
    Iterator begin() const { return Iterator(m_items->cbegin()); }
    Iterator end() const { return Iterator(m_items->cend()); }
    std::size_t size() const { return m_items->size(); }
    bool empty() const { return m_items->empty(); }
    T *operator[](std::size_t i) const { return static_cast<T *>((*m_items)[i]); }
    bool contains(const ManagedObject *object) const
    {
        for (const ManagedObject *item : *m_items)
            if (item == object)
                return true;
        return false;
    }
    std::vector<T *> toVector() const { return std::vector<T *>(begin(), end()); }

private:
    const Items *m_items;
};

} // namespace platform::store

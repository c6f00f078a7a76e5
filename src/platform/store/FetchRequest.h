#pragma once

#include "platform/store/ManagedObject.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::store {

// An inclusive range on a date or double attribute. On an indexed attribute of the main context
// the fetch walks only the objects in the range; objects whose value is nil never match.
//
// An overlapping range on an attribute that begins an interval (EntityBuilder::endsIntervalOf)
// matches the objects whose interval meets [from, to]: the key is at most `to`, and the key or
// the interval's end is at least `from`. An object without an end is the single point of its
// key; one whose key is nil never matches.
struct KeyRange
{
    std::string key;
    double from = 0.0;
    double to = 0.0;
    bool overlapping = false;

    static KeyRange dates(std::string key, Date from, Date to)
    {
        return {std::move(key), from.secondsSince1970(), to.secondsSince1970()};
    }
    static KeyRange overlappingDates(std::string key, Date from, Date to)
    {
        return {std::move(key), from.secondsSince1970(), to.secondsSince1970(), true};
    }
};

// One sort criterion: a three-way comparison (<0, 0, >0).
template<typename T>
struct SortDescriptor
{
    std::function<int(const T &, const T &)> compare;

    // By a getter of the entity class: SortDescriptor<Session>::by(&Session::begin).
    template<typename R, typename C>
    static SortDescriptor by(R (C::*getter)() const, bool ascending = true)
    {
        return {[getter, ascending](const T &a, const T &b) {
            const auto x = (a.*getter)();
            const auto y = (b.*getter)();
            const int c = (x < y) ? -1 : (y < x) ? 1 : 0;
            return ascending ? c : -c;
        }};
    }
    // By an attribute's key, through valueForKey (nil first).
    static SortDescriptor byKey(std::string key, bool ascending = true)
    {
        return {[key = std::move(key), ascending](const T &a, const T &b) {
            const int c = compareValues(a.valueForKey(key), b.valueForKey(key));
            return ascending ? c : -c;
        }};
    }
};

// What to fetch: the entity (with its subentities unless told otherwise), a predicate, sort
// criteria (a stable sort: equal objects keep the store's order), a limit (0 = none) and an
// optional key range.
template<typename T>
struct FetchRequest
{
    const EntityDescription *entity = &T::entity();
    bool includesSubentities = true;
    std::function<bool(const T &)> predicate;
    std::vector<SortDescriptor<T>> sortDescriptors;
    std::size_t fetchLimit = 0;
    std::optional<KeyRange> range;
};

// The type-erased form the context works with.
struct FetchSpec
{
    const EntityDescription *entity = nullptr;
    bool includesSubentities = true;
    std::function<bool(const ManagedObject &)> predicate;
    std::function<bool(const ManagedObject *, const ManagedObject *)> lessThan;
    std::size_t limit = 0;
    std::optional<KeyRange> range;

    template<typename T>
    static FetchSpec from(const FetchRequest<T> &request)
    {
        FetchSpec spec;
        spec.entity = request.entity;
        spec.includesSubentities = request.includesSubentities;
        if (request.predicate)
            spec.predicate = [p = request.predicate](const ManagedObject &o) {
                return p(static_cast<const T &>(o));
            };
        if (!request.sortDescriptors.empty())
            spec.lessThan = [s = request.sortDescriptors](const ManagedObject *a,
                                                          const ManagedObject *b) {
                for (const SortDescriptor<T> &d : s) {
                    const int c = d.compare(static_cast<const T &>(*a), static_cast<const T &>(*b));
                    if (c != 0)
                        return c < 0;
                }
                return false;
            };
        spec.limit = request.fetchLimit;
        spec.range = request.range;
        return spec;
    }
};

} // namespace platform::store

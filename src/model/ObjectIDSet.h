#pragma once

#include "platform/store/ManagedObject.h"
#include "platform/store/ObjectID.h"

#include <functional>
#include <span>
#include <unordered_set>

// A set of objects by identifier rather than by address: the same object has another address in
// every context, so a filter given objects of an edit form's child context still matches their
// counterparts in the main context.
class ObjectIDSet
{
public:
    template<typename T>
    static ObjectIDSet of(std::span<const T *const> objects)
    {
        ObjectIDSet set;
        for (const T *object : objects)
            if (object)
                set.m_ids.insert(object->objectID());
        return set;
    }

    bool empty() const { return m_ids.empty(); }
    bool contains(const platform::store::ObjectID &id) const { return m_ids.contains(id); }

private:
    struct Hash
    {
        std::size_t operator()(const platform::store::ObjectID &id) const
        {
            const std::size_t h = std::hash<const void *>()(id.entity);
            return h
                    ^ (std::hash<std::int64_t>()(id.primaryKey) + 0x9e3779b97f4a7c15ULL + (h << 6)
                       + (h >> 2));
        }
    };
    std::unordered_set<platform::store::ObjectID, Hash> m_ids;
};

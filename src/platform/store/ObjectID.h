#pragma once

#include <QString>

#include <cstdint>

namespace platform::store {

class EntityDescription;
class Store;

// The identity of a stored object: its store, its entity and its primary key. Assigned at
// insertion and never changed or reused, so it is stable from the first moment, across saves
// and across runs; an object and its copies in child contexts share it.
struct ObjectID
{
    const Store *store = nullptr;
    const EntityDescription *entity = nullptr;
    std::int64_t primaryKey = 0;

    bool isNull() const { return !entity; }
    // "x-coredata://<store UUID>/<Entity>/p<primary key>", unique per store.
    QString uriRepresentation() const;

    bool operator==(const ObjectID &other) const
    {
        return store == other.store && entity == other.entity && primaryKey == other.primaryKey;
    }
};

} // namespace platform::store

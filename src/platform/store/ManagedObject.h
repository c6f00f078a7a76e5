#pragma once

#include "platform/Observation.h"
#include "platform/store/Attributes.h"
#include "platform/store/EntityDescription.h"
#include "platform/store/ObjectID.h"
#include "platform/store/Value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::store {

class Context;

// The base of every entity class. An entity class keeps its stored attributes as typed members
// and changes them through set(), its relationships as ToOne / ToMany members changed through
// setToOne() and read through toMany(); these announce will/did-change of the key to observers,
// record the change for the next save and keep inverse relationships and indexes in step.
// Members that are not described in the entity are plain, never stored, and announce their own
// changes (changeValueForKey).
//
// Objects belong to one context, which creates them and keeps them alive until it goes away
// (also once deleted), so a pointer held during the run never dangles; isDeleted() tells
// whether the object still counts.
class ManagedObject : public Observable
{
public:
    ~ManagedObject() override;
    ManagedObject(const ManagedObject &) = delete;
    ManagedObject &operator=(const ManagedObject &) = delete;

    const EntityDescription &entityDescription() const { return *m_entity; }
    Context *context() const { return m_context; }
    ObjectID objectID() const;
    QString uriRepresentation() const { return objectID().uriRepresentation(); }
    std::int64_t primaryKey() const { return m_primaryKey; }

    bool isKindOf(const EntityDescription &entity) const { return m_entity->isKindOf(entity); }
    // Inserted into its context and not saved yet.
    bool isInserted() const { return m_flags & Inserted; }
    // Deleted in its context (saved or not); it no longer appears in fetches or relationships.
    bool isDeleted() const { return m_flags & Deleted; }
    // Changed since the last save, not counting insertion or deletion.
    bool isUpdated() const { return m_changed != 0 && !(m_flags & (Inserted | Deleted)); }
    bool hasChanges() const { return isInserted() || isUpdated() || (m_flags & PendingDelete); }
    // The keys changed since the last save.
    std::vector<std::string> changedKeys() const;

    // Generic access by key, for code that does not know the entity class.
    Value valueForKey(std::string_view key) const; // attributes
    void setValueForKey(std::string_view key, const Value &value);
    ManagedObject *toOneForKey(std::string_view key) const;
    std::vector<ManagedObject *> toManyForKey(std::string_view key) const;
    // Refused (false, nothing changes) when the entity class does not accept the target.
    bool setToOneForKey(std::string_view key, ManagedObject *target);

    // To-one relationships are hops of observed key paths ("task.name").
    Observable *observableValueForKey(std::string_view key) const override;

protected:
    ManagedObject() = default;

    // Whether `target` (none included) may become the value of the to-one relationship `key`.
    // The generic setToOneForKey asks first; an entity class with a rule on one of its
    // relationships overrides this, and its typed setter keeps the same rule.
    virtual bool acceptsToOne(std::string_view key, const ManagedObject *target) const;

    // Sets a stored attribute member. Nothing happens when the value is unchanged.
    template<typename T, typename V>
    void set(T &member, V &&value)
    {
        T newValue(std::forward<V>(value));
        if (sameStoredValue(member, newValue))
            return;
        const int index = propertyIndexOf(&member);
        willSet(index);
        member = std::move(newValue);
        didSet(index);
    }

    // Sets a to-one relationship; the inverse (to-many or to-one) follows.
    template<typename T, typename U>
    void setToOne(ToOne<T> &member, U *target)
    {
        static_assert(std::is_convertible_v<U *, T *>);
        setRelationship(propertyIndexOf(&member), static_cast<T *>(target));
    }

    template<typename T>
    ToManyView<T> toMany(const ToMany<T> &member) const
    {
        return ToManyView<T>(objectsOf(member));
    }

private:
    friend class Context;
    friend class Store;

    enum Flag : std::uint32_t {
        Inserted = 1,      // not in the store yet
        Deleted = 2,       // deleted in this context
        PendingDelete = 4, // deleted and in the store: the next save removes its row
        InUpdatedList = 8,
        Mark = 16, // scratch flag of the context's algorithms
        BeingWritten = 32, // its row is being written on a worker: changing it waits for that
    };

    int propertyIndexOf(const void *member) const;
    void willSet(int index);
    void didSet(int index);
    void setRelationship(int index, ManagedObject *target);
    const std::vector<ManagedObject *> &objectsOf(const ToManyBase &member) const;

    const EntityDescription *m_entity = nullptr;
    Context *m_context = nullptr;
    std::int64_t m_primaryKey = 0;
    std::uint64_t m_changed = 0; // one bit per property index
    std::uint32_t m_flags = 0;
    // The newest checkpoint that kept this object (its serial): every checkpoint still open and
    // no newer than that one holds it, every newer one does not.
    std::uint32_t m_checkpointMark = 0;
};

} // namespace platform::store

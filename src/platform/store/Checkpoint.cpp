// Checkpoints of a main context: objects kept as they were before their first change, put back
// by a rollback.
#include "platform/store/Context.h"

#include "platform/store/ObjectAccess.h"

#include <QtGlobal>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace platform::store {

using namespace detail;

namespace {

// What a deletion changes of the object itself: its flags and its record of changed
// properties. Its values and relationships stay as they are (the deletion rules change the
// objects around it, and never one already deleted), so until something sets them, these two
// are all a rollback needs to bring it back: a deletion of many objects copies none of them.
struct DeletionRecord
{
    std::uint64_t changed;
    std::uint32_t flags;
};

// `saved` holds copies, nullptr for an inserted object, and deletion records tagged in the
// lowest bit (both live in the arena, aligned to eight bytes at least).
bool isDeletionRecord(const ManagedObject *entry)
{
    return reinterpret_cast<std::uintptr_t>(entry) & 1;
}

const DeletionRecord &deletionRecord(const ManagedObject *entry)
{
    return *reinterpret_cast<const DeletionRecord *>(reinterpret_cast<std::uintptr_t>(entry) - 1);
}

// Object to its entry in `saved`, with open addressing: a restore puts two million objects in
// it (the old ones deleted, the new ones inserted), at a small part of the cost of a map that
// allocates a node for each.
class SavedMap
{
public:
    using Slot = std::pair<ManagedObject *, ManagedObject *>;

    // The slot of `object`, and whether it was just added (with a null entry).
    std::pair<Slot *, bool> tryEmplace(ManagedObject *object)
    {
        if ((m_size + 1) * 2 > m_slots.size())
            grow();
        Slot *slot = find(object);
        if (slot->first)
            return {slot, false};
        slot->first = object;
        ++m_size;
        return {slot, true};
    }
    ManagedObject *at(ManagedObject *object) const
    {
        return m_slots.empty() ? nullptr : find(object)->second;
    }
    template<typename F>
    void forEach(F &&f) const
    {
        for (const Slot &slot : m_slots)
            if (slot.first)
                f(slot.first, slot.second);
    }

private:
    Slot *find(ManagedObject *object) const
    {
        const std::size_t mask = m_slots.size() - 1;
        // Objects lie at least eight bytes apart: the low bits say nothing.
        std::size_t i = (reinterpret_cast<std::uintptr_t>(object) >> 3) * 0x9E3779B97F4A7C15ull
                >> m_shift;
        while (m_slots[i].first && m_slots[i].first != object)
            i = (i + 1) & mask;
        return const_cast<Slot *>(&m_slots[i]);
    }
    void grow()
    {
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(std::max<std::size_t>(
                                                             64, m_slots.size() * 2)));
        m_shift = 64 - std::countr_zero(m_slots.size());
        for (const Slot &slot : old)
            if (slot.first)
                *find(slot.first) = slot;
    }

    std::vector<Slot> m_slots;
    std::size_t m_size = 0;
    int m_shift = 64;
};

} // namespace

struct Context::Checkpoint::State
{
    Arena arena; // the copies
    // Each object changed since the checkpoint and its copy from before the change; nullptr for
    // an object inserted since; a deletion record for one deleted and not changed otherwise.
    SavedMap saved;
    std::vector<ManagedObject *> order; // the keys of `saved`, in the order they came
    std::vector<ManagedObject *> inserted;
    std::vector<ManagedObject *> updated;
    std::vector<ManagedObject *> deleted;
    std::vector<std::size_t> tombstones;

    ~State()
    {
        saved.forEach([](ManagedObject *, ManagedObject *copy) {
            if (copy && !isDeletionRecord(copy))
                copy->~ManagedObject();
        });
    }
};

Context::Checkpoint::Checkpoint(Context &context) : m_context(&context)
{
    if (context.m_parent)
        qFatal("store: checkpoints are made in a main context; a child has reset()");
    // Taken from the context's lists: a save being written on a worker is out of them until done.
    context.settleBackgroundWrite();
    m_state = std::make_unique<State>();
    m_state->inserted = context.m_inserted;
    m_state->updated = context.m_updated;
    m_state->deleted = context.m_deleted;
    m_state->tombstones = context.tombstoneCounts();
    context.m_checkpoints.push_back(this);
}

Context::Checkpoint::~Checkpoint()
{
    close();
}

void Context::Checkpoint::close()
{
    if (!m_context)
        return;
    std::erase(m_context->m_checkpoints, this);
    m_context = nullptr;
    m_state.reset();
}

void Context::closeCheckpoints()
{
    // close() takes each out of the list.
    while (!m_checkpoints.empty())
        m_checkpoints.back()->close();
}

void Context::rememberForCheckpoints(ManagedObject *object)
{
    for (Checkpoint *checkpoint : m_checkpoints) {
        Checkpoint::State &state = *checkpoint->m_state;
        const auto [at, fresh] = state.saved.tryEmplace(object);
        const bool deletedSince = !fresh && at->second && isDeletionRecord(at->second);
        if (!fresh && !deletedSince)
            continue; // already kept, or inserted since
        // A deleted object about to be changed: its values are still those of the checkpoint.
        const EntityDescription &entity = *object->m_entity;
        ManagedObject *copy = entity.construct(
                state.arena.allocate(entity.objectSize(), entity.objectAlignment()));
        copy->m_entity = &entity;
        copy->m_primaryKey = object->m_primaryKey;
        copy->m_changed = deletedSince ? deletionRecord(at->second).changed : object->m_changed;
        copy->m_flags = deletedSince ? deletionRecord(at->second).flags : object->m_flags;
        for (const PropertyDescription &p : entity.properties()) {
            if (p.isAttribute()) {
                copyValue(object, copy, p);
            } else if (p.isToOne()) {
                toOneMember(copy, p).m_object = toOneMember(object, p).m_object;
            } else {
                const ToManyBase &from = toManyMember(object, p);
                ToManyBase &to = toManyMember(copy, p);
                to.m_objects = from.m_objects;
                to.m_fault = from.m_fault;
            }
        }
        at->second = copy;
        if (!deletedSince)
            state.order.push_back(object);
    }
}

void Context::rememberDeletionForCheckpoints(ManagedObject *object)
{
    for (Checkpoint *checkpoint : m_checkpoints) {
        Checkpoint::State &state = *checkpoint->m_state;
        const auto [at, fresh] = state.saved.tryEmplace(object);
        if (!fresh)
            continue; // already kept, or inserted since
        auto *record = new (state.arena.allocate(sizeof(DeletionRecord), alignof(DeletionRecord)))
                DeletionRecord{object->m_changed, object->m_flags};
        at->second = reinterpret_cast<ManagedObject *>(reinterpret_cast<std::uintptr_t>(record) + 1);
        state.order.push_back(object);
    }
}

void Context::rememberInsertForCheckpoints(ManagedObject *object)
{
    for (Checkpoint *checkpoint : m_checkpoints) {
        Checkpoint::State &state = *checkpoint->m_state;
        if (state.saved.tryEmplace(object).second)
            state.order.push_back(object);
    }
}

void Context::Checkpoint::rollback()
{
    if (!m_context)
        return;
    // A save being written may still succeed (closing this) or fail (its changes pending again).
    m_context->settleBackgroundWrite();
    if (!m_context)
        return;
    Context &context = *m_context;
    // Checkpoints made after this one would keep states this rollback takes away.
    const auto self = std::find(context.m_checkpoints.begin(), context.m_checkpoints.end(), this);
    while (context.m_checkpoints.end() - self > 1)
        context.m_checkpoints.back()->close();
    // Nothing below is a change to remember.
    std::erase(context.m_checkpoints, this);

    State &state = *m_state;
    struct Restore
    {
        ManagedObject *object;
        ManagedObject *copy;
        std::vector<const std::string *> keys; // the keys whose value comes back changed
    };
    std::vector<Restore> restores;
    std::vector<std::size_t> tombstones = state.tombstones;
    std::vector<std::pair<ManagedObject *, DeletionRecord>> undeleted;
    for (ManagedObject *object : state.order) {
        ManagedObject *copy = state.saved.at(object);
        if (copy && isDeletionRecord(copy)) {
            undeleted.emplace_back(object, deletionRecord(copy));
            continue;
        }
        if (!copy) {
            // Inserted since: it goes, as an insert deleted before its save goes.
            if (!object->isDeleted())
                context.removeFromIndexes(object);
            object->m_flags = (object->m_flags & ~ManagedObject::Inserted) | ManagedObject::Deleted;
            object->m_changed = 0;
            tombstones[std::size_t(object->m_entity->tableIndex())]++;
            continue;
        }
        Restore restore{object, copy, {}};
        for (const PropertyDescription &p : object->m_entity->properties()) {
            bool same;
            if (p.isAttribute())
                same = sameValue(object, copy, p);
            else if (p.isToOne())
                same = toOneMember(object, p).m_object == toOneMember(copy, p).m_object;
            else
                same = toManyMember(object, p).m_objects == toManyMember(copy, p).m_objects;
            if (!same)
                restore.keys.push_back(&p.name);
        }
        restores.push_back(std::move(restore));
    }

    // Observers hear will-change for every key before any value comes back, and did-change
    // once the whole graph is as it was.
    for (const Restore &r : restores)
        for (const std::string *key : r.keys)
            r.object->willChangeValueForKey(*key);
    for (const Restore &r : restores) {
        ManagedObject *object = r.object;
        const ManagedObject *copy = r.copy;
        if (!object->isDeleted())
            context.removeFromIndexes(object);
        for (const PropertyDescription &p : object->m_entity->properties()) {
            if (p.isAttribute()) {
                copyValue(copy, object, p);
            } else if (p.isToOne()) {
                toOneMember(object, p).m_object = toOneMember(copy, p).m_object;
            } else {
                const ToManyBase &from = toManyMember(copy, p);
                ToManyBase &to = toManyMember(object, p);
                to.m_objects = from.m_objects;
                to.m_fault = from.m_fault;
            }
        }
        object->m_changed = copy->m_changed;
        object->m_flags = copy->m_flags;
        if (!object->isDeleted())
            context.addToIndexes(object);
    }
    for (const auto &[object, record] : undeleted) {
        // Brought back already, by the rollback of a checkpoint made after this one.
        if (!object->isDeleted())
            context.removeFromIndexes(object);
        object->m_changed = record.changed;
        object->m_flags = record.flags;
        if (!object->isDeleted())
            context.addToIndexes(object);
    }
    context.m_inserted = std::move(state.inserted);
    context.m_updated = std::move(state.updated);
    context.m_deleted = std::move(state.deleted);
    context.setTombstoneCounts(tombstones);
    m_context = nullptr;
    for (const Restore &r : restores)
        for (const std::string *key : r.keys)
            r.object->didChangeValueForKey(*key);
    m_state.reset();
}

} // namespace platform::store

// Checkpoints of a main context: objects kept as they were before their first change, put back
// by a rollback.
#include "platform/store/Context.h"

#include "platform/store/ObjectAccess.h"

#include <QtGlobal>

#include <algorithm>
#include <string>

namespace platform::store {

using namespace detail;

struct Context::Checkpoint::State
{
    Arena arena; // the copies
    // Each object changed since the checkpoint and its copy from before the change; nullptr for
    // an object inserted since.
    std::unordered_map<ManagedObject *, ManagedObject *> saved;
    std::vector<ManagedObject *> order; // the keys of `saved`, in the order they came
    std::vector<ManagedObject *> inserted;
    std::vector<ManagedObject *> updated;
    std::vector<ManagedObject *> deleted;
    std::vector<std::size_t> tombstones;

    ~State()
    {
        for (const auto &[object, copy] : saved)
            if (copy)
                copy->~ManagedObject();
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
        const auto [at, fresh] = state.saved.try_emplace(object, nullptr);
        if (!fresh)
            continue; // already kept, or inserted since
        const EntityDescription &entity = *object->m_entity;
        ManagedObject *copy = entity.construct(
                state.arena.allocate(entity.objectSize(), entity.objectAlignment()));
        copy->m_entity = &entity;
        copy->m_primaryKey = object->m_primaryKey;
        copy->m_changed = object->m_changed;
        copy->m_flags = object->m_flags;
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
        state.order.push_back(object);
    }
}

void Context::rememberInsertForCheckpoints(ManagedObject *object)
{
    for (Checkpoint *checkpoint : m_checkpoints) {
        Checkpoint::State &state = *checkpoint->m_state;
        if (state.saved.emplace(object, nullptr).second)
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
    for (ManagedObject *object : state.order) {
        ManagedObject *copy = state.saved[object];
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

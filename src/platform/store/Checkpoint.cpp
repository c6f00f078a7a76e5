// Checkpoints of a main context: objects kept as they were before their first change, put back
// by a rollback.
#include "platform/store/Context.h"

#include "platform/store/ObjectAccess.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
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

// A to-many list of an object changed both before a seal and after it: the members it had at
// the checkpoint (`before`), less those taken out after the seal, then those put in after the
// seal (`atSeal` is the list the seal found, `now` the list as it is).
std::vector<ManagedObject *> mergedMembers(const std::vector<ManagedObject *> &before,
                                           const std::vector<ManagedObject *> &atSeal,
                                           const std::vector<ManagedObject *> &now)
{
    const std::unordered_set<const ManagedObject *> sealed(atSeal.begin(), atSeal.end());
    const std::unordered_set<const ManagedObject *> present(now.begin(), now.end());
    const std::unordered_set<const ManagedObject *> earlier(before.begin(), before.end());
    std::vector<ManagedObject *> members;
    for (ManagedObject *o : before)
        if (present.contains(o) || !sealed.contains(o))
            members.push_back(o);
    for (ManagedObject *o : now)
        if (!sealed.contains(o) && !earlier.contains(o))
            members.push_back(o);
    return members;
}

} // namespace

// A checkpoint's entries come in the order the objects were first kept. Whether an object has
// one needs no lookup: its mark says so (ManagedObject::m_checkpointMark). A restore keeps two
// million objects (the old ones deleted, the new ones inserted) as two million appends.
struct Context::Checkpoint::State
{
    struct Entry
    {
        ManagedObject *object;
        // Its copy from before its first change; nullptr for an object inserted since; a
        // deletion record for one deleted and not changed otherwise.
        ManagedObject *copy;
    };

    Arena arena; // the copies and deletion records
    std::vector<Entry> entries;
    // The entry of each object, made only when asked (a deleted object changed afterwards) and
    // brought up to date then.
    std::unordered_map<const ManagedObject *, std::size_t> index;
    std::size_t indexed = 0;
    std::vector<ManagedObject *> inserted;
    std::vector<ManagedObject *> updated;
    std::vector<ManagedObject *> deleted;
    std::vector<std::size_t> tombstones;
    // Once sealed: each object kept before the seal and changed again after it, with its copy
    // from before that change (the state the seal found).
    std::vector<std::pair<ManagedObject *, ManagedObject *>> sealed;
    std::vector<std::size_t> tombstonesAtSeal;

    Entry *entryOf(const ManagedObject *object)
    {
        for (; indexed < entries.size(); ++indexed)
            index.emplace(entries[indexed].object, indexed);
        const auto found = index.find(object);
        return found == index.end() ? nullptr : &entries[found->second];
    }

    ~State()
    {
        for (const Entry &entry : entries)
            if (entry.copy && !isDeletionRecord(entry.copy))
                entry.copy->~ManagedObject();
        for (const auto &[object, copy] : sealed)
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
    m_serial = context.nextCheckpointSerial();
    context.m_checkpoints.push_back(this);
}

bool Context::Checkpoint::holds(const ManagedObject *object) const
{
    // Marks from the seal on are of changes made after it, which it does not keep.
    return m_serial <= object->m_checkpointMark
            && (m_sealMark == 0 || object->m_checkpointMark < m_sealMark);
}

void Context::Checkpoint::seal()
{
    if (!m_context || m_sealMark)
        return;
    m_sealMark = m_context->nextCheckpointSerial();
    m_state->tombstonesAtSeal = m_context->tombstoneCounts();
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

void Context::reserveForChanges(std::size_t deletions, const EntityDescription &entity,
                                std::size_t insertions)
{
    if (m_parent)
        return;
    m_deleted.reserve(m_deleted.size() + deletions);
    m_inserted.reserve(m_inserted.size() + insertions);
    reserveTable(entity, insertions);
    for (Checkpoint *checkpoint : m_checkpoints) {
        auto &entries = checkpoint->m_state->entries;
        entries.reserve(entries.size() + deletions + insertions);
    }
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
        if (checkpoint->m_sealMark) {
            rememberAfterSeal(*checkpoint, object);
            continue;
        }
        Checkpoint::State::Entry *deletedSince = nullptr;
        if (checkpoint->holds(object)) {
            // Kept already, or inserted since; unless only its deletion was kept, and now its
            // values change too. Only a deleted object can have just that kept (a rollback that
            // brings one back gives the older checkpoints its whole copy), and a deleted object
            // is seldom changed: the lookup is rare.
            if (!object->isDeleted())
                continue;
            deletedSince = state.entryOf(object);
            if (!deletedSince || !deletedSince->copy || !isDeletionRecord(deletedSince->copy))
                continue;
        }
        // A deleted object about to be changed: its values are still those of the checkpoint.
        ManagedObject *copy = deletedSince
                ? checkpointCopy(state.arena, object, deletionRecord(deletedSince->copy).changed,
                                 deletionRecord(deletedSince->copy).flags)
                : checkpointCopy(state.arena, object, object->m_changed, object->m_flags);
        if (deletedSince)
            deletedSince->copy = copy;
        else
            state.entries.push_back({object, copy});
    }
    if (!m_checkpoints.empty())
        object->m_checkpointMark = m_checkpointSerial;
}

void Context::rememberAfterSeal(Checkpoint &checkpoint, ManagedObject *object)
{
    // Its first change since the seal (the mark moves past the seal below): what the seal found.
    if (checkpoint.holds(object))
        checkpoint.m_state->sealed.emplace_back(object,
                                                checkpointCopy(checkpoint.m_state->arena, object,
                                                               object->m_changed, object->m_flags));
}

void Context::copyProperties(const ManagedObject *from, ManagedObject *to)
{
    for (const PropertyDescription &p : from->entityDescription().properties()) {
        if (p.isAttribute()) {
            copyValue(from, to, p);
        } else if (p.isToOne()) {
            toOneMember(to, p).m_object = toOneMember(from, p).m_object;
        } else {
            const ToManyBase &source = toManyMember(from, p);
            ToManyBase &target = toManyMember(to, p);
            target.m_objects = source.m_objects;
            target.m_fault = source.m_fault;
        }
    }
}

ManagedObject *Context::checkpointCopy(Arena &arena, const ManagedObject *object,
                                       std::uint64_t changed, std::uint32_t flags)
{
    const EntityDescription &entity = *object->m_entity;
    ManagedObject *copy
            = entity.construct(arena.allocate(entity.objectSize(), entity.objectAlignment()));
    copy->m_entity = &entity;
    copy->m_primaryKey = object->m_primaryKey;
    copy->m_changed = changed;
    copy->m_flags = flags;
    copyProperties(object, copy);
    return copy;
}

void Context::rememberDeletionForCheckpoints(ManagedObject *object)
{
    for (Checkpoint *checkpoint : m_checkpoints) {
        Checkpoint::State &state = *checkpoint->m_state;
        if (checkpoint->m_sealMark) {
            rememberAfterSeal(*checkpoint, object);
            continue;
        }
        if (checkpoint->holds(object))
            continue; // kept already, or inserted since
        auto *record = new (state.arena.allocate(sizeof(DeletionRecord), alignof(DeletionRecord)))
                DeletionRecord{object->m_changed, object->m_flags};
        state.entries.push_back(
                {object,
                 reinterpret_cast<ManagedObject *>(reinterpret_cast<std::uintptr_t>(record) + 1)});
    }
    if (!m_checkpoints.empty())
        object->m_checkpointMark = m_checkpointSerial;
}

void Context::rememberInsertForCheckpoints(ManagedObject *object)
{
    for (Checkpoint *checkpoint : m_checkpoints) {
        Checkpoint::State &state = *checkpoint->m_state;
        if (!checkpoint->m_sealMark && !checkpoint->holds(object))
            state.entries.push_back({object, nullptr});
    }
    if (!m_checkpoints.empty())
        object->m_checkpointMark = m_checkpointSerial;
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
    // A failed write's changes may be taken back here: a later save no longer writes them.
    context.m_failedWrite.reset();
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
        std::vector<const PropertyDescription *> keys; // the keys whose value comes back changed
        // Sealed: to-many lists that take members from both sides (see mergedMembers()), by key.
        std::vector<std::pair<const PropertyDescription *, std::vector<ManagedObject *>>> merged;
        std::uint64_t keptChanges = 0; // sealed: the keys changed after the seal, which stay
    };
    std::vector<Restore> restores;
    std::vector<std::size_t> tombstones = state.tombstones;
    if (m_sealMark) {
        // Deletions made after the seal stay, and stay counted.
        const std::vector<std::size_t> now = context.tombstoneCounts();
        for (std::size_t i = 0; i < tombstones.size() && i < now.size(); ++i)
            tombstones[i] += now[i] - state.tombstonesAtSeal[i];
    }
    std::unordered_map<const ManagedObject *, const ManagedObject *> sealedCopies;
    for (const auto &[object, copy] : state.sealed)
        sealedCopies.emplace(object, copy);
    std::vector<ManagedObject *> deletedAfterSeal;
    std::vector<std::pair<ManagedObject *, DeletionRecord>> undeleted;
    for (const auto &[object, copy] : state.entries) {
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
        const auto sealedCopy = sealedCopies.find(object);
        const ManagedObject *atSeal
                = sealedCopy == sealedCopies.end() ? nullptr : sealedCopy->second;
        if (atSeal && object->isDeleted() && !atSeal->isDeleted()) {
            // Deleted by someone else after the seal: it stays deleted.
            deletedAfterSeal.push_back(object);
            continue;
        }
        Restore restore{object, copy, {}, {}, 0};
        for (const PropertyDescription &p : object->m_entity->properties()) {
            const auto same = [&p](const ManagedObject *a, const ManagedObject *b) {
                if (p.isAttribute())
                    return sameValue(a, b, p);
                if (p.isToOne())
                    return toOneMember(a, p).m_object == toOneMember(b, p).m_object;
                return toManyMember(a, p).m_objects == toManyMember(b, p).m_objects;
            };
            if (!atSeal || same(object, atSeal)) {
                if (!same(object, copy))
                    restore.keys.push_back(&p);
                continue;
            }
            // Changed after the seal: that change stays.
            restore.keptChanges |= std::uint64_t(1) << p.index;
            if (p.isToMany()) {
                std::vector<ManagedObject *> members = mergedMembers(
                        toManyMember(copy, p).m_objects, toManyMember(atSeal, p).m_objects,
                        toManyMember(object, p).m_objects);
                if (members != toManyMember(object, p).m_objects) {
                    restore.keys.push_back(&p);
                    restore.merged.emplace_back(&p, std::move(members));
                }
            }
        }
        restores.push_back(std::move(restore));
    }

    if (m_sealMark) {
        // The changes made after the seal stay pending: the objects of the context's lists that
        // this checkpoint did not keep (or that were deleted after the seal), added to the
        // lists it had.
        for (const State::Entry &entry : state.entries)
            entry.object->m_flags |= ManagedObject::Mark;
        for (ManagedObject *o : deletedAfterSeal)
            o->m_flags &= ~ManagedObject::Mark;
        const auto keep
                = [](const std::vector<ManagedObject *> &from, std::vector<ManagedObject *> &to) {
                      const std::unordered_set<const ManagedObject *> listed(to.begin(), to.end());
                      for (ManagedObject *o : from)
                          if (!(o->m_flags & ManagedObject::Mark) && !listed.contains(o))
                              to.push_back(o);
                  };
        keep(context.m_inserted, state.inserted);
        keep(context.m_updated, state.updated);
        keep(context.m_deleted, state.deleted);
        for (const State::Entry &entry : state.entries)
            entry.object->m_flags &= ~ManagedObject::Mark;
    }

    // Observers hear will-change for every key before any value comes back, and did-change
    // once the whole graph is as it was.
    for (const Restore &r : restores)
        for (const PropertyDescription *key : r.keys)
            r.object->willChangeValueForKey(key->name);
    for (const Restore &r : restores) {
        ManagedObject *object = r.object;
        const ManagedObject *copy = r.copy;
        if (!object->isDeleted())
            context.removeFromIndexes(object);
        if (r.keptChanges == 0) {
            Context::copyProperties(copy, object);
        } else {
            for (const PropertyDescription *p : r.keys) {
                const auto merged = std::find_if(r.merged.begin(), r.merged.end(),
                                                 [p](const auto &m) { return m.first == p; });
                if (merged != r.merged.end()) {
                    ToManyBase &target = toManyMember(object, *p);
                    target.m_objects = merged->second;
                    target.m_fault = false;
                } else if (p->isAttribute()) {
                    copyValue(copy, object, *p);
                } else if (p->isToOne()) {
                    toOneMember(object, *p).m_object = toOneMember(copy, *p).m_object;
                } else {
                    toManyMember(object, *p).m_objects = toManyMember(copy, *p).m_objects;
                    toManyMember(object, *p).m_fault = toManyMember(copy, *p).m_fault;
                }
            }
        }
        object->m_changed = copy->m_changed | r.keptChanges;
        object->m_flags = copy->m_flags;
        if (r.keptChanges
            && !(object->m_flags & (ManagedObject::Inserted | ManagedObject::InUpdatedList))) {
            object->m_flags |= ManagedObject::InUpdatedList;
            state.updated.push_back(object);
        }
        if (!object->isDeleted())
            context.addToIndexes(object);
    }
    for (const auto &[object, record] : undeleted) {
        // Brought back already, by the rollback of a checkpoint made after this one.
        if (!object->isDeleted())
            context.removeFromIndexes(object);
        object->m_changed = record.changed;
        object->m_flags = record.flags;
        if (object->isDeleted())
            continue;
        context.addToIndexes(object);
        // An older checkpoint may have kept only its deletion too. Its values are still those of
        // that checkpoint (a deleted object's changes make a full copy), and from now on they
        // may change without it being deleted: that checkpoint takes the whole copy now.
        for (Checkpoint *older : context.m_checkpoints) {
            if (!older->holds(object))
                continue;
            State::Entry *entry = older->m_state->entryOf(object);
            if (entry && entry->copy && isDeletionRecord(entry->copy))
                entry->copy = context.checkpointCopy(older->m_state->arena, object,
                                                     deletionRecord(entry->copy).changed,
                                                     deletionRecord(entry->copy).flags);
        }
    }
    if (m_sealMark) {
        // An insert made before the checkpoint and deleted after the seal is no insert any more.
        std::erase_if(state.inserted, [](const ManagedObject *o) {
            return !(o->m_flags & ManagedObject::Inserted);
        });
    }
    context.m_inserted = std::move(state.inserted);
    context.m_updated = std::move(state.updated);
    context.m_deleted = std::move(state.deleted);
    context.setTombstoneCounts(tombstones);
    m_context = nullptr;
    for (const Restore &r : restores)
        for (const PropertyDescription *key : r.keys)
            r.object->didChangeValueForKey(key->name);
    m_state.reset();
}

} // namespace platform::store

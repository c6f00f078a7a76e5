/*
 * Keeps the graph of managed objects for one store and carries changes between child contexts, the
 * main context and the store. Inserts, edits and deletes set flags and change bits on objects and
 * enter them in the inserted, updated and deleted lists; a save takes these lists, writes them or
 * pushes them to the parent, then clears the flags and tells observers. A main context finds
 * objects by binary search in sorted tables and through numeric indexes, while a child copies
 * objects in from its parent on demand and fetches through it. A save on a worker thread borrows
 * the lists for a while, so code that needs those objects or the connection first calls
 * settleBackgroundWrite(). The Mark flag is scratch state shared by several walks, and each clears
 * what it set before it returns.
 */
#include "platform/store/Context.h"

#include "platform/store/ObjectAccess.h"
#include "platform/store/SortedIndex.h"
#include "platform/store/Store.h"

#include <QtGlobal>

#include <algorithm>
#include <limits>
#include <thread>

namespace platform::store {

using namespace detail;

// The objects of one entity hierarchy. In the main context `objects` holds every object loaded
// or inserted, sorted by primary key, deleted ones included until the next compaction; a child
// context registers the objects it copied in or inserted under `byKey`.
struct Context::Table
{
    std::vector<ManagedObject *> objects;
    std::unordered_map<std::int64_t, ManagedObject *> byKey; // child contexts
    // How many deleted objects are still in `objects`. deleteObject() raises it and
    // compactTables() lowers it by the number it takes out.
    std::size_t tombstones = 0;
};

namespace {

std::uint64_t bit(int index)
{
    // The shift is done in 64 bits, so an index of 32 or more still gets its own bit. Property
    // indexes have to stay below 64, the width of the change mask.
    return std::uint64_t(1) << index;
}

const PropertyDescription &inverseOf(const PropertyDescription &p)
{
    return p.target->property(p.inverseIndex);
}

bool kindMatches(const ManagedObject *o, const FetchSpec &spec)
{
    return spec.includesSubentities ? o->isKindOf(*spec.entity)
                                    : &o->entityDescription() == spec.entity;
}

} // namespace

Context::Context(Store &store) : m_store(&store)
{
    // One table per entity hierarchy: an entity and its subentities share a table index, so
    // lookups by key have to check the entity of what they find.
    m_tables.resize(store.model().tables().size());
    for (const EntityDescription *e : store.model().entities()) {
        for (const PropertyDescription &p : e->properties()) {
            // An inherited property is skipped because the superentity that introduces it already
            // gets the index. That index takes in subentity objects too, through the isKindOf()
            // test in addToIndexes(), so a second one would only hold the same objects again.
            const bool inherited = e->superentity() && e->superentity()->property(p.name);
            if (!p.indexed || inherited)
                continue;
            // The key functions keep pointers to the property descriptions, so the model's
            // property lists must neither move nor go away while this context lives.
            const PropertyDescription *property = &p;
            const PropertyDescription *end
                    = p.intervalEnd >= 0 ? &e->property(p.intervalEnd) : nullptr;
            SortedIndex::KeyFunction reach;
            // A property with an interval end also gets a reach function, which lets the index
            // answer overlap queries. Without an end the function stays empty.
            if (end)
                reach = [end](const ManagedObject *o) { return numericKey(o, *end); };
            m_indexes.push_back(Index{
                    e, property, end,
                    std::make_unique<SortedIndex>(
                            [property](const ManagedObject *o) { return numericKey(o, *property); },
                            std::move(reach))});
        }
    }
}

Context::Context(Context &parent) : m_store(parent.m_store), m_parent(&parent)
{
    // The count lets the parent's destructor and reset() refuse to run while a child still refers
    // to it. A child builds no indexes; its ranged fetches start from the parent's candidates.
    ++parent.m_children;
    m_tables.resize(m_store->model().tables().size());
}

Context::~Context()
{
    if (m_children > 0)
        qFatal("store: a context was destroyed before its child contexts");
    // The worker reads this context's objects, so it must be joined before destroyAll() ends their
    // lifetime.
    settleBackgroundWrite();
    closeCheckpoints();
    destroyAll();
    if (m_parent)
        --m_parent->m_children;
}

void Context::destroyAll()
{
    // Objects are built in arena memory, which does not run destructors, so each is destroyed by
    // hand before the arena is replaced. Tables and graveyard share no object, since
    // compactTables() moves an object from one to the other; that keeps a destructor from running
    // twice.
    for (Table &table : m_tables) {
        for (ManagedObject *o : table.objects)
            o->~ManagedObject();
        table = Table();
    }
    for (ManagedObject *o : m_graveyard)
        o->~ManagedObject();
    m_graveyard.clear();
    m_inserted.clear();
    m_updated.clear();
    m_deleted.clear();
    m_arena = std::make_unique<Arena>();
}

void Context::reserveTable(const EntityDescription &entity, std::size_t more)
{
    auto &objects = m_tables[std::size_t(entity.tableIndex())].objects;
    objects.reserve(objects.size() + more);
}

std::vector<std::size_t> Context::tombstoneCounts() const
{
    std::vector<std::size_t> counts;
    for (const Table &table : m_tables)
        counts.push_back(table.tombstones);
    return counts;
}

void Context::setTombstoneCounts(const std::vector<std::size_t> &counts)
{
    // Counts are matched to tables by position, in the order tombstoneCounts() gives them. Surplus
    // entries on either side are ignored.
    for (std::size_t i = 0; i < counts.size() && i < m_tables.size(); ++i)
        m_tables[i].tombstones = counts[i];
}

// --- Objects --------------------------------------------------------------------------------

ManagedObject *Context::create(const EntityDescription &entity, std::int64_t primaryKey)
{
    // Builds the object with its identity but does not register it: until registerObject() runs,
    // lookups cannot find it and destroyAll() will not destroy it.
    void *memory = m_arena->allocate(entity.objectSize(), entity.objectAlignment());
    ManagedObject *o = entity.construct(memory);
    o->m_entity = &entity;
    o->m_context = this;
    o->m_primaryKey = primaryKey;
    return o;
}

void Context::registerObject(ManagedObject *object)
{
    Table &table = m_tables[std::size_t(object->m_entity->tableIndex())];
    if (m_parent) {
        // emplace() keeps an entry that already exists, so a second object with the same key would
        // join the list but not be found by lookup(). materialize() looks the key up first for
        // this reason.
        table.byKey.emplace(object->m_primaryKey, object);
        table.objects.push_back(object);
        return;
    }
    auto &objects = table.objects;
    // Growing keys make the append the usual case. An equal key does not pass this test: with keys
    // 3, 5, 9 a new 5 goes in front of the old 5, which is where lookup() lands.
    if (objects.empty() || objects.back()->m_primaryKey < object->m_primaryKey) {
        objects.push_back(object);
        return;
    }
    const auto at = std::lower_bound(
            objects.begin(), objects.end(), object->m_primaryKey,
            [](const ManagedObject *o, std::int64_t key) { return o->m_primaryKey < key; });
    objects.insert(at, object);
}

ManagedObject *Context::lookup(int tableIndex, std::int64_t primaryKey) const
{
    const Table &table = m_tables[std::size_t(tableIndex)];
    if (m_parent) {
        const auto it = table.byKey.find(primaryKey);
        return it == table.byKey.end() ? nullptr : it->second;
    }
    // Binary search relies on the table being sorted by primary key. The result may be a deleted
    // object, because deletion leaves it in place until compaction; callers that want live objects
    // test for that.
    const auto at = std::lower_bound(
            table.objects.begin(), table.objects.end(), primaryKey,
            [](const ManagedObject *o, std::int64_t key) { return o->m_primaryKey < key; });
    return at != table.objects.end() && (*at)->m_primaryKey == primaryKey ? *at : nullptr;
}

ManagedObject *Context::insertObject(const EntityDescription &entity)
{
    if (entity.isAbstract())
        qFatal("store: the abstract entity %s cannot be inserted", entity.name().c_str());
    // The primary key comes from the store at once, before any save, so the object has its final
    // identity and a child context can pass it to its parent under the same key.
    ManagedObject *o = create(entity, m_store->allocatePrimaryKey(entity));
    o->m_flags |= ManagedObject::Inserted;
    registerObject(o);
    m_inserted.push_back(o);
    noteInserted(o);
    addToIndexes(o);
    return o;
}

ManagedObject *Context::insertObject(std::string_view entityName)
{
    const EntityDescription *entity = m_store->model().entity(entityName);
    return entity ? insertObject(*entity) : nullptr;
}

ManagedObject *Context::materialize(const ManagedObject *parentObject)
{
    const int tableIndex = parentObject->m_entity->tableIndex();
    // One object per key and context: a copy already here is returned as it is, with this
    // context's own changes, even when it was deleted here. Callers such as candidates() and
    // fill() filter those out.
    if (ManagedObject *o = lookup(tableIndex, parentObject->m_primaryKey))
        return o;
    ManagedObject *o = create(*parentObject->m_entity, parentObject->m_primaryKey);
    registerObject(o); // first, so that relationship cycles end here
    for (const PropertyDescription &p : o->m_entity->properties()) {
        if (p.isAttribute()) {
            copyValue(parentObject, o, p);
        } else if (p.isToOne()) {
            const ManagedObject *target = toOneMember(parentObject, p).m_object;
            // To-one targets are copied in recursively, so a whole chain of them arrives with the
            // first object. To-many lists are only marked as faults, which keeps one copy from
            // pulling in everything that points at it.
            toOneMember(o, p).m_object = target ? materialize(target) : nullptr;
        } else {
            toManyMember(o, p).m_fault = true;
        }
    }
    return o;
}

ManagedObject *Context::existingObject(const ObjectID &id)
{
    if (id.store != m_store || !id.entity)
        return nullptr;
    // An object known here decides the answer, even when it is deleted. Only a key that was not
    // seen here yet is asked of the parent, and so on up to the main context.
    ManagedObject *o = lookup(id.entity->tableIndex(), id.primaryKey);
    if (!o && m_parent) {
        if (ManagedObject *p = m_parent->existingObject(id))
            o = materialize(p);
    }
    // The table is shared by a hierarchy, so the key alone may find an object of a different
    // entity than the ID asks for.
    if (!o || o->isDeleted() || !o->isKindOf(*id.entity))
        return nullptr;
    return o;
}

ManagedObject *Context::objectForURI(const QString &uri)
{
    return existingObject(m_store->objectIDForURI(uri));
}

ManagedObject *Context::counterpart(const ManagedObject *object)
{
    if (!object)
        return nullptr;
    // An object of this context comes back even if it is deleted. One from another context goes
    // through its ID, so the result is null when it is deleted or unknown here.
    if (object->m_context == this)
        return const_cast<ManagedObject *>(object);
    return existingObject(object->objectID());
}

std::size_t Context::registeredObjectCount() const
{
    std::size_t count = 0;
    for (const Table &table : m_tables)
        count += table.objects.size() - table.tombstones;
    return count;
}

std::size_t Context::memoryUsage() const
{
    std::size_t bytes = m_arena->bytesAllocated();
    for (const Table &table : m_tables)
        bytes += table.objects.capacity() * sizeof(ManagedObject *);
    for (const Index &index : m_indexes)
        bytes += index.index->memoryUsage();
    // To-many lists live outside the arena.
    for (const Table &table : m_tables)
        for (const ManagedObject *o : table.objects)
            for (const PropertyDescription &p : o->m_entity->properties())
                if (p.isToMany())
                    bytes += toManyMember(o, p).m_objects.capacity() * sizeof(ManagedObject *);
    return bytes;
}

// --- Changes --------------------------------------------------------------------------------

void Context::noteChanged(ManagedObject *object, int property)
{
    // The bit is set for inserted and deleted objects too, but they stay out of the updated list
    // because another list already covers them. InUpdatedList keeps an object from being entered
    // twice, however many of its properties change.
    object->m_changed |= bit(property);
    if (!(object->m_flags
          & (ManagedObject::Inserted | ManagedObject::Deleted | ManagedObject::InUpdatedList))) {
        object->m_flags |= ManagedObject::InUpdatedList;
        m_updated.push_back(object);
    }
}

bool Context::hasChanges() const
{
    if (!m_inserted.empty() || !m_deleted.empty())
        return true;
    if (!m_parent && m_store->hasPendingMetadata())
        return true;
    // The list can hold objects whose values were set back, so a list that is not empty does not
    // yet mean there is something to save.
    return std::any_of(m_updated.begin(), m_updated.end(),
                       [](const ManagedObject *o) { return o->isUpdated(); });
}

std::vector<ManagedObject *> Context::changedObjects() const
{
    std::vector<ManagedObject *> result(m_inserted.begin(), m_inserted.end());
    for (ManagedObject *o : m_updated) {
        if (o->isUpdated())
            result.push_back(o);
    }
    result.insert(result.end(), m_deleted.begin(), m_deleted.end());
    return result;
}

void Context::addToInverse(ManagedObject *target, const PropertyDescription &inverse,
                           ManagedObject *object)
{
    // Updates the far side of a relationship after `object` has been pointed at `target`. The will
    // and did notices enclose the change, so observers see the old value before it and the new one
    // after.
    willModify(target);
    target->willChangeValueForKey(inverse.name);
    if (inverse.isToMany()) {
        ToManyBase &list = toManyMember(target, inverse);
        // A list still at fault is left alone. In a child context fill() later collects the
        // objects whose key points at the owner, this one included, since it is inserted or
        // changed here.
        if (!list.m_fault)
            list.m_objects.push_back(object);
    } else {
        toOneMember(target, inverse).m_object = object;
    }
    noteChanged(target, inverse.index);
    target->didChangeValueForKey(inverse.name);
}

void Context::removeFromInverse(ManagedObject *target, const PropertyDescription &inverse,
                                ManagedObject *object)
{
    willModify(target);
    if (inverse.isToMany()) {
        ToManyBase &list = toManyMember(target, inverse);
        // The deferred path sends no notices and leaves the object in the list.
        // batchDeleteObjects() does both later, once per list, so this flag must only be on while
        // it is there to finish the work.
        if (m_deferInverseRemoval) {
            // Batch deletes remove many members of one list: compact it once at the end.
            if (!list.m_fault)
                m_pendingCompaction.emplace_back(target, inverse.index);
            noteChanged(target, inverse.index);
            return;
        }
        target->willChangeValueForKey(inverse.name);
        if (!list.m_fault) {
            auto &items = list.m_objects;
            const auto it = std::find(items.begin(), items.end(), object);
            if (it != items.end()) {
                *it = items.back(); // unordered: a swap keeps removal cheap
                items.pop_back();
            }
        }
    } else {
        // The target may already point at another object; clearing it then would undo that newer
        // link.
        if (toOneMember(target, inverse).m_object != object)
            return;
        target->willChangeValueForKey(inverse.name);
        toOneMember(target, inverse).m_object = nullptr;
    }
    noteChanged(target, inverse.index);
    target->didChangeValueForKey(inverse.name);
}

void Context::fill(const ManagedObject *ownerConst, const PropertyDescription &p)
{
    auto *owner = const_cast<ManagedObject *>(ownerConst);
    ToManyBase &list = toManyMember(owner, p);
    // The flag goes down before the list is collected. In a main context there is no parent to
    // collect from, so the list is simply empty from here on.
    list.m_fault = false;
    list.m_objects.clear();
    if (!m_parent)
        return;
    const PropertyDescription &inverse = inverseOf(p);
    // Membership is judged by the key as this context sees it, not by the parent's list. If the
    // parent lists A and B, and here B was moved away and C inserted for this owner, the result is
    // A and C.
    const auto pointsHere = [&](ManagedObject *c) {
        return !c->isDeleted() && !(c->m_flags & ManagedObject::Mark)
                && toOneMember(c, inverse).m_object == owner;
    };
    if (ManagedObject *parentOwner = m_parent->existingObject(owner->objectID())) {
        for (ManagedObject *m : parentOwner->objectsOf(toManyMember(parentOwner, p))) {
            if (m->isDeleted())
                continue;
            ManagedObject *c = materialize(m);
            if (pointsHere(c)) {
                c->m_flags |= ManagedObject::Mark;
                list.m_objects.push_back(c);
            }
        }
    }
    // Objects inserted or changed here that now point at the owner.
    for (const auto *changed : {&m_inserted, &m_updated})
        for (ManagedObject *c : *changed)
            if (c->isKindOf(*p.target) && pointsHere(c)) {
                c->m_flags |= ManagedObject::Mark;
                list.m_objects.push_back(c);
            }
    // Marks have to be off again before anything else uses them, or the next walk would take these
    // objects as already seen.
    for (ManagedObject *c : list.m_objects)
        c->m_flags &= ~ManagedObject::Mark;
}

void Context::deleteObject(ManagedObject *object)
{
    if (!object || object->isDeleted())
        return;
    if (object->m_context != this) {
        qWarning("store: deleteObject with an object of another context");
        return;
    }
    // This has to come before the Inserted test below. If the worker's save succeeded, the object
    // now has a row and must be recorded as a pending delete; if it failed, the object is back in
    // m_inserted and can be dropped from there.
    if (object->m_flags & ManagedObject::BeingWritten)
        settleBackgroundWrite();
    if (!m_checkpoints.empty())
        rememberDeletionForCheckpoints(object);
    // Set before the delete rules run, so that a cascade which leads back here returns at the top
    // instead of recursing without end.
    object->m_flags |= ManagedObject::Deleted;
    m_tables[std::size_t(object->m_entity->tableIndex())].tombstones++;
    if (object->m_flags & ManagedObject::Inserted) {
        // Never stored: it simply disappears.
        object->m_flags &= ~ManagedObject::Inserted;
        // The search starts at the back, where recent inserts are. A reverse iterator's base()
        // lies one place behind its element, hence std::next(): for a, b, c and a match on b,
        // std::next(it).base() points at b.
        const auto it = std::find(m_inserted.rbegin(), m_inserted.rend(), object);
        if (it != m_inserted.rend())
            m_inserted.erase(std::next(it).base());
    } else {
        object->m_flags |= ManagedObject::PendingDelete;
        m_deleted.push_back(object);
    }
    // Done directly, because indexWillChange() and indexDidChange() skip objects that are already
    // flagged as deleted.
    removeFromIndexes(object);
    applyDeleteRules(object);
}

void Context::applyDeleteRules(ManagedObject *object)
{
    // Cuts or cascades each relationship of a deleted object. Only Cascade deletes the other side;
    // with another rule the other side is made to let go. The object's own pointers are left as
    // they were.
    for (const PropertyDescription &p : object->m_entity->properties()) {
        if (p.isAttribute())
            continue;
        const PropertyDescription &inverse = inverseOf(p);
        if (p.isToOne()) {
            ManagedObject *target = toOneMember(object, p).m_object;
            if (!target)
                continue;
            if (p.deleteRule == DeleteRule::Cascade)
                deleteObject(target);
            // A cascade has usually deleted the target by now, and its lists need no upkeep. This
            // also covers a member deleted through its owner: the owner is already flagged, so its
            // list is not touched.
            if (!target->isDeleted())
                removeFromInverse(target, inverse, object);
            continue;
        }
        // Copy: deleting members may change the list.
        const std::vector<ManagedObject *> members = object->objectsOf(toManyMember(object, p));
        for (ManagedObject *m : members) {
            if (p.deleteRule == DeleteRule::Cascade) {
                deleteObject(m);
            } else if (!m->isDeleted() && toOneMember(m, inverse).m_object == object) {
                willModify(m);
                m->willChangeValueForKey(inverse.name);
                toOneMember(m, inverse).m_object = nullptr;
                noteChanged(m, inverse.index);
                m->didChangeValueForKey(inverse.name);
            }
        }
    }
}

// --- Indexes --------------------------------------------------------------------------------

Context::IndexRebuild::IndexRebuild(Context &context) : m_context(context)
{
    if (context.m_parent)
        qFatal("store: only a main context keeps indexes");
    // While the count is above zero, indexes are not maintained and candidates() scans the tables
    // instead. Rebuilds may nest: with two open, ending the inner one changes nothing and the
    // outer one builds the indexes.
    ++context.m_indexRebuilds;
}

Context::IndexRebuild::~IndexRebuild()
{
    if (--m_context.m_indexRebuilds > 0)
        return;
    std::vector<std::vector<std::pair<double, ManagedObject *>>> keyed(m_context.m_indexes.size());
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        const Index &index = m_context.m_indexes[i];
        const Table &table = m_context.m_tables[std::size_t(index.entity->tableIndex())];
        keyed[i].reserve(table.objects.size());
        // Deleted objects stay out, as deleteObject() would have taken them from the indexes.
        // Index lookups in candidates() depend on this, since they do not test for deletion.
        for (ManagedObject *o : table.objects)
            if (!o->isDeleted() && o->isKindOf(*index.entity))
                keyed[i].emplace_back(numericKey(o, *index.property), o);
    }
    m_context.buildIndexes(std::move(keyed));
}

void Context::addToIndexes(ManagedObject *object)
{
    if (m_indexRebuilds > 0)
        return;
    for (Index &index : m_indexes)
        if (object->isKindOf(*index.entity))
            index.index->insert(object);
}

void Context::removeFromIndexes(ManagedObject *object)
{
    if (m_indexRebuilds > 0)
        return;
    for (Index &index : m_indexes)
        if (object->isKindOf(*index.entity))
            index.index->remove(object);
}

// A new key moves the object in the index; a new reach (the end of its interval) leaves it in
// place: a session's end set at a pause, or by an import, costs no removal and insertion.
void Context::indexWillChange(ManagedObject *object, int property)
{
    if (object->isDeleted() || m_indexRebuilds > 0)
        return;
    // Call this while the old value is still in the object and indexDidChange() once the new one
    // is: the index key is computed from the object itself, so afterwards the old key is gone. The
    // old reach waits in `reachBefore`, which has room for one change at a time.
    for (Index &index : m_indexes) {
        if (!index.concerns(property) || !object->isKindOf(*index.entity))
            continue;
        if (index.property->index == property)
            index.index->remove(object);
        else
            index.reachBefore = index.index->reach(object);
    }
}

void Context::indexDidChange(ManagedObject *object, int property)
{
    if (object->isDeleted() || m_indexRebuilds > 0)
        return;
    for (Index &index : m_indexes) {
        if (!index.concerns(property) || !object->isKindOf(*index.entity))
            continue;
        if (index.property->index == property)
            index.index->insert(object);
        else
            index.index->reachChanged(object, index.reachBefore);
    }
}

void Context::buildIndexes(std::vector<std::vector<std::pair<double, ManagedObject *>>> keyed)
{
    // The lists are matched to the indexes by position, so the caller has to fill them in the
    // order in which the constructor made the indexes.
    for (std::size_t i = 0; i < m_indexes.size() && i < keyed.size(); ++i)
        m_indexes[i].index->build(std::move(keyed[i]));
}

// --- Fetching -------------------------------------------------------------------------------

bool Context::inRange(const ManagedObject *object, const KeyRange &range) const
{
    const PropertyDescription *p = object->m_entity->property(range.key);
    // A range can only be asked of a date or a double. With an unknown key or another type no
    // object matches, rather than all of them.
    if (!p || !p->isAttribute()
        || (p->type != AttributeType::Date && p->type != AttributeType::Double))
        return false;
    const double key = numericKey(object, *p);
    if (!range.overlapping || p->intervalEnd < 0)
        return key >= range.from && key <= range.to;
    // Written as a negation so that a NaN key fails as well. For a range of 10 to 20, an interval
    // from 5 to 12 overlaps because 12 reaches 10, one from 5 to 8 does not, and one that starts
    // at 15 matches whatever its end is.
    if (!(key <= range.to))
        return false;
    return key >= range.from
            || numericKey(object, object->m_entity->property(p->intervalEnd)) >= range.from;
}

std::vector<ManagedObject *> Context::candidates(const FetchSpec &spec)
{
    std::vector<ManagedObject *> result;
    const int tableIndex = spec.entity->tableIndex();
    if (!m_parent) {
        if (spec.range && m_indexRebuilds == 0) {
            for (const Index &index : m_indexes) {
                // The index may belong to the requested entity, to one above it or to one below
                // it. Since it can hold objects of other entities than those asked for, each hit
                // still goes through kindMatches().
                if (index.property->name != spec.range->key
                    || !(spec.entity->isKindOf(*index.entity)
                         || index.entity->isKindOf(*spec.entity)))
                    continue;
                const auto take = [&](ManagedObject *o) {
                    if (kindMatches(o, spec))
                        result.push_back(o);
                };
                if (spec.range->overlapping)
                    index.index->forEachOverlapping(spec.range->from, spec.range->to, take);
                else
                    index.index->forEachInRange(spec.range->from, spec.range->to, take);
                return result;
            }
        }
        // Without a usable index the whole table is scanned, which gives primary key order. The
        // index path may give another order, so callers that care need `lessThan`.
        for (ManagedObject *o : m_tables[std::size_t(tableIndex)].objects)
            if (!o->isDeleted() && kindMatches(o, spec) && (!spec.range || inRange(o, *spec.range)))
                result.push_back(o);
        return result;
    }
    // A child: the parent's candidates as copies here, with this context's values, plus the
    // objects this context inserted or changed.
    FetchSpec parentSpec;
    // Predicate, order and limit are left out on purpose: they have to be judged by this context's
    // values, and a limit applied in the parent could cut off objects that match here.
    parentSpec.entity = spec.entity;
    parentSpec.includesSubentities = spec.includesSubentities;
    parentSpec.range = spec.range;
    const auto consider = [&](ManagedObject *c) {
        if (c->isDeleted() || (c->m_flags & ManagedObject::Mark) || !kindMatches(c, spec)
            || (spec.range && !inRange(c, *spec.range)))
            return;
        c->m_flags |= ManagedObject::Mark;
        result.push_back(c);
    };
    for (ManagedObject *m : m_parent->candidates(parentSpec))
        consider(materialize(m));
    // Finds what the parent cannot offer. If a key is 5 in the parent but was changed to 15 here,
    // a range of 10 to 20 misses it there and finds it in the updated list.
    for (const auto *changed : {&m_inserted, &m_updated})
        for (ManagedObject *c : *changed)
            consider(c);
    for (ManagedObject *c : result)
        c->m_flags &= ~ManagedObject::Mark;
    return result;
}

std::vector<ManagedObject *> Context::fetchObjects(const FetchSpec &spec)
{
    std::vector<ManagedObject *> result = candidates(spec);
    // The order of the steps matters: the limit counts objects that pass the predicate, and it
    // cuts after sorting. A limit of 0 means no limit.
    if (spec.predicate)
        std::erase_if(result, [&](const ManagedObject *o) { return !spec.predicate(*o); });
    if (spec.lessThan)
        std::stable_sort(result.begin(), result.end(), spec.lessThan);
    if (spec.limit > 0 && result.size() > spec.limit)
        result.resize(spec.limit);
    return result;
}

std::size_t Context::countObjects(const FetchSpec &spec)
{
    const std::vector<ManagedObject *> found = candidates(spec);
    std::size_t count = spec.predicate
            ? std::size_t(std::count_if(found.begin(), found.end(),
                                        [&](const ManagedObject *o) { return spec.predicate(*o); }))
            : found.size();
    return spec.limit > 0 ? std::min(count, spec.limit) : count;
}

// --- Saving ---------------------------------------------------------------------------------

Subscription Context::onDidSave(std::function<void(const SaveNotice &)> callback)
{
    return m_didSave.add(std::move(callback));
}

Subscription
Context::onDidBatchDelete(std::function<void(const std::vector<ManagedObject *> &)> callback)
{
    return m_didBatchDelete.add(std::move(callback));
}

std::optional<Error> Context::save()
{
    if (m_parent) {
        // A child writes nothing to the store. Its changes become pending changes of the parent
        // and are stored when the main context saves.
        pushKeepingChanges();
        acceptPushedChanges();
        return std::nullopt;
    }
    // A save being written on a worker goes first, and its observers hear of it first.
    settleBackgroundWrite();
    deliverSettledSave();
    if (forgetUpdatesIfUnchanged())
        return std::nullopt;
    std::vector<ManagedObject *> updated;
    for (ManagedObject *o : m_updated)
        if (o->isUpdated())
            updated.push_back(o);
    // The lists are still in place during the write, so a failure needs no repair: the same
    // changes go out with the next save.
    if (std::optional<Error> error = m_store->write(m_inserted, updated, m_deleted))
        return error;   // every change stays pending
    closeCheckpoints(); // the store holds what they could take back
    noteAllPendingWritten();
    // The lists are emptied before observers run, so anything a callback changes lands in fresh
    // lists and belongs to the next save.
    const SaveNotice notice = finishSave(std::exchange(m_inserted, {}),
                                         std::exchange(m_updated, {}),
                                         std::exchange(m_deleted, {}));
    // Comes after finishSave(), which clears PendingDelete; objects with that flag are kept in
    // their table. Those moved out stay alive in the graveyard, so the pointers in the notice
    // remain usable.
    compactTables();
    m_didSave.deliver(notice);
    return std::nullopt;
}

// A save handed to a worker: its objects (out of the context's lists while it runs) and the
// rows the worker writes of them.
struct Context::BackgroundWrite
{
    std::vector<ManagedObject *> inserted;
    std::vector<ManagedObject *> updated; // the whole list, with objects changed back
    std::vector<ManagedObject *> deleted;
    Store::WritePlan plan;
    std::thread worker;
    std::optional<Error> error;
    SaveNotice notice;

    template<typename F>
    void forEachObject(F &&f) const
    {
        for (const auto *list : {&inserted, &updated, &deleted})
            for (ManagedObject *o : *list)
                f(o);
    }
};

std::optional<Error> Context::saveAnsweringEvents(QEventLoop::ProcessEventsFlags flags)
{
    if (m_parent)
        return save();
    settleBackgroundWrite();
    deliverSettledSave();
    if (!hasChanges())
        return save();

    auto write = std::make_shared<BackgroundWrite>();
    // Taking the lists out lets changes made while events are handled collect in new ones,
    // separate from what the worker writes.
    write->inserted = std::exchange(m_inserted, {});
    write->updated = std::exchange(m_updated, {});
    write->deleted = std::exchange(m_deleted, {});
    std::vector<ManagedObject *> updated;
    for (ManagedObject *o : write->updated)
        if (o->isUpdated())
            updated.push_back(o);
    write->plan = m_store->planWrite(write->inserted, updated, write->deleted);
    // The flag tells deleteObject() that the worker may be reading this object, so that it waits
    // for the write before changing it.
    write->forEachObject([](ManagedObject *o) { o->m_flags |= ManagedObject::BeingWritten; });

    QEventLoop loop;
    // The worker reads the objects of the plan and the connection, which nothing on this thread
    // uses until settleBackgroundWrite() has joined it.
    write->worker
            = std::thread([store = m_store, plan = &write->plan, error = &write->error, &loop] {
                  // What is handed to a worker is large (an import's rows, a restored tree).
                  store->emptyLog();
                  *error = store->runWrite(*plan);
                  // The quit is queued, not called directly: if the worker finishes before exec()
                  // starts, the event waits and still ends the loop, whereas a direct quit() would
                  // be lost. The local loop outlives the thread because the join happens before
                  // this function returns.
                  QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
              });
    m_background = write;
    // Ends when the worker is done; a settle on the way (something touched the objects) only
    // takes the outcome earlier.
    loop.exec(flags);
    settleBackgroundWrite();
    // If a save made during the loop has already delivered this notice, m_settled no longer holds
    // this write, and observers are not told twice.
    if (!write->error && m_settled == write)
        deliverSettledSave();
    m_workerWriteEnded.deliver();
    // Read only now, because the error can be withdrawn while the loop runs: when a later save has
    // stored the returned changes, noteAllPendingWritten() clears it and the caller gets a
    // success.
    return write->error;
}

Subscription Context::onWorkerWriteEnded(std::function<void()> callback)
{
    return m_workerWriteEnded.add(std::move(callback));
}

void Context::settleBackgroundWrite()
{
    if (!m_background)
        return;
    // Cleared before anything else, so a nested call finds nothing to settle. After the join this
    // thread may read the error and touch the objects again.
    const std::shared_ptr<BackgroundWrite> write = std::exchange(m_background, {});
    write->worker.join();
    write->forEachObject([](ManagedObject *o) { o->m_flags &= ~ManagedObject::BeingWritten; });
    if (write->error) {
        // Every change stays pending, the ones made meanwhile after those of the save.
        m_inserted.insert(m_inserted.begin(), write->inserted.begin(), write->inserted.end());
        m_updated.insert(m_updated.begin(), write->updated.begin(), write->updated.end());
        m_deleted.insert(m_deleted.begin(), write->deleted.begin(), write->deleted.end());
        m_failedWrite = write;
        return;
    }
    m_store->finishWrite(write->plan);
    closeCheckpoints(); // the store holds what they could take back
    noteAllPendingWritten();
    // Flags and change bits are cleared here, but observers and compaction wait for
    // deliverSettledSave(). A settle can happen in the middle of a delete, where callbacks or a
    // table losing entries would get in the way.
    write->notice = finishSave(std::move(write->inserted), write->updated,
                               std::move(write->deleted));
    write->updated.clear();
    write->plan = {};
    m_settled = write;
}

void Context::noteAllPendingWritten()
{
    // Holds the failed write weakly: it only matters while saveAnsweringEvents() is still waiting
    // to return its error. Once that caller is gone, lock() gives null and nothing happens.
    if (const std::shared_ptr<BackgroundWrite> failed = std::exchange(m_failedWrite, {}).lock())
        failed->error.reset();
}

void Context::deliverSettledSave()
{
    // Taken out first, so a callback that saves again does not deliver the same notice a second
    // time.
    const std::shared_ptr<BackgroundWrite> write = std::exchange(m_settled, {});
    if (!write)
        return;
    compactTables();
    m_didSave.deliver(write->notice);
    write->notice = {};
}

SaveNotice Context::finishSave(std::vector<ManagedObject *> inserted,
                               const std::vector<ManagedObject *> &updated,
                               std::vector<ManagedObject *> deleted)
{
    SaveNotice notice;
    notice.context = this;
    for (ManagedObject *o : inserted) {
        o->m_flags &= ~ManagedObject::Inserted;
        o->m_changed = 0;
    }
    // Must be given the whole updated list, including objects set back to their old values: they
    // lose InUpdatedList but are not announced. isUpdated() is asked before the change bits are
    // cleared.
    for (ManagedObject *o : updated) {
        o->m_flags &= ~ManagedObject::InUpdatedList;
        if (o->isUpdated())
            notice.updated.push_back(o);
        o->m_changed = 0;
    }
    for (ManagedObject *o : deleted) {
        o->m_flags &= ~ManagedObject::PendingDelete;
        o->m_changed = 0;
    }
    notice.inserted = std::move(inserted);
    notice.deleted = std::move(deleted);
    return notice;
}

void Context::compactTables()
{
    if (m_parent)
        return; // child contexts are short-lived
    for (Table &table : m_tables) {
        // Compacts only when at least 1024 objects and at least an eighth of the table are
        // deleted. A table of 80,000 needs 10,000 tombstones, one of 4,000 needs 1,024.
        if (table.tombstones < 1024 || table.tombstones < table.objects.size() / 8)
            continue;
        // Objects deleted and saved leave the table; they stay alive in the graveyard.
        auto &objects = table.objects;
        std::size_t kept = 0;
        for (ManagedObject *o : objects) {
            // Objects whose delete is not stored yet keep their place and still count: of 1,500
            // tombstones with 300 pending, 300 remain. The others close up in order, so the table
            // stays sorted for binary search.
            if (o->isDeleted() && !(o->m_flags & ManagedObject::PendingDelete))
                m_graveyard.push_back(o);
            else
                objects[kept++] = o;
        }
        table.tombstones -= objects.size() - kept;
        objects.resize(kept);
    }
}

// Serials only grow, so that a checkpoint made later never reads an older mark as its own.
// After 2^32 checkpoints they start again from the ones still open, and every mark is moved to
// the same place among them.
std::uint32_t Context::nextCheckpointSerial()
{
    if (m_checkpointSerial == std::numeric_limits<std::uint32_t>::max()) {
        std::vector<std::uint32_t> open;
        for (const Checkpoint *checkpoint : m_checkpoints) {
            open.push_back(checkpoint->m_serial);
            if (checkpoint->m_sealMark)
                open.push_back(checkpoint->m_sealMark);
        }
        std::sort(open.begin(), open.end());
        // A mark becomes the number of open serials not above it. With 40 and 90 open, marks 10,
        // 50 and 90 become 0, 1 and 2, and the serials become 1 and 2, so each mark compares with
        // each serial as before.
        const auto renumber = [&](ManagedObject *o) {
            o->m_checkpointMark = std::uint32_t(
                    std::upper_bound(open.begin(), open.end(), o->m_checkpointMark)
                    - open.begin());
        };
        for (Table &table : m_tables)
            for (ManagedObject *o : table.objects)
                renumber(o);
        for (ManagedObject *o : m_graveyard)
            renumber(o);
        // Positions start at 1 because a seal mark of 0 means there is none. In the example
        // numbering goes on from 2, and the next serial is 3.
        const auto position = [&](std::uint32_t serial) {
            return std::uint32_t(std::lower_bound(open.begin(), open.end(), serial) - open.begin()
                                 + 1);
        };
        for (Checkpoint *checkpoint : m_checkpoints) {
            checkpoint->m_serial = position(checkpoint->m_serial);
            if (checkpoint->m_sealMark)
                checkpoint->m_sealMark = position(checkpoint->m_sealMark);
        }
        m_checkpointSerial = std::uint32_t(open.size());
    }
    return ++m_checkpointSerial;
}

void Context::pushToParent()
{
    Context &parent = *m_parent;
    // Inserted objects first, so that relationships below find them.
    for (ManagedObject *o : m_inserted) {
        // One pushed before and taken back by a rollback of the parent left a deleted object
        // under its key; the new one is registered ahead of it, so that lookups find it.
        ManagedObject *p = parent.create(*o->m_entity, o->m_primaryKey);
        p->m_flags |= ManagedObject::Inserted;
        // Only attributes are copied here. A relationship may lead to an object later in the list,
        // so links wait until every inserted object exists in the parent.
        for (const PropertyDescription &property : o->m_entity->properties())
            if (property.isAttribute())
                copyValue(o, p, property);
        parent.registerObject(p);
        parent.m_inserted.push_back(p);
        parent.noteInserted(p);
        parent.addToIndexes(p);
    }
    // Changed attributes, through the parent's setters (observers, indexes, change marks).
    for (ManagedObject *o : m_updated) {
        if (!o->isUpdated())
            continue;
        ManagedObject *p = parent.counterpart(o);
        if (!p)
            continue;
        for (const PropertyDescription &property : o->m_entity->properties()) {
            // Equal values are skipped, so the parent does not record a change or notify observers
            // for nothing.
            if (!property.isAttribute() || !(o->m_changed & bit(property.index))
                || sameValue(o, p, property))
                continue;
            p->willSet(property.index);
            copyValue(o, p, property);
            p->didSet(property.index);
        }
    }
    // Relationships: the side that holds the key carries every change of the pair.
    for (const auto *changed : {&m_inserted, &m_updated}) {
        for (ManagedObject *o : *changed) {
            if (o->isDeleted())
                continue;
            ManagedObject *p = parent.counterpart(o);
            if (!p)
                continue;
            for (const PropertyDescription &property : o->m_entity->properties()) {
                // An inserted object passes on every relationship it holds the key for, an updated
                // one only those whose bit is set. A null target stays null through counterpart()
                // and clears the link in the parent.
                if (!property.hasColumn
                    || !(o->isInserted() || (o->m_changed & bit(property.index))))
                    continue;
                p->setRelationship(property.index,
                                   parent.counterpart(toOneMember(o, property).m_object));
            }
        }
    }
    // Deletes go last. If a member was moved from A to B and A then deleted, the parent must learn
    // of the move first, or a cascade from A would delete the member too. Objects already gone in
    // the parent come back as null and are ignored.
    for (ManagedObject *o : m_deleted)
        parent.deleteObject(parent.counterpart(o));
}

bool Context::forgetUpdatesIfUnchanged()
{
    if (hasChanges())
        return false;
    // Objects set back to their saved values: nothing to write or announce.
    for (ManagedObject *o : m_updated)
        o->m_flags &= ~ManagedObject::InUpdatedList;
    m_updated.clear();
    return true;
}

void Context::pushKeepingChanges()
{
    if (!m_parent)
        qFatal("store: only a child context pushes its changes");
    // The child keeps its lists until acceptPushedChanges(). Each push creates the inserted
    // objects in the parent again, so a second one only fits after the parent has rolled back the
    // first.
    if (hasChanges())
        pushToParent();
}

void Context::acceptPushedChanges()
{
    if (!m_parent)
        qFatal("store: only a child context pushes its changes");
    if (forgetUpdatesIfUnchanged())
        return;
    const SaveNotice notice = finishSave(std::exchange(m_inserted, {}),
                                         std::exchange(m_updated, {}),
                                         std::exchange(m_deleted, {}));
    m_didSave.deliver(notice);
}

void Context::reset()
{
    if (!m_parent)
        qFatal("store: only a child context can be reset");
    if (m_children > 0)
        qFatal("store: a context was reset while it has child contexts");
    // Drops unsaved changes without notice and ends the life of every object here, so pointers to
    // them must not be used afterwards.
    destroyAll();
    m_tables.resize(m_store->model().tables().size());
}

// --- Batch delete ---------------------------------------------------------------------------

BatchDeleteResult Context::batchDeleteObjects(const FetchSpec &spec)
{
    if (m_parent)
        qFatal("store: batch deletes run on the main context");
    // The worker uses the store's connection, and the store is written below, outside a normal
    // save.
    settleBackgroundWrite();
    deliverSettledSave();
    FetchSpec unsorted = spec;
    unsorted.lessThan = nullptr;
    std::vector<ManagedObject *> closure = fetchObjects(unsorted);
    // Everything the delete rules cascade to.
    for (ManagedObject *o : closure)
        o->m_flags |= ManagedObject::Mark;
    const auto add = [&](ManagedObject *o) {
        if (o && !o->isDeleted() && !(o->m_flags & ManagedObject::Mark)) {
            o->m_flags |= ManagedObject::Mark;
            closure.push_back(o);
        }
    };
    // Counts by index because add() appends to the vector being walked, which would invalidate
    // iterators. Mark stands for membership, so each object enters once and cascade cycles come to
    // an end.
    for (std::size_t i = 0; i < closure.size(); ++i) {
        ManagedObject *o = closure[i];
        for (const PropertyDescription &p : o->m_entity->properties()) {
            if (p.isAttribute() || p.deleteRule != DeleteRule::Cascade)
                continue;
            if (p.isToOne())
                add(toOneMember(o, p).m_object);
            else
                for (ManagedObject *m : o->objectsOf(toManyMember(o, p)))
                    add(m);
        }
    }
    // Survivors whose key points into the closure: their key becomes NULL.
    std::vector<std::pair<ManagedObject *, int>> nullified;
    const auto survivor = [](const ManagedObject *o) {
        return o && !o->isDeleted() && !(o->m_flags & ManagedObject::Mark);
    };
    for (ManagedObject *o : closure) {
        for (const PropertyDescription &p : o->m_entity->properties()) {
            // Where the deleted object holds the key, that key goes with its row. Only
            // relationships whose key is on the other side can leave a survivor pointing at
            // nothing.
            if (p.isAttribute() || p.hasColumn)
                continue;
            const PropertyDescription &inverse = inverseOf(p);
            if (p.isToMany()) {
                for (ManagedObject *m : o->objectsOf(toManyMember(o, p)))
                    if (survivor(m))
                        nullified.emplace_back(m, inverse.index);
            } else if (ManagedObject *t = toOneMember(o, p).m_object;
                       survivor(t) && toOneMember(t, inverse).m_object == o) {
                nullified.emplace_back(t, inverse.index);
            }
        }
    }
    for (ManagedObject *o : closure)
        o->m_flags &= ~ManagedObject::Mark;

    // Objects inserted but not yet saved have no row, so neither their delete nor a change to
    // their key is sent to the store.
    std::vector<ManagedObject *> stored;
    for (ManagedObject *o : closure)
        if (!o->isInserted())
            stored.push_back(o);
    std::vector<std::pair<ManagedObject *, int>> storedNullified;
    for (const auto &entry : nullified)
        if (!entry.first->isInserted())
            storedNullified.push_back(entry);
    BatchDeleteResult result;
    // The store is written first, while objects and lists are still untouched apart from marks
    // already cleared, so an error can return with nothing to undo.
    if (std::optional<Error> error = m_store->writeBatchDelete(stored, storedNullified)) {
        result.error = std::move(error);
        return result;
    }
    closeCheckpoints(); // the store has changed: nothing before this can be taken back

    // The store has changed; now the graph follows, without leaving pending changes behind
    // for what the store already holds.
    std::vector<std::pair<ManagedObject *, std::uint64_t>> before;
    const auto remember = [&](ManagedObject *o) {
        if (!(o->m_flags & ManagedObject::Mark)) {
            o->m_flags |= ManagedObject::Mark;
            before.emplace_back(o, o->m_changed);
        }
    };
    for (const auto &[o, index] : nullified)
        remember(o);
    // removeFromInverse() also notes a change on the to-one targets of deleted objects, so their
    // bits are kept as well.
    for (ManagedObject *o : closure)
        for (const PropertyDescription &p : o->m_entity->properties())
            if (p.isToOne() && toOneMember(o, p).m_object)
                remember(toOneMember(o, p).m_object);
    m_deferInverseRemoval = true;
    for (ManagedObject *o : closure)
        deleteObject(o);
    m_deferInverseRemoval = false;
    // There is one entry per removed member. Sorting and removing duplicates leaves one per list,
    // so a list that lost 5,000 members is compacted and announced once.
    std::sort(m_pendingCompaction.begin(), m_pendingCompaction.end());
    m_pendingCompaction.erase(std::unique(m_pendingCompaction.begin(), m_pendingCompaction.end()),
                              m_pendingCompaction.end());
    for (const auto &[owner, index] : m_pendingCompaction) {
        if (owner->isDeleted())
            continue;
        const PropertyDescription &p = owner->m_entity->property(index);
        owner->willChangeValueForKey(p.name);
        std::erase_if(toManyMember(owner, p).m_objects,
                      [](const ManagedObject *m) { return m->isDeleted(); });
        owner->didChangeValueForKey(p.name);
    }
    m_pendingCompaction.clear();
    for (const auto &[o, changed] : before) {
        o->m_flags &= ~ManagedObject::Mark;
        // An unsaved survivor keeps its bits, since the batch delete wrote nothing for it.
        if (!(o->m_flags & ManagedObject::Inserted))
            o->m_changed = changed;
    }
    // These deletes are already in the store. Clearing the flag takes them out of m_deleted, while
    // deletes pending from before this call keep theirs and stay listed.
    for (ManagedObject *o : stored)
        o->m_flags &= ~ManagedObject::PendingDelete;
    std::erase_if(m_deleted, [](const ManagedObject *o) {
        return !(o->m_flags & ManagedObject::PendingDelete);
    });
    result.count = closure.size();
    for (ManagedObject *o : closure)
        result.deletedObjectIDs.push_back(o->objectID());
    // Only now can the deleted objects leave their tables, as PendingDelete would have held them
    // back. The closure passed to observers stays valid through the graveyard.
    compactTables();
    m_didBatchDelete.deliver(closure);
    return result;
}

// --- Loading --------------------------------------------------------------------------------

void Context::adoptLoaded(int tableIndex, std::vector<ManagedObject *> objects)
{
    // Replaces the table's list as it stands, so it must be sorted by ascending primary key or
    // lookup() will miss objects. Tombstones and indexes are not touched; setTombstoneCounts() and
    // buildIndexes() are there for those.
    m_tables[std::size_t(tableIndex)].objects = std::move(objects);
}

const std::vector<ManagedObject *> &Context::tableObjects(int tableIndex) const
{
    // Includes deleted objects that are not compacted yet. The reference is to the live list, so
    // inserting or compacting during a walk over it invalidates iterators.
    return m_tables[std::size_t(tableIndex)].objects;
}

} // namespace platform::store

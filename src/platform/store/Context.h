#pragma once

#include "platform/store/Arena.h"
#include "platform/store/Error.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/SaveNotice.h"
#include "platform/store/Subscription.h"

#include <QEventLoop>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace platform::store {

class SortedIndex;
class Store;

struct BatchDeleteResult
{
    std::size_t count = 0;      // objects deleted, cascades included
    std::optional<Error> error; // set when nothing was deleted
    std::vector<ObjectID> deletedObjectIDs;
};

// A scratch pad of objects on the main thread.
//
// The main context (Store::mainContext) holds the whole object graph from the moment the store
// opens, answers fetches and counts from memory (so unsaved inserts, changes and deletions are
// always seen), and its save() writes what changed to the store in one transaction.
//
// A child context (Context(parent)) is an edit form's draft: objects are copied in from the
// parent on first access, fetches see the parent's unsaved state, changes stay in the child until
// its save() pushes them into the parent (which the caller then saves), and destroying or
// resetting the child leaves the parent untouched. A child must go before its parent.
//
// Everything runs on one thread; no call may come from another.
class Context
{
public:
    explicit Context(Context &parent);
    ~Context();
    Context(const Context &) = delete;
    Context &operator=(const Context &) = delete;

    Store &store() const { return *m_store; }
    Context *parent() const { return m_parent; }
    bool isChild() const { return m_parent != nullptr; }

    // New objects get their permanent identifier at once. Abstract entities cannot be inserted.
    template<typename T>
    T *insert()
    {
        return static_cast<T *>(insertObject(T::entity()));
    }
    ManagedObject *insertObject(const EntityDescription &entity);
    ManagedObject *insertObject(std::string_view entityName); // nullptr for an unknown entity
    // Deletes the object and applies the delete rules of its relationships. The object stays
    // alive, marked deleted, and keeps its own to-one values for whoever reads it afterwards.
    void deleteObject(ManagedObject *object);

    // The object with this identifier in this context (copied in from the parent in a child);
    // nullptr when unknown or deleted.
    ManagedObject *existingObject(const ObjectID &id);
    ManagedObject *objectForURI(const QString &uri);
    // This context's object for an object of a related context (the same identifier).
    template<typename T>
    T *objectInContext(T *object)
    {
        return static_cast<T *>(counterpart(object));
    }
    ManagedObject *counterpart(const ManagedObject *object);

    template<typename T>
    std::vector<T *> fetch(const FetchRequest<T> &request)
    {
        std::vector<ManagedObject *> found = fetchObjects(FetchSpec::from(request));
        std::vector<T *> result;
        result.reserve(found.size());
        for (ManagedObject *o : found)
            result.push_back(static_cast<T *>(o));
        return result;
    }
    template<typename T>
    std::size_t count(const FetchRequest<T> &request)
    {
        return countObjects(FetchSpec::from(request));
    }
    // In a child context every candidate (the entity's objects, or those in the range) is
    // copied in before the predicate runs, so that predicates compare with the child's own
    // objects; give child fetches of large entities a range.
    std::vector<ManagedObject *> fetchObjects(const FetchSpec &spec);
    std::size_t countObjects(const FetchSpec &spec);

    // Deletes the matching objects (and what their delete rules cascade to) from the store at
    // once, in one transaction, without saving other changes, and removes them from this
    // context; the did-batch-delete observers hear of them. Main context only.
    template<typename T>
    BatchDeleteResult batchDelete(const FetchRequest<T> &request)
    {
        return batchDeleteObjects(FetchSpec::from(request));
    }
    BatchDeleteResult batchDeleteObjects(const FetchSpec &spec);

    // Pending inserts, updates or deletes; in the main context also store metadata waiting for
    // the next save (Store::setMetadata).
    bool hasChanges() const;
    // The objects with pending changes: inserted, then updated, then deleted ones.
    std::vector<ManagedObject *> changedObjects() const;
    // Main context: writes the changes in one transaction. On failure nothing is written, the
    // error is returned and every change stays pending for the next save. A child context pushes
    // its changes into the parent and cannot fail. In both cases the did-save observers hear of
    // the save before it returns, and may change objects and save again from there.
    std::optional<Error> save();
    // Main context: save(), for a save that grows with the data (a whole tree replaced): the rows
    // are written on a worker thread while this thread goes on handling events (`flags`) in a
    // local event loop, and it returns once they are written, with the same result as save().
    // When the worker fails and a save made meanwhile writes the changes after all (a timer's
    // save, itself waiting for the worker, takes them along), the result is that save's.
    //
    // Meanwhile the context goes on working. What would touch the objects being written (a
    // change of one of them, another save, a batch delete, a checkpoint, a metadata write)
    // first waits for the write and takes its outcome, so that the worker never reads an object
    // while it changes and the store file has one writer. The file holds the whole save or none
    // of it, whenever the program ends.
    std::optional<Error>
    saveAnsweringEvents(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
    // Main context: a save's rows are being written on a worker (saveAnsweringEvents). What
    // touches the file meanwhile waits for the write, and this thread with it: what is done
    // often and can come later (a value refreshed at its pace) had better wait for the end.
    bool isWritingOnWorker() const { return m_background != nullptr; }
    // Called once a save's write on a worker is over, whatever its outcome, once the context
    // has taken it (its did-save observers heard of a success): the moment to do what waited
    // for the write.
    Subscription onWorkerWriteEnded(std::function<void()> callback);
    // Child context only: pushes the changes into the parent as save() does, but keeps them
    // pending here too, so that they can be pushed again should the parent take them back (a
    // checkpoint's rollback once the parent's save failed). acceptPushedChanges() ends them once
    // the parent has them for good; nobody hears of a save before then.
    void pushKeepingChanges();
    // Child context only: the changes pushed (and any made since) are no longer pending; the
    // did-save observers hear of them as after save().
    void acceptPushedChanges();
    // Child context only: forgets every object and change; the parent is untouched.
    void reset();

    // A point to come back to in a main context whose save may fail. From its making on, the
    // context keeps each object as it was before its first change (attributes, relationships,
    // whether it was inserted, changed or deleted) and the objects inserted since. rollback()
    // puts those objects back as they were, deletions included, and takes the inserted ones
    // out; observers of the objects hear of every key that changes back. A save that succeeds
    // (or a batch delete, which writes at once) closes every checkpoint of its context: the
    // store holds the changes then and there is nothing left to take back.
    //
    // A rollback takes back every change made since the checkpoint, whoever made it, unless the
    // checkpoint is sealed: then only the changes made before the seal. Keep one open only
    // around work whose save can still fail, and end it once that is decided.
    class Checkpoint
    {
    public:
        explicit Checkpoint(Context &context); // a main context
        ~Checkpoint();
        Checkpoint(const Checkpoint &) = delete;
        Checkpoint &operator=(const Checkpoint &) = delete;

        // Still able to take changes back: not saved, not rolled back, its context alive.
        bool isOpen() const { return m_context != nullptr; }
        // Puts the context back as it was when the checkpoint was made and closes it. Does
        // nothing once closed.
        void rollback();
        // Keeps nothing from now on, for work that has made its changes and waits while others
        // may make theirs (a save that answers events): what is changed after the seal stays
        // through a rollback, inserts and deletions too. Of an object changed both before and
        // after, the keys changed after keep their values (a to-many list keeps the members put
        // in or taken out after), the others come back.
        void seal();

    private:
        friend class Context;
        struct State;
        void close();
        // Whether it keeps `object`'s state from before the object's first change since (or
        // keeps that it was inserted since).
        bool holds(const ManagedObject *object) const;

        Context *m_context;
        std::unique_ptr<State> m_state;
        std::uint32_t m_serial = 0; // later checkpoints have larger ones
        // Once sealed: a serial taken at the seal; objects whose mark is this or later were
        // first changed after it.
        std::uint32_t m_sealMark = 0;
    };
    // Whether a checkpoint of this context is open: someone may still take changes back.
    bool hasOpenCheckpoints() const { return !m_checkpoints.empty(); }

    // While one is alive, the context's sorted indexes are left as they are and rebuilt once
    // from the objects when the last one ends: for a change of most objects at once (a restore
    // replacing all data), where keeping the indexes up to date object by object costs several
    // times a rebuild. Fetches meanwhile read the objects themselves, which is slow but right.
    // A main context only.
    class IndexRebuild
    {
    public:
        explicit IndexRebuild(Context &context);
        ~IndexRebuild();
        IndexRebuild(const IndexRebuild &) = delete;
        IndexRebuild &operator=(const IndexRebuild &) = delete;

    private:
        Context &m_context;
    };

    // Memory made ready on another thread for many objects to come (Arena::Reserve); what they
    // leave unused goes back with releaseUnusedMemory().
    void adoptMemory(Arena::Reserve reserve) { m_arena->adopt(std::move(reserve)); }
    void releaseUnusedMemory() { m_arena->releaseReserve(); }
    // Room for a change of many objects at once (a restore): `deletions` objects deleted and
    // `insertions` made, most of them of `entity`, in the context's lists and its open
    // checkpoints, which then grow once instead of step by step.
    void reserveForChanges(std::size_t deletions, const EntityDescription &entity,
                           std::size_t insertions);

    Subscription onDidSave(std::function<void(const SaveNotice &)> callback);
    Subscription
    onDidBatchDelete(std::function<void(const std::vector<ManagedObject *> &)> callback);

    std::size_t registeredObjectCount() const;
    // Bytes held by the context's own structures (objects, id tables, indexes), for benchmarks.
    std::size_t memoryUsage() const;

private:
    friend class Store;
    friend class ManagedObject;
    friend struct ContextTestAccess; // tests: the checkpoint serial near its end
    struct Table;
    // A sorted index of one attribute over the objects of one entity and its subentities.
    struct Index
    {
        const EntityDescription *entity;
        const PropertyDescription *property;
        const PropertyDescription *intervalEnd; // nullptr: the index keeps no intervals
        std::unique_ptr<SortedIndex> index;
        double reachBefore = 0.0; // an object's reach, from indexWillChange to indexDidChange

        bool concerns(int changed) const
        {
            return property->index == changed || (intervalEnd && intervalEnd->index == changed);
        }
    };

    explicit Context(Store &store); // the main context

    // Object bookkeeping
    ManagedObject *create(const EntityDescription &entity, std::int64_t primaryKey);
    void registerObject(ManagedObject *object);
    ManagedObject *lookup(int table, std::int64_t primaryKey) const;
    ManagedObject *materialize(const ManagedObject *parentObject);
    void noteChanged(ManagedObject *object, int property);
    void destroyAll();
    // Checkpoints: before an object's first change since a checkpoint, and after an insert.
    void willModify(ManagedObject *object)
    {
        if (object->m_flags & ManagedObject::BeingWritten)
            settleBackgroundWrite();
        if (!m_checkpoints.empty())
            rememberForCheckpoints(object);
    }
    void noteInserted(ManagedObject *object)
    {
        if (!m_checkpoints.empty())
            rememberInsertForCheckpoints(object);
    }
    void rememberForCheckpoints(ManagedObject *object);
    // With no change pending, empties the list of updated objects (all set back to their saved
    // values) and answers true; else answers false.
    bool forgetUpdatesIfUnchanged();
    void rememberDeletionForCheckpoints(ManagedObject *object);
    void rememberInsertForCheckpoints(ManagedObject *object);
    void rememberAfterSeal(Checkpoint &checkpoint, ManagedObject *object);
    std::uint32_t nextCheckpointSerial();
    ManagedObject *checkpointCopy(Arena &arena, const ManagedObject *object, std::uint64_t changed,
                                  std::uint32_t flags);
    // Every value and relationship of `from` into `to`, an object of the same entity.
    static void copyProperties(const ManagedObject *from, ManagedObject *to);
    void reserveTable(const EntityDescription &entity, std::size_t more);
    void closeCheckpoints();
    std::vector<std::size_t> tombstoneCounts() const;
    void setTombstoneCounts(const std::vector<std::size_t> &counts);

    // Relationship maintenance
    void fill(const ManagedObject *owner, const PropertyDescription &p);
    void addToInverse(ManagedObject *target, const PropertyDescription &inverse,
                      ManagedObject *object);
    void removeFromInverse(ManagedObject *target, const PropertyDescription &inverse,
                           ManagedObject *object);
    void applyDeleteRules(ManagedObject *object);
    void indexWillChange(ManagedObject *object, int property);
    void indexDidChange(ManagedObject *object, int property);
    void addToIndexes(ManagedObject *object);
    void removeFromIndexes(ManagedObject *object);

    // Fetching
    std::vector<ManagedObject *> candidates(const FetchSpec &spec);
    bool inRange(const ManagedObject *object, const KeyRange &range) const;
    bool matches(const ManagedObject *object, const FetchSpec &spec) const;

    // Saving
    struct BackgroundWrite;
    void pushToParent();
    SaveNotice finishSave(std::vector<ManagedObject *> inserted,
                          const std::vector<ManagedObject *> &updated,
                          std::vector<ManagedObject *> deleted);
    // Waits for a save being written on a worker and takes its outcome into the context: its
    // objects saved, or on failure every change pending again. Its observers hear of it later,
    // from deliverSettledSave().
    void settleBackgroundWrite();
    void deliverSettledSave();
    // Every pending change has been written: a failed write's changes among them.
    void noteAllPendingWritten();
    void compactTables();

    // Loading (main context, from Store)
    void adoptLoaded(int table, std::vector<ManagedObject *> objects);
    const std::vector<ManagedObject *> &tableObjects(int table) const;
    void buildIndexes(std::vector<std::vector<std::pair<double, ManagedObject *>>> keyed);

    Store *m_store;
    Context *m_parent = nullptr;
    int m_children = 0;
    std::unique_ptr<Arena> m_arena = std::make_unique<Arena>();
    std::vector<Table> m_tables;
    std::vector<Index> m_indexes;
    int m_indexRebuilds = 0; // IndexRebuild scopes alive: the indexes are stale meanwhile
    std::vector<ManagedObject *> m_inserted;
    std::vector<ManagedObject *> m_updated;
    std::vector<ManagedObject *> m_deleted;
    std::vector<ManagedObject *> m_graveyard; // dropped from the tables, alive until the end
    bool m_deferInverseRemoval = false;       // batch deletes compact to-many lists at the end
    std::vector<std::pair<ManagedObject *, int>> m_pendingCompaction;
    std::vector<Checkpoint *> m_checkpoints;
    std::uint32_t m_checkpointSerial = 0; // of the newest checkpoint made
    std::shared_ptr<BackgroundWrite> m_background; // being written on a worker
    std::shared_ptr<BackgroundWrite> m_settled;    // written; its observers not told yet
    // A worker's write that failed while its caller still waits in its event loop: a save made
    // meanwhile that writes every pending change writes its rows too, and the caller then hears
    // of that success rather than of the worker's failure.
    std::weak_ptr<BackgroundWrite> m_failedWrite;
    CallbackList<const SaveNotice &> m_didSave;
    CallbackList<const std::vector<ManagedObject *> &> m_didBatchDelete;
    CallbackList<> m_workerWriteEnded;
};

} // namespace platform::store

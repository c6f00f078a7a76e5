#pragma once

#include "platform/store/Context.h"
#include "platform/store/Error.h"
#include "platform/store/Model.h"
#include "platform/store/ObjectID.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace platform::store {

class StoreLock;

// One store file: an SQLite database in WAL mode with synchronous=FULL and foreign keys on,
// holding one table per entity hierarchy. Opening it locks the file for as long as the store is
// open (a second open, here or in another process, is refused: see StoreLock), checks that the
// file is a sound store of the model's family, not of a newer version, and writable (refusing it
// untouched otherwise), migrates an older one forward, and loads the whole graph into the main
// context. Errors name their cause (Error::Code) in words the user understands.
class Store
{
public:
    struct Options
    {
        QByteArray vfs; // an SQLite VFS name, for tests that inject I/O failures; empty = default
    };

    // The store at `path` (created with its folder-less file when missing), or nullptr with
    // `error` set.
    static std::unique_ptr<Store> open(const QString &path, const Model &model, Error *error,
                                       const Options &options = {});
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    Context &mainContext() { return *m_mainContext; }
    const Model &model() const { return m_model; }
    const QString &path() const { return m_path; }
    const QString &uuid() const { return m_uuid; }

    // The identifier a URI names in this store; a null identifier when the URI is malformed or
    // of another store or entity. Whether the object exists is the context's answer.
    ObjectID objectIDForURI(const QString &uri) const;

    // Metadata: short texts by key that the store file keeps beside the objects, for what
    // describes the data rather than being part of it (the keys "uuid" and "model" are the
    // store's own and cannot be set).
    //
    // What `key` holds: the value waiting for the next save, else the value in the file; a
    // null string when it holds nothing.
    QString metadata(const QString &key) const;
    // Sets `key` (a null value removes it) with the next save of the main context, in the same
    // transaction as the objects, so that a value and the objects it speaks of reach the file
    // together or not at all. While a key waits, the main context has changes; a failed save
    // keeps it waiting.
    void setMetadata(const QString &key, const QString &value);
    bool hasPendingMetadata() const { return !m_pendingMetadata.isEmpty(); }
    // Writes `key` at once, in a transaction of its own (one statement): for a value refreshed
    // often that must not wait for, or carry, the context's changes. A value of the same key
    // waiting for the next save is replaced.
    std::optional<Error> writeMetadata(const QString &key, const QString &value);

private:
    struct WritePlan;

public:
    // What a commit may hold to be let go without a flush (UnflushedSaves): objects inserted,
    // objects updated with the stored properties that may have changed (bits of their index),
    // and metadata keys.
    struct CommitContents
    {
        std::vector<const ManagedObject *> inserted;
        std::vector<std::pair<const ManagedObject *, std::uint64_t>> updated;
        QStringList metadataKeys;
    };

    // While one lives, a save of the main context that holds nothing beyond `contents` (and
    // deletes nothing) commits without flushing the log to disk; any other commit meanwhile, a
    // save that a save's observers make or one that takes back a failed write's changes, is
    // flushed as always. What a commit holds is decided when it is written, not when the scope
    // begins. Such a commit reaches the file system at once, so a process killed afterwards
    // loses nothing; the next flushed commit, a checkpoint or the close makes it durable
    // together with everything before it. A power cut before then takes the file back to the
    // commit before it, whole. Only for commits whose loss costs nothing a later launch would
    // keep.
    class UnflushedSaves
    {
    public:
        UnflushedSaves(Store &store, CommitContents contents);
        ~UnflushedSaves() { m_store.m_unflushedSaves = m_outer; }
        UnflushedSaves(const UnflushedSaves &) = delete;
        UnflushedSaves &operator=(const UnflushedSaves &) = delete;

    private:
        friend class Store;
        bool admits(const WritePlan &plan) const;

        Store &m_store;
        const UnflushedSaves *m_outer;
        CommitContents m_contents;
    };

private:
    friend class Context;
    struct Database;

    Store(const QString &path, const Model &model);
    std::optional<Error> openDatabase(const Options &options);
    void load();
    void loadMetadata();
    void removeFilesLeftBeside();
    std::int64_t allocatePrimaryKey(const EntityDescription &entity);
    // A save's rows, as the main thread hands them to the write: the objects and, for updated
    // ones, the properties that changed; the keys handed out and the metadata as they were
    // then. Running the write reads nothing else of the store's or the context's state, so it
    // may run on another thread while the main thread leaves those objects alone.
    struct WritePlan
    {
        // The caller's lists, which stay as they are until the write is done.
        const std::vector<ManagedObject *> *inserted = nullptr;
        std::vector<std::pair<ManagedObject *, std::uint64_t>> updated; // and the changed columns
        const std::vector<ManagedObject *> *deleted = nullptr;
        std::vector<std::int64_t> savedPrimaryKey;
        // Per table: the highest key the file is to record (a block ahead of the last one
        // handed out; the saved one where no key was handed out since).
        std::vector<std::int64_t> recordedPrimaryKey;
        QHash<QString, QString> metadata;
        bool flush = true; // false: committed without flushing the log (UnflushedSaves)
    };
    WritePlan planWrite(const std::vector<ManagedObject *> &inserted,
                        const std::vector<ManagedObject *> &updated,
                        const std::vector<ManagedObject *> &deleted) const;
    // One transaction; the store's own state is left for finishWrite on the main thread.
    std::optional<Error> runWrite(const WritePlan &plan);
    // Copies the log's committed pages into the file and empties the log, ahead of a write that
    // may be large: should that write be refused (a full disk), the log then holds only its
    // pages, which the refusal gives back without having to write anything to the file first.
    void emptyLog();
    void finishWrite(const WritePlan &plan);
    std::optional<Error> write(const std::vector<ManagedObject *> &inserted,
                               const std::vector<ManagedObject *> &updated,
                               const std::vector<ManagedObject *> &deleted);
    std::optional<Error>
    writeBatchDelete(const std::vector<ManagedObject *> &deleted,
                     const std::vector<std::pair<ManagedObject *, int>> &nullified);

    QString m_path;
    const Model &m_model;
    QString m_uuid;
    const UnflushedSaves *m_unflushedSaves = nullptr; // the innermost one alive
    std::vector<std::int64_t> m_lastPrimaryKey;       // per table: the highest key ever handed out
    std::vector<std::int64_t> m_savedPrimaryKey; // per table: the highest key the store records
    std::unique_ptr<StoreLock> m_lock;
    std::unique_ptr<Database> m_database;
    std::unique_ptr<Context> m_mainContext;
    QHash<QString, QString> m_metadata;        // as in the file (the store's own keys included)
    QHash<QString, QString> m_pendingMetadata; // for the next save; a null value removes
    bool m_journalFilesExisted = false;        // -wal or -shm were there when the lock was taken
};

// What a migration step may do with the database: run statements and read single values.
class MigrationDatabase
{
public:
    void exec(const QString &sql);
    Value queryValue(const QString &sql); // first column of the first row; nil when none
    int fromVersion() const { return m_fromVersion; }

private:
    friend class Store;
    MigrationDatabase(void *database, int fromVersion)
        : m_database(database), m_fromVersion(fromVersion)
    { }
    void *m_database; // SQLite::Database, kept out of this header
    int m_fromVersion;
};

} // namespace platform::store

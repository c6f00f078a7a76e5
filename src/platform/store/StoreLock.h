#pragma once

#include <QString>

#include <optional>

#include <cerrno>

#include <sys/types.h>

namespace platform::store {

// Whether a system error means the file or its folder may not be written (rather than failed).
inline bool isPermissionError(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

// An exclusive advisory lock on a store file, held from before the store is first read until it
// is closed, so that one store is open in one place only: two processes (or two opens in one
// process) writing the same file would hand out the same keys and overwrite each other's saves.
//
// The lock is flock(2) on the store file itself. SQLite locks with fcntl(2) byte ranges, which
// on Linux never interact with flock, and its write-ahead log already rules out network file
// systems (where flock is emulated with fcntl). The kernel lists flock holders with their process
// in /proc/locks, which names the process that holds the store.
class StoreLock
{
public:
    enum class Failure {
        None,
        InUse,         // another open holds the lock: see holder()
        FolderMissing, // the file does not exist, nor its folder
        NotWritable,   // the file does not exist and the folder refuses a new one
        Other,         // see systemError()
    };

    // Opens the file (creating an empty one, with the usual permissions, when there is none) and
    // locks it without waiting.
    explicit StoreLock(const QString &path);
    ~StoreLock();
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;

    bool isLocked() const { return m_failure == Failure::None; }
    Failure failure() const { return m_failure; }
    int systemError() const { return m_systemError; }
    // Whether this process may write the file (it could be opened only for reading otherwise).
    bool fileWritable() const { return m_writable; }
    // Whether the file was empty when locked: just created, or left empty.
    bool fileWasEmpty() const { return m_empty; }

    // The process holding the lock when it was refused, where the system tells it.
    struct Holder
    {
        pid_t pid = 0;
        QString name; // its command name, when readable
    };
    std::optional<Holder> holder() const { return m_holder; }

private:
    std::optional<Holder> findHolder() const;

    int m_fd = -1;
    Failure m_failure = Failure::None;
    int m_systemError = 0;
    bool m_writable = false;
    bool m_empty = false;
    std::optional<Holder> m_holder;
};

} // namespace platform::store

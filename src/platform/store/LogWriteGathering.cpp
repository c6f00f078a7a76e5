/*
 * Wraps a SQLite VFS so that adjoining writes to a write-ahead log collect in memory and reach the
 * base VFS as one larger write. LogWriteGathering::over registers a copy of the base whose xOpen
 * is gatheringOpen, which gives each opened file the gatheringMethods table. Files not opened as a
 * log pass straight through. Calls that depend on a file's content or size flush first, so the
 * base has the gathered bytes before it acts. setWritesThrough turns the gathering off and on for
 * an open log.
 */
#include "platform/store/LogWriteGathering.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::store {

namespace {

// The VFS: a copy of the base one's entry points with its own open, and the base beside it.
struct GatheringVfs
{
    sqlite3_vfs vfs; // first: SQLite hands this pointer back
    sqlite3_vfs *base;
    std::string name;
};

// An open file: SQLite's part, the gathered bytes, then the base VFS's file.
struct File
{
    sqlite3_file file; // first: SQLite hands this pointer back
    bool gathers;
    bool writesThrough; // a commit without a flush is under way: nothing waits in memory
    char *buffer; // bufferBytes once something was gathered
    // File offset of the first gathered byte; the buffer stands for start up to start + length and
    // means nothing while length is 0.
    sqlite3_int64 start;
    int length;

    // The base's file object begins right behind this struct, in the room that szOsFile reserves
    // for it.
    sqlite3_file *real() { return reinterpret_cast<sqlite3_file *>(this + 1); }
    const sqlite3_io_methods &methods() { return *real()->pMethods; }
};

File *fileOf(sqlite3_file *f)
{
    return reinterpret_cast<File *>(f);
}

// Writes what is gathered. On failure the bytes are dropped: the commit they belong to fails.
int flush(File *f)
{
    if (f->length == 0)
        return SQLITE_OK;
    const int length = f->length;
    // Cleared before the write, so that a failed write leaves nothing for a later call, such as
    // the close, to write again.
    f->length = 0;
    return f->methods().xWrite(f->real(), f->buffer, length, f->start);
}

int gatheringClose(sqlite3_file *file)
{
    File *f = fileOf(file);
    const int flushed = flush(f);
    // The base file is closed and the buffer freed even when the flush failed; the flush error is
    // the one returned.
    const int closed = f->methods().xClose(f->real());
    std::free(f->buffer);
    f->buffer = nullptr;
    return flushed != SQLITE_OK ? flushed : closed;
}

int gatheringRead(sqlite3_file *file, void *out, int amount, sqlite3_int64 offset)
{
    File *f = fileOf(file);
    // The range asked for may include bytes that are still in memory, which the base could not
    // deliver.
    if (const int rc = flush(f); rc != SQLITE_OK)
        return rc;
    return f->methods().xRead(f->real(), out, amount, offset);
}

int gatheringWrite(sqlite3_file *file, const void *bytes, int amount, sqlite3_int64 offset)
{
    File *f = fileOf(file);
    if (!f->gathers)
        return f->methods().xWrite(f->real(), bytes, amount, offset);
    if (f->writesThrough) {
        if (const int rc = flush(f); rc != SQLITE_OK)
            return rc;
        return f->methods().xWrite(f->real(), bytes, amount, offset);
    }
    // Only a write that starts exactly at the end of the gathered bytes joins them. With start
    // 1000 and length 400, a write at 1400 is appended if it fits, while one at 1200 or 1500
    // flushes first and starts a new run.
    if (f->length > 0 && offset == f->start + f->length
        && amount <= LogWriteGathering::bufferBytes - f->length) {
        std::memcpy(f->buffer + f->length, bytes, std::size_t(amount));
        f->length += amount;
        // Success here means gathered, not written: a write error shows up later, from whichever
        // call flushes these bytes.
        return SQLITE_OK;
    }
    if (const int rc = flush(f); rc != SQLITE_OK)
        return rc;
    // The buffer is empty at this point, so a direct write cannot overtake earlier bytes.
    if (amount > LogWriteGathering::bufferBytes)
        return f->methods().xWrite(f->real(), bytes, amount, offset);
    if (!f->buffer) {
        f->buffer = static_cast<char *>(std::malloc(LogWriteGathering::bufferBytes));
        // Without memory the write goes directly to the base instead of failing; the next one
        // tries to allocate again.
        if (!f->buffer)
            return f->methods().xWrite(f->real(), bytes, amount, offset);
    }
    std::memcpy(f->buffer, bytes, std::size_t(amount));
    f->start = offset;
    f->length = amount;
    return SQLITE_OK;
}

int gatheringTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    File *f = fileOf(file);
    // Bytes written after the truncation could make the file grow again past its new size.
    if (const int rc = flush(f); rc != SQLITE_OK)
        return rc;
    return f->methods().xTruncate(f->real(), size);
}

int gatheringSync(sqlite3_file *file, int flags)
{
    File *f = fileOf(file);
    // A sync covers only what the base has, so gathered bytes must get there before it reports
    // success.
    if (const int rc = flush(f); rc != SQLITE_OK)
        return rc;
    return f->methods().xSync(f->real(), flags);
}

int gatheringFileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    File *f = fileOf(file);
    // With 1000 bytes in the base file and 400 gathered from offset 1000, the size reported has to
    // be 1400.
    if (const int rc = flush(f); rc != SQLITE_OK)
        return rc;
    return f->methods().xFileSize(f->real(), size);
}

int gatheringLock(sqlite3_file *file, int level)
{
    return fileOf(file)->methods().xLock(fileOf(file)->real(), level);
}

int gatheringUnlock(sqlite3_file *file, int level)
{
    return fileOf(file)->methods().xUnlock(fileOf(file)->real(), level);
}

int gatheringCheckReservedLock(sqlite3_file *file, int *out)
{
    return fileOf(file)->methods().xCheckReservedLock(fileOf(file)->real(), out);
}

int gatheringFileControl(sqlite3_file *file, int op, void *argument)
{
    File *f = fileOf(file);
    // Whatever the control does to the file (a size hint, a chunk size, a persistence flag), it
    // finds the bytes written.
    if (const int rc = flush(f); rc != SQLITE_OK)
        return rc;
    return f->methods().xFileControl(f->real(), op, argument);
}

int gatheringSectorSize(sqlite3_file *file)
{
    return fileOf(file)->methods().xSectorSize(fileOf(file)->real());
}

int gatheringDeviceCharacteristics(sqlite3_file *file)
{
    return fileOf(file)->methods().xDeviceCharacteristics(fileOf(file)->real());
}

int gatheringShmMap(sqlite3_file *file, int region, int size, int extend, void volatile **out)
{
    File *f = fileOf(file);
    // gatheringMethods declares version 3 whatever the base supports. The shared-memory methods
    // exist from version 2 and the fetch methods from version 3, so the base's version is tested
    // before its pointer is used.
    if (f->methods().iVersion < 2)
        return SQLITE_IOERR_SHMMAP;
    return f->methods().xShmMap(f->real(), region, size, extend, out);
}

int gatheringShmLock(sqlite3_file *file, int offset, int count, int flags)
{
    File *f = fileOf(file);
    if (f->methods().iVersion < 2)
        return SQLITE_IOERR_SHMLOCK;
    return f->methods().xShmLock(f->real(), offset, count, flags);
}

void gatheringShmBarrier(sqlite3_file *file)
{
    File *f = fileOf(file);
    if (f->methods().iVersion >= 2)
        f->methods().xShmBarrier(f->real());
}

int gatheringShmUnmap(sqlite3_file *file, int deleteFlag)
{
    File *f = fileOf(file);
    if (f->methods().iVersion < 2)
        return SQLITE_OK;
    return f->methods().xShmUnmap(f->real(), deleteFlag);
}

int gatheringFetch(sqlite3_file *file, sqlite3_int64 offset, int amount, void **out)
{
    File *f = fileOf(file);
    *out = nullptr; // no mapping: SQLite reads instead
    // A mapping shows the base file's content, so the gathered bytes have to be in it first.
    if (const int rc = flush(f); rc != SQLITE_OK)
        return rc;
    if (f->methods().iVersion < 3)
        return SQLITE_OK;
    return f->methods().xFetch(f->real(), offset, amount, out);
}

int gatheringUnfetch(sqlite3_file *file, sqlite3_int64 offset, void *mapped)
{
    File *f = fileOf(file);
    if (f->methods().iVersion < 3)
        return SQLITE_OK;
    return f->methods().xUnfetch(f->real(), offset, mapped);
}

// The table's address also marks a file as one of ours: setWritesThrough compares pMethods with
// it.
const sqlite3_io_methods gatheringMethods = {
        3,
        gatheringClose,
        gatheringRead,
        gatheringWrite,
        gatheringTruncate,
        gatheringSync,
        gatheringFileSize,
        gatheringLock,
        gatheringUnlock,
        gatheringCheckReservedLock,
        gatheringFileControl,
        gatheringSectorSize,
        gatheringDeviceCharacteristics,
        gatheringShmMap,
        gatheringShmLock,
        gatheringShmBarrier,
        gatheringShmUnmap,
        gatheringFetch,
        gatheringUnfetch,
};

int gatheringOpen(sqlite3_vfs *vfs, sqlite3_filename name, sqlite3_file *file, int flags,
                  int *outFlags)
{
    sqlite3_vfs *base = reinterpret_cast<GatheringVfs *>(vfs)->base;
    File *f = fileOf(file);
    f->file.pMethods = nullptr;
    f->gathers = (flags & SQLITE_OPEN_WAL) != 0;
    f->writesThrough = false;
    f->buffer = nullptr;
    f->start = 0;
    f->length = 0;
    // The base gets its own VFS pointer and its own part of the file, not the wrapper's.
    const int rc = base->xOpen(base, name, f->real(), flags, outFlags);
    // SQLite closes a file only when its methods are set: none when the open failed.
    f->file.pMethods = f->real()->pMethods ? &gatheringMethods : nullptr;
    return rc;
}

} // namespace

bool LogWriteGathering::setWritesThrough(sqlite3 *db, bool on)
{
    sqlite3_file *log = nullptr;
    // Asks SQLite for the main database's log file. pMethods is compared before fileOf is used,
    // because the cast holds only for files opened here. False means that the mode is unchanged.
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK || !log
        || log->pMethods != &gatheringMethods || !fileOf(log)->gathers)
        return false;
    File *f = fileOf(log);
    // The waiting bytes go out before the switch, so direct writes start with an empty buffer.
    if (flush(f) != SQLITE_OK)
        return false;
    f->writesThrough = on;
    return true;
}

std::string LogWriteGathering::over(const std::string &base)
{
    static std::mutex mutex;
    static std::vector<std::unique_ptr<GatheringVfs>> registered; // SQLite keeps pointers
    const std::lock_guard lock(mutex);
    sqlite3_vfs *baseVfs = sqlite3_vfs_find(base.empty() ? nullptr : base.c_str());
    if (!baseVfs)
        return {};
    // Compared by VFS pointer, so an empty name and the default VFS's own name share one shim. The
    // lock spans search and registration, which keeps two threads from registering the same base
    // twice.
    for (const auto &shim : registered)
        if (shim->base == baseVfs)
            return shim->name;
    auto shim = std::make_unique<GatheringVfs>();
    shim->base = baseVfs;
    shim->name = std::string("tikora-gathering-") + baseVfs->zName;
    // The base's own entry points (names, randomness, time) serve as they are: only the files
    // are wrapped.
    std::memcpy(&shim->vfs, baseVfs, sizeof(sqlite3_vfs));
    // SQLite allocates this many bytes per file. If the base asks for 120, each file gets
    // sizeof(File) + 120, and real() points at the last 120.
    shim->vfs.szOsFile = int(sizeof(File)) + baseVfs->szOsFile;
    // Points into the shim's own string. The shim lives on the heap and stays in `registered`, so
    // the pointer survives growth of the vector.
    shim->vfs.zName = shim->name.c_str();
    shim->vfs.pNext = nullptr;
    shim->vfs.xOpen = gatheringOpen;
    // The 0 leaves the default VFS as it is; the shim is used only when opened by name. If
    // registration fails, the shim is freed and the empty string returned.
    if (sqlite3_vfs_register(&shim->vfs, 0) != SQLITE_OK)
        return {};
    registered.push_back(std::move(shim));
    return registered.back()->name;
}

} // namespace platform::store

/*
 * Wraps SQLite's default VFS in a second one that forwards file calls to it but can refuse writes,
 * truncations and syncs on demand and report writes and syncs to hooks. install() copies the
 * default VFS and replaces the two calls that open files and resolve paths. Each opened file then
 * carries the method table below, whose functions reach the real handle stored right behind the
 * wrapper. The switches and hooks are static members of FailingVfs, so they act on every file
 * opened through this VFS, and install() must run before anything uses it.
 */
#include "FailingVfs.h"

#include <sqlite3.h>

#include <cstring>

namespace storetest {

namespace {

// SQLite allocates one block per file, and the real VFS's handle lies in it directly after this
// struct. With 8-byte pointers the struct takes 16 bytes, so real() points 16 bytes in.
struct File
{
    // Must stay the first member: SQLite passes a pointer to it, which file() casts back to the
    // whole struct.
    sqlite3_file base;
    const char *path; // SQLite keeps it valid until the file is closed; null for temporary ones
    sqlite3_file *real() { return reinterpret_cast<sqlite3_file *>(this + 1); }
};

// Null until install() runs. SQLite keeps pointers to the two objects below rather than copies, so
// they need static lifetime.
sqlite3_vfs *realVfs = nullptr;
sqlite3_vfs failingVfs;
sqlite3_io_methods methods;

File *file(sqlite3_file *f)
{
    return reinterpret_cast<File *>(f);
}

int xClose(sqlite3_file *f)
{
    return file(f)->real()->pMethods->xClose(file(f)->real());
}
int xRead(sqlite3_file *f, void *b, int n, sqlite3_int64 o)
{
    return file(f)->real()->pMethods->xRead(file(f)->real(), b, n, o);
}
int xWrite(sqlite3_file *f, const void *b, int n, sqlite3_int64 o)
{
    // The hook runs before the switches are looked at, so a write that is then refused is counted
    // too.
    if (FailingVfs::onWrite)
        FailingVfs::onWrite();
    if (FailingVfs::failWrites)
        return SQLITE_FULL;
    if (FailingVfs::failOnlyWrites)
        return SQLITE_IOERR_WRITE;
    return file(f)->real()->pMethods->xWrite(file(f)->real(), b, n, o);
}
int xTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    if (FailingVfs::failWrites)
        return SQLITE_IOERR_TRUNCATE;
    return file(f)->real()->pMethods->xTruncate(file(f)->real(), size);
}
int xSync(sqlite3_file *f, int flags)
{
    if (FailingVfs::onSync)
        FailingVfs::onSync();
    if (FailingVfs::failWrites)
        return SQLITE_IOERR_FSYNC;
    // A refused or failed sync never reaches onSynced, and neither does one of a file without a
    // name.
    const int rc = file(f)->real()->pMethods->xSync(file(f)->real(), flags);
    if (rc == SQLITE_OK && FailingVfs::onSynced && file(f)->path)
        FailingVfs::onSynced(QString::fromUtf8(file(f)->path));
    return rc;
}
int xFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    return file(f)->real()->pMethods->xFileSize(file(f)->real(), size);
}
int xLock(sqlite3_file *f, int l)
{
    return file(f)->real()->pMethods->xLock(file(f)->real(), l);
}
int xUnlock(sqlite3_file *f, int l)
{
    return file(f)->real()->pMethods->xUnlock(file(f)->real(), l);
}
int xCheckReservedLock(sqlite3_file *f, int *out)
{
    return file(f)->real()->pMethods->xCheckReservedLock(file(f)->real(), out);
}
int xFileControl(sqlite3_file *f, int op, void *arg)
{
    return file(f)->real()->pMethods->xFileControl(file(f)->real(), op, arg);
}
int xSectorSize(sqlite3_file *f)
{
    return file(f)->real()->pMethods->xSectorSize(file(f)->real());
}
int xDeviceCharacteristics(sqlite3_file *f)
{
    return file(f)->real()->pMethods->xDeviceCharacteristics(file(f)->real());
}
int xShmMap(sqlite3_file *f, int region, int size, int extend, void volatile **out)
{
    return file(f)->real()->pMethods->xShmMap(file(f)->real(), region, size, extend, out);
}
int xShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    return file(f)->real()->pMethods->xShmLock(file(f)->real(), offset, n, flags);
}
void xShmBarrier(sqlite3_file *f)
{
    file(f)->real()->pMethods->xShmBarrier(file(f)->real());
}
int xShmUnmap(sqlite3_file *f, int deleteFlag)
{
    return file(f)->real()->pMethods->xShmUnmap(file(f)->real(), deleteFlag);
}
int xFetch(sqlite3_file *f, sqlite3_int64 o, int n, void **p)
{
    return file(f)->real()->pMethods->xFetch(file(f)->real(), o, n, p);
}
int xUnfetch(sqlite3_file *f, sqlite3_int64 o, void *p)
{
    return file(f)->real()->pMethods->xUnfetch(file(f)->real(), o, p);
}

int xOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    File *wrapper = file(f);
    wrapper->path = name;
    // The real handle keeps its own method table, which is what the functions above call through.
    const int rc = realVfs->xOpen(realVfs, name, wrapper->real(), flags, outFlags);
    // SQLite calls xClose only when pMethods is set; leave it unset when the open failed.
    wrapper->base.pMethods = wrapper->real()->pMethods ? &methods : nullptr;
    return rc;
}

// An absolute path is used as it is given, not through the links it goes through: a file system
// reached through /proc/PID/root (FullDisk) stays the one written to, where SQLite's own would
// follow that link to this process's root.
int xFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    if (name[0] != '/')
        return realVfs->xFullPathname(realVfs, name, size, out);
    const std::size_t length = std::strlen(name);
    // The terminating null needs room as well: a path of 5 characters fits only when size is at
    // least 6.
    if (length + 1 > std::size_t(size))
        return SQLITE_CANTOPEN;
    std::memcpy(out, name, length + 1);
    return SQLITE_OK;
}

} // namespace

const QByteArray &FailingVfs::name()
{
    // Static because install() hands SQLite a bare pointer to these characters.
    static const QByteArray vfsName("failing");
    return vfsName;
}

void FailingVfs::install()
{
    static bool installed = false;
    if (installed)
        return;
    // A second pass could find the failing VFS itself as the default, after setDefault(true), and
    // xOpen would then call itself without end.
    installed = true;
    realVfs = sqlite3_vfs_find(nullptr);
    // Version 3 tells SQLite that the table reaches past the basic calls to the shared memory
    // ones, which a write-ahead log uses, and to xFetch and xUnfetch.
    methods = sqlite3_io_methods{3,
                                 xClose,
                                 xRead,
                                 xWrite,
                                 xTruncate,
                                 xSync,
                                 xFileSize,
                                 xLock,
                                 xUnlock,
                                 xCheckReservedLock,
                                 xFileControl,
                                 xSectorSize,
                                 xDeviceCharacteristics,
                                 xShmMap,
                                 xShmLock,
                                 xShmBarrier,
                                 xShmUnmap,
                                 xFetch,
                                 xUnfetch};
    sqlite3_vfs &vfs = failingVfs;
    // Whatever is not replaced below, such as deleting files or telling the time, stays the real
    // VFS's own.
    std::memcpy(&vfs, realVfs, sizeof(vfs));
    // Room for the wrapper and the real handle behind it; without the sum xOpen would write past
    // SQLite's block.
    vfs.szOsFile = int(sizeof(File)) + realVfs->szOsFile;
    vfs.zName = name().constData();
    vfs.pNext = nullptr;
    vfs.xOpen = xOpen;
    vfs.xFullPathname = xFullPathname;
    sqlite3_vfs_register(&vfs, 0);
}

void FailingVfs::setDefault(bool failing)
{
    install();
    // Registering a VFS again is allowed and only changes which one is the default. The install()
    // above also makes sure realVfs is set when switching back.
    sqlite3_vfs_register(failing ? &failingVfs : realVfs, 1);
}

} // namespace storetest

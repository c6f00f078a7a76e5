#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace storetest {

// An SQLite VFS named "failing" over the default one, whose writes, syncs and truncations fail
// with SQLITE_FULL while failWrites is set: a full disk, on demand.
struct FailingVfs
{
    static const QByteArray &name();
    static void install();
    // Makes the failing VFS (installing it first) or SQLite's own the default one, for code that
    // opens its store with the default VFS.
    static void setDefault(bool failing);
    static inline bool failWrites = false;
    // Only the writes fail (with SQLITE_IOERR_WRITE), the syncs succeed: a write lost on the
    // way that nothing after it would notice.
    static inline bool failOnlyWrites = false;
    // Called at each write before it is done, on the thread that writes (set it while no store
    // writes).
    static inline std::function<void()> onWrite;
    // Likewise at each flush to disk.
    static inline std::function<void()> onSync;
    // Called once a flush of the file at `path` has succeeded: from then on what was written to
    // it is on the disk and survives a power cut.
    static inline std::function<void(const QString &path)> onSynced;
};

// A test fixture whose stores open over the failing VFS, writes failing while failWrites is set;
// every test ends with the disk as it was.
template <class Fixture>
class OnFailingDisk : public Fixture
{
protected:
    void SetUp() override
    {
        FailingVfs::setDefault(true);
        Fixture::SetUp();
    }
    void TearDown() override
    {
        FailingVfs::failWrites = false;
        Fixture::TearDown();
        FailingVfs::setDefault(false);
    }
};

} // namespace storetest

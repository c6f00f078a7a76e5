#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace storetest {

// An SQLite VFS named "failing" over the default one, whose writes, syncs and truncations fail
// with SQLITE_FULL while failWrites is set: a full disk, on demand. It takes absolute paths as
// they are given, so that a store on the real full disk of a FullDisk (reached through
// /proc/PID/root) is written there.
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
template<class Fixture>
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

// Holds a save's worker at its first write (one made off the thread that makes this object)
// until the main thread lets it go, from a timer of its own, say: what the main thread does
// meanwhile meets a write in progress. `atEachWrite` is called first at every write, with whether
// the worker makes it. Installs itself as FailingVfs::onWrite until it ends.
class HeldWorkerWrite
{
public:
    // `bound`: how long the worker waits at the most for a main thread that never comes, not a
    // measure of time.
    explicit HeldWorkerWrite(std::chrono::seconds bound,
                             std::function<void(bool onWorker)> atEachWrite = {})
        : m_mainThread(std::this_thread::get_id()), m_bound(bound),
          m_atEachWrite(std::move(atEachWrite))
    {
        FailingVfs::onWrite = [this] { write(); };
    }
    ~HeldWorkerWrite() { FailingVfs::onWrite = {}; }
    HeldWorkerWrite(const HeldWorkerWrite &) = delete;
    HeldWorkerWrite &operator=(const HeldWorkerWrite &) = delete;

    // Whether the worker waits at its write now.
    bool held()
    {
        const std::lock_guard lock(m_mutex);
        return m_reached && !m_released;
    }
    // Lets the worker go on; whether it was waiting.
    bool letGo()
    {
        const std::lock_guard lock(m_mutex);
        if (!m_reached || m_released)
            return false;
        m_released = true;
        m_changed.notify_all();
        return true;
    }

private:
    void write()
    {
        const bool onWorker = std::this_thread::get_id() != m_mainThread;
        if (m_atEachWrite)
            m_atEachWrite(onWorker);
        if (!onWorker)
            return;
        std::unique_lock lock(m_mutex);
        if (m_reached)
            return;
        m_reached = true;
        m_changed.notify_all();
        m_changed.wait_for(lock, m_bound, [this] { return m_released; });
    }

    const std::thread::id m_mainThread;
    const std::chrono::seconds m_bound;
    const std::function<void(bool onWorker)> m_atEachWrite;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_reached = false;
    bool m_released = false;
};

} // namespace storetest

#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tikora::test {

// A named pipe that nobody writes to: opening it for reading in the ordinary way waits for a
// writer for good. So that a test of code that should never open it fails rather than hangs, a
// reader still waiting on it after `patience` is let go (the pipe is opened for writing and closed
// again: the reader then reads nothing), and waitedOn() says so.
class UnwrittenPipe
{
public:
    explicit UnwrittenPipe(const QString &path,
                           std::chrono::milliseconds patience = std::chrono::seconds(20));
    ~UnwrittenPipe();
    UnwrittenPipe(const UnwrittenPipe &) = delete;
    UnwrittenPipe &operator=(const UnwrittenPipe &) = delete;

    // Empty when the pipe was made; else why not.
    const QString &failure() const { return m_failure; }
    const QString &path() const { return m_path; }
    bool waitedOn() const { return m_waitedOn; }

private:
    void watch(std::chrono::milliseconds patience);

    QString m_path;
    QString m_failure;
    std::atomic<bool> m_waitedOn = false;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_ending = false;
    std::thread m_watcher;
};

} // namespace tikora::test

#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <sys/types.h>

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

// A named pipe with a writer waiting in its opening for a reader, as a program handing data over
// through a pipe waits. Opening the pipe for reading, even without waiting, lets that writer go:
// code that must never open the pipe must leave it waiting. The writer is in the kernel's wait
// once the constructor returns; a reader of the pipe's own lets it go at the end.
class WaitedOnPipe
{
public:
    explicit WaitedOnPipe(const QString &path);
    ~WaitedOnPipe();
    WaitedOnPipe(const WaitedOnPipe &) = delete;
    WaitedOnPipe &operator=(const WaitedOnPipe &) = delete;

    // Empty when the pipe was made and its writer waits; else why not.
    const QString &failure() const { return m_failure; }
    const QString &path() const { return m_path; }
    // Whether the writer has been let go by a reader, waiting up to `patience` for its thread
    // to come back from the opening (a writer let go returns from it at once).
    bool writerReleased(std::chrono::milliseconds patience);

private:
    QString m_path;
    QString m_failure;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
    std::atomic<pid_t> m_writerThread = 0;
    std::thread m_writer;
};

} // namespace tikora::test

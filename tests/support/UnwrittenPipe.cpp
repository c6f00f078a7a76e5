#include "support/UnwrittenPipe.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tikora::test {

UnwrittenPipe::UnwrittenPipe(const QString &path, std::chrono::milliseconds patience) : m_path(path)
{
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0) {
        m_failure = QStringLiteral("mkfifo: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_watcher = std::thread([this, patience] { watch(patience); });
}

UnwrittenPipe::~UnwrittenPipe()
{
    {
        const std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_ended.notify_all();
    if (m_watcher.joinable())
        m_watcher.join();
}

void UnwrittenPipe::watch(std::chrono::milliseconds patience)
{
    std::unique_lock lock(m_mutex);
    if (m_ended.wait_for(lock, patience, [this] { return m_ending; }))
        return;
    // Opening for writing without waiting succeeds only while a reader has the pipe open: that
    // reader, whose own opening was waiting, goes on and reads the end at once.
    m_waitedOn = true;
    const QByteArray name = QFile::encodeName(m_path);
    while (!m_ending) {
        const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        m_ended.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_ending; });
    }
}

WaitedOnPipe::WaitedOnPipe(const QString &path) : m_path(path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkfifo(name.constData(), 0600) != 0) {
        m_failure = QStringLiteral("mkfifo: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_writer = std::thread([this, name] {
        m_writerThread = ::gettid();
        const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        const std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    });
    // Waits until the writer's thread sleeps in its opening, as the kernel tells: a reader that
    // came earlier would not let it go, and the test would prove nothing.
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        if (const pid_t tid = m_writerThread.load()) {
            QFile syscall(QStringLiteral("/proc/self/task/%1/syscall").arg(tid));
            QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
            if (syscall.open(QIODevice::ReadOnly) && stat.open(QIODevice::ReadOnly)) {
                const QByteArray call = syscall.readAll();
                const QByteArray state = stat.readAll();
                const qsizetype afterName = state.lastIndexOf(')');
                if (call.startsWith(QByteArray::number(SYS_openat) + ' ') && afterName > 0
                    && state.mid(afterName + 2, 1) == "S")
                    return;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_failure = QStringLiteral("the writer of the pipe never waited in its opening");
}

WaitedOnPipe::~WaitedOnPipe()
{
    if (!m_writer.joinable())
        return;
    // A reader of our own lets the writer go, if nobody did.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    m_writer.join();
    if (fd >= 0)
        ::close(fd);
}

bool WaitedOnPipe::writerReleased(std::chrono::milliseconds patience)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, patience, [this] { return m_released; });
}

} // namespace tikora::test

#include "support/UnwrittenPipe.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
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

} // namespace tikora::test

#include "platform/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

RegularFile::RegularFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // What the name stands for is looked at before it is opened, so that no device is opened at
    // all (opening some has effects of its own); the type is looked at again once open, since
    // the name may meanwhile stand for something else.
    struct stat info = {};
    if (::stat(name.constData(), &info) != 0) {
        m_error = errno;
        return;
    }
    if (!S_ISREG(info.st_mode))
        return;
    // Not blocking: a named pipe put in its place opens at once, and is then refused.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        m_error = errno;
        return;
    }
    if (::fstat(fd, &info) != 0) {
        m_error = errno;
        ::close(fd);
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return;
    }
    m_fd = fd;
    m_size = qint64(info.st_size);
}

RegularFile::~RegularFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString RegularFile::errorString() const
{
    if (isOpen())
        return QString();
    if (m_error == 0)
        return QStringLiteral("it is not a regular file");
    return QString::fromLocal8Bit(std::strerror(m_error));
}

void RegularFile::adviseRandomAccess() const
{
    if (m_fd >= 0)
        ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_RANDOM);
}

qint64 RegularFile::read(qint64 offset, char *into, qint64 length) const
{
    if (m_fd < 0) {
        errno = EBADF;
        return -1;
    }
    qint64 filled = 0;
    while (filled < length) {
        const ssize_t got = ::pread(m_fd, into + filled, std::size_t(length - filled),
                                    off_t(offset + filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break; // the end of the file, which may have come nearer since it was opened
        filled += got;
    }
    return filled;
}

std::optional<QByteArray> RegularFile::readAll() const
{
    QByteArray bytes(qsizetype(m_size), Qt::Uninitialized);
    const qint64 got = read(0, bytes.data(), m_size);
    if (got < 0)
        return std::nullopt;
    bytes.truncate(qsizetype(got));
    return bytes;
}

} // namespace platform

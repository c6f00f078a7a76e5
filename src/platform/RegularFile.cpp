#include "platform/RegularFile.h"

#include <QFile>

#include <algorithm>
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
    if (!S_ISREG(info.st_mode)) {
        m_otherType = info.st_mode & S_IFMT;
        return;
    }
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
        m_otherType = info.st_mode & S_IFMT;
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
    if (m_error == 0) {
        switch (m_otherType) {
        case S_IFIFO:
            return QStringLiteral("it is a named pipe, not a regular file");
        case S_IFCHR:
        case S_IFBLK:
            return QStringLiteral("it is a device, not a regular file");
        case S_IFDIR:
            return QStringLiteral("it is a folder, not a regular file");
        case S_IFSOCK:
            return QStringLiteral("it is a socket, not a regular file");
        default:
            return QStringLiteral("it is not a regular file");
        }
    }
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

std::optional<QByteArray> RegularFile::readAll(const std::atomic<bool> *cancel) const
{
    // Pieces small enough that a cancel is seen soon whatever the disk, large enough that the
    // calls cost nothing beside the copying.
    constexpr qint64 piece = qint64(16) << 20;
    QByteArray bytes(qsizetype(m_size), Qt::Uninitialized);
    qint64 filled = 0;
    while (filled < m_size) {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            errno = ECANCELED;
            return std::nullopt;
        }
        const qint64 wanted = std::min(piece, m_size - filled);
        const qint64 got = read(filled, bytes.data() + filled, wanted);
        if (got < 0)
            return std::nullopt;
        filled += got;
        if (got < wanted)
            break; // the file has shrunk since it was opened
    }
    bytes.truncate(qsizetype(filled));
    return bytes;
}

} // namespace platform

/*
 * Opens or creates a file, takes an exclusive flock on it without waiting and keeps the
 * descriptor, so the lock lasts as long as the object. The constructor does the work and leaves
 * the outcome in fields: on failure m_fd is -1, beside a failure kind and the errno behind it.
 * When another open has the lock, findHolder looks its process up in /proc/locks while the
 * descriptor is still open.
 */
#include "platform/store/StoreLock.h"

#include <QFile>
#include <QList>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform::store {

namespace {

QByteArray readSmallFile(const char *path)
{
    QFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ? file.readAll() : QByteArray();
}

} // namespace

StoreLock::StoreLock(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // Created as SQLite creates its files: 0644 before the umask.
    m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    m_writable = m_fd >= 0;
    // A file that refuses writing is still opened for reading, which is enough for flock;
    // m_writable stays false.
    if (m_fd < 0 && isPermissionError(errno)) {
        const int createError = errno;
        m_fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        // ENOENT here only says that there is no file, so the error of the first open is the one
        // recorded.
        if (m_fd < 0 && errno == ENOENT) {
            m_failure = Failure::NotWritable; // no file, and the folder takes none
            m_systemError = createError;
            return;
        }
    }
    if (m_fd < 0) {
        m_systemError = errno;
        m_failure = errno == ENOENT ? Failure::FolderMissing : Failure::Other;
        return;
    }
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        // Saved before findHolder runs, whose own system calls may change errno.
        m_systemError = errno;
        m_failure = errno == EWOULDBLOCK ? Failure::InUse : Failure::Other;
        if (m_failure == Failure::InUse)
            m_holder = findHolder();
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    struct stat info = {};
    m_empty = ::fstat(m_fd, &info) == 0 && info.st_size == 0;
}

StoreLock::~StoreLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
}

// /proc/locks has a line per lock: "1: FLOCK  ADVISORY  WRITE 4242 fe:00:1234567 0 EOF", the
// device in hexadecimal; waiting requests are marked "->" and are skipped.
std::optional<StoreLock::Holder> StoreLock::findHolder() const
{
    struct stat info = {};
    if (::fstat(m_fd, &info) != 0)
        return std::nullopt;
    // Device 254:0 with inode 1234567 gives "fe:00:1234567", the form of field 5 below.
    const QByteArray file = QByteArray::number(major(info.st_dev), 16).rightJustified(2, '0') + ':'
            + QByteArray::number(minor(info.st_dev), 16).rightJustified(2, '0') + ':'
            + QByteArray::number(quint64(info.st_ino));
    const QList<QByteArray> lines = readSmallFile("/proc/locks").split('\n');
    for (const QByteArray &line : lines) {
        // simplified() joins runs of spaces, so the pid is field 4; a waiting line has "->" as
        // field 1 and fails the test.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields[1] != "FLOCK" || fields[5] != file)
            continue;
        bool ok = false;
        const pid_t pid = fields[4].toInt(&ok);
        if (!ok || pid <= 0)
            return std::nullopt; // a process this one cannot see
        Holder holder{pid, {}};
        const QByteArray comm = "/proc/" + QByteArray::number(pid) + "/comm";
        holder.name = QString::fromLocal8Bit(readSmallFile(comm.constData()).trimmed());
        return holder;
    }
    return std::nullopt;
}

} // namespace platform::store

#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <optional>

namespace platform {

// A file opened for reading only when it is a regular file, and never in a way that waits: a
// named pipe, a device or a socket under the name (or behind a symbolic link) is refused without
// being read, where opening it as a file could wait for a writer for good or read without end.
// Its bytes come from ordinary reads at an offset: a file that shrinks meanwhile gives a short
// read, never the bus error that touching a mapping past the file's new end raises.
class RegularFile
{
public:
    explicit RegularFile(const QString &path);
    ~RegularFile();
    RegularFile(const RegularFile &) = delete;
    RegularFile &operator=(const RegularFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // Why it is not open: the system's error number (ENOENT when there is no such file), or 0
    // when the name stands for something other than a regular file.
    int systemError() const { return m_error; }
    // The same in words: what the name stands for when it is no regular file (a named pipe, a
    // device, a folder, a socket).
    QString errorString() const;

    // The size when it was opened; the file may have shrunk or grown since.
    qint64 size() const { return m_size; }

    // The file is read in a few small pieces far apart: no reading ahead of them (the system
    // would otherwise read much of the file around each).
    void adviseRandomAccess() const;

    // Up to `length` bytes at `offset` into `into`: how many were read, fewer where the file
    // ends, or -1 with errno set when the system refuses.
    qint64 read(qint64 offset, char *into, qint64 length) const;
    // The file's bytes up to its size at opening (fewer when it has shrunk since), or nothing
    // with errno set when the system refuses. The caller bounds size() first. Read a piece at a
    // time: once `cancel` is set it stops within a piece, with nothing and errno ECANCELED.
    std::optional<QByteArray> readAll(const std::atomic<bool> *cancel = nullptr) const;

private:
    int m_fd = -1;
    int m_error = 0;
    // The type bits of what the name stands for, when it is no regular file.
    unsigned m_otherType = 0;
    qint64 m_size = 0;
};

} // namespace platform

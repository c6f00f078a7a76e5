#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace tikora::test {

// A real file system that is full: a small tmpfs mounted in a mount namespace of its own (a user
// namespace too, so that no privileges are needed), reached from this process through the
// namespace holder's /proc/PID/root, and filled up. Writes there fail with ENOSPC as on a full
// disk; what is there stays readable.
class FullDisk
{
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    // Empty when the file system is up and full; else what went wrong.
    const QString &failure() const { return m_failure; }
    // A folder on it (a path of this process).
    const QString &path() const { return m_path; }
    // A path in it.
    QString filePath(const QString &name) const;
    // Frees the filling (for placing files there), and fills up again.
    void makeRoom();
    void fill();

private:
    QTemporaryDir m_mountPoint;
    QProcess m_holder;
    QString m_path;
    QString m_failure;
};

} // namespace tikora::test

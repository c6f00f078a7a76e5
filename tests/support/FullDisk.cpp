/*
 * Starts a helper process that mounts a 256 KiB tmpfs in its own namespaces, then writes to it
 * until no byte fits. The constructor does both, and failure() has to be empty before the paths
 * are used, since an early return leaves m_path empty. After makeRoom() a test places its files
 * and calls fill() again.
 */
#include "support/FullDisk.h"

#include <QDir>
#include <QFile>

namespace {

const QString fillingName = QStringLiteral(".filling");

} // namespace

namespace tikora::test {

FullDisk::FullDisk()
{
    if (!m_mountPoint.isValid()) {
        m_failure = QStringLiteral("no temporary folder for the mount point");
        return;
    }
    // The holder mounts the tmpfs, says so and stays until it is killed; the namespaces (and the
    // mount with them) end with it.
    m_holder.setProcessChannelMode(QProcess::MergedChannels);
    // unshare, sh and sleep replace one another through exec, so processId() stays the process
    // inside the namespace, and killing it ends the mount.
    m_holder.start(QStringLiteral("unshare"),
                   {QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                    QStringLiteral("--mount"), QStringLiteral("--propagation"),
                    QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                    QStringLiteral("mount -t tmpfs -o size=256k tmpfs \"$0\" && echo mounted "
                                   "&& exec sleep 100000"),
                    m_mountPoint.path()});
    if (!m_holder.waitForStarted(10000)) {
        m_failure
                = QStringLiteral("unshare (util-linux) does not start: ") + m_holder.errorString();
        return;
    }
    QByteArray output;
    while (!output.contains("mounted\n") && m_holder.state() == QProcess::Running) {
        // Output may arrive in pieces, so it is gathered until the word appears or the process
        // ends; with the channels merged it also holds the error text for the failure message.
        m_holder.waitForReadyRead(10000);
        output += m_holder.readAll();
    }
    if (!output.contains("mounted\n")) {
        m_failure = QStringLiteral("the tmpfs could not be mounted in a namespace of its own: ")
                + QString::fromLocal8Bit(output);
        return;
    }
    // Process 4321 and mount point /tmp/ab give /proc/4321/root/tmp/ab.
    m_path = QStringLiteral("/proc/%1/root%2").arg(m_holder.processId()).arg(m_mountPoint.path());
    fill();
}

FullDisk::~FullDisk()
{
    if (m_holder.state() != QProcess::NotRunning) {
        m_holder.kill();
        m_holder.waitForFinished(10000);
    }
}

QString FullDisk::filePath(const QString &name) const
{
    return QDir(m_path).filePath(name);
}

void FullDisk::makeRoom()
{
    QFile::remove(filePath(fillingName));
}

void FullDisk::fill()
{
    QFile filling(filePath(fillingName));
    // Unbuffered, so that write() reports what the file system took, not what a buffer accepted.
    if (!filling.open(QIODevice::Append | QIODevice::Unbuffered)) {
        m_failure = QStringLiteral("cannot fill the tmpfs: ") + filling.errorString();
        return;
    }
    const QByteArray block(4096, 'f');
    while (filling.write(block) == block.size()) { }
    // The last bytes that fit.
    while (filling.write(block.left(1)) == 1) { }
}

} // namespace tikora::test

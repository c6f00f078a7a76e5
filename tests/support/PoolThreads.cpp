/*
 * Adds up the context switches of this process's Qt pool threads from /proc, so that two readings
 * show whether those threads ran in between.
 */
#include "support/PoolThreads.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

namespace tikora::test {

qint64 poolThreadSwitches()
{
    qint64 switches = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &thread : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(thread + QStringLiteral("/status")));
        // A thread may end between the listing and this open; it is then left out.
        if (!status.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = status.readAll().split('\n');
        if (lines.isEmpty() || lines.first() != "Name:\tThread (pooled)")
            continue;
        // Both counters are added: 12 voluntary and 3 nonvoluntary switches count as 15.
        for (const QByteArray &line : lines)
            if (line.startsWith("voluntary_ctxt_switches:")
                || line.startsWith("nonvoluntary_ctxt_switches:"))
                switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return switches;
}

} // namespace tikora::test

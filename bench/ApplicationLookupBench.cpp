// Auto-tracking asks which application an executable belongs to once per rule and per activity
// event: the cost of one lookup against a desktop with a few hundred installed entries, first
// with the index built anew on every call (what reading every entry each time costs), then
// with the index kept.
#include "platform/DesktopEntry.h"
#include "platform/DesktopEntryIndex.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr int entryCount = 300;

// Applications folders like a desktop's: entries in the user's and a system folder, some in
// vendor folders below, half naming their program by absolute path and half through PATH.
class SampleDesktop
{
public:
    SampleDesktop()
    {
        const QString root = m_dir.path();
        const QString user = root + QStringLiteral("/data/applications");
        const QString system = root + QStringLiteral("/system/applications");
        const QString bin = root + QStringLiteral("/bin");
        for (const QString &folder : {user, system, system + QStringLiteral("/vendor"), bin})
            QDir().mkpath(folder);
        for (int i = 0; i < entryCount; ++i) {
            const QString name = QStringLiteral("app%1").arg(i);
            const QString program = bin + u'/' + name;
            write(program, "#!/bin/sh\nexit 1\n");
            QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
            const QString folder = i % 10 == 0 ? user
                    : i % 3 == 0               ? system + QStringLiteral("/vendor")
                                               : system;
            const QByteArray exec = i % 2 == 0 ? QFile::encodeName(program) : name.toUtf8();
            write(folder + u'/' + name + QStringLiteral(".desktop"),
                  "[Desktop Entry]\nType=Application\nName=App " + name.toUtf8()
                          + "\nComment=A sample application\nExec=" + exec
                          + " %U\nIcon=app\nCategories=Utility;\n");
        }
        for (const QString &folder : {user, system, system + QStringLiteral("/vendor")})
            age(folder);
        m_last = bin + QStringLiteral("/app%1").arg(entryCount - 1);
        m_path = QFile::encodeName(bin) + ":/usr/bin:/bin";
        qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(root + QStringLiteral("/system")));
        qputenv("PATH", m_path);
    }

    const QString &lastProgram() const { return m_last; }
    const QByteArray &path() const { return m_path; }

private:
    static void write(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }

    // A folder nobody touched lately, whose time stamp the index trusts.
    static void age(const QString &folder)
    {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const timespec times[2] = {{now.tv_sec - 60, 0}, {now.tv_sec - 60, 0}};
        ::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0);
    }

    QTemporaryDir m_dir;
    QString m_last;
    QByteArray m_path;
};

void BM_ApplicationLookupReadingEveryEntry(benchmark::State &state)
{
    const QByteArray savedPath = qgetenv("PATH");
    SampleDesktop desktop;
    // Another PATH string (with the same folders) on every call makes the index build anew.
    const QByteArray paths[2] = {desktop.path(), desktop.path() + ':'};
    int turn = 0;
    for (auto _ : state) {
        qputenv("PATH", paths[turn++ % 2]);
        benchmark::DoNotOptimize(
                platform::DesktopEntry::applicationIdentifierForPath(desktop.lastProgram()));
    }
    qputenv("PATH", savedPath);
}
BENCHMARK(BM_ApplicationLookupReadingEveryEntry)->Unit(benchmark::kMillisecond);

void BM_ApplicationLookupCached(benchmark::State &state)
{
    const QByteArray savedPath = qgetenv("PATH");
    SampleDesktop desktop;
    const int builds = platform::DesktopEntryIndex::shared().buildCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(
                platform::DesktopEntry::applicationIdentifierForPath(desktop.lastProgram()));
    state.counters["builds"] = platform::DesktopEntryIndex::shared().buildCount() - builds;
    qputenv("PATH", savedPath);
}
BENCHMARK(BM_ApplicationLookupCached)->Unit(benchmark::kMicrosecond);

} // namespace

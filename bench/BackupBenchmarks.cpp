// Backups of a sample store: writing one, restoring one into the store, checking a file before a
// restore asks, and listing a folder of them as the launch does.
//   build/release/bench/TikoraBench --benchmark_filter=BM_Backup
// BM_BackupWrite also reports the memory that writing takes on top of the open store, against
// the store's own resident size (write_to_store_memory: the goal is below 3), and the part of
// the time the main thread spends on a backup, taking its records (main_thread_share: the goal
// is below 0.1; encoding and writing run on a worker).
#include "BenchProfile.h"
#include "BenchShapes.h"
#include "SampleStoreGenerator.h"
#include "engine/exchange/BackupManager.h"
#include "exchange/BackupProgressWindow.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/RegularFile.h"
#include "platform/XmlPlistReader.h"
#include "support/LargeBackupFile.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

using bench::shapeOf;

namespace {

// The peak resident size since the last reset (VmHWM), and its reset.
std::size_t peakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::size_t(std::stoull(line.substr(6))) * 1024;
    }
    return 0;
}

void resetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The peak resident memory a piece of work adds: made right before it (with what malloc holds
// free given back and the process's peak reset), read right after.
class PeakGrowth
{
public:
    PeakGrowth()
    {
        malloc_trim(0);
        resetPeakResident();
        m_start = bench::residentBytes();
    }
    double bytes() const
    {
        const std::size_t peak = peakResidentBytes();
        return double(peak > m_start ? peak - m_start : 0);
    }

private:
    std::size_t m_start = 0;
};

// The calling thread's CPU time, in seconds.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The open store's resident size for this benchmark and store, as its first repetition measured
// it: the same store each repetition, but a later open may reuse memory an earlier repetition
// freed without the process growing, and so look smaller than it is.
std::size_t storeResidentAsFirstMeasured(const char *benchmark, const benchmark::State &state,
                                         std::size_t measured)
{
    static std::map<std::pair<std::string, std::int64_t>, std::size_t> first;
    return first.try_emplace({std::string(benchmark), state.range(0)}, measured).first->second;
}

void BM_BackupWrite(benchmark::State &state)
{
    bench::ScratchProfile profile;
    const QString store = sample::copySampleStore(shapeOf(state), QStringLiteral("backup-write"));
    malloc_trim(0);
    const std::size_t beforeOpen = bench::residentBytes();
    bench::SharedModel model(QFileInfo(store).path(), QFileInfo(store).fileName());
    malloc_trim(0);
    const std::size_t storeResident
            = storeResidentAsFirstMeasured("write", state, bench::residentBytes() - beforeOpen);
    const QString file = profile.filePath(QStringLiteral("bench.tikbak"));
    BackupManager &backups = BackupManager::shared();

    // Memory, once.
    resetPeakResident();
    const std::size_t beforeWrite = bench::residentBytes();
    if (backups.createBackup(file))
        state.SkipWithError("the backup was not written");
    const std::size_t peak = peakResidentBytes();
    state.counters["store_MB"] = double(storeResident) / 1e6;
    state.counters["write_MB"] = double(peak > beforeWrite ? peak - beforeWrite : 0) / 1e6;
    state.counters["write_to_store_memory"]
            = double(peak > beforeWrite ? peak - beforeWrite : 0) / double(storeResident);

    double mainSeconds = 0.0;
    double wholeSeconds = 0.0;
    for (auto _ : state) {
        bool failed = false;
        const auto started = std::chrono::steady_clock::now();
        backups.startBackup(file, [&failed](const std::optional<platform::ErrorReport> &error) {
            failed = error.has_value();
        });
        const auto handedOver = std::chrono::steady_clock::now();
        backups.waitForBackups();
        const auto done = std::chrono::steady_clock::now();
        mainSeconds += std::chrono::duration<double>(handedOver - started).count();
        wholeSeconds += std::chrono::duration<double>(done - started).count();
        if (failed)
            state.SkipWithError("the backup was not written");
    }
    state.counters["snapshot_ms"] = mainSeconds * 1e3 / double(state.iterations());
    state.counters["main_thread_share"] = wholeSeconds > 0 ? mainSeconds / wholeSeconds : 0.0;
    state.counters["file_MB"] = double(QFileInfo(file).size()) / 1e6;
    BackupManager::resetShared();
}
BENCHMARK(BM_BackupWrite)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BackupRestore(benchmark::State &state)
{
    bench::ScratchProfile profile;
    const QString store = sample::copySampleStore(shapeOf(state), QStringLiteral("backup-restore"));
    malloc_trim(0);
    const std::size_t beforeOpen = bench::residentBytes();
    bench::SharedModel model(QFileInfo(store).path(), QFileInfo(store).fileName());
    malloc_trim(0);
    const std::size_t storeResident
            = storeResidentAsFirstMeasured("restore", state, bench::residentBytes() - beforeOpen);
    const QString file = profile.filePath(QStringLiteral("bench.tikbak"));
    BackupManager &backups = BackupManager::shared();
    if (backups.createBackup(file))
        state.SkipWithError("the backup was not written");
    // The first window the process shows loads the fonts and the style, as the application's
    // launch does long before any restore: not the restore's memory.
    {
        BackupProgressWindow window(QStringLiteral("Restoring"), [] { return 0.0; });
        window.show();
        QCoreApplication::processEvents();
    }
    // Memory, once: the peak over a restore, on top of what was resident before it, against the
    // open store's own size (restore_to_store_memory: the goal is below 4).
    const PeakGrowth restoreMemory;
    if (!backups.restoreBackupFile(file))
        state.SkipWithError("the backup was not restored");
    const double growth = restoreMemory.bytes();
    state.counters["store_MB"] = double(storeResident) / 1e6;
    state.counters["restore_MB"] = growth / 1e6;
    state.counters["restore_to_store_memory"] = growth / double(storeResident);
    // The restore writes a backup of what it replaces first: that is part of its time. While it
    // runs, a timer of the main thread measures how long the thread goes without handling events
    // (longest_stall_ms: what the user sees frozen), and the thread's CPU time against the wall
    // time gives its share (main_thread_share).
    double wallSeconds = 0.0;
    double mainSeconds = 0.0;
    qint64 longestStall = 0;
    for (auto _ : state) {
        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout,
                         [&] { longestStall = std::max(longestStall, sinceTick.restart()); });
        const double cpuBefore = threadSeconds();
        const auto started = std::chrono::steady_clock::now();
        sinceTick.start();
        ticker.start();
        if (!backups.restoreBackupFile(file))
            state.SkipWithError("the backup was not restored");
        longestStall = std::max(longestStall, sinceTick.elapsed());
        ticker.stop();
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started)
                               .count();
        mainSeconds += threadSeconds() - cpuBefore;
    }
    state.counters["main_thread_share"] = wallSeconds > 0 ? mainSeconds / wallSeconds : 0.0;
    state.counters["main_cpu_ms"] = mainSeconds * 1e3 / double(state.iterations());
    state.counters["longest_stall_ms"] = double(longestStall);
    BackupManager::resetShared();
}
BENCHMARK(BM_BackupRestore)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BackupRestore)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// What this process has read through system calls and from the disk, and its page faults.
struct Reads
{
    double syscallBytes = 0;
    double diskBytes = 0;
    double majorFaults = 0;
    double minorFaults = 0;

    static Reads now()
    {
        Reads r;
        std::ifstream io("/proc/self/io");
        std::string key;
        double value = 0;
        while (io >> key >> value) {
            if (key == "rchar:")
                r.syscallBytes = value;
            else if (key == "read_bytes:")
                r.diskBytes = value;
        }
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        r.majorFaults = double(usage.ru_majflt);
        r.minorFaults = double(usage.ru_minflt);
        return r;
    }
};

// The files a restore's check is timed on: a backup of the 1,000,000-session store, written
// once per process; 2 GB of zeros; and that backup with 2 GB of zeros after it (holes: they
// take no disk).
QString checkedFile(int kind)
{
    static std::map<int, QString> made;
    if (const auto found = made.find(kind); found != made.end())
        return found->second;
    // Kept to the end of the process, and removed with its files then.
    static QTemporaryDir files;
    const QString backup = files.filePath(QStringLiteral("backup.tikbak"));
    if (!made.count(0)) {
        bench::ScratchProfile profile;
        sample::SampleStoreShape shape;
        shape.sessions = 1000000;
        const QString store = sample::copySampleStore(shape, QStringLiteral("backup-check"));
        {
            bench::SharedModel model(QFileInfo(store).path(), QFileInfo(store).fileName());
            if (BackupManager::shared().createBackup(backup))
                return {};
            BackupManager::resetShared();
        }
        QFile::remove(store);
        made[0] = backup;
    }
    if (kind == 0)
        return backup;
    const QString path = files.filePath(QStringLiteral("check-%1.tikbak").arg(kind));
    QFile::remove(path);
    if (kind == 2 && !QFile::copy(backup, path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.resize(file.size() + (qint64(2) << 30)))
        return {};
    made[kind] = path;
    return path;
}

// Takes each record and drops it: the check as the restore made it before, whose records were
// also made into value objects (which makes it slower, not faster, than this).
class DroppedRecords final : public platform::KeyedUnarchiver::RecordSink
{
public:
    bool record(QVariant &&, std::size_t, std::size_t) override { return true; }
    bool open(QVariantMap &&, std::size_t, std::size_t) override { return true; }
    bool close() override { return true; }
};

// The check as it was: the file read whole (up to the size limit), then read as an archive
// whatever it held. True when it passed.
bool checkAsBefore(const QString &path)
{
    const platform::RegularFile file(path);
    if (!file.isOpen() || file.size() > BackupManager::maximumBackupFileSize)
        return false;
    const std::optional<QByteArray> data = file.readAll();
    if (!data)
        return false;
    DroppedRecords sink;
    return platform::KeyedUnarchiver::unarchiveEach(*data, sink, QLatin1StringView("children"))
            == platform::KeyedUnarchiver::EachResult::done;
}

// The check a restore makes of its file before it asks, as it was (argument 2: 0) and as it is
// (1), in the same run: of a real backup of the 1,000,000-session store (argument 1: 0; passed,
// and no slower now), of 2 GB of zeros (1) and of that backup with 2 GB of zeros after it (2),
// both refused (the goal: under a second and 64 MB). Reported: the peak resident memory the
// check adds (peak_MB) and what it read through the system (read_MB). Run one at a time for
// clean peaks (each in its own process: --benchmark_filter='BM_BackupCheck/1/0').
void BM_BackupCheck(benchmark::State &state)
{
    const int kind = int(state.range(0));
    const bool before = state.range(1) == 0;
    const QString file = checkedFile(kind);
    if (file.isEmpty()) {
        state.SkipWithError("the file was not made");
        return;
    }
    const PeakGrowth memory;
    const double readBefore = Reads::now().syscallBytes;
    bool passed = false;
    for (auto _ : state) {
        passed = before ? checkAsBefore(file) : !BackupManager::checkBackupFile(file);
        malloc_trim(0);
    }
    state.counters["peak_MB"] = memory.bytes() / 1e6;
    state.counters["read_MB"]
            = (Reads::now().syscallBytes - readBefore) / 1e6 / double(state.iterations());
    state.counters["passed"] = passed ? 1 : 0;
    if (passed != (kind == 0))
        state.SkipWithError(passed ? "a file that is no backup passed" : "the backup was refused");
}
BENCHMARK(BM_BackupCheck)
        ->ArgsProduct({{0, 1, 2}, {0, 1}})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);

// An XML backup as large as a restore reads one (64 MiB): a keyed archive whose list holds
// short strings, written once per process. Its records are no backup's, which only the last
// step of the check finds.
QString xmlCheckedFile()
{
    static QTemporaryDir files;
    static QString made;
    if (!made.isEmpty())
        return made;
    const QByteArray bytes = tikora::test::largeXmlArchive(BackupManager::maximumXmlBackupFileSize);
    QFile file(files.filePath(QStringLiteral("large.xml.tikbak")));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    made = file.fileName();
    return made;
}

// The restore's check of a 64 MiB XML backup: whole (argument 0; refused at its records), and
// cancelled once the first megabyte is read (1). Reported: how long the check went on after the
// cancel (after_cancel_ms, the goal: under a second) and the peak resident memory it adds.
void BM_BackupCheckXml(benchmark::State &state)
{
    const bool cancels = state.range(0) != 0;
    const QString file = xmlCheckedFile();
    if (file.isEmpty()) {
        state.SkipWithError("the file was not made");
        return;
    }
    const PeakGrowth memory;
    double afterCancel = 0;
    for (auto _ : state) {
        std::atomic<bool> cancel = false;
        QElapsedTimer sinceCancel;
        if (cancels) {
            platform::XmlPlistReader::onPiece() = [&] {
                if (!cancel.exchange(true))
                    sinceCancel.start();
            };
        }
        const std::optional<platform::ErrorReport> problem
                = BackupManager::checkBackupFile(file, &cancel);
        if (cancels)
            afterCancel += double(sinceCancel.nsecsElapsed()) / 1e6;
        platform::XmlPlistReader::onPiece() = {};
        if (!problem || (problem->code == BackupManager::cancelled) != cancels)
            state.SkipWithError("the check did not end as it was to");
        malloc_trim(0);
    }
    state.counters["peak_MB"] = memory.bytes() / 1e6;
    state.counters["after_cancel_ms"] = afterCancel / double(state.iterations());
}
BENCHMARK(BM_BackupCheckXml)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The launch lists the backups folder (the last backup's date, what to prune): every file there
// is checked to be a backup. 30 backups of the 100,000-session store, listed warm (argument 0)
// and with their pages dropped from the cache first (argument 1, so that what is read comes from
// the disk). Reported per listing: what was read through system calls (read_kB) and from the
// disk (disk_kB), and the page faults, against the backups' own size (backups_MB): no file is
// read whole.
void BM_BackupListingAtLaunch(benchmark::State &state)
{
    constexpr int backupCount = 30;
    const bool dropPages = state.range(0) != 0;
    bench::ScratchProfile profile;
    sample::SampleStoreShape shape;
    shape.sessions = 100000;
    const QString store = sample::copySampleStore(shape, QStringLiteral("backup-listing"));
    QStringList files;
    qint64 backupBytes = 0;
    {
        bench::SharedModel model(QFileInfo(store).path(), QFileInfo(store).fileName());
        BackupManager &backups = BackupManager::shared();
        const QDir folder(backups.backupDirectory());
        const QString first = folder.filePath(QStringLiteral("2024-07-01-00-00-00.tikbak"));
        if (backups.createBackup(first))
            state.SkipWithError("the backup was not written");
        files << first;
        for (int i = 1; i < backupCount; ++i) {
            const QString copy = folder.filePath(QStringLiteral("2024-07-%1-00-00-00.tikbak")
                                                         .arg(i + 1, 2, 10, QLatin1Char('0')));
            QFile::copy(first, copy);
            files << copy;
        }
        for (const QString &file : files)
            backupBytes += QFileInfo(file).size();
    }
    Reads total;
    for (auto _ : state) {
        state.PauseTiming();
        BackupManager::resetShared();
        if (dropPages) {
            for (const QString &file : files) {
                const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
                if (fd >= 0) {
                    fdatasync(fd);
                    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
                    ::close(fd);
                }
            }
        }
        const Reads before = Reads::now();
        state.ResumeTiming();
        const qsizetype listed = BackupManager::shared().backupFiles().size();
        state.PauseTiming();
        const Reads after = Reads::now();
        if (listed != backupCount)
            state.SkipWithError("not every backup was listed");
        total.syscallBytes += after.syscallBytes - before.syscallBytes;
        total.diskBytes += after.diskBytes - before.diskBytes;
        total.majorFaults += after.majorFaults - before.majorFaults;
        total.minorFaults += after.minorFaults - before.minorFaults;
        state.ResumeTiming();
    }
    const double iterations = double(state.iterations());
    state.counters["backups_MB"] = double(backupBytes) / 1e6;
    state.counters["read_kB"] = total.syscallBytes / iterations / 1e3;
    state.counters["disk_kB"] = total.diskBytes / iterations / 1e3;
    state.counters["major_faults"] = total.majorFaults / iterations;
    state.counters["minor_faults"] = total.minorFaults / iterations;
    BackupManager::resetShared();
}
BENCHMARK(BM_BackupListingAtLaunch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

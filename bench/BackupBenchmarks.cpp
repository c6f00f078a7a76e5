// Backups of a sample store: writing one, and restoring one into the store.
//   build/release/bench/TikoraBench --benchmark_filter=BM_Backup
// BM_BackupWrite also reports the memory that writing takes on top of the open store, against
// the store's own resident size (write_to_store_memory: the goal is below 3).
#include "BenchShapes.h"
#include "BenchProfile.h"
#include "SampleStoreGenerator.h"
#include "exchange/BackupManager.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QFile>
#include <QFileInfo>

#include <fstream>
#include <string>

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

void BM_BackupWrite(benchmark::State &state)
{
    bench::ScratchProfile profile;
    const QString store = sample::copySampleStore(shapeOf(state), QStringLiteral("backup-write"));
    malloc_trim(0);
    const std::size_t beforeOpen = bench::residentBytes();
    bench::SharedModel model(QFileInfo(store).path(), QFileInfo(store).fileName());
    malloc_trim(0);
    const std::size_t storeResident = bench::residentBytes() - beforeOpen;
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

    for (auto _ : state) {
        if (backups.createBackup(file))
            state.SkipWithError("the backup was not written");
    }
    state.counters["file_MB"] = double(QFileInfo(file).size()) / 1e6;
    BackupManager::resetShared();
}
BENCHMARK(BM_BackupWrite)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BackupRestore(benchmark::State &state)
{
    bench::ScratchProfile profile;
    const QString store
            = sample::copySampleStore(shapeOf(state), QStringLiteral("backup-restore"));
    bench::SharedModel model(QFileInfo(store).path(), QFileInfo(store).fileName());
    const QString file = profile.filePath(QStringLiteral("bench.tikbak"));
    BackupManager &backups = BackupManager::shared();
    if (backups.createBackup(file))
        state.SkipWithError("the backup was not written");
    // The restore writes a backup of what it replaces first: that is part of its time.
    for (auto _ : state) {
        if (!backups.restoreBackupFile(file))
            state.SkipWithError("the backup was not restored");
    }
    BackupManager::resetShared();
}
BENCHMARK(BM_BackupRestore)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

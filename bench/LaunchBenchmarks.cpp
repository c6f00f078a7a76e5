// The application's launch on a large store: from opening the store to the first text of the tray
// item (the launch repairs, the timer's restore, the timer window controller and the rest of the
// launch sequence), in this process. Automatic backups are on and no backup exists yet, so each
// launch has its first backup to write: what of it the main thread does after the item is up is
// reported as backup_main_ms (its snapshot) and the whole backup as backup_ms, neither timed.
//   build/release/bench/TikoraBench --benchmark_filter='BM_Launch|BM_StoreOpen/1000000'
#include "BenchProfile.h"
#include "SampleStoreGenerator.h"
#include "app/AppDelegate.h"
#include "engine/PrefsManager.h"
#include "engine/exchange/BackupManager.h"
#include "platform/Paths.h"
#include "timerwindow/StatusBarViewController.h"
#include "timerwindow/TimerWindowController.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>

#include <optional>
#include <utility>
#include <vector>

namespace {

void BM_Launch(benchmark::State &state)
{
    sample::SampleStoreShape shape;
    shape.sessions = int(state.range(0));
    bench::ScratchProfile profile;
    // The launch may repair and save: it works on a copy, named as the application names it.
    const QString storeDirectory = profile.path() + QStringLiteral("/Data");
    QDir().mkpath(storeDirectory);
    if (!QFile::copy(sample::sampleStore(shape),
                     storeDirectory + QStringLiteral("/wendro.storedata")))
        throw std::runtime_error("cannot copy the sample store");

    AppDelegate::Options options;
    options.storeDirectory = storeDirectory;
    options.interactive = false;
    options.followSleep = false;
    // No bus: the tray item's registration is not part of the launch's own work.
    options.bus = QDBusConnection(QStringLiteral("tikora-bench-no-bus"));

    PrefsManager::shared().setAutomaticBackupsEnabled(true);
    const QString backups
            = QDir(platform::paths::applicationSupportDirectory()).filePath(QStringLiteral("Backups"));
    // Until the launch's first backup is written; how long the main thread was busy with it.
    const auto awaitFirstBackup = [](double *mainMs, double *wholeMs) {
        QElapsedTimer whole;
        whole.start();
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents(); // the deferred first check: its snapshot
        *mainMs += double(turn.nsecsElapsed()) / 1e6;
        while (BackupManager::shared().isWritingBackup()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        *wholeMs += double(whole.nsecsElapsed()) / 1e6;
    };
    double backupMainMs = 0.0;
    double backupMs = 0.0;
    int backupsWritten = 0;

    const double sessions = double(state.range(0));
    {
        // Memory, once, as BM_StoreOpen measures it: the whole process's resident growth over a
        // launch. This first launch also leaves the heap as warm as BM_StoreOpen's timed opens
        // find it, so that the two compare.
        malloc_trim(0);
        const std::size_t before = bench::residentBytes();
        auto delegate = std::make_unique<AppDelegate>(options);
        delegate->applicationDidFinishLaunching();
        malloc_trim(0);
        state.counters["rss_B_per_session"] = double(bench::residentBytes() - before) / sessions;
        state.counters["rss_MB"] = double(bench::residentBytes()) / 1e6;
        double ignored = 0.0;
        awaitFirstBackup(&ignored, &ignored);
    }
    for (auto _ : state) {
        state.PauseTiming();
        QDir(backups).removeRecursively();
        state.ResumeTiming();
        auto delegate = std::make_unique<AppDelegate>(options);
        delegate->applicationDidFinishLaunching();
        const QString text = delegate->popupController()->_statusBarViewController->toolTipText();
        benchmark::DoNotOptimize(text.size());
        state.PauseTiming(); // the backup after the launch and quitting are not part of it
        awaitFirstBackup(&backupMainMs, &backupMs);
        backupsWritten += int(!QDir(backups).entryList({QStringLiteral("*.tikbak")}).isEmpty());
        delegate.reset();
        state.ResumeTiming();
    }
    const double iterations = double(state.iterations());
    state.counters["backup_main_ms"] = backupMainMs / iterations;
    state.counters["backup_ms"] = backupMs / iterations;
    state.counters["backups_written"] = double(backupsWritten) / iterations;
}
BENCHMARK(BM_Launch)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

// The application's launch on a large store: from opening the store to the first text of the tray
// item (the launch repairs, the timer's restore, the timer window controller and the rest of the
// launch sequence), in this process.
//   build/release/bench/TikoraBench --benchmark_filter='BM_Launch|BM_StoreOpen/1000000'
#include "BenchProfile.h"
#include "SampleStoreGenerator.h"
#include "app/AppDelegate.h"
#include "timerwindow/StatusBarViewController.h"
#include "timerwindow/TimerWindowController.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QDir>
#include <QFile>

#include <optional>
#include <utility>
#include <vector>

namespace {

void BM_Launch(benchmark::State &state)
{
    bench::ensureApplication();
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
    }
    for (auto _ : state) {
        auto delegate = std::make_unique<AppDelegate>(options);
        delegate->applicationDidFinishLaunching();
        const QString text = delegate->popupController()->_statusBarViewController->toolTipText();
        benchmark::DoNotOptimize(text.size());
        state.PauseTiming(); // quitting is not part of launching
        delegate.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Launch)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

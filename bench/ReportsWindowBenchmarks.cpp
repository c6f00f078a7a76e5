// One tick of the timer while the reports window shows a year of the 1M-session store as a list,
// with a session running on a task inside folders: what the window does with the tick (its
// totals, its sidebar's rows, the list's running rows) and the repaints that follow, offscreen;
// the counters tick_us and paint_us time the two apart.
//   build/release/bench/TikoraBench --benchmark_filter=BM_ReportsWindowTick
// incremental:1 is the tick as the window takes it; incremental:0 has the store hold a change
// no save has announced yet, so that every tick walks the year's sessions again and reloads the
// whole sidebar, which is what each tick cost before the running share was kept apart.
#include "BenchProfile.h"
#include "BenchShapes.h"
#include "SampleStoreGenerator.h"
#include "engine/timer/WDTimer.h"
#include "model/Folder.h"
#include "model/Task.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/store/Context.h"
#include "reports/ReportsWindowController.h"
#include "reports/RepresentationType.h"
#include "reports/TaskFilterListViewController.h"
#include "sessions/SessionListViewController.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QWidget>

#include <chrono>
#include <vector>

using platform::Date;

namespace {

void BM_ReportsWindowTick(benchmark::State &state)
{
    const bool incremental = state.range(1) != 0;
    sample::SampleStoreShape shape;
    shape.sessions = int(state.range(0));
    const QString path = sample::copySampleStore(shape, QStringLiteral("reports-tick"));
    platform::ManualClock clock(bench::referenceDate());
    bench::ScratchProfile profile;
    bench::SharedModel model(QFileInfo(path).absolutePath(), QFileInfo(path).fileName());
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setValue(ReportsWindowController::scopeTypeKey, rawValue(ReportScopeType::yearly));
    defaults.setValue(ReportsWindowController::representationTypeKey,
                      int(RepresentationType::list));

    // The task deepest in the folders, running since an hour ago.
    Task *task = nullptr;
    for (Task *candidate : model.context().fetch(platform::store::FetchRequest<Task>{}))
        if (!task || candidate->ancestors().size() > task->ancestors().size())
            task = candidate;
    WDTimer &timer = WDTimer::shared();
    timer.startSession(task, clock.now().addingTimeInterval(-3600.0), false);
    {
        ReportsWindowController window;
        window.showWindow();
        window.taskFilterList()->expandAll();
        const auto *list
                = qobject_cast<SessionListViewController *>(window.currentRepresentation());
        while (list && list->isLoading())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QApplication::processEvents();
        const QString name = task->name();
        if (!incremental)
            task->setName(name + QLatin1Char(' '));
        using Clock = std::chrono::steady_clock;
        double tickSeconds = 0.0, paintSeconds = 0.0;
        for (auto _ : state) {
            // The tick lands a second later; the window's repaints follow in the event loop.
            clock.setNow(clock.now().addingTimeInterval(1.0));
            const Clock::time_point start = Clock::now();
            timer.tick();
            const Clock::time_point ticked = Clock::now();
            QApplication::processEvents();
            tickSeconds += std::chrono::duration<double>(ticked - start).count();
            paintSeconds += std::chrono::duration<double>(Clock::now() - ticked).count();
        }
        const double n = double(state.iterations());
        state.counters["tick_us"] = tickSeconds * 1e6 / n;
        state.counters["paint_us"] = paintSeconds * 1e6 / n;
        state.counters["rows"] = double(window.taskFilterList()->listedNodes().size());
        task->setName(name);
        window.window()->close();
    }
    timer.pauseSession(clock.now(), false);
    platform::UserDefaults::resetStandard();
}
BENCHMARK(BM_ReportsWindowTick)
        ->ArgNames({"sessions", "incremental"})
        ->Args({1000000, 0})
        ->Args({1000000, 1})
        ->Unit(benchmark::kMicrosecond);

} // namespace

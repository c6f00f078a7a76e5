// The reports over the store benchmarks' generated stores: the per-node totals and the daily
// buckets of a year and of a month, computed on the object graph, beside SQLite asked for the
// per-task clipped sums of the same period through its index on begin.
//   build/release/bench/TikoraBench --benchmark_filter='BM_(Sqlite)?Report'
// and the chart of a year by day: --benchmark_filter=BM_ChartYearDaily
#include "BenchProfile.h"
#include "BenchShapes.h"
#include "SampleStoreGenerator.h"
#include "engine/reports/ReportHelper.h"
#include "engine/reports/ReportSnapshot.h"
#include "engine/reports/ReportSummary.h"
#include "model/DataProvider.h"
#include "model/WendroModel.h"
#include "platform/UserDefaults.h"
#include "platform/store/Store.h"
#include "reports/ReportChartViewController.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QImage>
#include <QFile>
#include <QTimeZone>

#include <chrono>
#include <map>

using namespace platform::store;

using bench::shapeOf;
using bench::referenceDate;

namespace {

// The open sample store, installed as the shared data provider for the reports.
platform::store::Context &reportStore(const sample::SampleStoreShape &shape)
{
    return sample::openSampleStore(shape).mainContext();
}

void runReport(benchmark::State &state, ReportScopeType type)
{
    bench::ScratchProfile profile; // the scope reads the user defaults
    platform::UserDefaults::resetStandard();
    Context &context = reportStore(shapeOf(state));
    std::unique_ptr<DataProvider> previous
            = DataProvider::setShared(std::make_unique<DataProvider>(context));
    const ReportScopePtr scope = ReportScope::period(referenceDate(), type);
    std::size_t nodes = 0, buckets = 0;
    for (auto _ : state) {
        const ReportSummary summary(scope);
        const std::vector<SessionSet> sets
                = ReportHelper::sessionSets(*scope, ReportChartGranularity::daily, true);
        nodes += summary.nodesReport().size();
        buckets += sets.size();
        benchmark::DoNotOptimize(sets.data());
    }
    state.counters["nodes"] = double(nodes) / double(state.iterations());
    state.counters["buckets"] = double(buckets) / double(state.iterations());
    DataProvider::setShared(std::move(previous));
    platform::UserDefaults::resetStandard();
}

void BM_ReportYear(benchmark::State &state)
{
    runReport(state, ReportScopeType::yearly);
}
BENCHMARK(BM_ReportYear)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_ReportMonth(benchmark::State &state)
{
    runReport(state, ReportScopeType::monthly);
}
BENCHMARK(BM_ReportMonth)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// The baseline: SQLite sums each task's seconds inside the period, sessions that cross a bound
// clipped to it, walking an index on begin. The walk starts one longest session before the
// period (read once, outside the timing), as a query that must find the crossing sessions would.
// The store keeps no SQL index on begin (its fetches by date are answered from memory): the
// baseline makes one on a copy of the sample store, outside the timing.
void runSqliteReport(benchmark::State &state, ReportScopeType type)
{
    bench::ScratchProfile profile;
    platform::UserDefaults::resetStandard();
    const ReportScopePtr scope = ReportScope::period(referenceDate(), type);
    const double from = scope->from().secondsSince1970();
    const double rangeEnd = scope->to().secondsSince1970() + 1.0;
    SQLite::Database db(
            QFile::encodeName(sample::copySampleStore(shapeOf(state), QStringLiteral("sqlite")))
                    .toStdString(),
            SQLite::OPEN_READWRITE | SQLite::OPEN_NOMUTEX);
    db.exec("CREATE INDEX Session_begin ON Session (\"begin\")");
    const double longest
            = db.execAndGet("SELECT MAX(\"end\" - \"begin\") FROM Session").getDouble();
    SQLite::Statement query(db, "SELECT task, SUM(MIN(\"end\", ?2) - MAX(\"begin\", ?1)) "
                                "FROM Session INDEXED BY Session_begin "
                                "WHERE \"begin\" >= ?3 AND \"begin\" < ?2 AND \"end\" >= ?1 "
                                "AND task IS NOT NULL GROUP BY task");
    std::size_t tasks = 0;
    for (auto _ : state) {
        query.reset();
        query.bind(1, from);
        query.bind(2, rangeEnd);
        query.bind(3, from - longest);
        double total = 0.0;
        while (query.executeStep()) {
            total += query.getColumn(1).getDouble();
            ++tasks;
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["nodes"] = double(tasks) / double(state.iterations());
    platform::UserDefaults::resetStandard();
}

void BM_SqliteReportYear(benchmark::State &state)
{
    runSqliteReport(state, ReportScopeType::yearly);
}
BENCHMARK(BM_SqliteReportYear)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_SqliteReportMonth(benchmark::State &state)
{
    runSqliteReport(state, ReportScopeType::monthly);
}
BENCHMARK(BM_SqliteReportMonth)->Arg(1000000)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// The chart of a year by day on the 1M-session store: the buckets cut as a load cuts them (the
// snapshot on the main thread, the groups from it), and one paint of its 365 bars offscreen at
// the reports window's size. Both are timed apart: the counters buckets_ms and paint_ms.
void BM_ChartYearDaily(benchmark::State &state)
{
    bench::ScratchProfile profile;
    platform::UserDefaults::resetStandard();
    platform::UserDefaults::standard().setValue(ReportChartViewController::granularityKey, 0);
    Context &context = reportStore(shapeOf(state));
    std::unique_ptr<DataProvider> previous
            = DataProvider::setShared(std::make_unique<DataProvider>(context));
    const ReportScopePtr scope = ReportScope::period(referenceDate(), ReportScopeType::yearly);

    ReportChartViewController chart(scope);
    chart.resize(765, 480);
    chart.show();
    while (chart.isLoading())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    QImage image(chart.chartView()->size(), QImage::Format_ARGB32_Premultiplied);

    using Clock = std::chrono::steady_clock;
    double bucketSeconds = 0.0, paintSeconds = 0.0;
    std::size_t bars = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const std::vector<SessionSet> sets
                = ReportSnapshot::take(*scope, ReportChartGranularity::daily).sessionSets(true);
        const Clock::time_point cut = Clock::now();
        image.fill(Qt::transparent);
        chart.chartView()->render(&image);
        const Clock::time_point painted = Clock::now();
        bucketSeconds += std::chrono::duration<double>(cut - start).count();
        paintSeconds += std::chrono::duration<double>(painted - cut).count();
        bars += sets.size();
        benchmark::DoNotOptimize(image.constBits());
    }
    const double n = double(state.iterations());
    state.counters["buckets_ms"] = bucketSeconds * 1000.0 / n;
    state.counters["paint_ms"] = paintSeconds * 1000.0 / n;
    state.counters["bars"] = double(bars) / n;
    chart.hide();
    DataProvider::setShared(std::move(previous));
    platform::UserDefaults::resetStandard();
}
BENCHMARK(BM_ChartYearDaily)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

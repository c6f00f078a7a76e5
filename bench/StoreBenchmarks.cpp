// Benchmarks of the object store on sample stores of the application's shape: sessions spread
// over 200 tasks in 30 folders.
//   build/release/bench/TikoraBench --benchmark_filter=BM_Store
#include "BenchShapes.h"
#include "BenchProfile.h"
#include "SampleStoreGenerator.h"
#include "model/DataProvider.h"
#include "model/Folder.h"
#include "model/Session.h"
#include "model/Task.h"
#include "model/WendroModel.h"
#include "platform/store/Store.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <QFile>

#include <map>
#include <string>

using namespace platform::store;

using bench::shapeOf;

namespace {

std::unique_ptr<Store> openStore(const QString &path)
{
    Error error;
    std::unique_ptr<Store> store = Store::open(path, wendroModel(), &error);
    if (!store)
        throw std::runtime_error(error.message.toStdString());
    return store;
}

void BM_StoreOpen(benchmark::State &state)
{
    // A copy: the benchmarks that read keep the sample store itself open.
    const QString path = sample::copySampleStore(shapeOf(state), QStringLiteral("open"));
    const double sessions = double(state.range(0));
    {
        // Memory, once. The graph: objects (in the context's arena), id tables, indexes and
        // to-many lists, as the context counts them; and the process's resident growth over
        // the open less what SQLite holds (its page cache).
        malloc_trim(0);
        const std::size_t rssBefore = bench::residentBytes();
        const std::int64_t sqliteBefore = sqlite3_memory_used();
        std::unique_ptr<Store> store = openStore(path);
        malloc_trim(0);
        const double sqliteBytes = double(sqlite3_memory_used() - sqliteBefore);
        state.counters["graph_B_per_session"]
                = double(store->mainContext().memoryUsage()) / sessions;
        state.counters["rss_B_per_session"]
                = (double(bench::residentBytes() - rssBefore) - sqliteBytes) / sessions;
        state.counters["sqlite_MB"] = sqliteBytes / 1e6;
    }
    for (auto _ : state) {
        std::unique_ptr<Store> store = openStore(path);
        benchmark::DoNotOptimize(store->mainContext().registeredObjectCount());
        state.PauseTiming(); // closing is not part of opening
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StoreOpen)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The baseline: the same rows read from SQLite into plain structs.
void BM_StoreReadRowsRaw(benchmark::State &state)
{
    const QString path = sample::sampleStore(shapeOf(state));
    struct Row
    {
        std::int64_t pk;
        double begin, end, originalEnd, confirmed, billedDate, billedSectionDate;
        std::string notes;
        int roundingTo, roundingMethod, autotracked, billableState, billableHasPaid;
        double hourlyRate;
        int hasIntegrated;
        double revenue;
        std::int64_t task;
    };
    for (auto _ : state) {
        SQLite::Database db(QFile::encodeName(path).toStdString(),
                            SQLite::OPEN_READONLY | SQLite::OPEN_NOMUTEX);
        db.exec("PRAGMA mmap_size = 4294967296");
        sqlite3_stmt *raw = nullptr;
        sqlite3_prepare_v2(db.getHandle(),
                           "SELECT pk, \"begin\", \"end\", originalEnd, confirmedDuration, "
                           "billedDate, billedSectionDate, notes, roundingTo, roundingMethod, "
                           "autotracked, billableState, billableHasPaid, hourlyRate, "
                           "hasIntegrated, revenue, task FROM Session ORDER BY pk",
                           -1, &raw, nullptr);
        // With a non-zero second argument the rows are read into one reused struct: SQLite's
        // own cost, without the memory for the results.
        const bool keep = state.range(1) == 0;
        std::vector<Row> rows;
        if (keep)
            rows.reserve(std::size_t(state.range(0)));
        Row r;
        while (sqlite3_step(raw) == SQLITE_ROW) {
            r.pk = sqlite3_column_int64(raw, 0);
            r.begin = sqlite3_column_double(raw, 1);
            r.end = sqlite3_column_double(raw, 2);
            r.originalEnd = sqlite3_column_double(raw, 3);
            r.confirmed = sqlite3_column_double(raw, 4);
            r.billedDate = sqlite3_column_double(raw, 5);
            r.billedSectionDate = sqlite3_column_double(raw, 6);
            const auto *text = sqlite3_column_text(raw, 7);
            r.notes = text ? reinterpret_cast<const char *>(text) : "";
            r.roundingTo = sqlite3_column_int(raw, 8);
            r.roundingMethod = sqlite3_column_int(raw, 9);
            r.autotracked = sqlite3_column_int(raw, 10);
            r.billableState = sqlite3_column_int(raw, 11);
            r.billableHasPaid = sqlite3_column_int(raw, 12);
            r.hourlyRate = sqlite3_column_double(raw, 13);
            r.hasIntegrated = sqlite3_column_int(raw, 14);
            r.revenue = sqlite3_column_double(raw, 15);
            r.task = sqlite3_column_int64(raw, 16);
            if (keep)
                rows.push_back(r);
        }
        sqlite3_finalize(raw);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_StoreReadRowsRaw)
        ->Args({100000, 0})
        ->Args({1000000, 0})
        ->Args({100000, 1})
        ->Args({1000000, 1})
        ->Unit(benchmark::kMillisecond);

void BM_StoreFetchRange(benchmark::State &state)
{
    const sample::SampleStoreShape shape = shapeOf(state);
    Context &context = sample::openSampleStore(shape).mainContext();
    const double start = sample::sampleStoreStart();
    const double months = sample::sampleStoreSpan(shape) / (30 * 86400.0);
    std::size_t found = 0;
    int month = 0;
    for (auto _ : state) {
        FetchRequest<Session> request;
        const double from = start + (month++ % int(months)) * 30 * 86400.0;
        request.range = KeyRange{"begin", from, from + 30 * 86400.0 - 1};
        request.sortDescriptors = {SortDescriptor<Session>::by(&Session::begin)};
        const auto sessions = context.fetch(request);
        found += sessions.size();
        benchmark::DoNotOptimize(sessions.data());
    }
    state.counters["sessions_per_fetch"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_StoreFetchRange)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// The reports' query through the data provider: the sessions that meet a month, of the tasks of
// one folder (the report's task filter). Sessions that begin before the month and reach into it
// count too, so this also walks the begin index's reach of the ends. Compare with
// BM_StoreFetchRange, which walks the same month without the provider.
void BM_SessionsInRange(benchmark::State &state)
{
    const sample::SampleStoreShape shape = shapeOf(state);
    Context &context = sample::openSampleStore(shape).mainContext();
    DataProvider provider(context);
    FetchRequest<Folder> folders;
    folders.sortDescriptors = {SortDescriptor<Folder>::by(&Folder::name)};
    folders.predicate = [](const Folder &f) { return f.name() == QStringLiteral("Folder 1"); };
    const std::vector<Task *> tasks = context.fetch(folders).at(0)->allTasks();
    const std::vector<const Task *> filter(tasks.begin(), tasks.end());
    const double start = sample::sampleStoreStart();
    const double months = sample::sampleStoreSpan(shape) / (30 * 86400.0);
    std::size_t found = 0;
    int month = 0;
    for (auto _ : state) {
        const double from = start + (month++ % int(months)) * 30 * 86400.0;
        const auto sessions = provider.sessionsInRange(platform::Date(from),
                                                       platform::Date(from + 30 * 86400.0 - 1),
                                                       filter, {}, false, 0);
        found += sessions.size();
        benchmark::DoNotOptimize(sessions.data());
    }
    state.counters["tasks"] = double(filter.size());
    state.counters["sessions_per_fetch"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_SessionsInRange)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_StoreSaveOne(benchmark::State &state)
{
    const sample::SampleStoreShape shape = shapeOf(state);
    std::unique_ptr<Store> store
            = openStore(sample::copySampleStore(shape, QStringLiteral("save")));
    Context &context = store->mainContext();
    FetchRequest<Session> request;
    request.range = KeyRange{"begin", sample::sampleStoreStart(),
                             sample::sampleStoreStart() + 86400.0 * 365};
    const auto sessions = context.fetch(request);
    std::size_t i = 0;
    for (auto _ : state) {
        // One session changes its notes and its begin (which moves it in the begin index).
        Session *s = sessions[i++ % sessions.size()];
        s->setNotes(QStringLiteral("edited %1").arg(i));
        s->setBegin(s->begin()->addingTimeInterval(i % 2 ? 1.0 : -1.0));
        if (context.save())
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_StoreSaveOne)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

// Keyed archives of a backup-sized tree: a dictionary holding one dictionary per session.
//   build/release/bench/TikoraBench --benchmark_filter=BM_KeyedArchive
#include "platform/Date.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <benchmark/benchmark.h>

#include <QUrl>

namespace {

// Builds a tree of session dictionaries with mixed value types and times turning it into a keyed
// archive, reading it back, or both. The tree is made before the timed loop, and the benchmark's
// argument is its number of sessions. Items processed are sessions, so the reported rate is
// sessions per second and can be compared across sizes.
QVariant backupTree(int sessions)
{
    QVariantList list;
    const auto start = platform::Date::fromSecondsSinceReferenceDate(731374215.25);
    for (int i = 0; i < sessions; ++i) {
        const auto begin = start.addingTimeInterval(i * 3600.0);
        // Sessions start an hour apart and last 1800.5 seconds, so both dates carry a fraction of
        // a second. Project names repeat after 40 sessions and the second tag after 5, while notes
        // and URLs differ in every session.
        list.append(QVariantMap{
                {QStringLiteral("begin"), QVariant::fromValue(begin)},
                {QStringLiteral("end"), QVariant::fromValue(begin.addingTimeInterval(1800.5))},
                {QStringLiteral("note"), QStringLiteral("Session %1: review and notes").arg(i)},
                {QStringLiteral("project"), QStringLiteral("Project %1").arg(i % 40)},
                {QStringLiteral("billable"), i % 3 != 0},
                {QStringLiteral("rate"), 95.5},
                {QStringLiteral("identifier"), qlonglong(i) * 1000003},
                {QStringLiteral("uri"),
                 QUrl(QStringLiteral(
                              "x-coredata://6a2b5c3d-0000-4000-8000-123456789abc/Session/p%1")
                              .arg(i + 1))},
                {QStringLiteral("tags"),
                 QVariantList{QStringLiteral("client"), QStringLiteral("tag %1").arg(i % 5)}},
                {QStringLiteral("parent"), i % 4 == 0 ? QVariant() : QVariant(qlonglong(i - 1))},
        });
    }
    return QVariantMap{{QStringLiteral("version"), qlonglong(3)},
                       {QStringLiteral("sessions"), list}};
}

void BM_KeyedArchiveRoundTrip(benchmark::State &state)
{
    const QVariant tree = backupTree(int(state.range(0)));
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray archive = platform::KeyedArchiver::archivedData(tree);
        auto read = platform::KeyedUnarchiver::unarchive(archive);
        if (!read)
            state.SkipWithError("the archive did not read back");
        benchmark::DoNotOptimize(read);
        // The size of the last archive, not a sum over the passes.
        bytes = archive.size();
    }
    state.counters["archiveBytes"] = double(bytes);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_KeyedArchiveRoundTrip)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_KeyedArchiveWrite(benchmark::State &state)
{
    const QVariant tree = backupTree(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::KeyedArchiver::archivedData(tree));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Each size doubles the one before, so a steady rate per session means the cost of writing grows
// linearly.
BENCHMARK(BM_KeyedArchiveWrite)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_KeyedArchiveRead(benchmark::State &state)
{
    // Archived once ahead of the loop, so that only the reading is timed.
    const QByteArray archive
            = platform::KeyedArchiver::archivedData(backupTree(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::KeyedUnarchiver::unarchive(archive));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_KeyedArchiveRead)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

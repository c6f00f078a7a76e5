// CSV export of a sample store's sessions.
//   build/release/bench/TikoraBench --benchmark_filter=BM_Csv
#include "BenchProfile.h"
#include "SampleStoreGenerator.h"
#include "exchange/CSVExporter.h"
#include "model/DataProvider.h"
#include "platform/Clock.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>

namespace {

sample::SampleStoreShape shapeOf(const benchmark::State &state)
{
    sample::SampleStoreShape shape;
    shape.sessions = int(state.range(0));
    return shape;
}

// Writing every session of the store into a file, as the export does once the file is chosen.
void BM_CsvExport(benchmark::State &state)
{
    bench::ScratchProfile profile;
    const QString store = sample::copySampleStore(shapeOf(state), QStringLiteral("csv-export"));
    bench::SharedModel model(QFileInfo(store).path(), QFileInfo(store).fileName());
    const std::vector<Session *> sessions = DataProvider::shared()->allSessions();
    const QString path = profile.filePath(QStringLiteral("export.csv"));
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            state.SkipWithError("the file cannot be opened");
            break;
        }
        CSVExporter exporter;
        if (exporter.write(sessions, file, platform::Clock::current().now())
            != CSVExporter::WriteResult::written)
            state.SkipWithError("the file was not written");
    }
    state.counters["sessions"] = double(sessions.size());
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
}
BENCHMARK(BM_CsvExport)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

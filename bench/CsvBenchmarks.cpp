// CSV export of a sample store's sessions, and the import of such a file: reading, checking and
// converting its rows, then merging and saving them (against BM_BackupRestore in the same run).
//   build/release/bench/TikoraBench --benchmark_filter='BM_Csv|BM_BackupRestore'
#include "BenchProfile.h"
#include "BenchShapes.h"
#include "SampleStoreGenerator.h"
#include "engine/exchange/CSVExporter.h"
#include "engine/exchange/CSVImporter.h"
#include "engine/exchange/ColumnMappingRecognizer.h"
#include "engine/exchange/CsvReader.h"
#include "engine/exchange/NodesImporter.h"
#include "model/DataProvider.h"
#include "model/NodeVO.h"
#include "platform/Clock.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>

using bench::shapeOf;

namespace {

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

// The export of the sample store, written once per process.
QString exportedFile(const benchmark::State &state, bench::ScratchProfile &profile)
{
    const QString store = sample::copySampleStore(shapeOf(state), QStringLiteral("csv-import"));
    bench::SharedModel model(QFileInfo(store).path(), QFileInfo(store).fileName());
    const QString path = profile.filePath(QStringLiteral("import.csv"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        CSVExporter exporter;
        exporter.write(DataProvider::shared()->allSessions(), file,
                       platform::Clock::current().now());
    }
    return path;
}

// Reading, checking every cell of the recognised columns, and converting every row but the
// header, as the import window and its Import button do.
void BM_CsvImport(benchmark::State &state)
{
    bench::ScratchProfile profile;
    const QString path = exportedFile(state, profile);
    const QString store = sample::copySampleStore(shapeOf(state), QStringLiteral("csv-import"));
    bench::SharedModel model(QFileInfo(store).path(), QFileInfo(store).fileName());
    std::size_t rows = 0;
    for (auto _ : state) {
        CsvReader::Result read = CsvReader::readFile(path, QLatin1Char(';'));
        if (read.error || read.rows.empty()) {
            state.SkipWithError("the file was not read");
            break;
        }
        const QList<DataMappingType> mapping = ColumnMappingRecognizer()
                                                       .recognize(read.rows.front())
                                                       .value_or(QList<DataMappingType>{});
        CSVImporter importer;
        int invalid = 0;
        for (qsizetype c = 0; c < mapping.size(); ++c) {
            if (dataMappingType::isUncheckedType(mapping[c]))
                continue;
            for (std::size_t r = 1; r < read.rows.size(); ++r)
                invalid += importer.isValid(read.rows[r].value(c), mapping[c]) ? 0 : 1;
        }
        for (std::size_t r = 1; r < read.rows.size(); ++r) {
            if (importer.importRow(read.rows[r], mapping)) {
                state.SkipWithError("a row was not converted");
                break;
            }
        }
        if (invalid != 0)
            state.SkipWithError("cells of the export were found invalid");
        rows = read.rows.size() - 1;
        benchmark::DoNotOptimize(importer.nodes.data());
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_CsvImport)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Merging the converted rows into the store in place of its data, after a backup, and saving:
// the same work as a restore of a backup of the same data.
void BM_CsvImportMerge(benchmark::State &state)
{
    bench::ScratchProfile profile;
    const QString path = exportedFile(state, profile);
    const QString store = sample::copySampleStore(shapeOf(state), QStringLiteral("csv-merge"));
    bench::SharedModel model(QFileInfo(store).path(), QFileInfo(store).fileName());
    CsvReader::Result read = CsvReader::readFile(path, QLatin1Char(';'));
    const QList<DataMappingType> mapping = ColumnMappingRecognizer()
                                                   .recognize(read.rows.front())
                                                   .value_or(QList<DataMappingType>{});
    for (auto _ : state) {
        state.PauseTiming();
        CSVImporter importer;
        for (std::size_t r = 1; r < read.rows.size(); ++r)
            importer.importRow(read.rows[r], mapping);
        state.ResumeTiming();
        if (NodesImporter().importNodes(importer.nodes, true, true))
            state.SkipWithError("the import was not saved");
    }
}
BENCHMARK(BM_CsvImportMerge)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A file of as many distinct tasks as rows, half at the root and half in one folder: converting
// the rows and merging them into the store, where every task is matched against its siblings.
// The time per row stays the same from one size to the next.
void BM_CsvImportDistinctTasks(benchmark::State &state)
{
    bench::ScratchProfile profile;
    bench::SharedModel model(profile.path(), QStringLiteral("distinct.storedata"));
    const int count = int(state.range(0));
    const QList<DataMappingType> mapping{DataMappingType::beginTimestamp,
                                         DataMappingType::endTimestamp, DataMappingType::folder,
                                         DataMappingType::task};
    std::vector<QStringList> rows;
    rows.reserve(size_t(count));
    for (int r = 0; r < count; ++r)
        rows.push_back({QString::number(1700000000 + 60 * r), QString::number(1700000030 + 60 * r),
                        r % 2 ? QStringLiteral("Clients") : QString(),
                        QStringLiteral("Task %1").arg(r)});
    for (auto _ : state) {
        CSVImporter importer;
        for (const QStringList &row : rows) {
            if (importer.importRow(row, mapping)) {
                state.SkipWithError("a row was not converted");
                break;
            }
        }
        if (NodesImporter().importNodes(importer.nodes, true, false))
            state.SkipWithError("the import was not saved");
    }
    state.counters["rows"] = double(count);
    state.counters["us_per_row"] = benchmark::Counter(double(count),
                                                      benchmark::Counter::kIsIterationInvariantRate
                                                              | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CsvImportDistinctTasks)
        ->Arg(5000)
        ->Arg(20000)
        ->Arg(80000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);

} // namespace

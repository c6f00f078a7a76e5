#pragma once

#include <QString>

namespace platform::store {
class Store;
} // namespace platform::store

namespace sample {

// The shape of a generated sample store: sessions spread evenly over tasks (in folders, some
// nested) from 2014 on, ten minutes to three hours each, in time order like tracked work.
struct SampleStoreShape
{
    int sessions = 100000;
    int tasks = 200;
    int folders = 30;
};

// Writes a new store of the application's model with that shape at `path` (replacing any file
// there).
void generateSampleStore(const QString &path, const SampleStoreShape &shape);

// A store of that shape in the benchmark cache folder ($TIKORA_BENCH_CACHE, else
// <temp>/tikora-bench), generated the first time it is asked for. Benchmarks that change it
// work on a copy (copySampleStore).
QString sampleStore(const SampleStoreShape &shape);
QString copySampleStore(const SampleStoreShape &shape, const QString &suffix);
// That store, opened the first time it is asked for and kept open to the end of the process,
// for the benchmarks that only read it: a store is opened once per process (a second open is
// refused), so every benchmark that opens the sample store itself shares this one, whatever
// ran before it. Benchmarks that time an open work on a copy.
platform::store::Store &openSampleStore(const SampleStoreShape &shape);

// The first day of the generated sessions and the seconds they span.
double sampleStoreStart();
double sampleStoreSpan(const SampleStoreShape &shape);

} // namespace sample

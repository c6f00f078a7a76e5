#pragma once

#include <QString>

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

// The first day of the generated sessions and the seconds they span.
double sampleStoreStart();
double sampleStoreSpan(const SampleStoreShape &shape);

} // namespace sample

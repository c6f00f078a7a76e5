// The one main of TikoraBench; every other file here only registers benchmarks.
#include "BenchProfile.h"

#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // What every benchmark needs, before the first one runs (BenchProfile.h).
    bench::makeApplication(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

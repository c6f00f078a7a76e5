// One read of the front application's identifier and title from the X server, as the activity
// service makes it. Needs an X display with an EWMH window manager and a window in front.
#include "activityservice/X11Workspace.h"

#include <benchmark/benchmark.h>

static void BM_TrackerRead(benchmark::State &state)
{
    activityservice::X11Workspace workspace;
    if (workspace.status() != ActivityServiceStatus::available || !workspace.readFront()) {
        state.SkipWithError("needs an X display with an EWMH window manager and a window in "
                            "front (DISPLAY)");
        return;
    }
    for (auto _ : state) {
        auto front = workspace.readFront();
        benchmark::DoNotOptimize(front);
    }
}
BENCHMARK(BM_TrackerRead)->Unit(benchmark::kMicrosecond);

// The tray item's update once a second while a session runs: the timer's tick, the label values
// of the display mode (today's total summed from the store in the modes that show it), the
// label and tool tip sent over D-Bus, the icon drawn again when its look changed. And the same
// second at rest, which should cost next to nothing.
//   build/release/bench/TikoraBench --benchmark_filter=BM_StatusItem
#include "BenchProfile.h"
#include "SampleStoreGenerator.h"
#include "engine/PrefsManager.h"
#include "engine/timer/WDTimer.h"
#include "model/Task.h"
#include "platform/Clock.h"
#include "platform/store/Context.h"
#include "timerwindow/StatusBarViewController.h"

#include <benchmark/benchmark.h>

#include <QDBusConnection>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using platform::Date;

namespace {

// A bus of the benchmark's own, so that the item's signals really go out.
class BenchBus
{
public:
    BenchBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1"),
                        QStringLiteral("--address=unix:dir=") + m_dir.path()});
        m_daemon.waitForReadyRead(10000);
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~BenchBus()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("bench"));
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    QDBusConnection connection()
    {
        return QDBusConnection::connectToBus(m_address, QStringLiteral("bench"));
    }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

// The store, the settings in a scratch profile, the shared instances as at launch.
class ItemBench
{
public:
    explicit ItemBench(const QString &storePath)
        : m_model(QFileInfo(storePath).absolutePath(), QFileInfo(storePath).fileName())
    { }

    platform::store::Context &context() { return m_model.context(); }

private:
    bench::ScratchProfile m_profile;
    bench::SharedModel m_model;
};

// One second of a running session in display mode `range(1)` with seconds shown, on a store of
// `range(0)` sessions, on a day that holds some of them. Every 60th second also draws the icon
// anew (it reads "H:MM").
void BM_StatusItemTick(benchmark::State &state)
{
    sample::SampleStoreShape shape;
    shape.sessions = int(state.range(0));
    const QString path = sample::copySampleStore(shape, QStringLiteral("statusitem"));
    const Date day(sample::sampleStoreStart() + sample::sampleStoreSpan(shape) - 86400.0 * 2);
    platform::ManualClock clock(day);
    ItemBench bench(path);
    BenchBus bus;
    PrefsManager::shared().setStatusBarLabelMode(int(state.range(1)));
    PrefsManager::shared().setStatusBarLabelShowSeconds(true);
    PrefsManager::shared().setStatusBarIconShowsDuration(true);
    const std::vector<Task *> tasks = bench.context().fetch(platform::store::FetchRequest<Task>{});
    StatusBarViewController controller(bus.connection());
    WDTimer::shared().startSession(tasks.front(), clock.now(), false);
    for (auto _ : state)
        clock.advance(1.0);
    benchmark::DoNotOptimize(controller.labelText());
    WDTimer::shared().pauseSession(clock.now(), false);
}
BENCHMARK(BM_StatusItemTick)
        ->Args({100000, 0})
        ->Args({100000, 2})
        ->Args({100000, 6})
        ->Args({1000000, 5})
        ->Unit(benchmark::kMicrosecond);

// One second with the timer paused: nothing to do.
void BM_StatusItemAtRest(benchmark::State &state)
{
    sample::SampleStoreShape shape;
    const QString path = sample::copySampleStore(shape, QStringLiteral("statusitem"));
    platform::ManualClock clock(Date(sample::sampleStoreStart() + sample::sampleStoreSpan(shape)));
    ItemBench bench(path);
    BenchBus bus;
    PrefsManager::shared().setStatusBarLabelMode(2);
    StatusBarViewController controller(bus.connection());
    for (auto _ : state)
        clock.advance(1.0);
}
BENCHMARK(BM_StatusItemAtRest)->Unit(benchmark::kMicrosecond);

} // namespace

// One re-evaluation of the auto-tracking monitor, as every state update of the activity service
// runs it: 200 tasks with rule sets of five rules each (an application, a window title, a web
// site, a file with focus and a folder) against 30 running applications, ten of whose windows
// match a task. The matches already wait on their start timers, as they do while updates stream
// in; the application identifiers the rules name are read from their kept answers.
//   build/release/bench/TikoraBench --benchmark_filter=BM_Reevaluate
#include "BenchProfile.h"
#include "engine/autotracking/AutoTrackingMonitor.h"
#include "model/CoreDataManager.h"
#include "model/Rule.h"
#include "model/RuleSet.h"
#include "model/Task.h"
#include "platform/Clock.h"
#include "platform/store/Context.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr int taskCount = 200;
constexpr int runningApplications = 30;
constexpr int matchingTasks = 10;

// The states of the running applications, held still.
class StillSource : public ActivitySource
{
public:
    bool connected() const override { return true; }
    void setDelegate(WendroActivityClientDelegate *) override { }
    const QHash<QString, AppState> &apps() const override { return m_apps; }
    const std::optional<QString> &frontAppBundleId() const override { return m_front; }
    void connect() override { }
    void disconnect() override { }
    void startMonitoring() override { }
    void stopMonitoring() override { }

    QHash<QString, AppState> m_apps;
    std::optional<QString> m_front;
};

// A scratch profile with the store, the shared instances as at launch, and the monitor.
class MonitorSample
{
public:
    MonitorSample() : m_model(m_profile.path(), QStringLiteral("bench.storedata"))
    {
        const QString applications = m_profile.filePath(QStringLiteral("applications"));
        QDir().mkpath(applications);
        QStringList entries;
        for (int i = 0; i < runningApplications; ++i) {
            const QString path = applications + QStringLiteral("/org.example.App%1.desktop").arg(i);
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write("[Desktop Entry]\nType=Application\nName=App\nExec=app\n");
            entries.append(path);
        }

        fillStore(entries);
        fillApplications();

        auto source = std::make_unique<StillSource>();
        source->m_apps = m_apps;
        source->m_front = m_front;
        m_monitor = std::make_unique<AutoTrackingMonitor>(std::move(source), nullptr);
        m_monitor->start();
        m_monitor->reevaluate(); // the matches are found and wait from here on
    }

    ~MonitorSample() { m_monitor.reset(); }

    AutoTrackingMonitor &monitor() { return *m_monitor; }

private:
    void fillStore(const QStringList &entries)
    {
        platform::store::Context &context = m_model.context();
        for (int i = 0; i < taskCount; ++i) {
            auto *task = context.insert<Task>();
            task->setName(QStringLiteral("Task %1").arg(i));
            auto *set = context.insert<RuleSet>();
            set->setActive(true);
            set->setStartTypeIndex(static_cast<std::int16_t>(RuleStartType::startAutomatically));
            set->setStartDelayIndex(static_cast<std::int16_t>(1 + i % 4));
            set->setPauseTypeIndex(static_cast<std::int16_t>(RulePauseType::pauseAutomatically));
            set->setTask(task);
            const QString n = QString::number(i);
            auto add = [&](RuleType type, std::int16_t relation, bool focus) {
                auto *rule = context.insert<Rule>();
                rule->setActive(true);
                rule->setTypeValue(static_cast<std::int16_t>(type));
                rule->setRelationValue(relation);
                rule->setWindowInFocus(focus);
                rule->setSet(set);
                return rule;
            };
            // The application rules name installed applications that run in front of none.
            add(RuleType::applicationLaunched, 0, true)
                    ->setApplicationPath(entries.at(i % entries.size()));
            add(RuleType::windowTitle, 1, false)->setText(QStringLiteral("Quarterly Report ") + n);
            add(RuleType::website, 2, false)
                    ->setWebsiteUrl(QStringLiteral("https://www.Example.com/projects/") + n);
            add(RuleType::fileOpened, 0, true)
                    ->setFilePath(QStringLiteral("/home/user/Documents/notes-") + n
                                  + QStringLiteral(".txt"));
            add(RuleType::folderOpened, 0, false)
                    ->setFilePath(QStringLiteral("/home/user/Projects/Project ") + n);
        }
        m_model.manager().saveChanges();
    }

    void fillApplications()
    {
        // One browser in front, and the other programs.
        for (int i = 0; i < runningApplications - 1; ++i) {
            AppState state(QStringLiteral("org.example.Running%1").arg(i));
            // Titles that differ from every rule's, but for the first ten, which match a task.
            const QString title = i < matchingTasks
                    ? QStringLiteral("Quarterly Report %1 (draft)").arg(i * 20 + 1)
                    : QStringLiteral("Window %1 of an unrelated program").arg(i);
            state.frontWindowTitle = title;
            state.windowTitles = {title, QStringLiteral("Another window")};
            state.docs = {QStringLiteral("/home/user/Elsewhere/file-%1.txt").arg(i)};
            state.frontDoc = state.docs.front();
            m_apps.insert(state.bundleId, state);
        }
        AppState browser(QStringLiteral("firefox-esr"));
        browser.type = AppType::browser;
        browser.frontUrl = QUrl(QStringLiteral("https://www.example.com/projects/overview"));
        browser.frontWindowTitle = QStringLiteral("Projects overview — Mozilla Firefox");
        browser.windowTitles = {*browser.frontWindowTitle};
        m_apps.insert(browser.bundleId, browser);
        m_front = browser.bundleId;
    }

    bench::ScratchProfile m_profile;
    platform::ManualClock m_clock;
    bench::SharedModel m_model;
    QHash<QString, AppState> m_apps;
    std::optional<QString> m_front;
    std::unique_ptr<AutoTrackingMonitor> m_monitor;
};

void BM_Reevaluate(benchmark::State &state)
{
    MonitorSample sample;
    for (auto _ : state)
        sample.monitor().reevaluate();
    state.counters["matches"] = double(sample.monitor().matches().size());
}
BENCHMARK(BM_Reevaluate)->Unit(benchmark::kMicrosecond);

} // namespace

// The launched Tikora costs nothing at rest. Its tasks and folders made by hand in its own timer
// window, as a user makes them, two folders archived from the rows' menu and one of them opened
// in the Archive list; then a relaunch, the timer started, and every list of the timer window and
// every window a user leaves open reached with clicks and keys from the X server, one after the
// other. Over the ten seconds after each has settled, two figures of the process from /proc: the
// processor time it takes (a loaded machine makes the wall clock slow, not the processor time
// larger), and how often its threads woke (their context switches), which a repaint or a timer
// that comes round again and again raises even where each pass is cheap.
#include "AppSession.h"
#include "ReportsLayout.h"
#include "TrayHost.h"

#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/Rule.h"
#include "model/RuleSet.h"
#include "model/RuleTypes.h"
#include "model/Task.h"
#include "platform/UserDefaults.h"
#include "platform/store/Context.h"
#include "tasks/BaseTaskListViewController.h"
#include "tasks/FolderCellView.h"
#include "tasks/TaskCellView.h"
#include "timerwindow/ArchiveViewController.h"
#include "timerwindow/TimerViewController.h"
#include "timerwindow/TimerWindowController.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>

#include <csignal>
#include <vector>

using namespace tikora::test;

namespace {

// Far above what the tick of a running session and the live durations take (1 to 3 % of a core
// under the sanitizers on a quiet machine; the sanitizers' allocator makes each repaint dearer,
// and a machine busy with other tests dearer still), far below a pass that schedules itself
// without end, which takes the whole core.
constexpr double restingShareOfACore = 0.10;
// How often the main thread woke in the ten seconds: its voluntary context switches, each a
// sleep in the event loop (or a wait for the X server) that something ended. The machine's load
// does not raise them (it raises the involuntary ones), and what comes round again and again on
// the main thread, a timer or a repaint, raises them with every pass. At rest, with the ticks of
// a second, the main thread wakes 15 to 70 times in ten seconds under the sanitizers (the most
// with auto-tracking's countdown beside the durations); a view redrawn 18 times a second (a
// countdown bar animated at 60 Hz for a third of each second) woke it 450 times, so one redrawn
// at 10 Hz comes to 250 and more: about twice the room on either side of the bound.
constexpr qint64 restingMainThreadWakeUps = 125;
// The context switches (voluntary and involuntary) of all the process's threads in the ten
// seconds, a bound for what wakes the other threads again and again (the X and bus threads wake
// for each repaint's and each label's answers). With the ticks of a second: 40 to 300, the most
// with the reports window open and beside other runs on a busy machine; a window repainted at
// 10 Hz 490 to 1,400, a loop without end thousands.
constexpr qint64 restingSwitches = 600;
constexpr int measuredMs = 10000;

// Where things are in the timer window, from its top left: the lists start below the timer
// panel and the All / Recent / Archive switch.
constexpr int listTop = TimerViewController::panelHeight + TimerWindowController::switchHeight;
constexpr int taskRow = TaskCellView::rowHeight;
constexpr int folderRow = FolderCellView::rowHeight;

const QString timerWindowTitle = QStringLiteral("Tikora");

struct StoredNode
{
    QString name;
    bool archived = false;
    bool topLevel = false;

    friend bool operator==(const StoredNode &, const StoredNode &) = default;
    friend std::ostream &operator<<(std::ostream &out, const StoredNode &node)
    {
        return out << node.name.toStdString() << (node.archived ? " (archived)" : "")
                   << (node.topLevel ? "" : " (inside)");
    }
};

std::vector<StoredNode> storedNodes(const QString &path)
{
    SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement query(db, "SELECT name, archived, parent IS NULL FROM Node ORDER BY pk");
    std::vector<StoredNode> nodes;
    while (query.executeStep())
        nodes.push_back({QString::fromStdString(query.getColumn(0).getString()),
                         query.getColumn(1).getInt() != 0, query.getColumn(2).getInt() != 0});
    return nodes;
}

class RestingProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.failure().isEmpty()) << session.failure().toStdString();
    }

    // The timer window on the screen.
    QRect timerWindow() { return tray.windowGeometry(TrayHost::titled(timerWindowTitle)); }

    // A click of `button` at `at` in the timer window (from its top left).
    bool clickInTimerWindow(QPoint at, int button = 1)
    {
        const QRect window = timerWindow();
        if (!window.isValid())
            return false;
        const QPoint screen = window.topLeft() + at;
        return tray
                .xdotool({QStringLiteral("mousemove"), QString::number(screen.x()),
                          QString::number(screen.y()), QStringLiteral("click"),
                          QString::number(button)})
                .has_value();
    }

    // Tikora's windows that show (its menus among them), by id.
    QList<QByteArray> shownIds() { return tray.shownIds(TrayHost::untitled()); }

    // Waits until a window of Tikora's shows that is not among `before` (a menu just opened);
    // its id, empty when none came.
    QByteArray newWindow(const QList<QByteArray> &before)
    {
        QByteArray found;
        waitFor(
                [&] {
                    for (const QByteArray &id : shownIds())
                        if (!before.contains(id))
                            found = id;
                    return !found.isEmpty();
                },
                20000);
        return found;
    }

    // Picks the item of the menu `menu` that `down` presses of Down from its top reach, and
    // waits until the menu has gone: what the item does has been done by then, before any key
    // or click that comes next.
    void chooseFromMenu(const QByteArray &menu, int down)
    {
        ASSERT_FALSE(menu.isEmpty()) << "no menu\n" << tray.shownWindows();
        QStringList keys{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")};
        for (int i = 0; i < down; ++i)
            keys << QStringLiteral("Down");
        keys << QStringLiteral("Return");
        ASSERT_TRUE(tray.xdotool(keys));
        ASSERT_TRUE(waitFor([&] { return !shownIds().contains(menu); }, 20000))
                << "the menu stays\n"
                << tray.shownWindows();
    }

    // Opens the menu of the row at `y` in the list (from the list's top) with a right click and
    // picks its item `down` presses of Down from the top.
    void chooseFromRowMenu(int y, int down)
    {
        const QList<QByteArray> before = shownIds();
        ASSERT_TRUE(clickInTimerWindow({170, listTop + y}, 3)) << tray.shownWindows();
        chooseFromMenu(newWindow(before), down);
    }

    // Whether the store holds a node named `name`.
    bool stored(const QString &name)
    {
        for (const StoredNode &node : storedNodes(session.storePath()))
            if (node.name == name)
                return true;
        return false;
    }

    // Makes a node through the timer window's + button, its menu and the name field, with a
    // click and keys from the X server: `down` presses of Down pick the menu's command (1: New
    // Task, 2: New Folder). It goes where the selection is, as the user sees it.
    void makeNode(int down, const QString &name)
    {
        const QRect window = timerWindow();
        ASSERT_TRUE(window.isValid()) << tray.shownWindows();
        const std::size_t nodes = storedNodes(session.storePath()).size();
        const QList<QByteArray> before = shownIds();
        // The + button, at the left of the window's bottom bar.
        ASSERT_TRUE(tray.click({window.left() + 20, window.bottom() - 16}));
        chooseFromMenu(newWindow(before), down);
        // The new node is saved at once, and its name field takes the keys.
        ASSERT_TRUE(waitFor([&] { return storedNodes(session.storePath()).size() > nodes; }, 20000))
                << "no node made for " << name.toStdString();
        ASSERT_TRUE(tray.xdotool(
                {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), name}));
        ASSERT_TRUE(tray.xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
        ASSERT_TRUE(waitFor([&] { return stored(name); }, 20000))
                << name.toStdString() << " was not saved";
    }

    // A folder with a task in it at the top level, below the rows that reach down to `rowsEnd`
    // (from the list's top), archived from the folder row's menu.
    void makeArchivedFolder(int rowsEnd, const QString &folder, const QString &task)
    {
        // A click below the rows leaves nothing selected: the folder goes to the top level.
        ASSERT_TRUE(clickInTimerWindow({170, listTop + rowsEnd + 40}));
        makeNode(2, folder);
        makeNode(1, task);
        // Edit…, New Folder, Show in Reports, Archive.
        chooseFromRowMenu(rowsEnd + folderRow / 2, 4);
    }

    // Presses keys in the timer window.
    bool pressInTimerWindow(const QString &keys)
    {
        return tray.pressIn(TrayHost::titled(timerWindowTitle), {keys});
    }

    static void pause(int ms)
    {
        waitFor([] { return false; }, ms);
    }

    // The processor time and the context switches of the ten seconds after what was just opened
    // has settled.
    struct Measure
    {
        double used = -1.0;      // seconds of processor time
        qint64 switches = 0;     // of all threads
        qint64 mainWakeUps = 0;  // the main thread's voluntary switches
        QStringList threads;     // "id name: voluntary+involuntary" of those that woke
        bool rests() const
        {
            return used < restingShareOfACore * measuredMs / 1000.0
                    && mainWakeUps <= restingMainThreadWakeUps && switches <= restingSwitches;
        }
    };

    // The processor time and context switches of the next ten seconds.
    static Measure measure(AppSession::Program &app)
    {
        Measure m;
        const QString mainThread = QString::number(app.process->processId()) + u' ';
        const double before = app.cpuSeconds();
        const auto switchesBefore = app.contextSwitches();
        pause(measuredMs);
        const double after = app.cpuSeconds();
        const auto switchesAfter = app.contextSwitches();
        if (before < 0.0 || after < 0.0 || switchesAfter.isEmpty())
            return m; // the process is gone
        m.used = after - before;
        // A thread that began meanwhile woke only in these seconds.
        for (auto thread = switchesAfter.cbegin(); thread != switchesAfter.cend(); ++thread) {
            const auto earlier = switchesBefore.value(thread.key());
            const qint64 voluntary = thread.value().voluntary - earlier.voluntary;
            const qint64 involuntary = thread.value().involuntary - earlier.involuntary;
            m.switches += voluntary + involuntary;
            if (thread.key().startsWith(mainThread))
                m.mainWakeUps = voluntary;
            if (voluntary + involuntary > 0)
                m.threads << QStringLiteral("%1: %2+%3").arg(thread.key()).arg(voluntary).arg(
                        involuntary);
        }
        return m;
    }

    // The ten seconds after what was just opened has settled. Work that comes round again and
    // again is there in every ten seconds: where the first exceed a bound, the next ten seconds
    // decide, so that a burst of another program's load on the machine (which raises the
    // involuntary switches) does not fail the test while a steady repaint still does.
    void expectRests(AppSession::Program &app, const char *what)
    {
        pause(2000);
        Measure m = measure(app);
        ASSERT_GE(m.used, 0.0) << "the process is gone";
        const auto report = [what](const Measure &taken) {
            std::fprintf(stderr,
                         "resting, %s: %.2f s of processor time, %lld context switches, the main "
                         "thread woke %lld times in %d s (%s)\n",
                         what, taken.used, static_cast<long long>(taken.switches),
                         static_cast<long long>(taken.mainWakeUps), measuredMs / 1000,
                         qPrintable(taken.threads.join(QStringLiteral(", "))));
        };
        report(m);
        if (!m.rests()) {
            m = measure(app);
            ASSERT_GE(m.used, 0.0) << "the process is gone";
            report(m);
        }
        EXPECT_LT(m.used, restingShareOfACore * measuredMs / 1000.0)
                << what << ": " << m.used << " s of processor time in " << measuredMs / 1000
                << " s, twice in a row";
        EXPECT_LE(m.mainWakeUps, restingMainThreadWakeUps)
                << what << ": the main thread woke " << m.mainWakeUps << " times in "
                << measuredMs / 1000 << " s, twice in a row";
        EXPECT_LE(m.switches, restingSwitches)
                << what << ": " << m.switches << " context switches in " << measuredMs / 1000
                << " s, twice in a row (" << m.threads.join(QStringLiteral(", ")).toStdString()
                << ")";
    }

    AppSession session;
    TrayHost tray{session};
};

} // namespace

TEST_F(RestingProcessTest, EveryListAndWindowRestsAfterARelaunchWithTheTasksMadeInIt)
{
    {
        auto app = tray.launch();
        ASSERT_NE(app, nullptr);
        ASSERT_TRUE(tray.clickMenuItem(QStringLiteral("Show Timer Window")));
        ASSERT_TRUE(app->says("timer window shown")) << app->log.constData();
        pause(1000);
        // Three tasks, and a folder holding a fourth, open as it was made.
        for (const char *name : {"Alpha", "Beta", "Gamma"})
            makeNode(1, QString::fromLatin1(name));
        makeNode(2, QStringLiteral("Clients"));
        makeNode(1, QStringLiteral("Inside"));
        // Two folders with a task each, archived.
        const int rowsEnd = 4 * taskRow + folderRow;
        makeArchivedFolder(rowsEnd, QStringLiteral("Old Work"), QStringLiteral("Done"));
        makeArchivedFolder(rowsEnd, QStringLiteral("Older Work"), QStringLiteral("Finished"));
        // The first of them opened in the Archive list (its triangle at the row's left), the
        // second left closed; then back to the All list.
        ASSERT_TRUE(pressInTimerWindow(QStringLiteral("ctrl+3")));
        pause(1000);
        ASSERT_TRUE(clickInTimerWindow({12, listTop + folderRow / 2}));
        pause(1000);
        ASSERT_TRUE(pressInTimerWindow(QStringLiteral("ctrl+1")));
        pause(1000);
        ASSERT_TRUE(tray.clickMenuItem(QStringLiteral("Quit Tikora")));
        ASSERT_TRUE(app->ends()) << app->log.constData();
        ASSERT_EQ(app->process->exitCode(), 0) << app->log.constData();
    }
    const auto node = [](const char *name, bool archived, bool topLevel) {
        return StoredNode{QString::fromLatin1(name), archived, topLevel};
    };
    ASSERT_EQ(storedNodes(session.storePath()),
              (std::vector<StoredNode>{node("Alpha", false, true), node("Beta", false, true),
                                       node("Gamma", false, true), node("Clients", false, true),
                                       node("Inside", false, false), node("Old Work", true, true),
                                       node("Done", true, false), node("Older Work", true, true),
                                       node("Finished", true, false)}));
    {
        const platform::UserDefaults defaults(QStringLiteral("com.tikora.macos"),
                                              session.defaultsFile());
        ASSERT_EQ(defaults.arrayForKey(BaseTaskListViewController::expandedItemsKeyPrefix
                                       + ArchiveViewController::autosaveName)
                          .size(),
                  1)
                << "one archived folder open";
    }

    auto app = tray.launch();
    ASSERT_NE(app, nullptr);
    expectRests(*app, "launched");
    const QString idle = tray.label();
    ASSERT_TRUE(tray.clickMenuItem(QStringLiteral("Start Timer")));
    ASSERT_TRUE(waitFor([&] { return tray.label() != idle; }, 30000)) << app->log.constData();
    expectRests(*app, "the timer running");

    // Every list of the timer window, the last chosen (All) first.
    ASSERT_TRUE(tray.clickMenuItem(QStringLiteral("Show Timer Window")));
    ASSERT_TRUE(app->says("timer window shown")) << app->log.constData();
    expectRests(*app, "the timer window, All");
    ASSERT_TRUE(pressInTimerWindow(QStringLiteral("ctrl+2")));
    expectRests(*app, "the timer window, Recent");
    ASSERT_TRUE(pressInTimerWindow(QStringLiteral("ctrl+3")));
    expectRests(*app, "the timer window, Archive (a folder open, one closed)");

    // Alpha's rules from its row's menu (Start/Pause, New Session…, Edit…, Edit Rules…), in a
    // window that offers to turn auto-tracking on; its switch does, and the editor shows.
    ASSERT_TRUE(pressInTimerWindow(QStringLiteral("ctrl+1")));
    pause(1000);
    chooseFromRowMenu(taskRow / 2, 4);
    const QStringList blocking = TrayHost::titled(QStringLiteral("Auto-tracking Rules"));
    ASSERT_TRUE(tray.windowShows(blocking)) << tray.shownWindows();
    const QRect rules = tray.windowGeometry(blocking);
    ASSERT_TRUE(rules.isValid()) << tray.shownWindows();
    // The switch, left of the accessibility button in the middle of the window.
    ASSERT_TRUE(tray.click(rules.topLeft() + QPoint(238, 183)));
    // Titled after its task.
    ASSERT_TRUE(tray.windowShows(
            {QStringLiteral("--name"), QStringLiteral("^Auto-tracking Rules for ")}))
            << tray.shownWindows();
    expectRests(*app, "the rules window (auto-tracking on)");

    // The reports window as a list, then as a chart (the left one of its two segments, whose
    // place the window's layout log gives).
    ASSERT_TRUE(tray.clickMenuItem(QStringLiteral("Reports…")));
    ASSERT_TRUE(app->says("reports window shown")) << app->log.constData();
    expectRests(*app, "the reports window, list");
    ASSERT_TRUE(app->says("reports layout:")) << app->log.constData();
    const QRect reports = tray.windowGeometry(TrayHost::titled(QStringLiteral("Reports")));
    ASSERT_TRUE(reports.isValid()) << tray.shownWindows();
    // The layout the placed window last reported (says() reads what came meanwhile).
    app->says("reports layout:");
    const std::optional<ShownLayout> layout = lastReportsLayout(app->log);
    ASSERT_TRUE(layout && layout->controls.count(QStringLiteral("RepresentationSegments")))
            << app->log.constData();
    const QRect segments = layout->controls.at(QStringLiteral("RepresentationSegments")).area;
    ASSERT_TRUE(
            tray.click(reports.topLeft()
                       + QPoint(segments.left() + segments.width() / 4, segments.center().y())));
    ASSERT_TRUE(app->says("chart shown")) << app->log.constData();
    expectRests(*app, "the reports window, chart");

    ASSERT_TRUE(tray.clickMenuItem(QStringLiteral("Preferences…")));
    // The window is titled after its pane.
    ASSERT_TRUE(tray.windowShows(QStringLiteral("General"))) << tray.shownWindows();
    expectRests(*app, "the preferences");

    ::kill(pid_t(app->process->processId()), SIGTERM);
    ASSERT_TRUE(app->ends()) << app->log.constData();
    EXPECT_EQ(app->process->exitCode(), 0) << app->log.constData();
}

// Auto-tracking's countdown to a start, five minutes long: its bar crosses a pixel of the timer
// panel every second or so, which must cost no more than the second's tick. Then the question
// of a rule set that asks before it starts, up in front of the user.
TEST_F(RestingProcessTest, AnAutoTrackingCountdownAndItsQuestionRest)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xterm")).isEmpty())
            << "needs xterm (scripts/deps --tests installs it)";
    {
        platform::UserDefaults defaults(QStringLiteral("com.tikora.macos"),
                                        session.defaultsFile());
        defaults.setValue(QStringLiteral("Prefs.defaultsInited"), true);
        defaults.setValue(QStringLiteral("Prefs.autoTrackingEnabled"), true);
        defaults.setValue(QStringLiteral("Prefs.userIdlingTimeout"), 0.0);
        defaults.synchronize();
    }
    {
        // Two tasks with a rule on a window's title each: one starts by itself after the
        // longest delay, the other asks at once.
        CoreDataManager manager(QStringLiteral("Wendro"), session.storeDirectory(),
                                QStringLiteral("wendro.storedata"));
        DataProvider provider(manager.mainManagedObjectContext(), &manager);
        platform::store::Context &context = manager.mainManagedObjectContext();
        const auto taskWithRule = [&](const QString &name, RuleStartType start, int delayIndex,
                                      const QString &title) {
            auto *task = context.insert<Task>();
            task->setName(name);
            auto *ruleSet = context.insert<RuleSet>();
            ruleSet->setActive(true);
            ruleSet->setStartTypeIndex(std::int16_t(start));
            ruleSet->setStartDelayIndex(std::int16_t(delayIndex));
            ruleSet->setPauseTypeIndex(std::int16_t(RulePauseType::pauseAutomatically));
            ruleSet->setPauseDelayIndex(0);
            ruleSet->setTask(task);
            auto *rule = context.insert<Rule>();
            rule->setActive(true);
            rule->setTypeValue(std::int16_t(RuleType::windowTitle));
            rule->setRelationValue(std::int16_t(RuleRelation::contains));
            rule->setText(title);
            rule->setSet(ruleSet);
        };
        ASSERT_EQ(ruleDelayTable.back(), 300.0);
        taskWithRule(QStringLiteral("Counted down"), RuleStartType::startAutomatically,
                     int(ruleDelayTable.size()) - 1, QStringLiteral("resting countdown"));
        taskWithRule(QStringLiteral("Asked for"), RuleStartType::ask, 0,
                     QStringLiteral("resting question"));
        manager.saveChanges();
        ASSERT_FALSE(context.hasChanges());
    }
    const auto startWindow = [&](const QString &title) {
        return session.start(QStringLiteral("xterm"),
                             {QStringLiteral("-T"), title, QStringLiteral("-e"),
                              QStringLiteral("sleep"), QStringLiteral("100000")});
    };

    auto app = tray.launch();
    ASSERT_NE(app, nullptr);
    const auto countdownWindow = startWindow(QStringLiteral("resting countdown"));
    ASSERT_NE(countdownWindow, nullptr);
    ASSERT_TRUE(app->says("auto-tracking matches Counted down")) << app->log.constData();
    // While it counts down, the tray's menu offers to abort it.
    ASSERT_TRUE(waitFor([&] { return tray.menuItemShown(QStringLiteral("Abort Countdown")); },
                        30000))
            << app->log.constData();
    ASSERT_TRUE(tray.clickMenuItem(QStringLiteral("Show Timer Window")));
    ASSERT_TRUE(app->says("timer window shown")) << app->log.constData();
    expectRests(*app, "a countdown to a start in the timer window");
    EXPECT_TRUE(tray.menuItemShown(QStringLiteral("Abort Countdown"))) << "still counting down";

    // The question comes up in front, its button showing the bolt of a countdown.
    ASSERT_TRUE(pressInTimerWindow(QStringLiteral("Escape")));
    ASSERT_TRUE(waitFor([&] { return !tray.windowShown(timerWindowTitle); }, 20000))
            << tray.shownWindows();
    const auto questionWindow = startWindow(QStringLiteral("resting question"));
    ASSERT_NE(questionWindow, nullptr);
    ASSERT_TRUE(app->says("auto-tracking matches Asked for")) << app->log.constData();
    ASSERT_TRUE(tray.windowShows(TrayHost::untitled())) << tray.shownWindows();
    expectRests(*app, "the question of a rule set that asks");

    ::kill(pid_t(app->process->processId()), SIGTERM);
    ASSERT_TRUE(app->ends()) << app->log.constData();
    EXPECT_EQ(app->process->exitCode(), 0) << app->log.constData();
}

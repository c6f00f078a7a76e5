#include "ReportsFixture.h"

#include "engine/reports/ReportSummary.h"
#include "platform/ErrorPresentation.h"
#include "platform/store/FailingVfs.h"

#include <QCoreApplication>

#include <functional>
#include <optional>

using platform::Date;
using tikora::test::ReportsFixture;
using Type = ReportScopeType;

namespace {

using ReportSummaryTest = ReportsFixture;

} // namespace

// The week of 5 March 2024 (Sunday 3 to Saturday 9 in the fixture's English locale).
TEST_F(ReportSummaryTest, NodeTotalsOfTasksAndTheFoldersAboveThem)
{
    Folder *client = makeFolder("Client");
    Task *a = makeTask("A", client);
    Task *b = makeTask("B", client);
    Task *quiet = makeTask("Quiet", client);
    Folder *inner = makeFolder("Inner", client);
    Task *deep = makeTask("Deep", inner);
    Task *root = makeTask("Root");
    Task *crossing = makeTask("Crossing");
    Task *excluded = makeTask("Excluded", client);
    Task *archived = makeTask("Archived", inner);
    archived->setArchived(true);

    finished(a, at(4, 9), at(4, 10), 10.0f);      // 3600
    finished(b, at(5, 9), at(5, 9, 30), 20.0f);   // 1800
    finished(quiet, at(12, 9), at(12, 10));       // next week
    finished(deep, at(6, 9), at(6, 9, 10));       // 600
    finished(root, at(7, 9), at(7, 10));          // 3600
    finished(crossing, at(2, 22), at(3, 2));      // two hours of it after Sunday 00:00
    finished(excluded, at(5, 11), at(5, 12));     // filtered out: 0
    finished(archived, at(5, 13), at(5, 14));     // archived hidden: 0

    const ReportScopePtr week
            = ReportScope::period(at(5, 12), Type::weekly)->deactivatingTasks({excluded});
    const ReportSummary summary(week);
    const ReportHelper::NodeTable &seconds = summary.nodesReport();
    struct Case
    {
        Node *node;
        std::optional<double> seconds;
        std::optional<double> amount;
    };
    const Case cases[] = {
            {a, 3600, 10},
            {b, 1800, 10},
            {quiet, std::nullopt, std::nullopt},
            {deep, 600, 0},
            {inner, 600, 0},
            {client, 3600 + 1800 + 600, 20},
            {root, 3600, 0},
            {crossing, 7200, 0},
            {excluded, 0, 0},
            {archived, 0, 0},
    };
    for (const Case &c : cases) {
        const std::string name = c.node->name().toStdString();
        if (!c.seconds) {
            EXPECT_FALSE(seconds.contains(c.node)) << name;
            EXPECT_FALSE(summary.nodesReportRate().contains(c.node)) << name;
            continue;
        }
        ASSERT_TRUE(seconds.contains(c.node)) << name;
        EXPECT_EQ(seconds.at(c.node), *c.seconds) << name;
        EXPECT_NEAR(summary.nodesReportRate().at(c.node), *c.amount, 1e-4) << name;
    }
    // Every task and folder with an entry; nothing else (the root level has no node).
    EXPECT_EQ(seconds.size(), 9u);

    // The summary's total: what the filters let through, the crossing session's share with it.
    EXPECT_EQ(summary.totals().duration, 3600 + 1800 + 600 + 3600 + 7200);
    EXPECT_NEAR(summary.totals().amount, 20.0, 1e-4);
    EXPECT_TRUE(summary.description().startsWith(QStringLiteral("ReportSummary: (NodesReport)\n")));
    EXPECT_TRUE(summary.description().contains(QStringLiteral("Client:       01:40:00\n")));
}

TEST_F(ReportSummaryTest, TheRunningSessionCountsInTheNodesButNotInTheFinishedTotals)
{
    Folder *client = makeFolder("Client");
    Task *task = makeTask("Task", client);
    // Running since Saturday 2 March 22:00, before the week began; now is Tuesday 14:00.
    Session *running = makeSession(task, at(2, 22), std::nullopt);
    running->setIsRunning(true);
    setCurrentSession(running);

    const ReportSummary summary(ReportScope::period(at(5, 12), Type::weekly));
    EXPECT_EQ(summary.totals().duration, 0.0);
    EXPECT_EQ(summary.totals().amount, 0.0);
    const double sinceSunday = Date::now() - at(3, 0);
    EXPECT_EQ(summary.nodesReport().at(task), sinceSunday);
    EXPECT_EQ(summary.nodesReport().at(client), sinceSunday);

    // A week that ended before now has its whole seven days of it.
    const ReportSummary earlier(ReportScope::period(at(2, 12), Type::weekly));
    EXPECT_EQ(earlier.nodesReport().at(task), 2 * 3600.0);
}

namespace {

// A client folder holding a web folder with two tasks, a task at the top level, finished
// sessions of the week of 5 March 2024 and of the week before, and a session running on Design.
class RunningSummaryTest : public ReportsFixture
{
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        client = makeFolder("Client");
        web = makeFolder("Web", client);
        design = makeTask("Design", web);
        build = makeTask("Build", web);
        admin = makeTask("Admin");
        finished(design, at(4, 9), at(4, 10), 10.0f, Session::billable);
        finished(design, at(5, 11), at(5, 12, 20), 12.5f, Session::billable);
        buildSession = finished(build, at(5, 9), at(5, 9, 30), 20.0f, Session::billed);
        finished(admin, at(1, 10), at(1, 11), 15.0f);
        running = makeSession(design, at(5, 13), std::nullopt);
        running->setHourlyRate(30.0f);
        running->setBillableState(Session::billable);
        running->setIsRunning(true);
        setCurrentSession(running);
        save();
    }

    void TearDown() override
    {
        running->setIsRunning(false);
        ReportsFixture::TearDown();
    }

    void save()
    {
        manager->saveChanges();
        ASSERT_FALSE(context().hasChanges());
    }

    // What a new summary shows now, beside `summary`.
    static void expectSameAsNew(const ReportSummary &summary)
    {
        const ReportSummary fresh(summary.scope());
        EXPECT_EQ(summary.nodesReport(), fresh.nodesReport());
        EXPECT_EQ(summary.nodesReportRate(), fresh.nodesReportRate());
        EXPECT_EQ(summary.totals().duration, fresh.totals().duration);
        EXPECT_EQ(summary.totals().amount, fresh.totals().amount);
        EXPECT_EQ(summary.totalsWithRunningSession().duration,
                  fresh.totalsWithRunningSession().duration);
        EXPECT_EQ(summary.totalsWithRunningSession().amount,
                  fresh.totalsWithRunningSession().amount);
    }

    Folder *client = nullptr, *web = nullptr;
    Task *design = nullptr, *build = nullptr, *admin = nullptr;
    Session *buildSession = nullptr;
    Session *running = nullptr;
};

} // namespace

// Ticks bring a summary's running share up to now without a new walk, and it shows what a new
// summary shows at each of them: over periods the running session is inside of, began before,
// runs out of or reaches only while it runs, and with filters that let it through or not.
TEST_F(RunningSummaryTest, TicksShowWhatANewSummaryShows)
{
    const ReportScopePtr week = ReportScope::period(at(5, 12), Type::weekly);
    struct Case
    {
        const char *what;
        ReportScopePtr scope;
        Date begin;        // of the running session
        Date first;        // the clock at the build
        Date last;         // the clock at the last tick
        double designGain; // Design's seconds from the build to the last tick
        int newSummaries;  // ticks at which the summary no longer held
    };
    const Case cases[] = {
            {"inside its week", week, at(5, 13), at(5, 14), at(5, 14, 0, 5), 5, 0},
            {"inside a floating day", ReportScope::period(std::nullopt, Type::daily), at(5, 13),
             at(5, 14), at(5, 14, 0, 5), 5, 0},
            {"a floating day past midnight", ReportScope::period(std::nullopt, Type::daily),
             // Design's 1:20:00 finished that day and 10:59:57 running, then 2 s of the new day.
             at(5, 13), at(5, 23, 59, 57), at(6, 0, 0, 2), 2.0 - (4800 + 39597), 1},
            {"begun the week before", week, at(2, 22), at(5, 14), at(5, 14, 0, 5), 5, 0},
            {"running out of its day", ReportScope::period(at(5, 12), Type::daily), at(5, 13),
             at(5, 23, 59, 57), at(6, 0, 0, 2), 3, 0},
            {"reaching next week", ReportScope::period(at(12, 12), Type::weekly), at(9, 23),
             at(9, 23, 59, 57), at(10, 0, 0, 3), 3, 0},
            {"a week in the past", week->previous(), at(5, 13), at(5, 14), at(5, 14, 0, 5), 0, 0},
            {"its month", ReportScope::period(at(5, 12), Type::monthly), at(5, 13), at(5, 14),
             at(5, 14, 0, 5), 5, 0},
            {"its year", ReportScope::period(at(5, 12), Type::yearly), at(5, 13), at(5, 14),
             at(5, 14, 0, 5), 5, 0},
            {"a custom range it runs out of", ReportScope::range(at(4, 0), at(5, 14, 0, 2)),
             at(5, 13), at(5, 14), at(5, 14, 0, 5), 3, 0},
            {"not billed, its state", week->withBillableState(Session::billable), at(5, 13),
             at(5, 14), at(5, 14, 0, 5), 5, 0},
            {"billed, not its state", week->withBillableState(Session::billed), at(5, 13),
             at(5, 14), at(5, 14, 0, 5), 0, 0},
            {"its task excluded", week->deactivatingTasks({design}), at(5, 13), at(5, 14),
             at(5, 14, 0, 5), 0, 0},
            {"another task only", week->withIncludingTasks({build}), at(5, 13), at(5, 14),
             at(5, 14, 0, 5), 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clock.setNow(c.first);
        running->setBegin(c.begin);
        save();
        std::optional<ReportSummary> summary(std::in_place, c.scope);
        const auto designSeconds = [&] {
            const auto found = summary->nodesReport().find(design);
            return found == summary->nodesReport().end() ? 0.0 : found->second;
        };
        const double before = designSeconds();
        int newSummaries = 0;
        while (clock.now() < c.last) {
            clock.advance(1.0);
            const std::optional<ReportSummary::Advance> advance = summary->advance();
            if (!advance) {
                ++newSummaries;
                summary.emplace(c.scope);
            } else {
                EXPECT_EQ(advance->nodes, (std::vector<Node *>{design, web, client}));
            }
            expectSameAsNew(*summary);
        }
        EXPECT_EQ(newSummaries, c.newSummaries);
        EXPECT_EQ(designSeconds() - before, c.designGain);
    }
}

// A summary holds only while nothing but the clock moves: what else a tick may find makes it
// ask for a new one.
TEST_F(RunningSummaryTest, ATickAsksForANewSummaryWhenMoreThanTheClockMoved)
{
    clock.setNow(at(5, 14));
    struct Case
    {
        const char *what;
        std::function<void()> change;
        bool holds;
    };
    Session *other = nullptr;
    const Case cases[] = {
            {"nothing but the clock", [] {}, true},
            {"the timer runs another session",
             [&] {
                 other = makeSession(build, at(5, 14), std::nullopt);
                 save();
                 running->setIsRunning(false);
                 other->setIsRunning(true);
                 setCurrentSession(other);
             },
             false},
            {"the timer no longer runs it", [&] { running->setIsRunning(false); }, false},
            {"paused, not saved yet", [&] { running->setEnd(clock.now()); }, false},
            {"a finished session changed, not saved yet",
             [&] { buildSession->setEnd(at(5, 9, 45)); }, false},
            {"its session moved to another task",
             [&] {
                 running->setTask(build);
                 save();
             },
             false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ReportSummary summary(ReportScope::period(at(5, 12), Type::weekly));
        clock.advance(1.0);
        c.change();
        EXPECT_EQ(summary.advance().has_value(), c.holds);
        // Back to the running session on Design, saved.
        if (other) {
            other->setIsRunning(false);
            context().deleteObject(other);
            other = nullptr;
        }
        buildSession->setEnd(at(5, 9, 30));
        running->setTask(design);
        running->setEnd(std::nullopt);
        running->setIsRunning(true);
        setCurrentSession(running);
        save();
    }

    // Another session without an end in the period grows with the clock too.
    makeSession(admin, at(5, 13), std::nullopt);
    save();
    ReportSummary summary(ReportScope::period(at(5, 12), Type::weekly));
    clock.advance(1.0);
    EXPECT_FALSE(summary.advance());
}

// A summary built while the store held changes no save announced reads those changes. When they
// are taken back instead (an edit form's Cancel, a refused deletion), no save announces that
// either: the summary must not go on advancing what it read.
TEST_F(RunningSummaryTest, ASummaryOfChangesTakenBackIsNotAdvanced)
{
    clock.setNow(at(5, 14));
    struct Case
    {
        const char *what;
        std::function<void()> change;
    };
    const Case cases[] = {
            {"a finished session deleted", [&] { context().deleteObject(buildSession); }},
            {"a finished session made longer", [&] { buildSession->setEnd(at(5, 11, 30)); }},
            {"a session added", [&] { finished(admin, at(5, 8), at(5, 9), 40.0f); }},
            {"the running session begun earlier", [&] { running->setBegin(at(5, 10)); }},
    };
    const ReportScopePtr week = ReportScope::period(at(5, 12), Type::weekly);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<platform::store::Context::Checkpoint> checkpoint(std::in_place, context());
        c.change();
        // The window's tick while the change is pending: a new summary, with the change.
        ASSERT_TRUE(context().hasChanges());
        ReportSummary summary(week);
        checkpoint->rollback();
        ASSERT_FALSE(context().hasChanges());
        clock.advance(1.0);
        if (summary.advance())
            expectSameAsNew(summary);
    }
}

namespace {

// The same store on a disk that refuses writes on demand, its failures shown to no one.
class RefusedWriteSummaryTest : public RunningSummaryTest
{
protected:
    void SetUp() override
    {
        storetest::FailingVfs::setDefault(true);
        RunningSummaryTest::SetUp();
        m_presenter = platform::setErrorPresenter([](const platform::ErrorReport &) {});
    }

    void TearDown() override
    {
        storetest::FailingVfs::failWrites = false;
        platform::setErrorPresenter(m_presenter);
        RunningSummaryTest::TearDown();
        storetest::FailingVfs::setDefault(false);
    }

private:
    platform::ErrorPresenter m_presenter;
};

} // namespace

// A save that answers events while a worker writes it (an import) holds no unsaved change
// meanwhile; when the write fails, the import is taken back, unannounced. A summary built while
// the worker wrote must not go on advancing what it read.
TEST_F(RefusedWriteSummaryTest, ASummaryBuiltWhileARefusedWriteRanIsNotAdvanced)
{
    clock.setNow(at(5, 14));
    const ReportScopePtr week = ReportScope::period(at(5, 12), Type::weekly);
    platform::store::Context::Checkpoint checkpoint(context());
    finished(admin, at(5, 8), at(5, 9), 40.0f);
    checkpoint.seal();
    // The window's tick while the rows are being written.
    std::optional<ReportSummary> summary;
    QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { summary.emplace(week); }, Qt::QueuedConnection);
    storetest::FailingVfs::failWrites = true;
    bool failed = false;
    manager->saveChangesAnsweringEvents([&](const platform::ErrorReport &) { failed = true; });
    storetest::FailingVfs::failWrites = false;
    ASSERT_TRUE(failed);
    ASSERT_TRUE(summary);
    checkpoint.rollback();
    ASSERT_FALSE(context().hasChanges());
    clock.advance(1.0);
    if (summary->advance())
        expectSameAsNew(*summary);
}

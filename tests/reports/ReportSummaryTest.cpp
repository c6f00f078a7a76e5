#include "ReportsFixture.h"

#include "engine/reports/ReportSummary.h"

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

/*
 * Checks how tracked sessions are cut to a report's scope and counted: per day or month, as totals
 * of finished sessions, per node in the summary, and per task inside a bucket. The tests create
 * sessions at chosen times in a store, build a scope, and compare seconds and amounts with sums
 * done by hand. Several tests count the same sessions in more than one way, since the results must
 * agree. The last one takes a snapshot on the main thread and computes the buckets from it on
 * another.
 */
#include "ReportsFixture.h"

#include "engine/reports/ReportHelper.h"
#include "engine/reports/ReportSnapshot.h"
#include "engine/reports/ReportSummary.h"

#include <thread>

using platform::Date;
using tikora::test::ReportsFixture;
using Type = ReportScopeType;

namespace {

using ReportComputationsTest = ReportsFixture;

double totalOf(const std::vector<SessionSet> &sets)
{
    double total = 0.0;
    for (const SessionSet &set : sets)
        total += set.duration;
    return total;
}

} // namespace

// A session from 23:00 to 01:00 is an hour on each day: the days, the week's buckets, the
// finished-session totals and the node totals all agree, and add up to its two hours.
TEST_F(ReportComputationsTest, ASessionAcrossMidnightCountsItsShareOnEachDay)
{
    Task *task = makeTask("Task");
    // At 10 an hour the two hours are worth 20, so each day's share is 10.
    Session *session = finished(task, at(5, 23), at(6, 1), 10.0f);
    struct Case
    {
        const char *what;
        ReportScopePtr scope;
        double seconds;
        double amount;
    };
    const Case cases[] = {
            {"its first day", ReportScope::period(at(5, 12), Type::daily), 3600, 10},
            {"its second day", ReportScope::period(at(6, 12), Type::daily), 3600, 10},
            {"its week", ReportScope::period(at(5, 12), Type::weekly), 7200, 20},
            {"a day it does not touch", ReportScope::period(at(7, 12), Type::daily), 0, 0},
    };
    for (const Case &c : cases) {
        const std::array<Session *, 1> one{session};
        const auto clipped = ReportHelper::durationAndAmount(one, c.scope->from(), c.scope->to(), 0);
        EXPECT_EQ(clipped.duration, c.seconds) << c.what;
        EXPECT_NEAR(clipped.amount, c.amount, 1e-4) << c.what;
        EXPECT_EQ(ReportHelper::completedSessionsTotals(*c.scope).duration, c.seconds) << c.what;
        EXPECT_EQ(totalOf(ReportHelper::sessionSets(*c.scope, ReportChartGranularity::daily, false)),
                  c.seconds)
                << c.what;
        const ReportSummary summary(c.scope);
        EXPECT_EQ(summary.totals().duration, c.seconds) << c.what;
        EXPECT_NEAR(summary.totals().amount, c.amount, 1e-4) << c.what;
        // A day the session does not touch leaves no entry for the task, not an entry of 0, and
        // at() would throw on it.
        if (c.seconds > 0) {
            EXPECT_EQ(summary.nodesReport().at(task), c.seconds) << c.what;
            EXPECT_NEAR(summary.nodesReportRate().at(task), c.amount, 1e-4) << c.what;
        } else {
            EXPECT_FALSE(summary.nodesReport().contains(task)) << c.what;
        }
    }
    const std::vector<SessionSet> week = ReportHelper::sessionSets(
            *ReportScope::period(at(5, 12), Type::weekly), ReportChartGranularity::daily, false);
    ASSERT_EQ(week.size(), 7u);
    EXPECT_EQ(week[2].duration, 3600.0); // Tuesday 5 March
    EXPECT_EQ(week[3].duration, 3600.0);
    // The session is counted once in each day it touches, so the buckets' counts can add up to
    // more than the number of sessions.
    EXPECT_EQ(week[2].sessionCount, 1);
    EXPECT_EQ(week[3].sessionCount, 1);
}

TEST_F(ReportComputationsTest, BucketsOfARangeStartingMidDayAndOfMonthsEndingMidMonth)
{
    Task *task = makeTask("Task");
    finished(task, wall(2024, 5, 5, 9), wall(2024, 5, 5, 11));   // 30 min after 10:30
    finished(task, wall(2024, 5, 6, 8), wall(2024, 5, 6, 9));    // an hour on the 6th
    finished(task, wall(2024, 5, 7, 0), wall(2024, 5, 7, 1));    // after the range
    finished(task, wall(2024, 3, 15, 23), wall(2024, 3, 16, 1)); // crosses the end of the 15th

    // The range starts in the middle of the first session: from 10:30 to 11:00 leaves 1800 s. The
    // first bucket's date is the range's own start, the next one's is midnight.
    const ReportScopePtr range
            = ReportScope::range(wall(2024, 5, 5, 10, 30), wall(2024, 5, 6, 23, 59, 59));
    const std::vector<SessionSet> days
            = ReportHelper::sessionSets(*range, ReportChartGranularity::daily, false);
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].date, wall(2024, 5, 5, 10, 30));
    EXPECT_EQ(days[0].duration, 1800.0);
    EXPECT_EQ(days[1].date, wall(2024, 5, 6));
    EXPECT_EQ(days[1].duration, 3600.0);

    // The range's last second counts in full: from 23:00 to 23:59:59 is 3600 s here, not 3599.
    // March is cut at the 15th but still gets its bucket, dated the 1st.
    const ReportScopePtr quarter
            = ReportScope::range(wall(2024, 1, 1), wall(2024, 3, 15, 23, 59, 59));
    const std::vector<SessionSet> months
            = ReportHelper::sessionSets(*quarter, ReportChartGranularity::monthly, false);
    ASSERT_EQ(months.size(), 3u);
    EXPECT_EQ(months[0].date, wall(2024, 1, 1));
    EXPECT_EQ(months[1].date, wall(2024, 2, 1));
    EXPECT_EQ(months[2].date, wall(2024, 3, 1));
    EXPECT_EQ(months[2].duration, 3600.0); // up to the 15th's last second

    const ReportScopePtr year = ReportScope::period(wall(2024, 6, 1), Type::yearly);
    EXPECT_EQ(ReportHelper::sessionSets(*year, ReportChartGranularity::daily, false).size(), 366u);
    const std::vector<SessionSet> yearMonths
            = ReportHelper::sessionSets(*year, ReportChartGranularity::monthly, false);
    ASSERT_EQ(yearMonths.size(), 12u);
    // In the whole year nothing is cut: March has the 2 h across midnight and May 2 + 1 + 1 = 4 h,
    // together 6 h.
    EXPECT_EQ(yearMonths[2].duration, 7200.0);
    EXPECT_EQ(yearMonths[4].duration, 4 * 3600.0);
    EXPECT_EQ(totalOf(yearMonths), 6 * 3600.0);
}

TEST_F(ReportComputationsTest, GroupsAreOrderedByTreeDropShortOnesAndKeepTheBucketTotals)
{
    // Made in another order than the tree's: Tiny, Client (Code, Design), Root.
    Folder *client = makeFolder("Client");
    Task *design = makeTask("Design", client);
    Task *root = makeTask("Root");
    Task *code = makeTask("Code", client);
    Task *tiny = makeTask("Tiny");
    // Orders count among siblings only: Tiny and Code both have 0, Client and Design both 1.
    // Sorting the tasks by order alone would mix the folder's tasks with those at the root.
    tiny->setOrder(0);
    client->setOrder(1);
    root->setOrder(2);
    code->setOrder(0);
    design->setOrder(1);
    finished(root, at(5, 8), at(5, 9), 20.0f);
    finished(code, at(5, 9), at(5, 10), 10.0f);
    finished(design, at(5, 10), at(5, 10, 30), 10.0f);
    // The limit belongs to the short side: this group is missing when short ones are dropped.
    finished(tiny, at(5, 11), at(5, 11, 1)); // exactly 60 s
    // No rate is given, so of Design's hour only the first half earns: 0.5 h at 10 make 5.
    finished(design, at(5, 12), at(5, 12, 30));
    makeSession(nullptr, at(5, 13), at(5, 14)); // no task: in no group
    const ReportScopePtr day = ReportScope::period(at(5, 12), Type::daily, {}, {}, true);

    for (const bool drop : {false, true}) {
        const SessionSet set = ReportHelper::sessionSets(*day, ReportChartGranularity::daily, drop)
                                       .at(0);
        // Dropping touches only the list of groups, not the totals. Root, Code and Design have an
        // hour each and Tiny 60 s; the five sessions are theirs, without the one that has no task.
        EXPECT_EQ(set.duration, 3 * 3600.0 + 60.0);
        EXPECT_NEAR(set.rate, 20.0 + 10.0 + 5.0, 1e-4);
        EXPECT_EQ(set.sessionCount, 5);
        std::vector<Task *> order;
        for (const auto &group : set.groups)
            order.push_back(group->task);
        // The tree's order: each folder's tasks after it, together.
        const std::vector<Task *> expected = drop ? std::vector<Task *>{code, design, root}
                                                  : std::vector<Task *>{tiny, code, design, root};
        EXPECT_EQ(order, expected) << "drop " << drop;
        const auto designGroup = std::find_if(set.groups.begin(), set.groups.end(),
                                              [&](const auto &g) { return g->task == design; });
        // Asserted, as the end iterator must not be dereferenced below.
        ASSERT_NE(designGroup, set.groups.end());
        EXPECT_EQ((*designGroup)->sessions.size(), 2u);
        EXPECT_EQ((*designGroup)->duration, 3600.0);
        EXPECT_NEAR((*designGroup)->rate, 5.0, 1e-4);
    }
}

// Ten siblings: the tenth (order 9) comes after the ninth, whatever their identifiers say.
TEST_F(ReportComputationsTest, GroupsOfManySiblingsFollowTheirOrder)
{
    std::vector<Task *> tasks;
    for (int i = 0; i < 11; ++i)
        tasks.push_back(makeTask("Task"));
    for (int i = 0; i < 11; ++i) {
        // Orders run from 10 down to 0, two digits included: compared as text, 10 would come
        // before 2.
        tasks[std::size_t(i)]->setOrder(std::int16_t(10 - i)); // the last made is the first
        // Each group has exactly 60 s and appears only because short groups are kept here.
        finished(tasks[std::size_t(i)], at(5, 8, i), at(5, 8, i + 1));
    }
    const ReportScopePtr day = ReportScope::period(at(5, 12), Type::daily);
    const SessionSet set
            = ReportHelper::sessionSets(*day, ReportChartGranularity::daily, false).at(0);
    std::vector<Task *> order;
    for (const auto &group : set.groups)
        order.push_back(group->task);
    EXPECT_EQ(order, std::vector<Task *>(tasks.rbegin(), tasks.rend()));
}

TEST_F(ReportComputationsTest, TheBillingFilterAppliesToEverythingCounted)
{
    Task *task = makeTask("Task");
    Task *other = makeTask("Other");
    finished(task, at(5, 8), at(5, 9), 10.0f, Session::billable);
    finished(task, at(5, 9), at(5, 10, 30), 10.0f, Session::billed);
    // A session over the whole day, not billed.
    finished(other, at(4, 23), at(6, 1), 10.0f, Session::billable);

    const ReportScopePtr billed
            = ReportScope::period(at(5, 12), Type::daily)->withBillableState(Session::billed);
    // 9:00 to 10:30 is 5400 s, and 1.5 h at 10 an hour make the 15 below.
    EXPECT_EQ(ReportHelper::completedSessionsTotals(*billed).duration, 5400.0);
    const SessionSet set
            = ReportHelper::sessionSets(*billed, ReportChartGranularity::daily, false).at(0);
    EXPECT_EQ(set.duration, 5400.0);
    EXPECT_NEAR(set.rate, 15.0, 1e-4);
    const ReportSummary summary(billed);
    EXPECT_EQ(summary.nodesReport().at(task), 5400.0);
    EXPECT_NEAR(summary.nodesReportRate().at(task), 15.0, 1e-4);
    EXPECT_FALSE(summary.nodesReport().contains(other));
    EXPECT_EQ(ReportHelper::tasksWithSessions(billed->from(), billed->to(), Session::billed),
              std::unordered_set<Task *>{task});
}

// The chart computes its buckets away from the main thread, from a snapshot taken on it.
TEST_F(ReportComputationsTest, BucketsComputedOnAnotherThreadFromASnapshot)
{
    Task *task = makeTask("Task");
    // Each day has day % 3 + 1 hours from 9:00: the 1st gets 2, the 2nd 3, the 3rd 1, and so on.
    for (int day = 1; day <= 9; ++day)
        finished(task, at(day, 9), at(day, 9 + day % 3 + 1), 10.0f);
    const ReportScopePtr month = ReportScope::period(at(5, 12), Type::monthly);

    const ReportSnapshot snapshot = ReportSnapshot::take(*month, ReportChartGranularity::daily);
    std::vector<SessionSet> there;
    // join() waits for the thread, so the vector it fills by reference is complete before it is
    // read. Dropping short groups changes nothing here, as the shortest has an hour.
    std::thread([&] { there = snapshot.sessionSets(true); }).join();
    // March's days: the hours worked on the 1st to the 9th, at 10 an hour, then nothing.
    const int hours[] = {2, 3, 1, 2, 3, 1, 2, 3, 1};
    ASSERT_EQ(there.size(), 31u);
    for (std::size_t i = 0; i < there.size(); ++i) {
        // Names the day of the month in a failure's message.
        SCOPED_TRACE(i + 1);
        const int worked = i < std::size(hours) ? hours[i] : 0;
        EXPECT_EQ(there[i].date, at(int(i) + 1, 0));
        EXPECT_EQ(there[i].duration, worked * 3600.0);
        EXPECT_NEAR(there[i].rate, worked * 10.0, 1e-4);
        EXPECT_EQ(there[i].groups.size(), worked ? 1u : 0u);
    }
    EXPECT_EQ(totalOf(there), 3600.0 * (2 + 3 + 1 + 2 + 3 + 1 + 2 + 3 + 1));
}

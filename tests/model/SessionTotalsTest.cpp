/*
 * Checks the two ways of adding up session time within a date range. durationAndAmount gets a list
 * of sessions and returns seconds and money; completedSessionsTotals finds the finished sessions
 * itself and filters them by task, archive flag and billing state. Both clip a session to the
 * range, whose end is given as the last second that still belongs to it. The last test repeats the
 * task filters with objects from a child context.
 */
#include "ModelFixture.h"

#include "model/SessionTotals.h"

using platform::Date;
using tikora::test::ModelFixture;

using SessionTotalsTest = ModelFixture;

TEST_F(SessionTotalsTest, DurationAndAmountClipsToTheRangeAndPricesWholeUnits)
{
    Task *task = makeTask("Task");
    const Date dayStart = at(5, 0, 0), dayEnd = at(5, 23, 59, 59);
    struct Case
    {
        const char *what;
        Date begin;
        std::optional<Date> end;
        std::optional<float> rate;
        // A filter of 0 accepts every state. Another value limits the amount to sessions in that
        // state, but the duration is counted regardless.
        std::int16_t sessionState, filterState;
        double duration, amount;
    };
    // The running session is measured up to the fixture's clock: 09:00 to 14:00 is 5 hours.
    // 1:30:30.7 at a rate of 10 is priced as 10 for the hour, 5 for 30 minutes and 10 * 30 / 3600
    // = 0.0833 for 30 whole seconds. From 0.8 s to 2.6 s is 1.8 s, so 1 counts. Over midnight,
    // 23:00:00.2 to 01:00:00.7 is 7200 whole seconds: the first day gets 3599 of its 3599.8, the
    // second the remaining 3601.
    const Case cases[] = {
            // The range's last second is inside it: an hour each side of midnight.
            {"crosses midnight: first day", at(5, 23), at(6, 1), std::nullopt, 0, 0, 3600, 0},
            {"crosses midnight: start of day", at(4, 23), at(5, 1), std::nullopt, 0, 0, 3600, 0},
            {"ends exactly at from", at(4, 22), at(5, 0), std::nullopt, 0, 0, 0, 0},
            {"running since 09:00", at(5, 9), std::nullopt, std::nullopt, 0, 0, 5 * 3600, 0},
            // Fractions of a second are dropped as each row drops them, counted from the begin.
            {"1:30:30.7 at 10", at(5, 9), at(5, 10, 30, 30) + 0.7, 10.0f, 1, 0, 5430,
             10.0 + 5.0 + 0.0833333},
            {"begins and ends on fractions", at(5, 9) + 0.8, at(5, 9, 0, 2) + 0.6, std::nullopt, 0,
             0, 1, 0},
            {"crosses midnight on fractions: first day", at(5, 23) + 0.2, at(6, 1) + 0.7,
             std::nullopt, 0, 0, 3599, 0},
            {"other billing state earns nothing", at(5, 9), at(5, 10), 10.0f, 1, 2, 3600, 0},
            {"matching billing state", at(5, 9), at(5, 10), 10.0f, 2, 2, 3600, 10},
            {"outside the range", at(6, 9), at(6, 10), 10.0f, 1, 0, 0, 0},
            {"reversed: nothing, not a negative time", at(5, 10), at(5, 9), 10.0f, 1, 0, 0, 0},
            {"begins in the last second", at(5, 23, 59, 59) + 0.5, at(6, 0, 30), std::nullopt, 0, 0,
             0, 0},
            // 02:00:00.5 in all: the 3599 s of the day before and these add up to its 7200 s.
            {"crosses midnight on fractions: second day", at(4, 23) + 0.2, at(5, 1) + 0.7,
             std::nullopt, 0, 0, 3601, 0},
    };
    for (const Case &c : cases) {
        Session *session = makeSession(task, c.begin, c.end);
        session->setHourlyRate(c.rate);
        session->setBillableState(c.sessionState);
        const std::array<Session *, 1> one{session};
        const SessionTotals::Totals totals
                = SessionTotals::durationAndAmount(one, dayStart, dayEnd, c.filterState);
        // Exact comparison would be too strict: dates with fractions are inexact in binary, and
        // the expected amount is written with few decimals.
        EXPECT_NEAR(totals.duration, c.duration, 1e-6) << c.what;
        EXPECT_NEAR(totals.amount, c.amount, 1e-4) << c.what;
        // Deleted so that the sessions of earlier rows don't pile up in the store.
        context().deleteObject(session);
    }
}

TEST_F(SessionTotalsTest, CompletedSessionsTotalsCountsFinishedSessionsClippedToTheRange)
{
    Task *a = makeTask("A");
    Task *b = makeTask("B");
    Task *archived = makeTask("Archived");
    archived->setArchived(true);
    const Date from = at(5, 0, 0), to = at(5, 23, 59, 59);
    makeSession(a, at(5, 9), at(5, 10));                           // 3600, inside
    makeSession(a, at(4, 23), at(5, 1));                           // crosses: its 3600 inside
    makeSession(a, at(5, 12), std::nullopt);                       // running: never counts
    makeSession(b, at(5, 14), at(5, 14, 30))->setBillableState(2); // 1800, billed
    makeSession(archived, at(5, 16), at(5, 16, 10));               // 600, archived task
    makeSession(nullptr, at(5, 18), at(5, 18, 5));                 // 300, no task

    // The cases hold spans, which don't own their elements, so these arrays must outlive the
    // table.
    const std::array<const Task *, 1> onlyA{a};
    const std::array<const Task *, 1> notB{b};
    const std::array<const Task *, 0> none{};
    struct Case
    {
        const char *what;
        // An empty included list means no restriction, not that nothing matches.
        std::span<const Task *const> included, excluded;
        bool includeArchived;
        std::int16_t state;
        double duration;
    };
    // A's two sessions give 3600 each, hence 7200. Leaving out archived tasks also drops the
    // session without a task, but excluding B keeps it. Unlike in durationAndAmount, the state
    // filter here removes the time as well, so "billed only" is left with B's 1800.
    const Case cases[] = {
            {"everything", none, none, true, 0, 7200 + 1800 + 600 + 300},
            {"without archived or task-less", none, none, false, 0, 7200 + 1800},
            {"task A only", onlyA, none, true, 0, 7200},
            {"all but B", none, notB, true, 0, 7200 + 600 + 300},
            {"billed only", none, none, true, 2, 1800},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SessionTotals::completedSessionsTotals(from, to, c.included, c.excluded,
                                                         c.includeArchived, c.state)
                          .duration,
                  c.duration)
                << c.what;
}

// An edit form works on copies of the tasks in its child context; they are the same tasks.
TEST_F(SessionTotalsTest, TasksOfAChildContextMatchTheirMainContextSessions)
{
    // Hides the fixture's temporary directory of the same name within this test.
    Folder *folder = makeFolder("Folder");
    Task *a = makeTask("A", folder);
    Task *b = makeTask("B", folder);
    makeSession(a, at(5, 9), at(5, 10));      // 3600 today
    makeSession(b, at(5, 11), at(5, 11, 30)); // 1800 today
    ASSERT_FALSE(context().save());

    platform::store::Context child(context());
    Task *draftA = child.objectInContext(a);
    Task *draftB = child.objectInContext(b);
    // Proves that the copies are different objects, so the checks below can pass only if tasks are
    // matched by record and not by pointer.
    ASSERT_NE(draftA, a);
    EXPECT_EQ(draftA->confirmedDurationToday(), 3600.0);
    EXPECT_EQ(draftA->effectiveDurationToday(), 3600.0);
    // The folder's total is the sum of both tasks: 3600 + 1800.
    EXPECT_EQ(child.objectInContext(folder)->effectiveDurationToday(), 5400.0);

    const Date from = at(5, 0, 0), to = at(5, 23, 59, 59);
    const std::array<const Task *, 1> onlyDraftB{draftB};
    const std::array<const Task *, 0> none{};
    // The draft of B is tried as included and then as excluded: first B's 1800 remain, then A's
    // 3600.
    EXPECT_EQ(SessionTotals::completedSessionsTotals(from, to, onlyDraftB, none, true, 0).duration,
              1800.0);
    EXPECT_EQ(SessionTotals::completedSessionsTotals(from, to, none, onlyDraftB, true, 0).duration,
              3600.0);
}

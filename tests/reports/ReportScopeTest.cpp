/*
 * Checks how a ReportScope turns a type, a reference date and task filters into the bounds and
 * tasks of a report, and how further scopes are derived from it. A scope comes from period()
 * around a date or from range() with two bounds; calls such as next(), withType() or
 * deactivatingTasks() then return a scope whose getters are compared with expected values. Results
 * also depend on state outside the scope: the test clock when there is no reference date, LC_ALL
 * for the first day of the week, and the customType user default for custom periods.
 */
#include "ReportsFixture.h"

#include "engine/reports/ReportScope.h"

using platform::Date;
using tikora::test::ReportsFixture;
using tikora::test::ScopedEnvironment;
using Type = ReportScopeType;

namespace {

class ReportScopeTest : public ReportsFixture
{
protected:
    // Stores the number unchecked, so a test can also store values that match no ReportScopeType,
    // such as 9 or -1.
    static void setCustomType(int raw)
    {
        platform::UserDefaults::standard().setValue(QStringLiteral("customType"), raw);
    }
};

} // namespace

TEST_F(ReportScopeTest, RawValuesOutsideOneToFiveAreNoType)
{
    // 0 and 6 lie just outside the valid range, 1 and 5 are its ends, so numbering shifted by one
    // would fail here.
    EXPECT_EQ(reportScopeTypeFromRawValue(0), std::nullopt);
    EXPECT_EQ(reportScopeTypeFromRawValue(6), std::nullopt);
    EXPECT_EQ(reportScopeTypeFromRawValue(1), Type::daily);
    EXPECT_EQ(reportScopeTypeFromRawValue(5), Type::custom);
}

TEST_F(ReportScopeTest, PeriodBoundsByTypeLocaleAndZone)
{
    struct Case
    {
        const char *what;
        const char *locale;
        Date reference;
        Type type;
        // Both bounds belong to the period: to is its last whole second, 23:59:59, not the
        // midnight that follows.
        Date from, to;
    };
    // The two week rows share Wednesday 6 March 2024 and differ only in locale: counting back to
    // Sunday gives 3 March, to Monday 4 March. Thursday 1 January 2026 goes back to Monday 29
    // December 2025, so a week may start in another year than its reference date. The custom row
    // stores no customType and so shows the fallback to weeks.
    const Case cases[] = {
            {"a day", "en_US.UTF-8", wall(2024, 3, 14, 10), Type::daily, wall(2024, 3, 14),
             wall(2024, 3, 14, 23, 59, 59)},
            {"a week, Sunday first", "en_US.UTF-8", wall(2024, 3, 6, 10), Type::weekly,
             wall(2024, 3, 3), wall(2024, 3, 9, 23, 59, 59)},
            {"a week, Monday first", "de_DE.UTF-8", wall(2024, 3, 6, 10), Type::weekly,
             wall(2024, 3, 4), wall(2024, 3, 10, 23, 59, 59)},
            {"a week over the year end", "de_DE.UTF-8", wall(2026, 1, 1, 12), Type::weekly,
             wall(2025, 12, 29), wall(2026, 1, 4, 23, 59, 59)},
            {"a week ending on the clock change", "de_DE.UTF-8", wall(2024, 3, 31, 12),
             Type::weekly, wall(2024, 3, 25), wall(2024, 3, 31, 23, 59, 59)},
            {"February of a leap year", "en_US.UTF-8", wall(2024, 2, 10), Type::monthly,
             wall(2024, 2, 1), wall(2024, 2, 29, 23, 59, 59)},
            {"a year", "en_US.UTF-8", wall(2024, 7, 1), Type::yearly, wall(2024, 1, 1),
             wall(2024, 12, 31, 23, 59, 59)},
            {"the day the clocks go forward", "en_US.UTF-8", wall(2024, 3, 31, 12), Type::daily,
             wall(2024, 3, 31), wall(2024, 3, 31, 23, 59, 59)},
            {"the day the clocks go back", "en_US.UTF-8", wall(2024, 10, 27, 12), Type::daily,
             wall(2024, 10, 27), wall(2024, 10, 27, 23, 59, 59)},
            {"custom derives weeks by default", "en_US.UTF-8", wall(2024, 3, 6, 10), Type::custom,
             wall(2024, 3, 3), wall(2024, 3, 9, 23, 59, 59)},
    };
    for (const Case &c : cases) {
        // The override lasts for one pass of the loop, so the scope is both built and read while
        // this row's locale is in force.
        ScopedEnvironment locale("LC_ALL", c.locale);
        const ReportScopePtr scope = ReportScope::period(c.reference, c.type);
        EXPECT_EQ(scope->type(), c.type) << c.what;
        EXPECT_EQ(scope->from(), c.from) << c.what;
        EXPECT_EQ(scope->to(), c.to) << c.what;
        EXPECT_EQ(scope->storedFrom(), c.from) << c.what;
        // The reference date keeps its time of day, such as 10:00; only the bounds are moved to
        // the edges of the period.
        EXPECT_EQ(scope->referenceDate(), c.reference) << c.what;
    }
    // The clock-change days are 23 and 25 hours long.
    const ReportScopePtr spring = ReportScope::period(wall(2024, 3, 31, 12), Type::daily);
    // That is 82799 seconds, one less than 23 hours because to() is the last second inside the
    // day. Adding a fixed 86399 seconds to from() would instead end at 00:59:59 on 1 April.
    EXPECT_EQ(spring->to() - spring->from(), 23 * 3600.0 - 1);
    const ReportScopePtr autumn = ReportScope::period(wall(2024, 10, 27, 12), Type::daily);
    // Here a fixed 86399 seconds would stop an hour early, at 22:59:59.
    EXPECT_EQ(autumn->to() - autumn->from(), 25 * 3600.0 - 1);
}

TEST_F(ReportScopeTest, TheStoredCustomTypeDerivesPeriodsOnlyAsOneOfTheFourPeriodTypes)
{
    struct Case
    {
        int stored;
        Date from, to;
    };
    const Date reference = wall(2024, 3, 6, 10);
    // The reference date is the same for all rows, so only the stored number moves the bounds: 1
    // gives the day, 3 the month, 4 the year.
    const Case cases[] = {
            {1, wall(2024, 3, 6), wall(2024, 3, 6, 23, 59, 59)},
            {3, wall(2024, 3, 1), wall(2024, 3, 31, 23, 59, 59)},
            {4, wall(2024, 1, 1), wall(2024, 12, 31, 23, 59, 59)},
            // Custom cannot stand in for itself, nor can a value out of range: weeks.
            {5, wall(2024, 3, 3), wall(2024, 3, 9, 23, 59, 59)},
            {9, wall(2024, 3, 3), wall(2024, 3, 9, 23, 59, 59)},
            {-1, wall(2024, 3, 3), wall(2024, 3, 9, 23, 59, 59)},
    };
    for (const Case &c : cases) {
        setCustomType(c.stored);
        const ReportScopePtr scope = ReportScope::period(reference, Type::custom);
        // Even with 5 stored, customType() must not answer custom, which has no calendar period to
        // derive bounds from.
        EXPECT_NE(scope->customType(), Type::custom) << c.stored;
        EXPECT_EQ(scope->from(), c.from) << c.stored;
        EXPECT_EQ(scope->to(), c.to) << c.stored;
    }
}

TEST_F(ReportScopeTest, NextPreviousAndToday)
{
    struct Case
    {
        const char *what;
        ReportScopePtr scope;
        Date nextFrom, nextTo, previousFrom, previousTo;
    };
    // The leap February moves by calendar month, not by its 29 days, so its neighbours are the
    // whole of March and January. The custom range is 259199 seconds long, one short of three
    // days: added to its end it gives 15 May 23:59:58, taken from its start 7 May 00:00:01.
    // Neighbouring custom ranges therefore share one bound, while neighbouring periods do not
    // overlap.
    const Case cases[] = {
            {"a day", ReportScope::period(wall(2024, 3, 14, 10), Type::daily), wall(2024, 3, 15),
             wall(2024, 3, 15, 23, 59, 59), wall(2024, 3, 13), wall(2024, 3, 13, 23, 59, 59)},
            {"a leap February", ReportScope::period(wall(2024, 2, 10), Type::monthly),
             wall(2024, 3, 1), wall(2024, 3, 31, 23, 59, 59), wall(2024, 1, 1),
             wall(2024, 1, 31, 23, 59, 59)},
            {"a year", ReportScope::period(wall(2024, 5, 1), Type::yearly), wall(2025, 1, 1),
             wall(2025, 12, 31, 23, 59, 59), wall(2023, 1, 1), wall(2023, 12, 31, 23, 59, 59)},
            // A custom range moves by its own length, from its old end or to its old start.
            {"a custom range",
             ReportScope::range(wall(2024, 5, 10), wall(2024, 5, 12, 23, 59, 59)),
             wall(2024, 5, 12, 23, 59, 59), wall(2024, 5, 15, 23, 59, 58),
             wall(2024, 5, 7, 0, 0, 1), wall(2024, 5, 10)},
    };
    for (const Case &c : cases) {
        const ReportScopePtr next = c.scope->next();
        // Expected relative to the original scope even though next() was called first, so next()
        // must leave the scope it is called on unmoved.
        const ReportScopePtr previous = c.scope->previous();
        EXPECT_EQ(next->type(), c.scope->type()) << c.what;
        EXPECT_EQ(next->from(), c.nextFrom) << c.what;
        EXPECT_EQ(next->to(), c.nextTo) << c.what;
        EXPECT_EQ(previous->from(), c.previousFrom) << c.what;
        EXPECT_EQ(previous->to(), c.previousTo) << c.what;
        // Both are fixed (or custom): neither floats.
        EXPECT_TRUE(next->referenceDate() && next->storedFrom()) << c.what;
    }

    // Today of a period floats: after the week ends it covers the new week, unbuilt.
    const ReportScopePtr week = ReportScope::period(wall(2024, 1, 10), Type::weekly)->today();
    // today() drops the January reference date; without one, the bounds follow the clock, which
    // stands in the week of 3 March.
    EXPECT_EQ(week->referenceDate(), std::nullopt);
    EXPECT_EQ(week->from(), wall(2024, 3, 3));
    // One second into the next Sunday. The same scope object is asked again, so its bounds must
    // not be kept from the earlier call.
    clock.setNow(wall(2024, 3, 10, 0, 0, 1));
    EXPECT_EQ(week->from(), wall(2024, 3, 10));
    EXPECT_EQ(week->to(), wall(2024, 3, 16, 23, 59, 59));

    // Today of a custom range: the same length from now.
    const ReportScopePtr custom
            = ReportScope::range(wall(2024, 5, 10), wall(2024, 5, 12, 23, 59, 59))->today();
    EXPECT_EQ(custom->type(), Type::custom);
    // Exact equality relies on the test clock standing still between today() and this line.
    EXPECT_EQ(custom->from(), Date::now());
    EXPECT_EQ(custom->to() - custom->from(), 3 * 86400.0 - 1);
    // The reference date stays at the start of the old range although from() has moved to now.
    EXPECT_EQ(custom->referenceDate(), wall(2024, 5, 10));
}

TEST_F(ReportScopeTest, ChangingTheType)
{
    const ReportScopePtr week = ReportScope::period(wall(2024, 3, 6, 10), Type::weekly);
    // Custom keeps the week's bounds as its range.
    const ReportScopePtr custom = week->withType(Type::custom);
    EXPECT_EQ(custom->type(), Type::custom);
    EXPECT_EQ(custom->from(), wall(2024, 3, 3));
    EXPECT_EQ(custom->to(), wall(2024, 3, 9, 23, 59, 59));
    // A period type on a custom range: the period around its reference date (the week's).
    const ReportScopePtr month = custom->withType(Type::monthly);
    EXPECT_EQ(month->from(), wall(2024, 3, 1));
    EXPECT_EQ(month->to(), wall(2024, 3, 31, 23, 59, 59));
    // A custom range made from a floating scope starts at its start.
    const ReportScopePtr fromFloating
            = ReportScope::period(std::nullopt, Type::daily)->withType(Type::custom);
    // With no reference date to take over, the custom scope gets the start of the clock's day, 5
    // March. It is fixed from then on, which gives the yearly scope below a date to work from.
    EXPECT_EQ(fromFloating->referenceDate(), wall(2024, 3, 5));
    EXPECT_EQ(fromFloating->withType(Type::yearly)->from(), wall(2024, 1, 1));
    // A floating scope stays floating.
    EXPECT_EQ(ReportScope::period(std::nullopt, Type::daily)->withType(Type::monthly)
                      ->referenceDate(),
              std::nullopt);
    // The filters go along.
    Task *task = makeTask("Task");
    const ReportScopePtr filtered
            = ReportScope::period(std::nullopt, Type::daily, {task}, {}, true, 2);
    // These paths cover a floating scope turned custom, changed to another period type and moved
    // on, and a custom range moved back. Each builds its result differently, so each could lose a
    // filter on its own.
    for (const ReportScopePtr &scope :
         {filtered->withType(Type::custom), filtered->withType(Type::yearly), filtered->next(),
          filtered->withType(Type::custom)->previous()}) {
        EXPECT_EQ(scope->excludingTasks(), ReportScope::TaskSet{task});
        EXPECT_TRUE(scope->includingArchived());
        EXPECT_EQ(scope->billableState(), 2);
    }
}

TEST_F(ReportScopeTest, TaskFilterAlgebra)
{
    Folder *folder = makeFolder("Client");
    Task *a = makeTask("A", folder);
    Task *b = makeTask("B", folder);
    // Archived so that the folder case below shows that expanding a folder does not skip such
    // tasks.
    b->setArchived(true);
    Task *c = makeTask("C");
    Folder *empty = makeFolder("Empty");
    makeFolder("Nested empty", empty);
    using Set = ReportScope::TaskSet;

    const ReportScopePtr all = ReportScope::period(wall(2024, 3, 6), Type::weekly);
    struct Case
    {
        const char *what;
        ReportScopePtr scope;
        Set excluded, included;
    };
    const ReportScopePtr withoutA = all->deactivatingTasks({a});
    const ReportScopePtr onlyA = all->withIncludingTasks({a});
    const std::array<Node *, 1> folderNode{folder};
    // Neither the folder, which holds only another empty folder, nor the null entry contributes a
    // task.
    const std::array<Node *, 2> emptyNodes{empty, nullptr};
    // In each row at most one of the two sets is filled. An empty included set means no filter,
    // not that nothing passes: taking A out of a scope that included only A lets A, B and C
    // through again.
    const Case cases[] = {
            {"deactivating with no filter excludes", withoutA, {a}, {}},
            {"activating it again leaves no filter", withoutA->activatingTasks({a}), {}, {}},
            {"deactivating the only included task leaves no filter",
             onlyA->deactivatingTasks({a}),
             {},
             {}},
            {"activating adds to the included", onlyA->activatingTasks({b}), {}, {a, b}},
            {"deactivating adds to the excluded", withoutA->deactivatingTasks({c}), {a, c}, {}},
            {"a folder stands for its tasks, archived ones too",
             withoutA->includingNodes(folderNode),
             {},
             {a, b}},
            {"folders without tasks: no filter", onlyA->includingNodes(emptyNodes), {}, {}},
            {"no nodes: no filter", onlyA->includingNodes({}), {}, {}},
            {"excluding clears the included", onlyA->withExcludingTasks({c}), {c}, {}},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(k.scope->excludingTasks(), k.excluded) << k.what;
        EXPECT_EQ(k.scope->includingTasks(), k.included) << k.what;
        for (Task *task : {a, b, c}) {
            // A filled included set decides alone; otherwise a task passes unless it is excluded.
            // B is expected to pass in the first row although it is archived, so includesTask()
            // answers from the two sets and not from the archived flag.
            const bool expected
                    = k.included.empty() ? !k.excluded.contains(task) : k.included.contains(task);
            EXPECT_EQ(k.scope->includesTask(task), expected) << k.what << " " << task->name().toStdString();
        }
    }
    // Activating with no filter at all is the same scope.
    EXPECT_EQ(all->activatingTasks({a}), all);

    // A custom range keeps or replaces its included tasks when excluding; including nodes makes
    // the customType period around its reference date.
    const ReportScopePtr custom = ReportScope::range(wall(2024, 3, 6, 10), wall(2024, 3, 20), {},
                                                     {}, {a});
    // Leaving out the second argument keeps the included tasks of a custom range, whereas the
    // weekly scope above loses them. The explicit empty set on the next line clears them here too.
    EXPECT_EQ(custom->withExcludingTasks({})->includingTasks(), Set{a});
    EXPECT_EQ(custom->withExcludingTasks({}, Set{})->includingTasks(), Set{});
    const std::array<Node *, 1> taskNode{c};
    const ReportScopePtr nodes = custom->includingNodes(taskNode);
    EXPECT_EQ(nodes->type(), Type::custom);
    EXPECT_EQ(nodes->includingTasks(), Set{c});
    // The bounds of 6 to 20 March are given up: with no customType stored, the week around the
    // range's start, 6 March, takes their place, though the type still reads custom.
    EXPECT_EQ(nodes->from(), wall(2024, 3, 3));
    EXPECT_EQ(nodes->to(), wall(2024, 3, 9, 23, 59, 59));
}

TEST_F(ReportScopeTest, DescriptionNamesThePeriodAndTheFilters)
{
    Task *a = makeTask("Alpha");
    const ReportScopePtr scope = ReportScope::period(wall(2024, 3, 14, 10), Type::daily, {a});
    const QString text = scope->description();
    EXPECT_TRUE(text.startsWith(QStringLiteral("ReportScope: referenceDate = "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(", type = daily, excludingTasks = [Alpha], "
                                             "includingTasks = []")))
            << text.toStdString();
    // The expected date is formatted by debugString() as well, so the test does not fix how a date
    // is written.
    EXPECT_TRUE(text.contains(QStringLiteral(", from = ") + wall(2024, 3, 14).debugString()))
            << text.toStdString();
}

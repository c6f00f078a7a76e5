/*
 * Tests how the provider creates, finds, changes and deletes sessions, and how it keeps the totals
 * and running markers of tasks and folders in step. Duration totals take two steps: a change puts
 * nodes into `_nodesWantUpdateConfirmedDuration`, and updateQueuedConfirmedDurations() later
 * recomputes them and their ancestors. A session leaving its task is different, as the path it
 * leaves gets new totals at once. The last test reopens the store to see what deletion left there.
 */
#include "DataProviderFixture.h"

#include "model/Rule.h"
#include "model/RuleSet.h"
#include "model/SessionVO.h"

using platform::Date;
using tikora::test::DataProviderFixture;

namespace {

using DataProviderSessionsTest = DataProviderFixture;

// Keeps the order and any duplicates, so comparing the result also checks how a query sorts.
std::vector<QString> notesOf(const std::vector<Session *> &sessions)
{
    std::vector<QString> result;
    for (const Session *s : sessions)
        result.push_back(s->notes());
    return result;
}

} // namespace

TEST_F(DataProviderSessionsTest, CreateSessionTakesTimesAndRounding)
{
    struct Case
    {
        const char *what;
        double length;
        double confirmed;
    };
    const Case cases[] = {
            {"end before begin", -600, 0},
            {"0.9 s", 0.9, 0},
            {"59.99 s", 59.99, 59},
            {"an hour", 3600, 3600},
    };
    // The length is cut to whole seconds with a floor of zero: 59.99 gives 59, not 60, and an end
    // ten minutes before the begin gives 0. The roundingTo of 900 is stored without affecting this
    // figure.
    for (const Case &c : cases) {
        SessionVO record;
        record.begin = at(5, 9);
        record.end = at(5, 9) + c.length;
        // Seven seconds after the begin matches none of the ends in the table, so mixing up the
        // two ends would show.
        record.originalEnd = at(5, 9) + 7;
        record.notes = QStringLiteral("notes");
        record.roundingTo = 900;
        record.roundingMethod = 2;
        record.billableState = 3;
        record.hourlyRate = 50.0f;
        Session *session = provider().createSession(record);
        EXPECT_EQ(session->confirmedDuration(), c.confirmed) << c.what;
        EXPECT_EQ(session->begin(), record.begin);
        EXPECT_EQ(session->end(), record.end);
        EXPECT_EQ(session->originalEnd(), record.originalEnd);
        EXPECT_EQ(session->notes(), u"notes"_qs);
        EXPECT_EQ(session->roundingTo(), 900);
        EXPECT_EQ(session->roundingMethod(), 2);
        // Task and billing stay at the defaults: the caller sets what it wants.
        EXPECT_EQ(session->task(), nullptr);
        EXPECT_EQ(session->billableState(), 0);
        EXPECT_EQ(session->hourlyRate(), std::nullopt);
    }
    // Rounding values from an edited file that do not fit 16 bits are clamped, not wrapped.
    SessionVO wide;
    // Wrapping to 16 bits would turn 100000 into -31072 and -100000 into 31072; clamping gives the
    // nearest limit instead.
    wide.roundingTo = 100000;
    wide.roundingMethod = -100000;
    Session *session = provider().createSession(wide);
    EXPECT_EQ(session->roundingTo(), 32767);
    EXPECT_EQ(session->roundingMethod(), -32768);
    EXPECT_TRUE(session->notes().isNull());
}

TEST_F(DataProviderSessionsTest, RangeQueriesIncludeTheirBounds)
{
    Task *a = makeTask("A");
    Task *b = makeTask("B");
    Task *archived = makeTask("Archived");
    archived->setArchived(true);
    // The expected lists follow one rule: a session with an end matches when it begins no later
    // than `to` and ends no earlier than `from`; one without an end matches when its begin lies in
    // the range. So 07:00 to 08:00 counts, while a session running since 07:30 does not.
    const Date from = at(5, 8), to = at(5, 18);
    const auto add = [&](const char *notes, Task *task, Date begin, std::optional<Date> end,
                         std::int16_t state = 0) {
        Session *s = makeSession(task, begin, end);
        s->setNotes(QString::fromUtf8(notes));
        s->setBillableState(state);
        return s;
    };
    add("across", a, at(5, 7), at(5, 19));
    add("ends inside", a, at(4, 22), at(5, 9));
    add("ends at from", b, at(5, 7), from, 2);
    add("begins at to", b, to, at(5, 20));
    add("running inside", a, at(5, 17), std::nullopt);
    add("running since before", a, at(5, 7, 30), std::nullopt);
    add("before", a, at(5, 6), at(5, 7, 59, 59));
    add("after", a, to + 1, at(5, 19));
    add("archived", archived, at(5, 10), at(5, 11));
    add("no task", nullptr, at(5, 12), at(5, 13), 2);
    // Its end at 12:00 is inside the range but its begin at 22:00 is past `to`, so the queries up
    // to 18:00 leave it out.
    add("ends before it begins", a, at(5, 22), at(5, 12));

    // The cases hold spans, which do not own their elements, so these arrays have to outlive the
    // table. An empty span means no restriction, as the first case shows.
    const std::array<const Task *, 1> onlyB{b};
    const std::array<const Task *, 1> notB{b};
    const std::array<const Task *, 1> onlyA{a};
    const std::array<const Task *, 0> none{};
    struct Case
    {
        const char *what;
        std::span<const Task *const> tasks, excluded;
        bool includeArchived;
        std::int16_t state;
        std::vector<QString> expected; // by begin
    };
    // State 0 works as no filter: "ends at from" and "no task" carry state 2 and still appear in
    // the first list. "across" and "ends at from" both begin at 07:00 and are expected in the
    // order they were added.
    const Case cases[] = {
            {"everything",
             none,
             none,
             true,
             0,
             {u"ends inside"_qs, u"across"_qs, u"ends at from"_qs, u"archived"_qs, u"no task"_qs,
              u"running inside"_qs, u"begins at to"_qs}},
            {"without archived tasks or task-less sessions",
             none,
             none,
             false,
             0,
             {u"ends inside"_qs, u"across"_qs, u"ends at from"_qs, u"running inside"_qs,
              u"begins at to"_qs}},
            {"only B", onlyB, none, true, 0, {u"ends at from"_qs, u"begins at to"_qs}},
            {"the task set wins over the excluded set",
             onlyB,
             onlyA,
             true,
             0,
             {u"ends at from"_qs, u"begins at to"_qs}},
            {"all but B",
             none,
             notB,
             true,
             0,
             {u"ends inside"_qs, u"across"_qs, u"archived"_qs, u"no task"_qs,
              u"running inside"_qs}},
            {"billed only", none, none, true, 2, {u"ends at from"_qs, u"no task"_qs}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(notesOf(provider().sessionsInRange(from, to, c.tasks, c.excluded,
                                                     c.includeArchived, c.state)),
                  c.expected)
                << c.what;
    }

    // An edit form's provider sees the same, with its own unsaved changes, and matches the
    // tasks it is given by identity across contexts.
    platform::store::Context draft(context());
    DataProvider form(draft);
    // In the main context this session runs from 01:00 to 02:00, outside the range. The end of
    // 08:30 is set in the draft alone, so finding it shows that the query reads unsaved changes.
    Session *moved = draft.objectInContext(add("moved in", a, at(5, 1), at(5, 2)));
    moved->setEnd(at(5, 8, 30));
    const std::vector<Session *> seen = form.sessionsInRange(from, to, onlyA, none, false, 0);
    EXPECT_EQ(notesOf(seen),
              (std::vector<QString>{u"ends inside"_qs, u"moved in"_qs, u"across"_qs,
                                    u"running inside"_qs}));
    for (const Session *s : seen)
        EXPECT_EQ(s->context(), &draft);

    // The day range starts at the start of `from`'s day (the session that ended at 02:00 is
    // there) and takes every billing state.
    const std::vector<Session *> day
            = provider().sessionsInDayRange(at(5, 15, 30), at(5, 23), onlyA);
    // With the range now 00:00 to 23:00, sessions left out above come in: the one running since
    // 07:30, the one begun at 18:00:01, and the one with begin 22:00 and end 12:00, which meets
    // both bounds.
    EXPECT_EQ(notesOf(day),
              (std::vector<QString>{u"ends inside"_qs, u"moved in"_qs, u"before"_qs, u"across"_qs,
                                    u"running since before"_qs, u"running inside"_qs, u"after"_qs,
                                    u"ends before it begins"_qs}));
}

TEST_F(DataProviderSessionsTest, ConfirmedDurationsFollowUpdatesAndMoves)
{
    // Top holds G and C, G holds A, and F holds B, so Top's total covers both a subfolder and a
    // direct task.
    Folder *top = makeFolder("Top");
    Folder *g = makeFolder("G", top);
    Folder *f = makeFolder("F");
    Task *a = makeTask("A", g);
    Task *b = makeTask("B", f);
    Task *c = makeTask("C", top);
    Session *s1 = makeSession(a, at(5, 9), at(5, 10));      // 3600
    Session *s2 = makeSession(a, at(5, 11), at(5, 11, 30)); // 1800
    makeSession(b, at(5, 12), at(5, 12, 10));               // 600
    makeSession(c, at(5, 13), at(5, 13, 1));                // 60
    Session *running = makeSession(a, at(5, 13, 30), std::nullopt);
    for (Session *s : provider().allSessions())
        provider().updateConfirmedDuration(s);
    EXPECT_EQ(provider()._nodesWantUpdateConfirmedDuration,
              (std::unordered_set<Node *>{a, b, c})); // a running session queues its task too
    // One pass empties the queue and carries the sums up to the folders, though only tasks were
    // queued. The running session adds nothing, so A has 3600 + 1800 = 5400 and Top 5400 + 60 =
    // 5460.
    EXPECT_TRUE(provider().updateQueuedConfirmedDurations());
    EXPECT_TRUE(provider()._nodesWantUpdateConfirmedDuration.empty());
    EXPECT_EQ(a->confirmedDuration(), 5400);
    EXPECT_EQ(g->confirmedDuration(), 5400);
    EXPECT_EQ(top->confirmedDuration(), 5460);
    EXPECT_EQ(f->confirmedDuration(), 600);
    EXPECT_FALSE(provider().updateQueuedConfirmedDurations()) << "nothing queued";

    // Only "begin": recomputed against the stored end. Only "end" likewise. Both.
    provider().updateSession(s1, {{u"begin"_qs, QVariant::fromValue(at(5, 9, 30))}});
    EXPECT_EQ(s1->confirmedDuration(), 1800);
    provider().updateSession(s2, {{u"end"_qs, QVariant::fromValue(at(5, 12))}});
    EXPECT_EQ(s2->confirmedDuration(), 3600);
    provider().updateSession(s2,
                             {{u"begin"_qs, QVariant::fromValue(at(5, 11, 50))},
                              {u"end"_qs, QVariant::fromValue(at(5, 11, 55))},
                              {u"notes"_qs, u"short"_qs}});
    EXPECT_EQ(s2->confirmedDuration(), 300);
    EXPECT_EQ(s2->notes(), u"short"_qs);
    provider().updateSession(s2, {{u"notes"_qs, 42}, {u"begin"_qs, u"not a date"_qs}});
    EXPECT_TRUE(s2->notes().isNull()) << "notes of another kind clear them";
    // A begin that holds no date is ignored rather than cleared, so the 11:50 set before remains.
    EXPECT_EQ(s2->begin(), at(5, 11, 50));
    provider().updateQueuedConfirmedDurations();
    EXPECT_EQ(a->confirmedDuration(), 2100);
    EXPECT_EQ(top->confirmedDuration(), 2160);

    // A session moved to another task: the old task's path at once, the new one queued.
    provider().setSessionTask(s1, b);
    // s1 takes its 1800 along: A drops from 2100 to 300 without a queue pass, while B keeps 600
    // until the queue runs and then shows 2400.
    EXPECT_EQ(a->confirmedDuration(), 300);
    EXPECT_EQ(g->confirmedDuration(), 300);
    EXPECT_EQ(top->confirmedDuration(), 360);
    EXPECT_EQ(b->confirmedDuration(), 600) << "only queued";
    EXPECT_TRUE(provider()._nodesWantUpdateConfirmedDuration.contains(b));
    provider().updateQueuedConfirmedDurations();
    EXPECT_EQ(b->confirmedDuration(), 2400);
    EXPECT_EQ(f->confirmedDuration(), 2400);

    // A task moved between folders: both parents are queued and get new totals.
    provider().moveNodeToParent(b, g);
    provider().updateQueuedConfirmedDurations();
    // B's 2400 moves with it: F falls to 0 and G becomes 300 + 2400.
    EXPECT_EQ(f->confirmedDuration(), 0);
    EXPECT_EQ(g->confirmedDuration(), 2700);
    EXPECT_EQ(top->confirmedDuration(), 2760);

    // "task" with an empty value: the session leaves its task.
    provider().updateSession(s1, {{u"task"_qs, QVariant()}});
    // An empty value differs from a missing key: the updates above had no "task" and left the
    // session where it was. B loses s1's 1800 at once.
    EXPECT_EQ(s1->task(), nullptr);
    EXPECT_EQ(b->confirmedDuration(), 600);
    provider().updateSession(s1, {{u"task"_qs, QVariant::fromValue(a)}});
    EXPECT_EQ(s1->task(), a);

    // Deleted queued nodes are skipped.
    provider().updateQueuedConfirmedDurations();
    // The queue was flushed just before, so C is its only entry. The false result shows that the
    // return value reports a node actually updated, not a queue that had entries.
    provider()._nodesWantUpdateConfirmedDuration.insert(c);
    context().deleteObject(c);
    EXPECT_FALSE(provider().updateQueuedConfirmedDurations());

    // A task whose only session runs has 0.
    Task *lone = makeTask("Lone");
    running->setTask(lone);
    provider().updateTaskConfirmedDuration(lone);
    EXPECT_EQ(lone->confirmedDuration(), 0);
}

TEST_F(DataProviderSessionsTest, RunningMarkerFollowsTheSessionAndAnnouncesFromTheRoot)
{
    Folder *top = makeFolder("Top");
    Folder *g = makeFolder("G", top);
    Folder *f = makeFolder("F");
    Task *a = makeTask("A", g);
    Task *b = makeTask("B", f);
    Session *running = makeSession(a, at(5, 13), std::nullopt);
    running->setIsRunning(true);

    // Declared before the tokens so that it outlives them, because the observer callbacks append
    // to it.
    std::vector<QString> announced;
    std::vector<platform::ObservationToken> tokens;
    for (Node *node : std::initializer_list<Node *>{top, g, a, f, b})
        tokens.push_back(platform::observe(*node, "effectiveDuration",
                                           [&announced, node](const platform::ObservedChange &) {
                                               announced.push_back(node->name());
                                           }));
    provider().setHasRunningSession(a, true);
    EXPECT_TRUE(top->hasRunningSession() && g->hasRunningSession() && a->hasRunningSession());
    // Again, with the flags already set: only the announcements themselves.
    announced.clear();
    // F and B are observed too, but sit on another branch, so their absence below shows that the
    // notices stay on A's path. Three steps from the root down give 1 + 2 + 3 = 6 notices.
    provider().setHasRunningSession(a, true);
    // The root for itself, then G for itself and the root, then A for itself and both.
    EXPECT_EQ(announced,
              (std::vector<QString>{u"Top"_qs, u"G"_qs, u"Top"_qs, u"A"_qs, u"G"_qs, u"Top"_qs}));

    provider().setSessionTask(running, b);
    EXPECT_FALSE(top->hasRunningSession() || g->hasRunningSession() || a->hasRunningSession());
    EXPECT_TRUE(f->hasRunningSession() && b->hasRunningSession());
}

TEST_F(DataProviderSessionsTest, ActiveRuleSetsAndDeletingAllData)
{
    Folder *folder = makeFolder("Folder");
    Task *live = makeTask("Live", folder);
    Task *archived = makeTask("Archived");
    archived->setArchived(true);
    Task *inactive = makeTask("Inactive");
    const auto ruleSetFor = [&](Task *task, bool active) {
        auto *rules = context().insert<RuleSet>();
        rules->setActive(active);
        rules->setTask(task);
        auto *rule = context().insert<Rule>();
        rule->setSet(rules);
        return rules;
    };
    RuleSet *wanted = ruleSetFor(live, true);
    ruleSetFor(archived, true);
    ruleSetFor(inactive, false);
    ruleSetFor(nullptr, true); // without a task
    // The other three sets each fail for one reason: an archived task, being inactive, or having
    // no task.
    EXPECT_EQ(provider().activeRuleSets(), (std::vector<RuleSet *>{wanted}));

    makeSession(live, at(5, 9), at(5, 10));
    // A deletion that merely followed ownership down from the nodes would miss this session and
    // the loose rule below.
    makeSession(nullptr, at(5, 11), at(5, 12)); // owned by no task
    context().insert<Rule>();                   // owned by no rule set
    // Everything is saved first, so a row that the deletion missed would still be found once the
    // store is reopened.
    ASSERT_FALSE(context().save());

    provider().deleteAllNodes();
    // Actions and notice share one list, so this also fixes the order: the notice comes after the
    // timer was cleared and set idle.
    EXPECT_EQ(timerCalls, (QStringList{u"clear"_qs, u"setIdle"_qs, u"Cleared"_qs}));
    EXPECT_FALSE(context().hasChanges()) << "saved through the manager";
    openStore(); // as the next launch sees it
    EXPECT_EQ(context().count(platform::store::FetchRequest<Node>{}), 0u);
    EXPECT_EQ(context().count(platform::store::FetchRequest<Session>{}), 0u);
    EXPECT_EQ(context().count(platform::store::FetchRequest<RuleSet>{}), 0u);
    EXPECT_EQ(context().count(platform::store::FetchRequest<RuleBase>{}), 0u);
}

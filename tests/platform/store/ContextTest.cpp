#include "StoreTestSupport.h"

#include "platform/Observation.h"

#include <random>

using namespace storetest;

namespace {

class ContextTest : public StoreFixture
{
protected:
    void SetUp() override { open(); }
};

QStringList names(const std::vector<Node *> &nodes)
{
    QStringList result;
    for (const Node *n : nodes)
        result << n->name();
    return result;
}

} // namespace

TEST_F(ContextTest, FetchesSeeUnsavedInsertsChangesAndDeletes)
{
    Context &c = context();
    Folder *work = folder(c, QStringLiteral("Work"));
    Task *a = task(c, QStringLiteral("A"), work);
    task(c, QStringLiteral("B"), work);
    ASSERT_FALSE(c.save());

    Task *fresh = task(c, QStringLiteral("C"), work); // unsaved insert
    a->setArchived(true);                             // unsaved change
    FetchRequest<Node> request;
    request.predicate = [](const Node &n) { return !n.archived(); };
    request.sortDescriptors = {SortDescriptor<Node>::by(&Node::name)};
    EXPECT_EQ(names(c.fetch(request)), (QStringList{u"B"_qs, u"C"_qs, u"Work"_qs}));

    c.deleteObject(fresh); // an unsaved insert that is deleted simply disappears
    c.deleteObject(work);  // cascades to its tasks
    EXPECT_TRUE(c.fetch(request).empty());
    EXPECT_EQ(c.count(FetchRequest<Node>{}), 0u);
    EXPECT_TRUE(a->isDeleted()); // still a valid object to whoever holds it
    EXPECT_EQ(a->name(), u"A"_qs);
}

TEST_F(ContextTest, FetchOnAnAbstractParentReturnsEverySubentity)
{
    Context &c = context();
    Folder *f = folder(c, QStringLiteral("F"));
    task(c, QStringLiteral("T"), f);
    EXPECT_EQ(c.count(FetchRequest<Node>{}), 2u);
    EXPECT_EQ(c.count(FetchRequest<Task>{}), 1u);
    FetchRequest<Node> onlyNodes;
    onlyNodes.includesSubentities = false;
    EXPECT_EQ(c.count(onlyNodes), 0u);
}

TEST_F(ContextTest, SortsStablyAndLimits)
{
    Context &c = context();
    Task *t = task(c, QStringLiteral("T"));
    for (int i = 0; i < 6; ++i)
        session(c, t, 1000.0 * (i % 3), 10 + i);
    FetchRequest<Session> request;
    request.sortDescriptors = {SortDescriptor<Session>::byKey("begin", false)};
    request.fetchLimit = 4;
    std::vector<double> lengths;
    for (const Session *s : c.fetch(request))
        lengths.push_back(s->confirmedDuration());
    // Descending begin; equal begins keep insertion order.
    EXPECT_EQ(lengths, (std::vector<double>{12, 15, 11, 14}));
    EXPECT_EQ(c.count(request), 4u);
}

TEST_F(ContextTest, RangeFetchUsesTheIndexAndFollowsChanges)
{
    Context &c = context();
    Task *t = task(c, QStringLiteral("T"));
    std::vector<Session *> sessions;
    for (int day = 0; day < 3000; ++day)
        sessions.push_back(session(c, t, day * 86400.0));
    ASSERT_FALSE(c.save());

    FetchRequest<Session> month;
    month.range = KeyRange::dates("begin", Date(100 * 86400.0), Date(129 * 86400.0));
    month.sortDescriptors = {SortDescriptor<Session>::by(&Session::begin)};
    auto found = c.fetch(month);
    ASSERT_EQ(found.size(), 30u); // inclusive bounds
    EXPECT_EQ(found.front(), sessions[100]);
    EXPECT_EQ(found.back(), sessions[129]);

    sessions[5]->setBegin(Date(110.5 * 86400.0)); // moves into the range
    sessions[110]->setBegin(Date(5 * 86400.0));   // moves out
    c.deleteObject(sessions[120]);
    session(c, t, 101.5 * 86400.0); // a new one inside
    month.predicate = [](const Session &s) { return s.confirmedDuration() > 0; };
    found = c.fetch(month);
    EXPECT_EQ(found.size(), 30u);
    EXPECT_NE(std::find(found.begin(), found.end(), sessions[5]), found.end());
    EXPECT_EQ(std::find(found.begin(), found.end(), sessions[110]), found.end());
    EXPECT_EQ(std::find(found.begin(), found.end(), sessions[120]), found.end());
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end(), [](const Session *a, const Session *b) {
        return a->begin() < b->begin();
    }));
}

// Overlap fetches answer from the begin index and the per-block reach of the ends; a brute-force
// filter over every session is the reference, through splits, merges, moved ends and reopening.
TEST_F(ContextTest, OverlapFetchFindsEveryIntervalThatMeetsTheRange)
{
    Context &c = context();
    Task *t = task(c, QStringLiteral("T"));
    std::mt19937 random(7);
    std::vector<Session *> sessions;
    const auto add = [&](double begin, double length) {
        sessions.push_back(session(c, t, begin, length));
    };
    for (int i = 0; i < 4000; ++i)
        add(i * 3600.0, 600.0 + double(random() % 3000)); // an hour apart, never overlapping
    add(10 * 3600.0 + 1, 3000 * 3600.0);                  // one that spans most of the rest
    add(500 * 3600.0, 0);                                 // a point
    Session *running = session(c, t, 700 * 3600.0 + 5);
    running->setEnd(std::nullopt); // no end: only its begin counts

    const auto expectMatches = [&](double from, double to) {
        std::vector<Session *> expected;
        for (Session *s : all<Session>(c)) {
            const double b = s->begin()->secondsSince1970();
            const double e = s->end() ? s->end()->secondsSince1970() : b;
            if (b <= to && std::max(b, e) >= from)
                expected.push_back(s);
        }
        std::sort(expected.begin(), expected.end(), [](const Session *a, const Session *b) {
            return a->begin() < b->begin() || (a->begin() == b->begin() && a < b);
        });
        FetchRequest<Session> request;
        request.range = KeyRange::overlappingDates("begin", Date(from), Date(to));
        auto found = c.fetch(request);
        std::sort(found.begin(), found.end(), [](const Session *a, const Session *b) {
            return a->begin() < b->begin() || (a->begin() == b->begin() && a < b);
        });
        EXPECT_EQ(found, expected) << "range " << from << " to " << to;
    };
    const auto queries = [&] {
        for (const auto &[from, to] : std::vector<std::pair<double, double>>{
                     {-1e9, -1},                           // before everything
                     {5 * 3600.0 + 700, 5 * 3600.0 + 700}, // inside one session only
                     {20 * 3600.0, 21 * 3600.0},           // the long one reaches in
                     {2500 * 3600.0, 2501 * 3600.0},       // from far behind
                     {700 * 3600.0 + 5, 700 * 3600.0 + 5}, // the running one at its begin
                     {700 * 3600.0 + 6, 701 * 3600.0},     // and just after: not there
                     {500 * 3600.0, 500 * 3600.0},         // the point at both bounds
                     {3500 * 3600.0, 1e12},                // past the long one's end
                     {1e12, 1e9},                          // reversed: nothing
             })
            expectMatches(from, to);
        for (int i = 0; i < 40; ++i) {
            const double from = double(random() % (4100 * 3600));
            expectMatches(from, from + double(random() % (50 * 3600)));
        }
    };
    queries();

    // Ends move (both ways, and away), begins move, objects come and go: block reaches must follow.
    for (int i = 0; i < 600; ++i) {
        Session *s = sessions[random() % sessions.size()];
        if (s->isDeleted())
            continue;
        switch (random() % 5) {
        case 0:
            s->setEnd(s->begin()->addingTimeInterval(double(random() % (400 * 3600))));
            break;
        case 1:
            s->setEnd(s->begin()->addingTimeInterval(1));
            break;
        case 3:
            s->setEnd(std::nullopt); // running again: its reach goes
            break;
        case 2:
            s->setBegin(Date(double(random() % (4000 * 3600))));
            break;
        default:
            c.deleteObject(s);
            break;
        }
        if (i % 3 == 0)
            add(double(random() % (4000 * 3600)), double(random() % 7200));
        if (i % 20 == 0) { // between changes, while the block tree is kept up in place
            const double from = double(random() % (4100 * 3600));
            expectMatches(from, from + 3600.0);
        }
    }
    for (int i = 0; i < 1500; ++i) // enough in one place to split blocks
        add(2000 * 3600.0 + i, 10.0);
    queries();

    ASSERT_FALSE(c.save());
    close();
    Context &reopened = open().mainContext();
    FetchRequest<Session> request;
    request.range = KeyRange::overlappingDates("begin", Date(20 * 3600.0), Date(21 * 3600.0));
    const auto found = reopened.fetch(request);
    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [](const Session *s) {
        return s->end() && *s->end() - *s->begin() > 1000 * 3600.0;
    })) << "the reaches are rebuilt when the store opens";
}

TEST_F(ContextTest, InversesFollowEitherSide)
{
    Context &c = context();
    Folder *a = folder(c, QStringLiteral("A"));
    Folder *b = folder(c, QStringLiteral("B"));
    Task *t = task(c, QStringLiteral("T"), a);
    EXPECT_TRUE(a->children().contains(t));
    t->setParent(b);
    EXPECT_FALSE(a->children().contains(t));
    EXPECT_TRUE(b->children().contains(t));

    // One-to-one: giving the rule set to another task takes it from the first.
    Task *u = task(c, QStringLiteral("U"));
    auto *rules = c.insert<RuleSet>();
    t->setRuleSet(rules);
    EXPECT_EQ(rules->task(), t);
    rules->setTask(u);
    EXPECT_EQ(t->ruleSet(), nullptr);
    EXPECT_EQ(u->ruleSet(), rules);
    ASSERT_FALSE(c.save());
    close();

    Context &reopened = open().mainContext();
    auto tasks = all<Task>(reopened);
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[0]->parent()->name(), u"B"_qs);
    EXPECT_EQ(tasks[0]->ruleSet(), nullptr);
    ASSERT_NE(tasks[1]->ruleSet(), nullptr);
    EXPECT_EQ(tasks[1]->ruleSet()->task(), tasks[1]);
}

TEST_F(ContextTest, DeleteRulesCascadeAndNullify)
{
    Context &c = context();
    Folder *root = folder(c, QStringLiteral("Root"));
    Folder *sub = folder(c, QStringLiteral("Sub"), root);
    Task *t = task(c, QStringLiteral("T"), sub);
    Task *keep = task(c, QStringLiteral("Keep"));
    Session *s = session(c, t, 0);
    Session *other = session(c, keep, 0);
    auto *rules = c.insert<RuleSet>();
    rules->setTask(t);
    auto *combination = c.insert<RuleCombination>();
    combination->setSet(rules);
    auto *rule = c.insert<Rule>();
    rule->setParent(combination);
    ASSERT_FALSE(c.save());

    // Nullify: a deleted session leaves its task's list; the task stays.
    c.deleteObject(other);
    EXPECT_TRUE(keep->sessions().empty());
    EXPECT_FALSE(keep->isDeleted());
    EXPECT_EQ(other->task(), keep); // the deleted object still tells what it belonged to

    // Cascade: folder -> folder -> task -> sessions, rule set -> combination -> rule.
    c.deleteObject(root);
    for (ManagedObject *o : std::vector<ManagedObject *>{sub, t, s, rules, combination, rule})
        EXPECT_TRUE(o->isDeleted()) << o->entityDescription().name();
    EXPECT_EQ(sub->parent(), root);
    ASSERT_FALSE(c.save());
    close();
    Context &reopened = open().mainContext();
    EXPECT_EQ(all<Node>(reopened).size(), 1u);
    EXPECT_TRUE(all<Session>(reopened).empty());
    EXPECT_TRUE(all<RuleSet>(reopened).empty());
    EXPECT_TRUE(all<RuleBase>(reopened).empty());
}

TEST_F(ContextTest, IdentifiersAreStableAndResolveByURI)
{
    Context &c = context();
    Task *t = task(c, QStringLiteral("T"));
    const QString uri = t->uriRepresentation();
    EXPECT_TRUE(uri.startsWith(u"x-coredata://"_qs + m_store->uuid() + u"/Task/p"_qs))
            << uri.toStdString();
    EXPECT_EQ(c.objectForURI(uri), t); // before the first save
    ASSERT_FALSE(c.save());
    EXPECT_EQ(t->uriRepresentation(), uri);

    Task *gone = task(c, QStringLiteral("Gone"));
    const QString goneURI = gone->uriRepresentation();
    ASSERT_FALSE(c.save());
    c.deleteObject(gone);
    ASSERT_FALSE(c.save());
    // One object a save, across the blocks of keys the file records ahead; the last is deleted.
    std::int64_t highest = 0;
    for (int i = 0; i < 150; ++i) {
        Task *added = task(c, QStringLiteral("Added %1").arg(i));
        ASSERT_FALSE(c.save());
        highest = std::max(highest, added->primaryKey());
        if (i == 149)
            c.deleteObject(added);
    }
    ASSERT_FALSE(c.save());
    close();

    Context &reopened = open().mainContext();
    ManagedObject *found = reopened.objectForURI(uri);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(static_cast<Task *>(found)->name(), u"T"_qs);
    EXPECT_EQ(reopened.objectForURI(goneURI), nullptr);
    // A key is never handed out twice, even after its object was deleted.
    Task *added = task(reopened, QStringLiteral("New"));
    EXPECT_NE(added->uriRepresentation(), goneURI);
    EXPECT_GT(added->primaryKey(), highest);
    const QString folderURI = QString(uri).replace(u"/Task/"_qs, u"/Folder/"_qs);
    for (const QString &bad : {QString(), u"x-coredata://other/Task/p1"_qs, folderURI,
                               QString(uri).replace(u"/p"_qs, u"/q"_qs)})
        EXPECT_EQ(reopened.objectForURI(bad), nullptr) << bad.toStdString();
}

TEST_F(ContextTest, SettersAnnounceChangesAlongKeyPathsAndDependentKeys)
{
    Context &c = context();
    Folder *a = folder(c, QStringLiteral("A"));
    Folder *b = folder(c, QStringLiteral("B"));
    Task *t = task(c, QStringLiteral("T"), a);
    Session *s = session(c, t, 0);
    std::vector<std::string> seen;
    const auto record = [&](std::string label) {
        return [&seen, label](const platform::ObservedChange &) { seen.push_back(label); };
    };
    auto parentName = platform::observe(*s, "task.parent.name", record("task.parent.name"));
    auto duration = platform::observe(*t, "effectiveDuration", record("effectiveDuration"));
    auto sessions = platform::observe(*t, "sessions", record("sessions"));

    a->setName(QStringLiteral("A2")); // through two hops
    t->setParent(b);                  // the hop moves to B
    a->setName(QStringLiteral("A3")); // no longer observed
    b->setName(QStringLiteral("B2"));
    t->setConfirmedDuration(5);    // a declared dependency
    t->setHasRunningSession(true); // a non-stored dependency
    t->setConfirmedDuration(5);    // unchanged: no announcement
    session(c, t, 100);            // the inverse list changes
    EXPECT_EQ(seen,
              (std::vector<std::string>{"task.parent.name", "task.parent.name", "task.parent.name",
                                        "effectiveDuration", "effectiveDuration", "sessions"}));
    // Non-stored members are never changes to save.
    ASSERT_FALSE(c.save());
    t->setHasRunningSession(false);
    EXPECT_FALSE(c.hasChanges());
}

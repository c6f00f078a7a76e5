#include "StoreTestSupport.h"

#include "platform/Observation.h"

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
    close();

    Context &reopened = open().mainContext();
    ManagedObject *found = reopened.objectForURI(uri);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(static_cast<Task *>(found)->name(), u"T"_qs);
    EXPECT_EQ(reopened.objectForURI(goneURI), nullptr);
    // A key is never handed out twice, even after its object was deleted.
    EXPECT_NE(task(reopened, QStringLiteral("New"))->uriRepresentation(), goneURI);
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

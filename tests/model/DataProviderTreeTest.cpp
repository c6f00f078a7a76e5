#include "DataProviderFixture.h"

#include "model/Rule.h"
#include "model/RuleSet.h"
#include "platform/KeyedArchiver.h"
#include "platform/UserDefaults.h"
#include "platform/store/Store.h"

#include <QUrl>

using platform::Date;
using tikora::test::DataProviderFixture;

namespace {

class DataProviderTreeTest : public DataProviderFixture
{
protected:
    // Folder F with children c0..c7 at orders 0..7.
    std::vector<Node *> folderWithEight(Folder *f)
    {
        std::vector<Node *> children;
        for (int i = 0; i < 8; ++i) {
            Node *child = makeTask(QStringLiteral("c%1").arg(i).toUtf8().constData(), f);
            child->setOrder(std::int16_t(i));
            children.push_back(child);
        }
        return children;
    }

    std::vector<int> ordersOf(const std::vector<Node *> &nodes) const
    {
        std::vector<int> orders;
        for (const Node *node : nodes)
            orders.push_back(node->order());
        return orders;
    }
};

std::vector<int> zeroTo(int n)
{
    std::vector<int> v(std::size_t(n), 0);
    for (int i = 0; i < n; ++i)
        v[std::size_t(i)] = i;
    return v;
}

} // namespace

TEST_F(DataProviderTreeTest, FindOrCreateByIssueIdentifier)
{
    Folder *jira = makeFolder("Jira");
    jira->setIssueId(QStringLiteral("JiraCloudIntegrateFolder"));
    Task *archived = makeTask("Old", jira);
    archived->setIssueId(QStringLiteral("ABC-1"));
    archived->setArchived(true);
    Task *live = makeTask("Live", jira);
    live->setIssueId(QStringLiteral("ABC-2"));
    makeFolder("Mine"); // no issue: never found by an empty identifier
    makeTask("Mine too");

    EXPECT_EQ(provider().folderWithIssueId(QStringLiteral("JiraCloudIntegrateFolder")), jira);
    EXPECT_EQ(provider().findOrCreateFolder(QStringLiteral("JiraCloudIntegrateFolder")), jira);
    EXPECT_EQ(provider().findOrCreateTask(QStringLiteral("ABC-2")), live);
    EXPECT_EQ(provider().folderWithIssueId(QStringLiteral("JiraIntegrateFolder")), nullptr);
    EXPECT_EQ(provider().folderWithIssueId(QString()), nullptr);
    const int tasks = provider().taskCount();
    EXPECT_EQ(tasks, 3);

    // An archived task with the identifier does not count: a new, empty task stands for it.
    Task *fresh = provider().findOrCreateTask(QStringLiteral("ABC-1"));
    ASSERT_NE(fresh, archived);
    EXPECT_TRUE(fresh->isInserted());
    EXPECT_TRUE(fresh->name().isEmpty());
    EXPECT_EQ(fresh->parent(), nullptr);
    EXPECT_EQ(provider().taskCount(), tasks + 1);
    // An empty identifier (an issue without a key) takes over nothing of the user's.
    for (const QString &empty : {QString(), QStringLiteral("")}) {
        Task *made = provider().findOrCreateTask(empty);
        EXPECT_TRUE(made->isInserted() && made->name().isEmpty());
        Folder *folder = provider().findOrCreateFolder(empty);
        EXPECT_TRUE(folder->isInserted() && folder->name().isEmpty());
    }
}

TEST_F(DataProviderTreeTest, ChildNodesAndTheFlatTree)
{
    Folder *work = makeFolder("Work");
    Folder *old = makeFolder("Old");
    Task *loose = makeTask("Loose");
    work->setOrder(1);
    old->setOrder(0);
    old->setArchived(true);
    loose->setOrder(2);
    Folder *client = makeFolder("Client", work);
    Task *design = makeTask("Design", client);
    Task *review = makeTask("Review", work);
    Task *gone = makeTask("Gone", work);
    client->setOrder(1);
    review->setOrder(0);
    gone->setOrder(2);
    gone->setArchived(true);
    Task *oldTask = makeTask("Old task", old);
    oldTask->setArchived(true);
    makeFolder("Empty", work)->setOrder(3);
    (void)design;

    // The root level counts archived nodes too, by order.
    EXPECT_EQ(namesOf(provider().childNodes(nullptr)),
              (std::vector<QString>{u"Old"_qs, u"Work"_qs, u"Loose"_qs}));
    EXPECT_EQ(namesOf(provider().childNodes(work)),
              (std::vector<QString>{u"Review"_qs, u"Client"_qs, u"Gone"_qs, u"Empty"_qs}));

    const auto describe = [](const std::vector<FlatNodeStuctureItem> &items) {
        std::vector<QString> rows;
        for (const FlatNodeStuctureItem &item : items)
            rows.push_back(QString::number(item.level) + u' ' + item.node->name()
                           + (item.hasChildren ? u"+"_qs : u""_qs));
        return rows;
    };
    // Unarchived tree with tasks; the archived task below the first level is left out.
    EXPECT_EQ(describe(provider().flatNodeStructure(nullptr, 0, true, false)),
              (std::vector<QString>{u"0 Work+"_qs, u"1 Review"_qs, u"1 Client+"_qs, u"2 Design"_qs,
                                    u"1 Empty"_qs, u"0 Loose"_qs}));
    // Folders only: a folder holding only tasks has an empty listing below it.
    EXPECT_EQ(describe(provider().flatNodeStructure(nullptr, 0, false, false)),
              (std::vector<QString>{u"0 Work+"_qs, u"1 Client"_qs, u"1 Empty"_qs}));
    // Archived first level; its children only when they are not archived.
    EXPECT_EQ(describe(provider().flatNodeStructure(nullptr, 0, true, true)),
              (std::vector<QString>{u"0 Old"_qs}));
}

TEST_F(DataProviderTreeTest, MoveToIndexRenumbersTheSiblings)
{
    Folder *f = makeFolder("F");
    const std::vector<Node *> children = folderWithEight(f);
    children[5]->setOrder(9); // a gap, as an old parent keeps after a drop elsewhere
    struct Case
    {
        int node, index;
        std::vector<QString> expected;
    };
    const Case cases[] = {
            {3,
             0,
             {u"c3"_qs, u"c0"_qs, u"c1"_qs, u"c2"_qs, u"c4"_qs, u"c5"_qs, u"c6"_qs, u"c7"_qs}},
            {3,
             7,
             {u"c0"_qs, u"c1"_qs, u"c2"_qs, u"c4"_qs, u"c5"_qs, u"c6"_qs, u"c7"_qs, u"c3"_qs}},
            {0,
             2,
             {u"c1"_qs, u"c2"_qs, u"c0"_qs, u"c3"_qs, u"c4"_qs, u"c5"_qs, u"c6"_qs, u"c7"_qs}},
            {7,
             99,
             {u"c0"_qs, u"c1"_qs, u"c2"_qs, u"c3"_qs, u"c4"_qs, u"c5"_qs, u"c6"_qs, u"c7"_qs}},
            {7,
             -4,
             {u"c7"_qs, u"c0"_qs, u"c1"_qs, u"c2"_qs, u"c3"_qs, u"c4"_qs, u"c5"_qs, u"c6"_qs}},
    };
    for (const Case &c : cases) {
        for (int i = 0; i < 8; ++i)
            children[std::size_t(i)]->setOrder(std::int16_t(i));
        provider().moveNodeToIndex(children[std::size_t(c.node)], c.index);
        const std::vector<Node *> after = provider().childNodes(f);
        EXPECT_EQ(namesOf(after), c.expected) << c.node << " to " << c.index;
        EXPECT_EQ(ordersOf(after), zeroTo(8));
    }
}

TEST_F(DataProviderTreeTest, DroppingNodesMovesThemAsOneBlock)
{
    Folder *f = makeFolder("F");
    f->setColorId(3);
    std::vector<Node *> children = folderWithEight(f);
    Node *a = children[1];
    Node *b = children[5];

    // A at 1 and B at 5 dropped at 3: the insertion point falls to 2, the block takes 2-3.
    const std::array<Node *, 2> dragged{a, b};
    provider().moveNodes(dragged, f, 3);
    std::vector<Node *> after = provider().childNodes(f);
    EXPECT_EQ(namesOf(after),
              (std::vector<QString>{u"c0"_qs, u"c2"_qs, u"c1"_qs, u"c5"_qs, u"c3"_qs, u"c4"_qs,
                                    u"c6"_qs, u"c7"_qs}));
    EXPECT_EQ(ordersOf(after), zeroTo(8));

    // From folder G into F: G keeps its gap, F is renumbered, both are queued, and the task
    // takes F's colour.
    Folder *g = makeFolder("G");
    Task *g0 = makeTask("g0", g);
    Task *g1 = makeTask("g1", g);
    Task *g2 = makeTask("g2", g);
    g0->setOrder(0);
    g1->setOrder(1);
    g2->setOrder(2);
    g1->setColorId(11);
    provider()._nodesWantUpdateConfirmedDuration.clear();
    const std::array<Node *, 1> one{g1};
    provider().moveNodes(one, f, 0);
    EXPECT_EQ(g1->parent(), f);
    EXPECT_EQ(g1->colorId(), 3);
    EXPECT_EQ(provider().childNodes(f).front(), g1);
    EXPECT_EQ(ordersOf(provider().childNodes(f)), zeroTo(9));
    EXPECT_EQ(ordersOf(provider().childNodes(g)), (std::vector<int>{0, 2}));
    EXPECT_TRUE(provider()._nodesWantUpdateConfirmedDuration.contains(f));
    EXPECT_TRUE(provider()._nodesWantUpdateConfirmedDuration.contains(g));

    // A folder dropped into its own subtree stays where it is; the rest of the drop happens.
    Folder *inner = makeFolder("Inner", g);
    const std::array<Node *, 2> risky{g, g2};
    provider().moveNodes(risky, inner, 0);
    EXPECT_EQ(g->parent(), nullptr);
    EXPECT_EQ(g2->parent(), inner);
    EXPECT_FALSE(provider().moveNodeToParent(g, inner));
}

TEST_F(DataProviderTreeTest, MovingToAParentCarriesTheRunningMarkerAndTheKeys)
{
    Folder *top = makeFolder("Top");
    Folder *g = makeFolder("G", top);
    Folder *f = makeFolder("F");
    Task *other = makeTask("Other", f);
    Task *running = makeTask("Running", g);
    Task *below = makeTask("Sibling", g);
    (void)below;
    provider().setHasRunningSession(running, true);
    ASSERT_TRUE(top->hasRunningSession() && g->hasRunningSession());
    const QString oldKey = running->hierarchyKey();

    ASSERT_TRUE(provider().moveNodeToParent(running, f));
    EXPECT_FALSE(g->hasRunningSession());
    EXPECT_FALSE(top->hasRunningSession());
    EXPECT_TRUE(f->hasRunningSession());
    EXPECT_TRUE(running->hasRunningSession());
    EXPECT_EQ(running->hierarchyKey(), f->hierarchyKey() + u':' + running->uriRepresentation());
    EXPECT_NE(running->hierarchyKey(), oldKey);
    EXPECT_EQ(provider().childNodes(f).back(), running) << "without an index: last";
    EXPECT_EQ(ordersOf(provider().childNodes(f)), zeroTo(2));
    (void)other;

    // Moving a folder refreshes the keys of everything below it, not only its own.
    (void)g->hierarchyKey();
    Task *deep = makeTask("Deep", makeFolder("Sub", g));
    const QString deepKey = deep->hierarchyKey();
    ASSERT_TRUE(provider().moveNodeToParent(g, f));
    EXPECT_NE(deep->hierarchyKey(), deepKey);
    EXPECT_TRUE(deep->hierarchyKey().startsWith(f->hierarchyKey() + u':'));

    // Within its own parent without an index: to the end, no gaps.
    Task *first = makeTask("First", f);
    first->setOrder(0);
    provider().moveNodeToIndex(first, 0);
    ASSERT_TRUE(provider().moveNodeToParent(first, f));
    EXPECT_EQ(provider().childNodes(f).back(), first);
    EXPECT_EQ(ordersOf(provider().childNodes(f)), zeroTo(4));
}

TEST_F(DataProviderTreeTest, ArchivingStopsTheTimerFirstAndArchivesTheSubtree)
{
    Folder *work = makeFolder("Work");
    Folder *client = makeFolder("Client", work);
    Task *running = makeTask("Running", client);
    Task *idle = makeTask("Idle", work);
    makeFolder("Elsewhere")->setOrder(0);
    work->setOrder(1);
    provider().setHasRunningSession(running, true);

    provider().archiveNode(work, true);
    EXPECT_EQ(timerCalls, (QStringList{u"pause"_qs, u"clear"_qs, u"setIdle"_qs, u"Cleared"_qs}));
    EXPECT_EQ(pausedAt, Date::now());
    EXPECT_FALSE(pausedByAutotracking);
    for (const Node *node : std::initializer_list<const Node *>{work, client, running, idle})
        EXPECT_TRUE(node->archived()) << node->name().toStdString();

    // Already archived: nothing at all, not even the move.
    timerCalls.clear();
    Folder *archived = makeFolder("Archived", makeFolder("Holder"));
    archived->setArchived(true);
    provider().archiveNode(archived, true);
    EXPECT_NE(archived->parent(), nullptr);
    EXPECT_TRUE(timerCalls.isEmpty());

    // A node without the running session (the pause above took it): no timer action; moved to
    // the end of the root.
    provider().setHasRunningSession(running, false);
    Task *plain = makeTask("Plain", client);
    client->setArchived(false);
    provider().archiveNode(client, true);
    EXPECT_TRUE(timerCalls.isEmpty());
    EXPECT_EQ(client->parent(), nullptr);
    EXPECT_EQ(provider().childNodes(nullptr).back(), client);
    EXPECT_TRUE(plain->archived());

    provider().unarchiveSubtree(client);
    EXPECT_FALSE(client->archived() || plain->archived() || running->archived());
}

TEST_F(DataProviderTreeTest, ArchivedObjectReferencesResolveInEveryContext)
{
    Task *task = makeTask("Task");
    Session *session = makeSession(task, at(5, 9), at(5, 10));
    ASSERT_FALSE(context().save());

    const QByteArray taskData = DataProvider::archiveObjectURI(task);
    const QByteArray sessionData = DataProvider::archiveObjectURI(session);
    ASSERT_FALSE(taskData.isEmpty());
    EXPECT_EQ(provider().objectFromArchivedURI(taskData), task);
    EXPECT_EQ(provider().objectFromArchivedURI(sessionData), session);

    // An edit form's provider finds its own copy of the same object.
    {
        platform::store::Context draft(context());
        DataProvider form(draft);
        platform::store::ManagedObject *copy = form.objectFromArchivedURI(taskData);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->context(), &draft);
        EXPECT_EQ(copy->objectID(), task->objectID());
    }

    // Through the user defaults, as the timer keeps its current task.
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    defaults.setValue(QStringLiteral("WDCurrentTask"), taskData);
    defaults.setValue(QStringLiteral("WDCurrentSession"), QStringLiteral("not data"));
    EXPECT_EQ(provider().objectForDefaultsKey(QStringLiteral("WDCurrentTask")), task);
    EXPECT_EQ(provider().objectForDefaultsKey(QStringLiteral("WDCurrentSession")), nullptr);
    EXPECT_EQ(provider().objectForDefaultsKey(std::nullopt), nullptr);
    EXPECT_EQ(provider().objectForDefaultsKey(QStringLiteral("missing")), nullptr);
    defaults.removeObject(QStringLiteral("WDCurrentTask"));
    defaults.removeObject(QStringLiteral("WDCurrentSession"));

    // Nothing for a deleted object, data that is no archive, an archive of something else, or
    // a reference into another store.
    context().deleteObject(session);
    ASSERT_FALSE(context().save());
    const QString otherStore = task->uriRepresentation().replace(
            context().store().uuid(), QStringLiteral("00000000-0000-0000-0000-000000000000"));
    for (const QByteArray &data :
         {sessionData, QByteArray("garbage"), QByteArray(),
          platform::KeyedArchiver::archivedData(task->uriRepresentation()),
          platform::KeyedArchiver::archivedData(QUrl(otherStore)),
          platform::KeyedArchiver::archivedData(QUrl(QStringLiteral("file:///etc/passwd")))})
        EXPECT_EQ(provider().objectFromArchivedURI(data), nullptr) << data.toHex().toStdString();
    EXPECT_TRUE(DataProvider::archiveObjectURI(nullptr).isEmpty());
}

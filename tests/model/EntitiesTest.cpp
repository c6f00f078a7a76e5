/*
 * Builds small trees of folders, tasks, sessions and rules in a real store and checks what the
 * model computes, announces, refuses and writes for them. The fixture supplies the context, the
 * clock, the store's manager and the current session, and the tests share these with the objects
 * they make. Duration tests move the clock by hand, so a running session has an exact length.
 * Tests that reopen the store first note an object's URI, save, call openStore() and look the
 * object up again by that URI. Many tables run their rows in order on one tree, so a row may rest
 * on what an earlier row left behind.
 */
#include "ModelFixture.h"

#include "model/Rule.h"
#include "model/RuleCombination.h"
#include "model/RuleSet.h"
#include "platform/Observation.h"

#include <QDir>
#include <QFile>

#include <functional>

using platform::Date;
using tikora::test::ModelFixture;

namespace {

// Sorted, so a comparison does not depend on the order in which the model returns nodes.
// Duplicates are kept: a node returned twice makes the comparison fail.
std::vector<QString> names(const auto &nodes)
{
    std::vector<QString> result;
    for (const auto *node : nodes)
        result.push_back(node->name());
    std::sort(result.begin(), result.end());
    return result;
}

// Decodes as UTF-8, which keeps the umlauts and the check mark of the restart test intact.
QString q(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

using EntitiesTest = ModelFixture;

// The tree is Work with Review, Client and Empty in it, Design inside Client, and Loose at the
// root. Ancestors are listed from the nearest folder outwards.
TEST_F(EntitiesTest, TreeQueries)
{
    Folder *work = makeFolder("Work");
    Folder *client = makeFolder("Client", work);
    Folder *empty = makeFolder("Empty", work);
    Task *design = makeTask("Design", client);
    Task *review = makeTask("Review", work);
    Task *loose = makeTask("Loose");
    // Review gets the lowest order although Client was made first, so the sorted result below
    // cannot come from the order of creation.
    review->setOrder(0);
    client->setOrder(1);
    empty->setOrder(2);
    // Being archived does not hide a task: Design is still expected in allTasks() below.
    design->setArchived(true);

    // A root task: no ancestors, its own key only.
    EXPECT_TRUE(loose->ancestors().empty());
    EXPECT_EQ(loose->hierarchyKey(), u':' + loose->uriRepresentation());
    EXPECT_EQ(design->ancestors(), (std::vector<Folder *>{client, work}));
    // A key is the parent's key, a colon and the node's own URI, so Design's key reads
    // :Work:Client:Design with URIs in place of the names.
    EXPECT_EQ(design->hierarchyKey(), client->hierarchyKey() + u':' + design->uriRepresentation());
    // The closing colon matters in a prefix test: without it, a folder whose URI merely begins
    // with the same characters as that of Work would match too.
    EXPECT_TRUE(design->hierarchyKey().startsWith(work->hierarchyKey() + u':'));

    EXPECT_TRUE(design->isDescendant(work));
    EXPECT_TRUE(design->isDescendant(client));
    // The relation is strict: a folder is not its own descendant.
    EXPECT_FALSE(work->isDescendant(work));
    EXPECT_FALSE(work->isDescendant(design));
    EXPECT_FALSE(loose->isDescendant(work));

    // Tasks stay, a folder only with children, by order.
    EXPECT_EQ(work->notEmptyChildren(), (std::vector<Node *>{review, client}));
    // Empty is asked for its own children here; as a child of Work it was left out above because
    // it has none.
    EXPECT_TRUE(empty->notEmptyChildren().empty());

    // The search goes down through subfolders: Design lies in Client, not directly in Work.
    EXPECT_EQ(names(work->allTasks()), (std::vector<QString>{q("Design"), q("Review")}));
    EXPECT_TRUE(empty->allTasks().empty());
    Folder *deeper = makeFolder("Deeper", empty);
    // The list mixes in a task and overlaps, since Empty lies inside Work. The task must add
    // nothing, and Empty and Deeper must appear once although two of the given nodes lead to them.
    const std::vector<Node *> given{loose, work, empty};
    EXPECT_EQ(names(Folder::allFolders(given)),
              (std::vector<QString>{q("Client"), q("Deeper"), q("Empty"), q("Work")}));
    (void)deeper;
    EXPECT_EQ(design->isArchivedString(), q("true"));
    EXPECT_EQ(review->isArchivedString(), q("false"));
}

// Only folders hold nodes, and never a folder of a node's own subtree.
TEST_F(EntitiesTest, OnlyAFolderOutsideTheNodesSubtreeCanBeItsParent)
{
    Folder *outer = makeFolder("Outer");
    Folder *inner = makeFolder("Inner", outer);
    Task *task = makeTask("Task", inner);
    Task *other = makeTask("Other");
    struct Case
    {
        const char *what;
        Node *node;
        Node *parent;
        bool accepted;
    };
    // The rows run in order on the same four nodes. The last two belong together: Inner goes to
    // the root level and then back into Outer, which restores the chain checked after the loop.
    const Case cases[] = {
            {"a task into a task", other, task, false},
            {"a folder into a task", inner, task, false},
            {"a folder into itself", outer, outer, false},
            {"a folder into its own subtree", outer, inner, false},
            {"a task into a folder", other, inner, true},
            {"a folder to the root level", inner, nullptr, true},
            {"a folder into another folder", inner, outer, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Read before the attempt, because a refused move must leave the old parent in place, not
        // clear it.
        Folder *before = c.node->parent();
        EXPECT_EQ(c.node->setParent(c.parent), c.accepted);
        EXPECT_EQ(c.node->parent(), c.accepted ? c.parent : before);
        // Set by key, as code that does not know the entity class does it: the same rule.
        EXPECT_EQ(c.node->setToOneForKey("parent", c.parent), c.accepted);
        EXPECT_EQ(c.node->parent(), c.accepted ? c.parent : before);
    }
    // A refused move must leave no trace on the other side either: the task that was offered as a
    // parent has no children.
    EXPECT_TRUE(task->children().empty());
    EXPECT_EQ(task->ancestors(), (std::vector<Folder *>{inner, outer}));
}

// A store written elsewhere (or damaged) may name a task as parent: it reads as no parent rather
// than as a task taken for a folder.
TEST_F(EntitiesTest, ATaskNamedAsParentInTheStoreReadsAsNone)
{
    Task *holder = makeTask("Holder");
    Task *held = makeTask("Held");
    const QString heldURI = held->uriRepresentation();
    // The statement is put together while both tasks are still loaded, because neither pointer is
    // used once the manager is gone.
    const std::string sql = "UPDATE Node SET parent = " + std::to_string(holder->primaryKey())
            + " WHERE pk = " + std::to_string(held->primaryKey()) + ";";
    // Saving comes first, since an UPDATE that matches no row is not an error in SQL and the test
    // would then pass without a task as parent. The manager is released before the file is changed
    // from outside, so the value is read afresh by openStore().
    manager->saveChanges();
    manager.reset();
    tikora::test::execOn(folder.path() + QStringLiteral("/wendro.storedata"), sql.c_str());

    openStore();
    auto *read = static_cast<Task *>(context().objectForURI(heldURI));
    // A missing row must stop the test here, before the pointer is used. The held task itself has
    // to survive the bad reference; only its parent is dropped.
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->parent(), nullptr);
    EXPECT_TRUE(read->ancestors().empty());
    EXPECT_EQ(read->hierarchyKey(), u':' + heldURI);
}

// The keys that drive live labels: a change of what a computed value rests on is announced as
// a change of the computed value, and the tick reaches every folder above the running task.
TEST_F(EntitiesTest, DependentKeysAnnounceTheValuesLabelsShow)
{
    Folder *outer = makeFolder("Outer");
    Folder *inner = makeFolder("Inner", outer);
    Task *task = makeTask("Task", inner);
    Task *sibling = makeTask("Sibling", outer);
    Session *session = makeSession(task, at(5, 9), at(5, 10));

    // Declared before the tokens and so destroyed after them: the observers write into this list
    // by reference.
    std::vector<std::string> heard;
    std::vector<platform::ObservationToken> tokens;
    // The name and key are captured by copy because the parameters end with the call, while the
    // observers live on. An announcement is noted as name and key, for example task.color.
    auto listen = [&](platform::Observable &object, const std::string &name, const char *key) {
        tokens.push_back(platform::observe(object, key, [&heard, name, key](const auto &) {
            heard.push_back(name + '.' + key);
        }));
    };
    listen(*session, "session", "effectiveDuration");
    listen(*task, "task", "effectiveDuration");
    listen(*inner, "inner", "effectiveDuration");
    listen(*outer, "outer", "effectiveDuration");
    listen(*sibling, "sibling", "effectiveDuration");
    listen(*task, "task", "color");
    listen(*inner, "inner", "color");

    struct Case
    {
        const char *what;
        std::function<void()> change;
        std::vector<std::string> announced;
    };
    // The rows share their objects and depend on order: the last one sets colour 7 again on a
    // folder that already has it and expects silence. The lists are exact, so they also show what
    // is not announced: a changed session says nothing for its task, a folder's own change does
    // not climb, and the sibling is never heard. For the tick the order counts too, from the task
    // up to the outer folder.
    const Case cases[] = {
            {"session begin", [&] { session->setBegin(at(5, 8)); }, {"session.effectiveDuration"}},
            {"session end", [&] { session->setEnd(at(5, 11)); }, {"session.effectiveDuration"}},
            {"session confirmedDuration",
             [&] { session->setConfirmedDuration(10800); },
             {"session.effectiveDuration"}},
            {"task confirmedDuration",
             [&] { task->setConfirmedDuration(10800); },
             {"task.effectiveDuration"}},
            {"folder confirmedDuration",
             [&] { outer->setConfirmedDuration(10800); },
             {"outer.effectiveDuration"}},
            {"running flag",
             [&] { inner->setHasRunningSession(true); },
             {"inner.effectiveDuration"}},
            {"the tick",
             [&] { task->notifyEffectiveDurationChanged(); },
             {"task.effectiveDuration", "inner.effectiveDuration", "outer.effectiveDuration"}},
            {"task colorId", [&] { task->setColorId(7); }, {"task.color"}},
            {"folder colorId", [&] { inner->setColorId(7); }, {"inner.color"}},
            {"colorId unchanged", [&] { inner->setColorId(7); }, {}},
    };
    for (const Case &c : cases) {
        // Cleared before each change, so a row sees only its own announcements and none from the
        // rows before it.
        heard.clear();
        c.change();
        EXPECT_EQ(heard, c.announced) << c.what;
    }
}

// The rate comes from the nearest folder on the path whose rate is marked as set. Traced: nothing
// set gives 0, Root alone gives 30, Inner at 50 wins because it is nearer, and with Inner's mark
// removed the search goes on to Root and gives 30 again, although Inner still stores 50.
TEST_F(EntitiesTest, InheritedHourlyRate)
{
    Folder *root = makeFolder("Root");
    Folder *inner = makeFolder("Inner", root);
    Task *task = makeTask("Task", inner);
    EXPECT_EQ(task->effectiveHourlyRate(), 0.0f); // nothing set on the path
    root->setHourlyRateIsSet(true);
    root->setHourlyRate(30);
    EXPECT_EQ(task->effectiveHourlyRate(), 30.0f);
    inner->setHourlyRateIsSet(true);
    inner->setHourlyRate(50);
    EXPECT_EQ(task->effectiveHourlyRate(), 50.0f);
    inner->setHourlyRateIsSet(false); // a rate that is not set does not count
    EXPECT_EQ(task->effectiveHourlyRate(), 30.0f);
}

TEST_F(EntitiesTest, RunningDurationReachesEveryFolderAbove)
{
    Folder *outer = makeFolder("Outer");
    Folder *inner = makeFolder("Inner", outer);
    Task *task = makeTask("Task", inner);
    outer->setConfirmedDuration(1000);
    inner->setConfirmedDuration(600);
    // The fraction shows the rounding: 90.7 s count as 90. With the confirmed time of each folder
    // that makes 1000 + 90 = 1090 for Outer and 600 + 90 = 690 for Inner. Outer's confirmed time
    // is its own stored value; Inner's 600 is not added to it.
    Session *running = makeSession(task, Date::now() - 90.7, std::nullopt);

    int outerChanges = 0;
    auto token = platform::observe(*outer, "effectiveDuration",
                                   [&](const platform::ObservedChange &) { ++outerChanges; });
    // Two things have to come together before a folder shows running time: a current session, and
    // the flag on the folder itself. The flag is therefore set on each node of the path.
    setCurrentSession(running);
    for (Node *node :
         {static_cast<Node *>(task), static_cast<Node *>(inner), static_cast<Node *>(outer)})
        node->setHasRunningSession(true);
    EXPECT_EQ(outerChanges, 1); // the flag is a dependency of the running duration

    EXPECT_EQ(running->effectiveDuration(), 90.0);
    EXPECT_EQ(outer->effectiveDuration(), 1090.0);
    EXPECT_EQ(inner->effectiveDuration(), 690.0);
    // The session is now 100.7 s long, counted as 100, hence 1100 for Outer. Advancing the clock
    // and the tick together raise the count by exactly one.
    clock.advance(10);
    task->notifyEffectiveDurationChanged(); // the tick: up to the root
    EXPECT_EQ(outerChanges, 2);
    EXPECT_EQ(outer->effectiveDuration(), 1100.0);

    // Paused: the path lets go, only confirmed time remains.
    for (Node *node :
         {static_cast<Node *>(task), static_cast<Node *>(inner), static_cast<Node *>(outer)})
        node->setHasRunningSession(false);
    // The session still has no end and is still the current one; clearing the flag is enough to
    // take its time out of the folder.
    EXPECT_EQ(outer->effectiveDuration(), 1000.0);
    EXPECT_EQ(outerChanges, 3);
}

TEST_F(EntitiesTest, SessionDurations)
{
    Task *task = makeTask("Task");
    // Read once, so all rows are measured from the same instant.
    const Date now = Date::now();
    struct Case
    {
        const char *what;
        std::optional<Date> begin, end;
        double effective;
    };
    // Whole seconds, rounded down: 3600 - 1800.5 = 1799.5 gives 1799. An end before the begin
    // gives 0, not -60, and a session without a begin gives 0 even if it has an end.
    const Case cases[] = {
            {"running 90.7 s", now - 90.7, std::nullopt, 90},
            {"finished", now - 3600, now - 1800.5, 1799},
            {"end before begin", now, now - 60, 0},
            {"no begin", std::nullopt, now, 0},
    };
    for (const Case &c : cases) {
        auto *session = context().insert<Session>();
        session->setTask(task);
        session->setBegin(c.begin);
        session->setEnd(c.end);
        EXPECT_EQ(session->effectiveDuration(), c.effective) << c.what;
    }
}

TEST_F(EntitiesTest, TodaysDurationsAroundMidnight)
{
    Folder *folder = makeFolder("Folder");
    Task *task = makeTask("Task", folder);
    Task *other = makeTask("Other", folder);
    // Midnight lies 90 minutes back, so sessions from the evening before are cut at 00:00.
    clock.setNow(at(6, 1, 30)); // 6 March, 01:30
    const Date yesterday2300 = at(5, 23, 0);

    // Finished sessions: their share of today.
    makeSession(task, at(5, 22, 0), at(6, 0, 30)); // began yesterday: 30 min today
    makeSession(task, at(6, 0, 40), at(6, 1, 0));  // 20 min today
    makeSession(other, at(6, 0, 0), at(6, 0, 5));  // another task
    // 30 minutes of the session that crossed midnight plus 20 minutes of the second one are 50
    // minutes, or 3000 s. The five minutes of the other task stay out.
    EXPECT_EQ(task->confirmedDurationToday(), 3000.0);

    Session *running = makeSession(task, yesterday2300, std::nullopt);
    running->setIsRunning(true);
    setCurrentSession(running);
    // The session has run for 150 minutes since 23:00, but only the 90 after midnight count: 5400
    // s.
    EXPECT_EQ(running->durationToday(), 5400.0);       // from 00:00 only
    EXPECT_EQ(task->effectiveDurationToday(), 3000.0); // the path does not hold it yet
    task->setHasRunningSession(true);
    folder->setHasRunningSession(true);
    // 3000 s finished plus 5400 s running. The folder adds the other task's 300 s and reaches
    // 8700.
    EXPECT_EQ(task->effectiveDurationToday(), 8400.0);
    EXPECT_EQ(folder->effectiveDurationToday(), 8700.0);

    // A session that began today at 00:30 has all of its time today.
    running->setBegin(at(6, 0, 30));
    // From 00:30 to 01:30 nothing is cut off, so both values are the same hour.
    EXPECT_EQ(running->durationToday(), running->effectiveDuration());
}

TEST_F(EntitiesTest, SessionFolderAndDay)
{
    Folder *folder = makeFolder("Folder");
    Session *inFolder = makeSession(makeTask("A", folder), at(5, 23, 30), at(5, 23, 45));
    Session *atRoot = makeSession(makeTask("B"), at(5, 9, 0), at(5, 10, 0));
    // A session without a task has no folder either; the lookup through the task must cope with
    // null.
    Session *orphan = makeSession(nullptr, at(5, 9, 0), at(5, 10, 0));
    EXPECT_EQ(inFolder->folder(), folder);
    EXPECT_EQ(atRoot->folder(), nullptr);
    EXPECT_EQ(orphan->folder(), nullptr);
    EXPECT_EQ(inFolder->dayString(), q("2024-03-05")); // 23:30 local time, still the 5th
}

TEST_F(EntitiesTest, RuleSets)
{
    Task *task = makeTask("Task");
    auto *set = context().insert<RuleSet>();
    set->setTask(task);
    set->setStartDelayIndex(3);
    set->setPauseDelayIndex(0);
    EXPECT_EQ(task->ruleSet(), set);
    // The delay is derived from the stored index, here index 3 for 180 seconds, and index 0 means
    // no delay.
    EXPECT_EQ(set->startDelay(), 180.0);
    EXPECT_EQ(set->pauseDelay(), 0.0);
    // No pause type has been set yet, so this checks the default of a new rule set.
    EXPECT_TRUE(RuleSet::pauseTypeEquals(set->pauseType(), RulePauseType::none));
    set->setPauseTypeIndex(2);
    EXPECT_EQ(set->pauseType(), RulePauseType::pauseAutomatically);
    // Indexes out of range, as a restored backup may hold them.
    set->setStartDelayIndex(9);
    set->setPauseTypeIndex(7);
    // An unknown index falls back to no delay and to no pause; it is neither clamped to the last
    // entry nor used to read past the table.
    EXPECT_EQ(set->startDelay(), 0.0);
    EXPECT_EQ(set->pauseType(), RulePauseType::none);

    auto *combination = context().insert<RuleCombination>();
    combination->setSet(set);
    auto *inner = context().insert<Rule>();
    inner->setParent(combination);
    auto *top = context().insert<Rule>();
    top->setSet(set);
    // The set holds only rules attached to it directly, the combination and the top rule. The
    // inner rule is reached through the combination's children, so it is not counted twice.
    EXPECT_EQ(set->rules().size(), 2u);
    EXPECT_TRUE(set->rules().contains(combination));
    EXPECT_FALSE(set->rules().contains(inner));
    EXPECT_TRUE(combination->children().contains(inner));
}

TEST_F(EntitiesTest, DeletesCascadeThroughTheTree)
{
    Folder *folder = makeFolder("Folder");
    Task *task = makeTask("Task", folder);
    Session *session = makeSession(task, at(5, 9), at(5, 10));
    auto *set = context().insert<RuleSet>();
    set->setTask(task);
    auto *rule = context().insert<Rule>();
    rule->setSet(set);
    Task *survivor = makeTask("Survivor");
    // save() tests false when it succeeded. Saving first means the later delete has to remove
    // stored rows and not just unsaved objects.
    ASSERT_FALSE(context().save());

    // Only the folder is deleted by hand. The rest must follow along the chain from folder to
    // task, and from the task to its session and its rule set with the rule.
    context().deleteObject(folder);
    // The list's type is spelled out because the pointers are of different classes and no common
    // type could be deduced. The objects are asked before the next save, while they are only
    // marked as deleted.
    for (platform::store::ManagedObject *o :
         std::initializer_list<platform::store::ManagedObject *>{folder, task, session, set, rule})
        EXPECT_TRUE(o->isDeleted()) << o->entityDescription().name();
    EXPECT_FALSE(survivor->isDeleted());
    ASSERT_FALSE(context().save());
    // The one node left is Survivor; the request on Node counts folders and tasks together.
    EXPECT_EQ(context().count(Node::fetchRequest()), 1u);
    EXPECT_EQ(context().count(Session::fetchRequest()), 0u);
    EXPECT_EQ(context().count(RuleBase::fetchRequest()), 0u);

    // Taking a session out of a task without deleting it only clears its task.
    Session *kept = makeSession(survivor, at(5, 9), at(5, 10));
    // The counterpart to the cascade: the link is cut on both sides, so the task no longer lists
    // the session, yet the session lives on.
    kept->setTask(nullptr);
    EXPECT_FALSE(kept->isDeleted());
    EXPECT_TRUE(survivor->sessions().empty());
}

TEST_F(EntitiesTest, EverythingReadsBackAfterARestart)
{
    Folder *folder = makeFolder("Ärger & Co");
    folder->setColorId(18);
    folder->setIsBillable(true);
    folder->setHourlyRateIsSet(true);
    folder->setHourlyRate(42.5f);
    folder->setIssueId(q("PRJ-7"));
    folder->setHasIntegrated(true);
    Task *task = makeTask("Ünïcode ✓", folder);
    task->setNotes(q("notes"));
    task->setLastSessionBegin(at(5, 9, 0));
    // A begin with microseconds, to show that the store does not cut times to whole seconds or
    // milliseconds.
    Session *session = makeSession(task, at(5, 9, 0, 0) + 0.123456, at(5, 10, 30));
    session->setOriginalEnd(at(5, 10, 29, 10));
    session->setRoundingTo(300);
    session->setRoundingMethod(1);
    session->setBillableState(Session::paid);
    session->setBillableHasPaid(true);
    session->setHourlyRate(12.5f);
    session->setConfirmedDuration(5400);
    auto *set = context().insert<RuleSet>();
    set->setTask(task);
    set->setActive(true);
    set->setStartTypeIndex(1);
    auto *rule = context().insert<Rule>();
    rule->setSet(set);
    rule->setTypeValue(5);
    rule->setWebsiteUrl(q("example.org"));
    rule->setRelationValue(1);
    rule->setWindowInFocus(true);
    // Noted before the store is reopened, as the only handle by which the task is found again. The
    // folder, session and rules are then reached through the task, so their relations are tested
    // as well.
    const QString taskURI = task->uriRepresentation();
    manager->saveChanges();

    openStore();
    auto *readTask = static_cast<Task *>(context().objectForURI(taskURI));
    ASSERT_NE(readTask, nullptr);
    EXPECT_EQ(readTask->name(), q("Ünïcode ✓"));
    EXPECT_EQ(readTask->notes(), q("notes"));
    EXPECT_EQ(readTask->lastSessionBegin(), at(5, 9, 0));
    Folder *readFolder = readTask->parent();
    ASSERT_NE(readFolder, nullptr);
    EXPECT_EQ(readFolder->name(), q("Ärger & Co"));
    EXPECT_EQ(readFolder->colorId(), 18);
    EXPECT_TRUE(readFolder->isBillable());
    EXPECT_EQ(readFolder->hourlyRate(), 42.5f);
    EXPECT_EQ(readFolder->issueId(), q("PRJ-7"));
    EXPECT_TRUE(readFolder->hasIntegrated());
    // Text that was never set reads back as null, not as empty. It also shows that the folder's
    // issue id is not passed down to the task.
    EXPECT_TRUE(readTask->issueId().isNull());
    ASSERT_EQ(readTask->sessions().size(), 1u);
    const Session *readSession = readTask->sessions()[0];
    // Compared with a tolerance: a double holding seconds since 1970 has steps of about 0.24
    // microseconds in 2024, so an exact match after arithmetic and storage cannot be relied on.
    EXPECT_NEAR(readSession->begin()->secondsSince1970(),
                (at(5, 9, 0) + 0.123456).secondsSince1970(), 1e-6);
    EXPECT_EQ(readSession->end(), at(5, 10, 30));
    EXPECT_EQ(readSession->originalEnd(), at(5, 10, 29, 10));
    EXPECT_EQ(readSession->roundingTo(), 300);
    EXPECT_EQ(readSession->billableState(), Session::paid);
    EXPECT_TRUE(readSession->billableHasPaid());
    EXPECT_EQ(readSession->hourlyRate(), 12.5f);
    EXPECT_EQ(readSession->billedDate(), std::nullopt);
    EXPECT_TRUE(readSession->notes().isNull());
    ASSERT_NE(readTask->ruleSet(), nullptr);
    EXPECT_TRUE(readTask->ruleSet()->active());
    ASSERT_EQ(readTask->ruleSet()->rules().size(), 1u);
    // The cast holds because the only rule put into this set is a Rule, not a combination. Its
    // stored type value 5 must read as the website type.
    const auto *readRule = static_cast<const Rule *>(readTask->ruleSet()->rules()[0]);
    EXPECT_EQ(readRule->type(), RuleType::website);
    EXPECT_EQ(readRule->websiteUrl(), q("example.org"));
    EXPECT_TRUE(readRule->windowInFocus());
    // Live state is never stored.
    EXPECT_FALSE(readTask->hasRunningSession());
    EXPECT_FALSE(readSession->isRunning());
}

TEST_F(EntitiesTest, RuleApplicationIsIdentifiedByItsDesktopEntry)
{
    tikora::test::FreshProfile profile;
    // Read only after the fresh profile exists, so that the entries written below go into the
    // profile's own data directory.
    const QString applications
            = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
    QDir().mkpath(applications + QStringLiteral("/vendor"));
    // Points at a directory that is never created. Otherwise entries installed on the machine
    // could take part in the search and change the result.
    tikora::test::ScopedEnvironment dataDirs(
            "XDG_DATA_DIRS", QFile::encodeName(profile.root() + QStringLiteral("/none")));
    const QString program = profile.root() + QStringLiteral("/bin/texteditor");
    QDir().mkpath(profile.root() + QStringLiteral("/bin"));
    // A failed assertion leaves only this lambda, not the test, and it needs a lambda that returns
    // nothing. The execute bit is added to the permissions the file already has.
    auto write = [](const QString &path, const QByteArray &content, bool executable = false) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFile::ExeOwner);
    };
    write(program, "#!/bin/sh\nexit 1\n", true); // never run: the test would fail if it were
    // The command is quoted and ends in a %F placeholder, so matching the program's path means
    // parsing the Exec line, not comparing it as a whole.
    write(applications + QStringLiteral("/vendor/org.example.Editor.desktop"),
          "[Desktop Entry]\nType=Application\nName=Editor\nExec=\"" + QFile::encodeName(program)
                  + "\" %F\n");
    // The content is that of an application entry; only the file name is wrong. The next file is
    // the reverse, a proper name with the wrong type.
    write(applications + QStringLiteral("/notes.txt"), "[Desktop Entry]\nType=Application\n");
    write(applications + QStringLiteral("/link.desktop"), "[Desktop Entry]\nType=Link\nURL=x\n");
    write(profile.root() + QStringLiteral("/unknown"), "#!/bin/sh\n", true);

    struct Case
    {
        QString path;
        std::optional<QString> identifier;
    };
    // The identifier is the entry's path below the applications directory, with slashes turned
    // into hyphens and the suffix dropped: vendor/org.example.Editor.desktop becomes
    // vendor-org.example.Editor. The second row reaches the same file by a detour and must give
    // the same result, so the path is cleaned first. What leads to no application entry gives no
    // identifier, not an empty one.
    const Case cases[] = {
            {applications + QStringLiteral("/vendor/org.example.Editor.desktop"),
             QStringLiteral("vendor-org.example.Editor")},
            {applications + QStringLiteral("/vendor/../vendor//org.example.Editor.desktop"),
             QStringLiteral("vendor-org.example.Editor")},
            {program, QStringLiteral("vendor-org.example.Editor")}, // the entry that starts it
            {applications, std::nullopt},                           // a folder
            {applications + QStringLiteral("/notes.txt"), std::nullopt},
            {applications + QStringLiteral("/link.desktop"), std::nullopt}, // not an application
            {profile.root() + QStringLiteral("/unknown"), std::nullopt},
            {profile.root() + QStringLiteral("/missing.desktop"), std::nullopt},
            {QString(), std::nullopt},
    };
    for (const Case &c : cases) {
        // A new rule for each path, so an identifier found for one row cannot linger in the next.
        auto *rule = context().insert<Rule>();
        rule->setApplicationPath(c.path);
        EXPECT_EQ(rule->applicationBundleIdentifier(), c.identifier) << qPrintable(c.path);
    }
}

#include "DataProviderFixture.h"

#include "model/ManagedObjectContextChanges.h"
#include "model/Rule.h"
#include "model/RuleSet.h"
#include "model/SessionVO.h"

using platform::Date;
using tikora::test::DataProviderFixture;
using Entities = ManagedObjectContextChangeEntities;

// Readable failures: the three flag sets as numbers.
void PrintTo(const ManagedObjectContextChanges &changes, std::ostream *os)
{
    *os << "{inserts " << changes.inserts.rawValue() << ", updates " << changes.updates.rawValue()
        << ", deletes " << changes.deletes.rawValue() << "}";
}

namespace {

// Records every change notice with the totals of a task and its folder as they stood when the
// notice arrived.
class ChangeNotificationTest : public DataProviderFixture
{
protected:
    struct Notice
    {
        ManagedObjectContextChanges changes;
        double taskTotal = -1;
        double folderTotal = -1;
    };

    void SetUp() override
    {
        DataProviderFixture::SetUp();
        observer = platform::NotificationCenter::defaultCenter().addObserver(
                ManagedObjectContextChanges::didChangeNotification, nullptr,
                [this](const platform::Notification &n) {
                    EXPECT_EQ(n.sender, nullptr);
                    EXPECT_EQ(n.userInfo.size(), 1);
                    Notice notice;
                    notice.changes = n.userInfo.value(ManagedObjectContextChanges::changesKey)
                                             .value<ManagedObjectContextChanges>();
                    if (watchedTask)
                        notice.taskTotal = watchedTask->confirmedDuration();
                    if (watchedFolder)
                        notice.folderTotal = watchedFolder->confirmedDuration();
                    notices.push_back(notice);
                });
    }

    void save()
    {
        notices.clear();
        manager->saveChanges();
    }

    // A folder holding a task, saved; the task is watched.
    void makeTree()
    {
        watchedFolder = makeFolder("Folder");
        watchedTask = makeTask("Task", watchedFolder);
        save();
    }

    // What the timer does when it starts: a session without an end on the task, saved.
    Session *start(Date begin)
    {
        auto *session = context().insert<Session>();
        session->setBegin(begin);
        provider().updateConfirmedDuration(session);
        provider().setSessionTask(session, watchedTask);
        watchedTask->setLastSessionBegin(begin);
        save();
        return session;
    }

    // A finished session as the importer makes it: its own total set, its task not queued.
    Session *addFinished(Task *task, Date begin, Date end)
    {
        SessionVO record;
        record.begin = begin;
        record.end = end;
        Session *session = provider().createSession(record);
        session->setTask(task);
        return session;
    }

    static ManagedObjectContextChanges changes(Entities inserts, Entities updates, Entities deletes)
    {
        return {inserts, updates, deletes};
    }

    Task *watchedTask = nullptr;
    Folder *watchedFolder = nullptr;
    std::vector<Notice> notices;
    platform::ObservationToken observer;
};

} // namespace

TEST(ManagedObjectContextChangeEntitiesTest, BehavesAsAFlagSet)
{
    Entities set{Entities::session, Entities::finishedSession};
    EXPECT_EQ(set.rawValue(), 9);
    EXPECT_TRUE(set.insert(Entities::task));
    EXPECT_FALSE(set.insert(Entities::task));
    EXPECT_TRUE(set.contains(Entities::session));
    EXPECT_TRUE(Entities::session.isSubsetOf(set));
    EXPECT_TRUE(set.isDisjointWith({Entities::folder, Entities::ruleSet}));
    EXPECT_EQ(set.subtracting(Entities::session), Entities(10));
    EXPECT_EQ(set.symmetricDifference({Entities::task, Entities::folder}), Entities(13));
    EXPECT_EQ(set.intersection({Entities::task, Entities::folder}), Entities::task);
    set.remove(Entities::finishedSession);
    EXPECT_EQ(set, Entities({Entities::session, Entities::task}));
    EXPECT_TRUE(Entities().isEmpty());
}

TEST_F(ChangeNotificationTest, StartingFromIdleGivesOneNotice)
{
    makeTree();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].changes, changes({Entities::task, Entities::folder}, {}, {}));

    start(clock.now());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].changes, changes(Entities::session, Entities::task, {}));
    EXPECT_TRUE(provider()._nodesWantUpdateConfirmedDuration.empty());
}

TEST_F(ChangeNotificationTest, PausingGivesTheTotalsNoticeFirst)
{
    makeTree();
    Session *session = start(clock.now());
    session->setEnd(clock.now() + 90.5);
    provider().updateConfirmedDuration(session);
    save();

    ASSERT_EQ(notices.size(), 2u);
    // The nested save of the totals announces itself first, with the totals in place.
    EXPECT_EQ(notices[0].changes, changes({}, {Entities::task, Entities::folder}, {}));
    EXPECT_EQ(notices[0].taskTotal, 90);
    EXPECT_EQ(notices[0].folderTotal, 90);
    EXPECT_EQ(notices[1].changes, changes({}, {Entities::session, Entities::finishedSession}, {}));
    EXPECT_EQ(notices[1].taskTotal, 90);
    EXPECT_FALSE(context().hasChanges());
    EXPECT_TRUE(provider()._nodesWantUpdateConfirmedDuration.empty());

    // The totals reached the store, not only the context.
    const QString taskURI = watchedTask->uriRepresentation();
    watchedTask = nullptr;
    watchedFolder = nullptr;
    openStore();
    auto *reopened = static_cast<Task *>(context().objectForURI(taskURI));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->confirmedDuration(), 90);
    EXPECT_EQ(reopened->parent()->confirmedDuration(), 90);
}

TEST_F(ChangeNotificationTest, SavesThatChangeNoTotalGiveOneNotice)
{
    makeTree();
    auto *ruleSet = context().insert<RuleSet>();
    ruleSet->setTask(watchedTask);
    auto *rule = context().insert<Rule>();
    rule->setSet(ruleSet);
    save();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].changes.inserts.contains(Entities::ruleSet));

    // Rules alone set no flag: the chart does not reload on this.
    rule->setText(QStringLiteral("Report"));
    save();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].changes, changes({}, {}, {}));

    ruleSet->setActive(!ruleSet->active());
    save();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].changes, changes({}, Entities::ruleSet, {}));

    // A finished session shorter than a second changes no total, and nothing is saved again.
    addFinished(watchedTask, clock.now(), clock.now() + 0.5);
    save();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].changes,
              changes({Entities::session, Entities::finishedSession}, Entities::task, {}));
}

TEST_F(ChangeNotificationTest, InsertedFinishedSessionsAreCountedWithoutBeingQueued)
{
    // As an import does: sessions with ends, the tasks never queued by hand.
    makeTree();
    Task *other = makeTask("Other");
    save();
    addFinished(watchedTask, clock.now() - 7200, clock.now() - 3600);
    addFinished(other, clock.now() - 600, clock.now());
    ASSERT_TRUE(provider()._nodesWantUpdateConfirmedDuration.empty());
    save();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].changes, changes({}, {Entities::task, Entities::folder}, {}));
    EXPECT_EQ(watchedTask->confirmedDuration(), 3600);
    EXPECT_EQ(watchedFolder->confirmedDuration(), 3600);
    EXPECT_EQ(other->confirmedDuration(), 600);
}

TEST_F(ChangeNotificationTest, DeletionsMakeTheTimerLetGo)
{
    makeTree();
    Task *sibling = makeTask("Sibling", watchedFolder);
    addFinished(sibling, clock.now() - 600, clock.now());
    save();
    ASSERT_EQ(watchedFolder->confirmedDuration(), 600);

    // The current session: the timer lets go of it, without stopping it.
    Session *session = start(clock.now());
    setCurrentSession(session);
    timerTask = watchedTask;
    context().deleteObject(session);
    save();
    EXPECT_EQ(timerCalls, QStringList{u"clear"_qs});
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].changes, changes({}, Entities::task, Entities::session));

    // The current task: the timer goes idle and "Cleared" is posted; its folder's total is
    // recomputed without it in the same processing.
    timerCalls.clear();
    watchedTask->setConfirmedDuration(0);
    context().deleteObject(sibling);
    save();
    EXPECT_TRUE(timerCalls.isEmpty()); // not the timer's task
    EXPECT_EQ(watchedFolder->confirmedDuration(), 0);

    timerCalls.clear();
    context().deleteObject(watchedTask);
    save();
    EXPECT_EQ(timerCalls, (QStringList{u"setIdle"_qs, u"Cleared"_qs}));
}

TEST_F(ChangeNotificationTest, DeletingAFolderAboveTheRunningSessionClearsThePath)
{
    Folder *top = makeFolder("Top");
    watchedFolder = makeFolder("Middle", top);
    watchedTask = makeTask("Task", watchedFolder);
    save();
    Session *session = start(clock.now());
    session->setIsRunning(true);
    provider().setHasRunningSession(watchedTask, true);
    setCurrentSession(session);

    context().deleteObject(watchedFolder);
    save();
    EXPECT_FALSE(top->hasRunningSession());
    EXPECT_FALSE(watchedFolder->hasRunningSession());
    EXPECT_FALSE(watchedTask->hasRunningSession());
    EXPECT_TRUE(timerCalls.contains(u"clear"_qs));
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back().changes.deletes,
              Entities({Entities::session, Entities::task, Entities::folder}));
}

TEST_F(ChangeNotificationTest, AnEditFormsProviderPostsWithoutSavingAgain)
{
    makeTree();
    addFinished(watchedTask, clock.now() - 60, clock.now());
    save();

    platform::store::Context draft(context());
    DataProvider form(draft);
    Session *session = form.createSession({});
    session->setBegin(clock.now() - 300);
    session->setEnd(clock.now());
    form.updateConfirmedDuration(session);
    form.setSessionTask(session, watchedTask);
    notices.clear();
    draft.save();
    // The form's provider recomputes in the draft and posts; the main context holds the pushed
    // changes, unsaved, and the main provider has not run.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].changes,
              changes({Entities::session, Entities::finishedSession}, Entities::task, {}));
    EXPECT_EQ(draft.objectInContext(watchedTask)->confirmedDuration(), 360);
    EXPECT_TRUE(context().hasChanges());

    save();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(watchedTask->confirmedDuration(), 360);
    EXPECT_EQ(watchedFolder->confirmedDuration(), 360);
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(ChangeNotificationTest, AnObserverMaySaveFromInsideTheNotice)
{
    makeTree();
    // An observer that starts work of its own on the first notice and saves it at once.
    bool saved = false;
    platform::ObservationToken saver = platform::NotificationCenter::defaultCenter().addObserver(
            ManagedObjectContextChanges::didChangeNotification, nullptr,
            [&](const platform::Notification &) {
                if (saved)
                    return;
                saved = true;
                addFinished(watchedTask, clock.now() - 120, clock.now());
                manager->saveChanges();
            });
    watchedTask->setName(QStringLiteral("Renamed"));
    save();
    EXPECT_TRUE(saved);
    EXPECT_EQ(watchedTask->confirmedDuration(), 120);
    EXPECT_EQ(watchedFolder->confirmedDuration(), 120);
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(notices.size(), 3u); // the rename, the session, its totals
}

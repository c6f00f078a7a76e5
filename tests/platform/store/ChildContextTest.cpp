/*
 * Checks that a Context made on another one works on its own copies and reaches its parent only
 * through a save or a push. Objects cross between the two by objectInContext(), counterpart() or
 * their objectID, since the pointers differ. A child's save moves its changes up one level, and
 * the store gets them only when the main context saves. The last test uses pushKeepingChanges(),
 * which leaves the changes pending in the child until acceptPushedChanges(), so that a push the
 * parent rolls back can be repeated.
 */
#include "StoreTestSupport.h"

using namespace storetest;

namespace {

class ChildContextTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        Context &c = open().mainContext();
        work = folder(c, QStringLiteral("Work"));
        home = folder(c, QStringLiteral("Home"));
        report = task(c, QStringLiteral("Report"), work);
        first = session(c, report, 1000);
        // Saved, so the main context starts without changes, and a later hasChanges() tells
        // whether a child has touched it.
        ASSERT_FALSE(c.save());
    }

    Folder *work = nullptr;
    Folder *home = nullptr;
    Task *report = nullptr;
    Session *first = nullptr;
};

} // namespace

TEST_F(ChildContextTest, EditsStayInTheChildUntilItsSavePushesThemIntoTheParent)
{
    Context &main = context();
    std::vector<SaveNotice> childNotices;
    // Held by pointer so that the test can destroy the child before it closes the store.
    auto child_ = std::make_unique<Context>(main);
    Context &child = *child_;
    auto subscription = child.onDidSave([&](const SaveNotice &n) { childNotices.push_back(n); });

    Task *draft = child.objectInContext(report);
    ASSERT_NE(draft, nullptr);
    ASSERT_NE(draft, report);
    EXPECT_EQ(draft->parent(), child.objectInContext(work));
    draft->setName(QStringLiteral("Annual report"));
    // Relationship targets must be the child's own copies. The parent's home pointer belongs to
    // the other context.
    draft->setParent(child.objectInContext(home));
    Task *added = task(child, QStringLiteral("Slides"), child.objectInContext(work));
    Session *addedSession = session(child, added, 5000);
    child.deleteObject(child.objectInContext(first));

    // The parent has not seen any of it.
    EXPECT_EQ(report->name(), u"Report"_qs);
    EXPECT_EQ(report->parent(), work);
    EXPECT_EQ(report->sessions().size(), 1u);
    EXPECT_EQ(main.count(FetchRequest<Task>{}), 1u);
    EXPECT_FALSE(main.hasChanges());

    ASSERT_FALSE(child.save());
    ASSERT_EQ(childNotices.size(), 1u);
    // The two inserts are the task "Slides" and its session, and the one deletion is the first
    // session. The changed report counts in neither list.
    EXPECT_EQ(childNotices[0].inserted.size(), 2u);
    EXPECT_EQ(childNotices[0].deleted.size(), 1u);

    EXPECT_EQ(report->name(), u"Annual report"_qs);
    EXPECT_EQ(report->parent(), home);
    EXPECT_TRUE(home->children().contains(report));
    EXPECT_FALSE(work->children().contains(report));
    EXPECT_TRUE(first->isDeleted());
    EXPECT_TRUE(report->sessions().empty());
    // The pushed object is a different instance with the same objectID, so it is looked up by that
    // and not by pointer.
    auto *slides = static_cast<Task *>(main.existingObject(added->objectID()));
    ASSERT_NE(slides, nullptr);
    EXPECT_EQ(slides->parent(), work);
    ASSERT_EQ(slides->sessions().size(), 1u);
    EXPECT_EQ(slides->sessions()[0]->objectID(), addedSession->objectID());
    EXPECT_TRUE(main.hasChanges());

    // The caller then saves the parent; everything reaches the store.
    ASSERT_FALSE(main.save());
    // The subscription goes first, then the child, and the store they depend on is closed last.
    subscription.reset();
    child_.reset();
    close();
    Context &reopened = open().mainContext();
    auto tasks = all<Task>(reopened);
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[0]->name(), u"Annual report"_qs);
    EXPECT_EQ(tasks[0]->parent()->name(), u"Home"_qs);
    EXPECT_TRUE(tasks[0]->sessions().empty());
    EXPECT_EQ(tasks[1]->sessions().size(), 1u);
}

TEST_F(ChildContextTest, DiscardingAChildLeavesTheParentUntouched)
{
    Context &main = context();
    {
        Context child(main);
        Task *draft = child.objectInContext(report);
        draft->setName(QStringLiteral("Changed"));
        child.deleteObject(child.objectInContext(work)); // cascades in the child only
        task(child, QStringLiteral("New"));
        EXPECT_TRUE(child.hasChanges());
        child.reset();
        EXPECT_FALSE(child.hasChanges());
        // Asked for again after the reset, and not read through draft: the child must build its
        // copy from the parent's untouched state.
        EXPECT_EQ(child.objectInContext(report)->name(), u"Report"_qs);
    }
    EXPECT_FALSE(main.hasChanges());
    EXPECT_EQ(report->name(), u"Report"_qs);
    EXPECT_FALSE(work->isDeleted());
    // Work, Home and Report. Neither the child's cascade nor its new task may show here.
    EXPECT_EQ(main.count(FetchRequest<Node>{}), 3u);
}

TEST_F(ChildContextTest, ChildSeesTheParentsUnsavedStateAndItsOwnInFetches)
{
    Context &main = context();
    // None of the main context's changes here are saved, so the child can know of them only from
    // its parent and not from the store.
    Task *unsaved = task(main, QStringLiteral("Unsaved"), home);
    session(main, unsaved, 2000);
    main.deleteObject(first);

    Context child(main);
    Folder *childHome = child.objectInContext(home);
    Task *childUnsaved = child.objectInContext(unsaved);
    ASSERT_NE(childUnsaved, nullptr);
    EXPECT_EQ(childUnsaved->sessions().size(), 1u);
    EXPECT_EQ(child.existingObject(first->objectID()), nullptr); // deleted in the parent

    // A child fetch compares with the child's own objects.
    FetchRequest<Node> inHome;
    inHome.predicate = [childHome](const Node &n) { return n.parent() == childHome; };
    child.objectInContext(report)->setParent(childHome);
    Task *childNew = task(child, QStringLiteral("Child only"), childHome);
    auto found = child.fetch(inHome);
    // "Unsaved" comes from the parent, "Report" was moved in the child, and "Child only" exists
    // just there.
    EXPECT_EQ(found.size(), 3u);
    EXPECT_EQ(childHome->children().size(), 3u);
    for (Node *n : found)
        EXPECT_EQ(n->context(), &child);
    EXPECT_NE(std::find(found.begin(), found.end(), childNew), found.end());

    FetchRequest<Session> range;
    range.range = KeyRange::dates("begin", Date(1500), Date(2500));
    ASSERT_EQ(child.fetch(range).size(), 1u);
    // Moves the child's copy from 2000 to 9000, out of the range 1500 to 2500. The child's fetch
    // must follow at once, while the parent still finds its own session at 2000.
    child.fetch(range)[0]->setBegin(Date(9000));
    EXPECT_TRUE(child.fetch(range).empty());
    EXPECT_EQ(main.fetch(range).size(), 1u);
}

TEST_F(ChildContextTest, AChildSavedTwiceAndANestedChildPushStepByStep)
{
    Context &main = context();
    Context child(main);
    Task *draft = task(child, QStringLiteral("Draft"), child.objectInContext(work));
    ASSERT_FALSE(child.save());
    // The child's object stays usable after its save. The second save must update the object that
    // the first one inserted in the parent.
    draft->setName(QStringLiteral("Final"));
    ASSERT_FALSE(child.save());
    auto *inMain = static_cast<Task *>(main.counterpart(draft));
    ASSERT_NE(inMain, nullptr);
    EXPECT_EQ(inMain->name(), u"Final"_qs);

    Context grandchild(child);
    grandchild.objectInContext(draft)->setColorId(7);
    ASSERT_FALSE(grandchild.save());
    EXPECT_EQ(draft->colorId(), 7);
    // The grandchild's save stops at its direct parent. The main context keeps 0 until the child
    // saves as well.
    EXPECT_EQ(inMain->colorId(), 0);
    ASSERT_FALSE(child.save());
    EXPECT_EQ(inMain->colorId(), 7);
}

// A push that keeps the child's changes pending: the parent takes it back (its save failed and a
// checkpoint rolls back), while a change another made after the push stays; the same changes,
// inserts and deletions included, are pushed again and saved, and the child's observers hear of
// a save only then.
TEST_F(ChildContextTest, APushTakenBackByTheParentIsPushedAgainFromTheChild)
{
    Context &main = context();
    std::vector<SaveNotice> childNotices;
    auto child_ = std::make_unique<Context>(main);
    Context &child = *child_;
    auto subscription = child.onDidSave([&](const SaveNotice &n) { childNotices.push_back(n); });

    Task *draft = child.objectInContext(report);
    draft->setName(QStringLiteral("Annual report"));
    draft->setParent(child.objectInContext(home));
    Task *added = task(child, QStringLiteral("Slides"), child.objectInContext(work));
    Session *addedSession = session(child, added, 5000);
    child.deleteObject(child.objectInContext(first));

    // The second round shows that a push that was taken back leaves the child's inserts, changes
    // and deletion complete enough to be pushed again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        // The order matters: the checkpoint is made before the push so that it covers it, and
        // sealed right after so that the folder's rename below stays out of it.
        auto beforePush = std::make_unique<Context::Checkpoint>(main);
        child.pushKeepingChanges();
        beforePush->seal();
        EXPECT_EQ(report->name(), u"Annual report"_qs);
        EXPECT_TRUE(first->isDeleted());
        ASSERT_NE(main.existingObject(added->objectID()), nullptr);
        EXPECT_TRUE(child.hasChanges());
        // Nothing has been saved yet, so the child's observers must not hear of a save.
        EXPECT_TRUE(childNotices.empty());
        // Someone else's change after the push.
        work->setName(QStringLiteral("Work %1").arg(attempt));

        beforePush->rollback();
        EXPECT_EQ(report->name(), u"Report"_qs);
        EXPECT_EQ(report->parent(), work);
        EXPECT_FALSE(first->isDeleted());
        EXPECT_EQ(main.existingObject(added->objectID()), nullptr);
        EXPECT_EQ(main.existingObject(addedSession->objectID()), nullptr);
        // The rollback takes back the push alone. The rename made after the seal survives each
        // round.
        EXPECT_EQ(work->name(), QStringLiteral("Work %1").arg(attempt));
        EXPECT_TRUE(child.hasChanges());
    }

    child.pushKeepingChanges();
    auto *slides = static_cast<Task *>(main.existingObject(added->objectID()));
    ASSERT_NE(slides, nullptr);
    EXPECT_EQ(slides->parent(), work);
    ASSERT_EQ(slides->sessions().size(), 1u);
    // Report and "Slides" once each: three pushes of the same insert must not add up.
    EXPECT_EQ(main.count(FetchRequest<Task>{}), 2u);
    ASSERT_FALSE(main.save());
    // Called only once the parent's save has succeeded. It ends the child's pending state and
    // sends the single save notice. Had the save failed, the changes would still be there to push
    // again.
    child.acceptPushedChanges();
    EXPECT_FALSE(child.hasChanges());
    ASSERT_EQ(childNotices.size(), 1u);
    EXPECT_EQ(childNotices[0].inserted.size(), 2u);
    EXPECT_EQ(childNotices[0].deleted.size(), 1u);

    subscription.reset();
    child_.reset();
    close();
    Context &reopened = open().mainContext();
    auto tasks = all<Task>(reopened);
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[0]->name(), u"Annual report"_qs);
    EXPECT_EQ(tasks[0]->parent()->name(), u"Home"_qs);
    EXPECT_TRUE(tasks[0]->sessions().empty());
    EXPECT_EQ(tasks[1]->name(), u"Slides"_qs);
    // The name from the second round. The child's copy of the folder dates from before the
    // renames, and its push must not write the old name back.
    EXPECT_EQ(tasks[1]->parent()->name(), u"Work 1"_qs);
    EXPECT_EQ(tasks[1]->sessions().size(), 1u);
    // Only the session at 5000 is left, because the deletion of the first one was pushed again
    // too.
    EXPECT_EQ(all<Session>(reopened).size(), 1u);
}

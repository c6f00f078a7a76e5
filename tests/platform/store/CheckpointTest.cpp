/*
 * Checks that rolling back a Context::Checkpoint returns objects, both sides of their
 * relationships and the begin index to an earlier state. The fixture saves a small tree, and the
 * main test takes a text picture of the context, applies a change, rolls back and compares
 * pictures. The other tests cover what observers hear, saves and batch deletes that close a
 * checkpoint, nesting, serials that start again, and sealing. The store runs on FailingVfs, whose
 * static switch makes a save fail on demand.
 */
#include "FailingVfs.h"
#include "StoreTestSupport.h"

#include "platform/Observation.h"

#include <QDir>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>

using namespace storetest;

namespace platform::store {
// Moves the context's checkpoint counter, so a test can reach the point where serials start again
// with two more checkpoints and not 2^32.
struct ContextTestAccess
{
    static void setCheckpointSerial(Context &c, std::uint32_t serial)
    {
        c.m_checkpointSerial = serial;
    }
};
} // namespace platform::store

namespace {

// A folder with two tasks, three sessions and a rule set with two rules, saved.
class CheckpointTest : public StoreFixture
{
protected:
    // Also called directly by the rollback test for each run, so it has to reassign every object
    // pointer: the earlier ones belong to a store that has been closed.
    void SetUp() override
    {
        // Installed before the store opens, because the options refer to this VFS by name.
        FailingVfs::install();
        Store::Options failing;
        failing.vfs = FailingVfs::name();
        // Kept so that reopen() goes through the same VFS as the first open.
        m_options = failing;
        Context &c = open(wendroModel(), m_options).mainContext();
        work = folder(c, u"Work"_qs);
        a = task(c, u"A"_qs, work);
        b = task(c, u"B"_qs, work);
        s1 = session(c, a, 1000);
        s2 = session(c, a, 2000);
        s3 = session(c, b, 5000);
        ruleSet = c.insert<RuleSet>();
        ruleSet->setTask(a);
        for (const QString &text : {u"first"_qs, u"second"_qs}) {
            auto *rule = c.insert<Rule>();
            rule->setText(text);
            rule->setSet(ruleSet);
        }
        // The saved tree is the baseline: with nothing pending here, a full rollback must leave
        // hasChanges() false.
        ASSERT_FALSE(c.save());
    }
    // The switch is static. A fatal assertion between setting and clearing it would otherwise make
    // writes fail in the tests that follow.
    void TearDown() override { FailingVfs::failWrites = false; }

    Store &reopen() { return open(wendroModel(), m_options); }

    // Everything the context shows, relationships included, one line per object; sessions also
    // through the begin index.
    QStringList picture(Context &c)
    {
        // Related names, dates and texts are sorted before they are joined, so a relationship
        // whose members come back in another order still compares equal. The lines themselves keep
        // fetch order.
        QStringList lines;
        for (Node *n : all<Node>(c)) {
            QStringList children;
            for (Node *child : n->children())
                children << child->name();
            children.sort();
            QString line = u"node %1 parent=%2 archived=%3 children=[%4]"_qs.arg(
                    n->name(), n->parent() ? n->parent()->name() : u"-"_qs,
                    n->archived() ? u"1"_qs : u"0"_qs, children.join(u','));
            if (!n->isFolder()) {
                auto *t = static_cast<Task *>(n);
                QStringList begins;
                for (Session *s : t->sessions())
                    begins << QString::number(s->begin()->secondsSince1970());
                begins.sort();
                line += u" sessions=[%1] ruleSet=%2"_qs.arg(
                        begins.join(u','),
                        t->ruleSet() ? QString::number(t->ruleSet()->primaryKey()) : u"-"_qs);
            }
            lines << line;
        }
        // Sessions are listed again from their own side, so a link restored in only one direction
        // shows up as a difference.
        for (Session *s : all<Session>(c))
            lines << u"session %1 task=%2"_qs.arg(
                    QString::number(s->begin()->secondsSince1970()),
                    s->task() ? s->task()->name() : u"-"_qs);
        for (RuleSet *r : all<RuleSet>(c)) {
            QStringList texts;
            for (RuleBase *rule : r->rules())
                texts << static_cast<Rule *>(rule)->text();
            texts.sort();
            // The primary key is part of the line, so a new rule set with the same rules can't
            // pass for the stored one.
            lines << u"ruleSet %1 task=%2 rules=[%3]"_qs.arg(
                    QString::number(r->primaryKey()), r->task() ? r->task()->name() : u"-"_qs,
                    texts.join(u','));
        }
        // This fetch goes by the begin range, so an index entry that is missing or left over shows
        // even when the objects are right. The baseline gives "indexed 1000,2000,5000".
        FetchRequest<Session> range;
        range.range = KeyRange::dates("begin", Date(0), Date(100000));
        QStringList indexed;
        for (Session *s : c.fetch(range))
            indexed << QString::number(s->begin()->secondsSince1970());
        indexed.sort();
        lines << u"indexed "_qs + indexed.join(u',');
        return lines;
    }

    Store::Options m_options;
    Folder *work = nullptr;
    Task *a = nullptr;
    Task *b = nullptr;
    Session *s1 = nullptr;
    Session *s2 = nullptr;
    Session *s3 = nullptr;
    RuleSet *ruleSet = nullptr;
};

} // namespace

// Whatever happened since the checkpoint, and whether or not a save failed in between, a
// rollback shows exactly what the store holds; later saves write only later changes.
TEST_F(CheckpointTest, RollbackPutsTheGraphBackAsTheStoreHoldsIt)
{
    struct Case
    {
        const char *name;
        // The lambdas capture the fixture and not the objects, so they read the pointers when they
        // run, after SetUp() has replaced them.
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
            {"the folder deleted, cascading to tasks, sessions and rules",
             [this] { context().deleteObject(work); }},
            {"attributes and relationships changed, an indexed date moved",
             [this] {
                 a->setName(u"Renamed"_qs);
                 b->setArchived(true);
                 // 90000 is still inside the range picture() fetches, so the session must move
                 // within the index and not just drop out of it.
                 s1->setBegin(Date(90000));
                 s2->setTask(b);
                 b->setParent(nullptr);
             }},
            {"objects inserted and linked to stored ones",
             [this] {
                 Context &c = context();
                 Task *fresh = task(c, u"Fresh"_qs, work);
                 session(c, fresh, 7000);
                 session(c, a, 8000);
             }},
            {"a new rule set takes the task's old one's place",
             [this] {
                 Context &c = context();
                 auto *replacement = c.insert<RuleSet>();
                 // The relationship is one to one, so this also takes the task away from the
                 // stored rule set. The rollback has to link that one again and remove the
                 // replacement.
                 replacement->setTask(a);
                 auto *rule = c.insert<Rule>();
                 rule->setText(u"new"_qs);
                 rule->setSet(replacement);
             }},
            {"everything deleted, then a new tree (a replace)",
             [this] {
                 Context &c = context();
                 // Deleting the roots is enough, since the cascade takes the rest. A deleted child
                 // still reports its parent, so the check skips it when the loop gets there.
                 for (Node *n : all<Node>(c))
                     if (!n->parent())
                         c.deleteObject(n);
                 // The new objects repeat stored names and a stored begin, so a rollback that
                 // mixed them up with the old ones would leave doubles or wrong links.
                 Folder *other = folder(c, u"Work"_qs);
                 Task *same = task(c, u"A"_qs, other);
                 session(c, same, 1000);
             }},
            {"a replace with the index rebuilt at its end, fetched by date on the way",
             [this] {
                 Context &c = context();
                 // Lives until the lambda returns, so the fetch below runs while the rebuild is
                 // still open, and the rollback comes after it has ended.
                 Context::IndexRebuild rebuild(c);
                 for (Node *n : all<Node>(c))
                     if (!n->parent())
                         c.deleteObject(n);
                 Task *fresh = task(c, u"Fresh"_qs);
                 Session *one = session(c, fresh, 3000);
                 // Lies beyond the upper bound of 100000, so the fetch must return the session at
                 // 3000 alone.
                 session(c, fresh, 200000);
                 FetchRequest<Session> range;
                 range.range = KeyRange::dates("begin", Date(0), Date(100000));
                 EXPECT_EQ(c.fetch(range), std::vector<Session *>{one});
             }},
            {"deleted sessions changed afterwards",
             [this] {
                 context().deleteObject(a);
                 // The cascade from the task has already deleted this session. The rollback must
                 // restore its begin of 1000 as well as its place in the graph.
                 s1->setBegin(Date(9000));
                 s2->setNotes(u"after its deletion"_qs);
             }},
    };
    for (const Case &test : cases) {
        for (const bool failedSave : {false, true}) {
            SCOPED_TRACE(std::string(test.name) + (failedSave ? ", save failed" : ""));
            // Each run starts from a new store: the old one is closed before its folder is
            // removed, then SetUp() builds and saves the tree again.
            close();
            QDir(m_dir.path()).removeRecursively();
            QDir().mkpath(m_dir.path());
            SetUp();
            Context &c = context();
            const QStringList before = picture(c);
            {
                Context::Checkpoint checkpoint(c);
                test.change();
                // Makes sure the change is visible in the picture. Otherwise the comparison after
                // the rollback would pass without proving anything.
                ASSERT_NE(picture(c), before);
                if (failedSave) {
                    FailingVfs::failWrites = true;
                    ASSERT_TRUE(c.save());
                    // Cleared before the rollback, because the save further down has to succeed.
                    FailingVfs::failWrites = false;
                }
                // A failed save must leave the checkpoint open, while a successful one closes it.
                ASSERT_TRUE(checkpoint.isOpen());
                checkpoint.rollback();
                EXPECT_FALSE(checkpoint.isOpen());
            }
            EXPECT_EQ(picture(c), before);
            EXPECT_FALSE(c.hasChanges());

            // The objects brought back are stored ones again: a later change is saved as usual.
            c.deleteObject(s3);
            a->setName(u"Later"_qs);
            ASSERT_FALSE(c.save());
            // Taken before reopening and compared with what the file gives back, so a change that
            // stayed in memory only would show.
            const QStringList saved = picture(c);
            reopen();
            EXPECT_EQ(picture(context()), saved);
            close();
        }
    }
}

TEST_F(CheckpointTest, ObserversHearTheValuesComeBack)
{
    Context &c = context();
    QStringList heard;
    auto name = platform::observe(*a, "name", [&](const platform::ObservedChange &) {
        heard << u"name="_qs + a->name();
    });
    auto sessions = platform::observe(*a, "sessions", [&](const platform::ObservedChange &) {
        heard << u"sessions="_qs + QString::number(a->sessions().size());
    });
    Context::Checkpoint checkpoint(c);
    a->setName(u"Renamed"_qs);
    c.deleteObject(s1);
    // Drops what the changes themselves announced, so only the rollback's announcements are
    // compared.
    heard.clear();
    checkpoint.rollback();
    heard.sort();
    // Each key must be heard exactly once, and with the restored value already readable inside the
    // callback: the task had two sessions, one after the deletion, and two again.
    EXPECT_EQ(heard, (QStringList{u"name=A"_qs, u"sessions=2"_qs}));
}

// A checkpoint keeps only what the store does not hold yet.
TEST_F(CheckpointTest, ASavedChangeIsNotTakenBack)
{
    Context &c = context();
    Context::Checkpoint checkpoint(c);
    a->setName(u"Saved"_qs);
    ASSERT_FALSE(c.save());
    EXPECT_FALSE(checkpoint.isOpen());
    // The checkpoint is closed by now, so this call must change nothing.
    checkpoint.rollback();
    EXPECT_EQ(a->name(), u"Saved"_qs);

    Context::Checkpoint beforeBatch(c);
    b->setName(u"Pending"_qs);
    FetchRequest<Session> request;
    request.predicate = [this](const Session &s) { return &s == s3; };
    // The batch delete touches only s3, yet it must close the checkpoint although the rename of b
    // was still pending.
    ASSERT_FALSE(c.batchDelete(request).error);
    EXPECT_FALSE(beforeBatch.isOpen());
}

// A checkpoint made inside another: rolling back the outer one closes the inner one and still
// goes all the way back.
TEST_F(CheckpointTest, NestedCheckpoints)
{
    Context &c = context();
    const QStringList before = picture(c);
    Context::Checkpoint outer(c);
    a->setName(u"One"_qs);
    Context::Checkpoint inner(c);
    a->setName(u"Two"_qs);
    c.deleteObject(s2);
    // Returns to the state at the inner checkpoint, where the name was already "One", and not to
    // the stored "A".
    inner.rollback();
    EXPECT_EQ(a->name(), u"One"_qs);
    EXPECT_FALSE(s2->isDeleted());
    c.deleteObject(b);
    // Opened when b is already deleted. The outer rollback goes back past this point, so the
    // checkpoint has no state left to return to and must be closed.
    Context::Checkpoint third(c);
    outer.rollback();
    EXPECT_FALSE(third.isOpen());
    EXPECT_EQ(picture(c), before);
}

// Checkpoint serials start again after 2^32 checkpoints: the open ones keep what they hold,
// and one made after the new start still keeps every object changed after it.
TEST_F(CheckpointTest, NestedCheckpointsKeepTheirObjectsWhenTheSerialsStartAgain)
{
    Context &c = context();
    const QStringList before = picture(c);
    Context::Checkpoint outer(c);
    a->setName(u"One"_qs);
    // Set after the outer checkpoint has its serial. The middle one then gets the maximum and the
    // inner one starts again, so an older checkpoint holds a higher serial than a newer one.
    platform::store::ContextTestAccess::setCheckpointSerial(
            c, std::numeric_limits<std::uint32_t>::max() - 1);
    Context::Checkpoint middle(c); // the last serial
    b->setName(u"Two"_qs);
    c.deleteObject(s3);
    Context::Checkpoint inner(c); // serials start again
    // The three renames cover three histories: a was changed under the outer checkpoint, b under
    // the middle one, and the folder under neither. The inner one must keep "One", "Two" and
    // "Work".
    a->setName(u"Three"_qs);
    b->setName(u"Four"_qs);
    work->setName(u"Five"_qs);
    inner.rollback();
    EXPECT_EQ(a->name(), u"One"_qs);
    EXPECT_EQ(b->name(), u"Two"_qs);
    EXPECT_EQ(work->name(), u"Work"_qs);
    // Deleted before the inner checkpoint was made, so it has to stay deleted until the middle one
    // rolls back.
    EXPECT_TRUE(s3->isDeleted());
    Context::Checkpoint last(c);
    a->setName(u"Six"_qs);
    last.rollback();
    EXPECT_EQ(a->name(), u"One"_qs);
    middle.rollback();
    EXPECT_EQ(b->name(), u"B"_qs);
    EXPECT_FALSE(s3->isDeleted());
    // The rename to "One" came before the middle checkpoint, so only the outer rollback may undo
    // it.
    EXPECT_EQ(a->name(), u"One"_qs);
    outer.rollback();
    EXPECT_EQ(picture(c), before);
}

// An object deleted under two checkpoints and brought back by the inner one's rollback, then
// changed: the outer rollback puts its values back too, not only its flags.
TEST_F(CheckpointTest, AnObjectBroughtBackByAnInnerRollbackIsKeptWholeByTheOuter)
{
    Context &c = context();
    const QStringList before = picture(c);
    Context::Checkpoint outer(c);
    {
        Context::Checkpoint inner(c);
        c.deleteObject(s1);
        // The cascade deletes s3 too, so the inner rollback brings back three objects.
        c.deleteObject(b);
        inner.rollback();
    }
    ASSERT_FALSE(s1->isDeleted());
    ASSERT_FALSE(b->isDeleted());
    s1->setNotes(u"changed after it came back"_qs);
    s1->setBegin(Date::fromSecondsSince1970(9000));
    b->setName(u"Renamed"_qs);
    b->setParent(nullptr);
    outer.rollback();
    EXPECT_EQ(picture(c), before);
    // Checked apart because picture() doesn't include notes.
    EXPECT_EQ(s1->notes(), QString());
    EXPECT_FALSE(s1->isUpdated());
}

// Work that seals its checkpoint before waiting on its save takes back only its own changes:
// what others did after the seal (a session ended, a task made, a session added, a key of an
// object the work changed too) stays pending, and the next save writes it.
TEST_F(CheckpointTest, ASealedCheckpointTakesBackOnlyWhatCameBeforeTheSeal)
{
    Context &c = context();
    Context::Checkpoint checkpoint(c);
    // The work: a rename, a new task, a session added to A, a session deleted from B.
    a->setName(u"Imported"_qs);
    task(c, u"New"_qs, work);
    Session *imported = session(c, a, 3000);
    c.deleteObject(s3);
    // The boundary: changes up to here belong to the checkpoint, later ones don't.
    checkpoint.seal();
    // Others, meanwhile.
    s1->setEnd(Date(1000 + 600));
    // The same object was renamed before the seal, so the rollback must work key by key: the name
    // goes back while this flag stays.
    a->setArchived(true);
    task(c, u"Meanwhile"_qs);
    Session *toA = session(c, a, 8000);
    Session *toB = session(c, b, 7000);
    c.deleteObject(s2);

    checkpoint.rollback();
    EXPECT_TRUE(imported->isDeleted());
    EXPECT_FALSE(s3->isDeleted());
    EXPECT_TRUE(s2->isDeleted());
    EXPECT_EQ(a->name(), u"A"_qs);
    EXPECT_TRUE(a->archived());
    EXPECT_EQ(s1->end(), Date(1600));
    const auto sessionsOf = [](Task *t) {
        QStringList begins;
        for (Session *s : t->sessions())
            begins << QString::number(s->begin()->secondsSince1970());
        begins.sort();
        return begins;
    };
    // Of A's sessions, 3000 is taken back, 2000 stays deleted and 8000 stays added. B gets 5000
    // back and keeps 7000. Restoring either list as a whole would lose the later changes.
    EXPECT_EQ(sessionsOf(a), (QStringList{u"1000"_qs, u"8000"_qs}));
    EXPECT_EQ(sessionsOf(b), (QStringList{u"5000"_qs, u"7000"_qs}));
    EXPECT_EQ(toA->task(), a);
    EXPECT_EQ(toB->task(), b);

    const QStringList before = picture(c);
    ASSERT_TRUE(c.hasChanges());
    ASSERT_FALSE(c.save());
    EXPECT_EQ(picture(reopen().mainContext()), before);
    QStringList names;
    for (Node *n : all<Node>(context()))
        names << n->name();
    names.sort();
    // "New" was made before the seal and is gone, while "Meanwhile" came after it and was saved.
    EXPECT_EQ(names, (QStringList{u"A"_qs, u"B"_qs, u"Meanwhile"_qs, u"Work"_qs}));
}

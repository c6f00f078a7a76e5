/*
 * Checks against a real SQLite file what a store keeps: objects are changed through a Context,
 * saved, and then read back after close() and a second open(), or over a separate SQLite
 * connection that bypasses the context. save() hands back an optional error, so
 * ASSERT_FALSE(c.save()) means that it succeeded. Failures are provoked from outside, by the write
 * switch of FailingVfs, by a trigger, or by putting a different file at path(). Sample and
 * samplesModel() serve the type and migration tests; the remaining tests work on tasks and
 * sessions.
 */
#include "FailingVfs.h"
#include "StoreTestSupport.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QFile>

#include <cmath>
#include <limits>

using namespace storetest;

namespace {

// Every attribute type, plain and optional.
class Sample : public ManagedObject
{
public:
    static const EntityDescription &entity()
    {
        // Built on the first call and kept until the program ends, so the pointer that
        // samplesModel() puts into its models stays valid.
        static const EntityDescription description
                = EntityBuilder<Sample>("Sample")
                          .attribute("text", &Sample::text)
                          .attribute("i16", &Sample::i16)
                          .attribute("i32", &Sample::i32)
                          .attribute("i64", &Sample::i64)
                          .attribute("f", &Sample::f)
                          .attribute("d", &Sample::d)
                          .attribute("b", &Sample::b)
                          .attribute("date", &Sample::date)
                          .attribute("optionalDate", &Sample::optionalDate)
                          .attribute("optionalI16", &Sample::optionalI16)
                          .attribute("optionalI32", &Sample::optionalI32)
                          .attribute("optionalI64", &Sample::optionalI64)
                          .attribute("optionalF", &Sample::optionalF)
                          .attribute("optionalD", &Sample::optionalD)
                          .attribute("optionalB", &Sample::optionalB)
                          .build();
        return description;
    }

    // Changes a public field through set(), as the setters of a model class do; a plain assignment
    // would go past the store. T is deduced from both arguments, so their types must match
    // exactly: assign(s->i16, 5) does not compile, because 5 is an int, hence the casts in the
    // tests.
    template<typename T>
    void assign(T &member, T value)
    {
        set(member, std::move(value));
    }

    // These initial values are what an untouched object saves: zeros and false for the plain
    // numbers and flags, no value for the optionals, and a null text.
    QString text;
    std::int16_t i16 = 0;
    std::int32_t i32 = 0;
    std::int64_t i64 = 0;
    float f = 0;
    double d = 0;
    bool b = false;
    Date date;
    OptionalDate optionalDate;
    std::optional<std::int16_t> optionalI16;
    std::optional<std::int32_t> optionalI32;
    std::optional<std::int64_t> optionalI64;
    std::optional<float> optionalF;
    std::optional<double> optionalD;
    std::optional<bool> optionalB;
};

// Each call makes a new model with the same name but its own version and steps, so one file can be
// opened as version 1 and later as version 3.
const Model &samplesModel(int version = 1, std::vector<MigrationStep> steps = {})
{
    static std::vector<std::unique_ptr<Model>> models;
    // Models stay alive for the whole run because callers hold plain references to them. The
    // vector stores pointers, so when it grows the models themselves do not move. Steps that
    // capture a test's locals by reference may run only while that test does.
    models.push_back(std::make_unique<Model>(
            u"Samples"_qs, version, std::vector<const EntityDescription *>{&Sample::entity()},
            std::move(steps)));
    return *models.back();
}

class PersistenceTest : public StoreFixture
{
protected:
    // Clears path() so that a test can put a different kind of file there. The store has to be
    // closed first, or SQLite would still have the files in use.
    void removeStore()
    {
        close();
        // In WAL mode SQLite keeps its log and shared memory in side files, and a log left behind
        // could be taken for part of the next database at this path. A file that does not exist is
        // no problem: remove() just returns false.
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(path() + QLatin1String(suffix));
    }
};

// Reads one value straight from the file, behind the store's back.
QString sqlValue(const QString &path, const std::string &sql)
{
    // A read-only connection of its own sees committed data and nothing that is still pending in a
    // context. The value comes back as text, so counts are compared with strings such as "5". A
    // query that yields no row throws, which is why absence is tested with count(*).
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    return QString::fromStdString(db.execAndGet(sql).getString());
}

} // namespace

TEST_F(PersistenceTest, AReopenReadsBackEveryAttributeTypeExactly)
{
    const Model &model = samplesModel();
    Context &c = open(model).mainContext();
    auto *full = c.insert<Sample>();
    full->assign(full->text, u"Grüße, 東京 🚀 \"quoted\"; -- '"_qs);
    // The lowest int16 here, the highest int32 and the lowest int64 below: a column or conversion
    // that is too narrow would change them.
    full->assign(full->i16, std::int16_t(-32768));
    full->assign(full->i32, std::int32_t(2147483647));
    full->assign(full->i64, std::numeric_limits<std::int64_t>::min());
    full->assign(full->f, 3.1415927f);
    // The sum is 0.30000000000000004 as a double, not 0.3, so a detour through shortened decimal
    // text would fail the exact comparison below.
    full->assign(full->d, 0.1 + 0.2);
    full->assign(full->b, true);
    full->assign(full->date, Date(1712345678.123456)); // microseconds
    full->assign(full->optionalDate, OptionalDate(Date(-1234.000001)));
    // Zero and false inside an optional are values. A store that took them for "nothing" would
    // read them back as nullopt.
    full->assign(full->optionalI16, std::optional<std::int16_t>(0));
    full->assign(full->optionalI32, std::optional<std::int32_t>(-1));
    // The 1 is widened before the shift, since shifting a 32-bit int by 62 is undefined.
    full->assign(full->optionalI64, std::optional<std::int64_t>(std::int64_t(1) << 62));
    full->assign(full->optionalF, std::optional<float>(0.0f));
    full->assign(full->optionalD, std::optional<double>(-0.0));
    full->assign(full->optionalB, std::optional<bool>(false));
    auto *empty = c.insert<Sample>();
    empty->assign(empty->text, u""_qs); // empty, not nil
    c.insert<Sample>();                 // all defaults and nils
    ASSERT_FALSE(c.save());
    close();

    auto samples = all<Sample>(open(model).mainContext());
    ASSERT_EQ(samples.size(), 3u);
    // The indexes rely on objects coming back in the order of insertion: 0 is the full sample, 1
    // the one with the empty text, 2 the untouched one.
    const Sample &r = *samples[0];
    EXPECT_EQ(r.text, u"Grüße, 東京 🚀 \"quoted\"; -- '"_qs);
    EXPECT_EQ(r.i16, -32768);
    EXPECT_EQ(r.i32, 2147483647);
    EXPECT_EQ(r.i64, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(r.f, 3.1415927f);
    EXPECT_EQ(r.d, 0.1 + 0.2);
    EXPECT_TRUE(r.b);
    EXPECT_EQ(r.date.secondsSince1970(), 1712345678.123456);
    EXPECT_EQ(r.optionalDate, OptionalDate(Date(-1234.000001)));
    EXPECT_EQ(r.optionalI16, std::optional<std::int16_t>(0));
    EXPECT_EQ(r.optionalI32, std::optional<std::int32_t>(-1));
    EXPECT_EQ(r.optionalI64, std::optional<std::int64_t>(std::int64_t(1) << 62));
    EXPECT_EQ(r.optionalF, std::optional<float>(0.0f));
    // Negative zero went in, but -0.0 == 0.0 holds, so this pins the value and not the sign.
    EXPECT_EQ(r.optionalD, std::optional<double>(0.0));
    EXPECT_EQ(r.optionalB, std::optional<bool>(false));
    // Qt's == treats a null and an empty QString as equal, so the difference has to be asked for
    // with isNull().
    EXPECT_FALSE(samples[1]->text.isNull());
    EXPECT_TRUE(samples[1]->text.isEmpty());
    const Sample &n = *samples[2];
    EXPECT_TRUE(n.text.isNull());
    EXPECT_FALSE(n.optionalDate.has_value());
    EXPECT_FALSE(n.optionalI16 || n.optionalI32 || n.optionalI64 || n.optionalF || n.optionalD
                 || n.optionalB);
}

TEST_F(PersistenceTest, ASaveWritesOnlyTheChangedColumnsOfChangedRows)
{
    Context &c = open().mainContext();
    Task *t = task(c, QStringLiteral("T"));
    Task *other = task(c, QStringLiteral("Other"));
    ASSERT_FALSE(c.save());
    {
        // Another writer changes columns the context does not touch.
        SQLite::Database db(path().toStdString(), SQLite::OPEN_READWRITE);
        // The context is not told of this and still holds the old colours in memory.
        db.exec("UPDATE \"Node\" SET \"colorId\" = 5");
    }
    t->setName(QStringLiteral("Renamed"));
    ASSERT_FALSE(c.save());
    // Had the save written the whole row, the renamed task would have put its stale colour back
    // over the 5. Two fives show that neither row lost the other writer's change.
    EXPECT_EQ(sqlValue(path(), "SELECT group_concat(\"colorId\") FROM \"Node\""), u"5,5"_qs);
    EXPECT_EQ(
            sqlValue(path(),
                     "SELECT \"name\" FROM \"Node\" WHERE pk = " + std::to_string(t->primaryKey())),
            u"Renamed"_qs);
    EXPECT_EQ(other->name(), u"Other"_qs);
}

TEST_F(PersistenceTest, TheDidSaveNoticeArrivesBeforeSaveReturnsAndMaySaveAgain)
{
    Context &c = open().mainContext();
    Task *t = task(c, QStringLiteral("T"));
    ASSERT_FALSE(c.save());

    std::vector<std::string> log;
    auto subscription = c.onDidSave([&](const SaveNotice &notice) {
        // An entry counts inserted, updated and deleted objects, in that order.
        log.push_back("notice " + std::to_string(notice.inserted.size()) + "/"
                      + std::to_string(notice.updated.size()) + "/"
                      + std::to_string(notice.deleted.size()));
        // Like the totals recomputed after a session is saved: change and save once more.
        for (ManagedObject *o : notice.inserted)
            if (auto *s = dynamic_cast<Session *>(o)) {
                // The nested save calls this same handler again before it returns. That notice has
                // no inserted objects, so the loop does nothing and the recursion ends after one
                // level.
                s->task()->setConfirmedDuration(s->confirmedDuration());
                EXPECT_FALSE(c.save());
                log.push_back("nested save returned");
            }
    });
    session(c, t, 0, 90);
    EXPECT_FALSE(c.save());
    log.push_back("save returned");
    // The outer notice is 1/1/0: the new session is inserted, and its task is updated by gaining
    // it. The nested save then reports 0/1/0 for the task's new duration, and both notices come
    // before the outer save returns.
    EXPECT_EQ(log,
              (std::vector<std::string>{"notice 1/1/0", "notice 0/1/0", "nested save returned",
                                        "save returned"}));
    EXPECT_FALSE(c.hasChanges());
    close();
    // The duration was set inside the handler, so reading 90 from the reopened file shows that the
    // nested save was really written.
    EXPECT_EQ(all<Task>(open().mainContext())[0]->confirmedDuration(), 90);
}

TEST_F(PersistenceTest, AFailedSaveKeepsEveryChangeForTheNextSave)
{
    // Must be installed before the store is opened, because the options refer to the VFS by name.
    FailingVfs::install();
    Store::Options failing;
    failing.vfs = FailingVfs::name();
    Context &c = open(wendroModel(), failing).mainContext();
    Task *t = task(c, QStringLiteral("T"));
    Session *doomed = session(c, t, 0);
    Task *kept = task(c, QStringLiteral("Kept"));
    ASSERT_FALSE(c.save());

    int notices = 0;
    auto subscription = c.onDidSave([&](const SaveNotice &) { ++notices; });
    // One update, one insertion and one deletion are pending together, so the failed save has to
    // preserve each kind of change.
    t->setName(QStringLiteral("Renamed"));
    Session *added = session(c, kept, 100);
    c.deleteObject(doomed);

    // The switch is static and outlives the test. The result is therefore stored and the switch
    // reset before the first ASSERT, which would leave the function at once and let later tests
    // run with failing writes.
    FailingVfs::failWrites = true;
    const std::optional<Error> error = c.save();
    FailingVfs::failWrites = false;
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, Error::Code::DiskFull);
    EXPECT_TRUE(error->message.contains(u"could not be saved"_qs)
                && error->message.contains(u"the disk is full"_qs))
            << error->message.toStdString();
    EXPECT_EQ(notices, 0);
    EXPECT_TRUE(c.hasChanges());
    EXPECT_TRUE(added->isInserted());
    EXPECT_TRUE(t->isUpdated());
    EXPECT_TRUE(doomed->isDeleted());

    // Nothing is changed again before this call; the save has to succeed from what the failed one
    // left pending.
    ASSERT_FALSE(c.save()) << "the store must recover once the disk has room again";
    EXPECT_EQ(notices, 1);
    close();
    Context &reopened = open().mainContext();
    auto tasks = all<Task>(reopened);
    ASSERT_EQ(tasks.size(), 2u);
    // All three changes arrived: the first task has its new name and has lost its session, and the
    // second has the session that begins at 100.
    EXPECT_EQ(tasks[0]->name(), u"Renamed"_qs);
    EXPECT_TRUE(tasks[0]->sessions().empty());
    ASSERT_EQ(tasks[1]->sessions().size(), 1u);
    EXPECT_EQ(tasks[1]->sessions()[0]->begin(), Date(100));
}

TEST_F(PersistenceTest, AStatementRefusedMidwayFailsTheSaveAndTheNextOneSucceeds)
{
    // A refusal at a statement (not at the commit, as a full disk gives it) must come back as
    // an error like any other, and leave the cached statements usable.
    Context &c = open().mainContext();
    // This first save runs the insertion once without trouble, so the trigger hits a statement
    // that the store has already used.
    task(c, u"First"_qs);
    ASSERT_FALSE(c.save());
    {
        SQLite::Database db(path().toStdString(), SQLite::OPEN_READWRITE);
        db.exec("CREATE TRIGGER refuse BEFORE INSERT ON Node BEGIN SELECT RAISE(ABORT, 'refused'); "
                "END");
    }
    task(c, u"Second"_qs);
    const std::optional<Error> error = c.save();
    ASSERT_TRUE(error);
    // The code differs from the DiskFull of the test above, and the message has to carry the
    // trigger's own text.
    EXPECT_EQ(error->code, Error::Code::SaveFailed);
    EXPECT_TRUE(error->message.contains(u"refused"_qs)) << error->message.toStdString();
    EXPECT_TRUE(c.hasChanges());
    {
        SQLite::Database db(path().toStdString(), SQLite::OPEN_READWRITE);
        db.exec("DROP TRIGGER refuse");
    }
    // Retries the insertion of "Second" that the refused save left pending; the reopened file must
    // then hold both tasks.
    ASSERT_FALSE(c.save());
    close();
    EXPECT_EQ(all<Task>(open().mainContext()).size(), 2u);
}

TEST_F(PersistenceTest, BatchDeleteRemovesFromStoreAndContextWithoutSavingOtherChanges)
{
    Context &c = open().mainContext();
    Task *t = task(c, QStringLiteral("T"));
    // Sessions with an even i get an end and those with an odd i get none: i = 2 runs from 200 to
    // 205, i = 3 begins at 300 and stays open. That makes five running sessions out of ten.
    for (int i = 0; i < 10; ++i)
        session(c, t, i * 100.0)
                ->setEnd(i % 2 ? OptionalDate() : OptionalDate(Date(i * 100.0 + 5)));
    Task *gone = task(c, QStringLiteral("Gone"));
    session(c, gone, 5000);
    ASSERT_FALSE(c.save());
    // Left unsaved on purpose, to show that a batch delete does not carry other pending changes
    // into the file.
    t->setName(QStringLiteral("Unsaved rename"));

    std::vector<ManagedObject *> announced;
    // The list is replaced at each announcement, so it is checked before the second batch delete
    // overwrites it.
    auto subscription = c.onDidBatchDelete(
            [&](const std::vector<ManagedObject *> &objects) { announced = objects; });
    FetchRequest<Session> running;
    running.predicate = [](const Session &s) { return !s.end(); };
    BatchDeleteResult result = c.batchDelete(running);
    ASSERT_FALSE(result.error);
    EXPECT_EQ(result.count, 5u);
    EXPECT_EQ(announced.size(), 5u);
    EXPECT_EQ(t->sessions().size(), 5u);
    // Eleven sessions less the five running ones: five ended sessions of t and the one that
    // belongs to "Gone".
    EXPECT_EQ(c.count(FetchRequest<Session>{}), 6u);

    FetchRequest<Task> byName;
    byName.predicate = [](const Task &task) { return task.name() == u"Gone"_qs; };
    result = c.batchDelete(byName); // cascades to its session
    // The count includes cascaded objects: the task and its single session.
    EXPECT_EQ(result.count, 2u);
    EXPECT_TRUE(gone->isDeleted());
    EXPECT_TRUE(t->isUpdated()); // the rename is still pending, nothing else
    // Losing five sessions must not mark the relationship as changed on t, or the next save would
    // have more to write than the name.
    EXPECT_EQ(t->changedKeys(), (std::vector<std::string>{"name"}));
    EXPECT_EQ(sqlValue(path(), "SELECT count(*) FROM \"Session\""), u"5"_qs);
    // One row is left in the table, so no WHERE is needed. It still has the old name.
    EXPECT_EQ(sqlValue(path(), "SELECT \"name\" FROM \"Node\""), u"T"_qs);
}

TEST_F(PersistenceTest, MigratesOlderStoresForwardAndRefusesNewerOrForeignFilesUntouched)
{
    {
        Context &c = open(samplesModel(1)).mainContext();
        auto *s = c.insert<Sample>();
        s->assign(s->i32, 41);
        ASSERT_FALSE(c.save());
        close();
    }
    // Version 2 adds nothing to the schema but doubles every i32 in a step; version 3 adds the
    // automatic part only.
    std::vector<int> ran;
    // The steps record their version in ran, which shows that both ran once and in ascending
    // order.
    std::vector<MigrationStep> steps{
            {2,
             [&](MigrationDatabase &db) {
                 ran.push_back(2);
                 db.exec(u"UPDATE \"Sample\" SET \"i32\" = \"i32\" * 2"_qs);
             }},
            {3, [&](MigrationDatabase &db) {
                 ran.push_back(3);
                 // fromVersion() is the version the file had when it was opened, here 1, even
                 // though the step to version 2 has already run.
                 EXPECT_EQ(db.fromVersion(), 1);
             }}};
    {
        auto samples = all<Sample>(open(samplesModel(3, steps)).mainContext());
        ASSERT_EQ(samples.size(), 1u);
        // 41 was saved under version 1 and doubled once by the step.
        EXPECT_EQ(samples[0]->i32, 82);
        EXPECT_EQ(ran, (std::vector<int>{2, 3}));
        close();
    }
    // The schema version is kept in SQLite's own user_version field, so it can be read without the
    // store.
    EXPECT_EQ(sqlValue(path(), "PRAGMA user_version"), u"3"_qs);

    // A failing step leaves the store at its version.
    {
        // The file is at version 3 by now, so a fresh one at version 1 is needed for the failing
        // step.
        removeStore();
        open(samplesModel(1));
        close();
        // The table does not exist, so the statement fails inside the step and the migration has
        // to be given up.
        std::vector<MigrationStep> failing{
                {2, [](MigrationDatabase &db) { db.exec(u"UPDATE nothing SET x = 1"_qs); }}};
        Error error;
        EXPECT_FALSE(Store::open(path(), samplesModel(2, failing), &error));
        EXPECT_EQ(error.code, Error::Code::MigrationFailed);
        EXPECT_EQ(sqlValue(path(), "PRAGMA user_version"), u"1"_qs);
    }

    // Opens the current file with a model that must not accept it, and checks the error code, that
    // the message names the path, and that the file is the same byte for byte. It uses EXPECT
    // throughout because ASSERT needs a function that returns void, and this one returns the
    // message.
    const auto refused = [&](const Model &model, Error::Code code) {
        QFile file(path());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        Error error;
        EXPECT_FALSE(Store::open(path(), model, &error));
        EXPECT_EQ(error.code, code) << error.message.toStdString();
        EXPECT_TRUE(error.message.contains(path())) << error.message.toStdString();
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
        return error.message;
    };
    // Newer than this program.
    const QString newer = refused(samplesModel(0), Error::Code::NewerVersion);
    // The file is at version 1 and the model at 0, so the file is one version ahead.
    EXPECT_TRUE(newer.contains(u"newer version"_qs));
    // Another model family.
    refused(wendroModel(), Error::Code::NotAStore);
    // Not SQLite at all.
    {
        removeStore();
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("just some notes, certainly not a database\n");
    }
    refused(samplesModel(1), Error::Code::NotAStore);
    // SQLite, but somebody else's.
    {
        removeStore();
        SQLite::Database db(path().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // The file is a valid database this time, so the refusal has to come from its content and
        // not from its format.
        db.exec("CREATE TABLE notes (text TEXT)");
    }
    refused(samplesModel(1), Error::Code::NotAStore);
    // Empty, but marked as another program's file.
    {
        removeStore();
        SQLite::Database db(path().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // Setting the id creates a database without tables. A blank database could pass for a new
        // store, so the id alone has to give it away.
        db.exec("PRAGMA application_id = 1598903374");
    }
    const QString foreign = refused(samplesModel(1), Error::Code::NotAStore);
    EXPECT_TRUE(foreign.contains(u"another program"_qs)) << foreign.toStdString();
}

// Metadata set for the next save reaches the file in the objects' own transaction: both or
// neither. Written at once, a key goes alone and leaves the context's changes pending.
TEST_F(PersistenceTest, MetadataGoesInWithTheNextSaveOrAloneAtOnce)
{
    FailingVfs::install();
    Store::Options failing;
    failing.vfs = FailingVfs::name();
    Store &store = open(wendroModel(), failing);
    Context &c = store.mainContext();
    Task *t = task(c, QStringLiteral("T"));
    store.setMetadata(u"running"_qs, u"first"_qs);
    // The value has been set but not yet saved, so metadata() has to answer from what is pending.
    EXPECT_EQ(store.metadata(u"running"_qs), u"first"_qs) << "what waits is what it holds";

    FailingVfs::failWrites = true;
    ASSERT_TRUE(c.save());
    EXPECT_TRUE(store.writeMetadata(u"alive"_qs, u"1"_qs)) << "a full disk refuses it too";
    FailingVfs::failWrites = false;
    EXPECT_TRUE(store.hasPendingMetadata());
    // Neither the key nor the task may have reached the file, as they share one transaction.
    EXPECT_EQ(sqlValue(path(), "SELECT count(*) FROM store_metadata WHERE key = 'running'"),
              u"0"_qs);
    EXPECT_EQ(sqlValue(path(), "SELECT count(*) FROM Node"), u"0"_qs);

    // Only the key changes: the main context has changes, and its save writes the key alone.
    ASSERT_FALSE(c.save());
    EXPECT_FALSE(store.hasPendingMetadata());
    EXPECT_EQ(sqlValue(path(), "SELECT value FROM store_metadata WHERE key = 'running'"),
              u"first"_qs);
    // Pending metadata alone makes hasChanges() true, although no object has changed.
    store.setMetadata(u"running"_qs, u"second"_qs);
    EXPECT_TRUE(c.hasChanges());
    ASSERT_FALSE(c.save());
    EXPECT_EQ(sqlValue(path(), "SELECT value FROM store_metadata WHERE key = 'running'"),
              u"second"_qs);

    // At once: one key, without the pending changes of the context.
    t->setName(QStringLiteral("Renamed"));
    ASSERT_FALSE(store.writeMetadata(u"alive"_qs, u"2"_qs));
    // Writing the same key again replaces its value, so the query below finds 3.
    ASSERT_FALSE(store.writeMetadata(u"alive"_qs, u"3"_qs));
    EXPECT_EQ(sqlValue(path(), "SELECT value FROM store_metadata WHERE key = 'alive'"), u"3"_qs);
    EXPECT_EQ(sqlValue(path(), "SELECT name FROM Node"), u"T"_qs);
    EXPECT_TRUE(c.hasChanges());

    // A null value removes a key; the store's own keys cannot be set.
    store.setMetadata(u"running"_qs, QString());
    store.setMetadata(u"uuid"_qs, u"forged"_qs);
    // No error is reported for a key of the store's own, but the value does not change: after the
    // reopen the model is still "Wendro".
    EXPECT_FALSE(store.writeMetadata(u"model"_qs, u"forged"_qs));
    ASSERT_FALSE(c.save());
    const QString uuid = store.uuid();
    close();
    Store &reopened = open();
    EXPECT_TRUE(reopened.metadata(u"running"_qs).isNull());
    EXPECT_EQ(reopened.metadata(u"alive"_qs), u"3"_qs);
    EXPECT_EQ(reopened.uuid(), uuid);
    EXPECT_EQ(reopened.metadata(u"model"_qs), u"Wendro"_qs);
    EXPECT_EQ(all<Task>(reopened.mainContext()).at(0)->name(), u"Renamed"_qs);
}

// Fetches by a date come from the context's own index, so the file keeps SQL indexes only for
// the foreign keys (a deleted row's referrers are found through them). An index on an attribute
// that an older version made is dropped at the next open, and nothing else changes.
TEST_F(PersistenceTest, AnAttributesSqlIndexFromAnOlderFileGoesAndTheForeignKeysKeepTheirs)
{
    {
        Context &c = open().mainContext();
        Task *t = task(c, u"Task"_qs);
        for (int day = 0; day < 5; ++day)
            session(c, t, day * 86400.0);
        ASSERT_FALSE(c.save());
        close();
    }
    const auto indexes = [&] {
        QStringList names;
        SQLite::Database db(path().toStdString(), SQLite::OPEN_READONLY);
        // Indexes that SQLite makes by itself for primary keys and UNIQUE have no SQL text, so the
        // filter leaves those made by CREATE INDEX. The names come sorted, and the expected list
        // has to be in the same order.
        SQLite::Statement query(db, "SELECT name FROM sqlite_master WHERE type = 'index' AND sql "
                                    "IS NOT NULL ORDER BY name");
        while (query.executeStep())
            names << QString::fromStdString(query.getColumn(0).getString());
        return names;
    };
    const QStringList foreignKeys{u"Node_parent"_qs, u"RuleBase_parent"_qs, u"RuleBase_set"_qs,
                                  u"RuleSet_task"_qs, u"Session_task"_qs};
    EXPECT_EQ(indexes(), foreignKeys);
    {
        SQLite::Database db(path().toStdString(), SQLite::OPEN_READWRITE);
        // Stands in for the older version, with a name built like the others from table and
        // column.
        db.exec("CREATE INDEX \"Session_begin\" ON \"Session\" (\"begin\")");
    }
    // Makes sure that the extra index is there while the store is closed, so that its absence
    // afterwards is the work of the next open.
    ASSERT_EQ(indexes().size(), foreignKeys.size() + 1);

    Context &c = open().mainContext();
    EXPECT_EQ(indexes(), foreignKeys);
    FetchRequest<Session> request;
    request.range = KeyRange::dates("begin", Date(86400.0), Date(3 * 86400.0));
    // Sessions begin on days 0 to 4 and the range runs from day 1 to day 3. Three results mean
    // that both ends are included.
    EXPECT_EQ(c.fetch(request).size(), 3u);
    // A task's deletion takes its sessions along, in the file too.
    c.deleteObject(all<Task>(c).front());
    ASSERT_FALSE(c.save());
    EXPECT_EQ(sqlValue(path(), "SELECT count(*) FROM \"Session\""), u"0"_qs);
}

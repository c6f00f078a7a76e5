#include "ModelFixture.h"

#include "model/WendroModel.h"
#include "platform/Paths.h"
#include "support/ScopedHook.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

using platform::ErrorReport;
using tikora::test::execOn;
using tikora::test::FreshProfile;
using tikora::test::ModelFixture;
using tikora::test::ScopedHook;

namespace {

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Records what the application would have shown in its alerts.
struct PresentedErrors
{
    std::vector<ErrorReport> errors;
    const ScopedHook<platform::ErrorPresenter> presenter{
            &platform::setErrorPresenter,
            [this](const ErrorReport &error) { errors.push_back(error); }};
};

} // namespace

TEST(CoreDataManagerLaunch, FirstLaunchCreatesTheFoldersAndAnEmptyStore)
{
    FreshProfile profile;
    const QString support = platform::paths::applicationSupportDirectory();
    ASSERT_FALSE(QFileInfo::exists(support));
    auto manager = CoreDataManager::createForLaunch({});
    EXPECT_EQ(manager->storeDirectoryURL, support + QStringLiteral("/Data"));
    EXPECT_TRUE(QFileInfo(support + QStringLiteral("/Data")).isDir());
    EXPECT_TRUE(QFileInfo::exists(support + QStringLiteral("/Data/wendro.storedata")));
    EXPECT_EQ(manager->mainManagedObjectContext().count(Node::fetchRequest()), 0u);
    EXPECT_EQ(manager->managedObjectModel().name(), QStringLiteral("Wendro"));
}

TEST(CoreDataManagerLaunch, UITestStartsEmptyAndLeavesTheNormalStoreAlone)
{
    FreshProfile profile;
    const QString normalPath
            = CoreDataManager::applicationStoreDirectory() + QStringLiteral("/wendro.storedata");
    {
        auto normal = CoreDataManager::createForLaunch({});
        normal->mainManagedObjectContext().insert<Task>()->setName(QStringLiteral("Real work"));
        normal->saveChanges();
    }
    const QByteArray before = fileHash(normalPath);
    for (int run = 0; run < 2; ++run) {
        auto test = CoreDataManager::createForLaunch({QStringLiteral("UITest")});
        EXPECT_EQ(test->storeName, QStringLiteral("wendro-ui-test.storedata"));
        EXPECT_EQ(test->mainManagedObjectContext().count(Node::fetchRequest()), 0u)
                << "run " << run;
        test->mainManagedObjectContext().insert<Task>()->setName(QStringLiteral("Test data"));
        test->saveChanges();
    }
    EXPECT_EQ(fileHash(normalPath), before);
    auto normal = CoreDataManager::createForLaunch({});
    const auto tasks = normal->mainManagedObjectContext().fetch(Task::fetchRequest());
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0]->name(), QStringLiteral("Real work"));
}

TEST(CoreDataManagerLaunchDeathTest, AFileWhereTheFolderShouldBeEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FreshProfile profile;
    const QString data = CoreDataManager::applicationStoreDirectory();
    QDir().mkpath(QFileInfo(data).path());
    QFile file(data);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The alert comes first, then the program ends with status 1 (an abort would be logged as a
    // crash).
    EXPECT_EXIT(CoreDataManager::createForLaunch({}), testing::ExitedWithCode(1),
                "Expected a folder to store application data, found a file .*/Data\\..*"
                "\\[CoreDataManager\\] Unsresolved error: Expected a folder");
    EXPECT_TRUE(QFileInfo(data).isFile()); // nothing was replaced
}

TEST(CoreDataManagerLaunchDeathTest, AnUnknownModelEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir folder;
    EXPECT_EXIT(CoreDataManager(QStringLiteral("Nope"), folder.path(), QStringLiteral("x")),
                testing::ExitedWithCode(1), "\\[CoreDataManager\\] Unable to Find Data Model");
}

using CoreDataManagerSave = ModelFixture;

namespace {

// Saves of the store at `path` that add a node fail with `message`, as they would on a full or
// failing disk, until the trigger "refuse" is dropped.
void refuseNodeInserts(const QString &path, const char *message = "database or disk is full")
{
    const QByteArray sql = QByteArray("CREATE TRIGGER refuse BEFORE INSERT ON Node "
                                      "BEGIN SELECT RAISE(ABORT, '")
            + message + "'); END;";
    execOn(path, sql.constData());
}

} // namespace

// On a store that refuses every write, a save that wrote anything would fail and call its
// completion with the error; with nothing to save, nothing is written and nothing is called.
TEST_F(CoreDataManagerSave, NothingToSaveCallsNoCompletion)
{
    PresentedErrors presented;
    makeTask("Saved");
    manager->saveChanges();
    execOn(folder.path() + QStringLiteral("/wendro.storedata"),
           "CREATE TRIGGER refuseInsert BEFORE INSERT ON Node "
           "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;"
           "CREATE TRIGGER refuseUpdate BEFORE UPDATE ON Node "
           "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;");
    int calls = 0;
    manager->saveChanges([&](const ErrorReport &) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(presented.errors.empty());

    // The same store and the same call with a change to save: the completion is called.
    makeTask("Pending");
    manager->saveChanges([&](const ErrorReport &) { ++calls; });
    EXPECT_EQ(calls, 1);
}

TEST_F(CoreDataManagerSave, AnEditorThatRefusesToCommitStopsTheSave)
{
    bool commit = false;
    int asked = 0;
    auto editor = manager->addEditor([&] {
        ++asked;
        return commit;
    });
    makeTask("Pending");
    std::optional<ErrorReport> reported;
    manager->saveChanges([&](const ErrorReport &error) { reported = error; });
    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->domain, QStringLiteral("CoreDataManagerError"));
    EXPECT_EQ(reported->code, 2);
    EXPECT_EQ(reported->localizedDescription,
              QStringLiteral("Unable to commit editing before saving"));
    EXPECT_TRUE(context().hasChanges());

    commit = true;
    manager->saveChanges();
    EXPECT_FALSE(context().hasChanges());
    editor.reset();
    makeTask("Another");
    manager->saveChanges(); // no editor asked any more
    EXPECT_EQ(asked, 2);
}

TEST_F(CoreDataManagerSave, AFailedSaveIsShownOnceAndItsChangesWaitForTheNextSave)
{
    PresentedErrors presented;
    const QString path = folder.path() + QStringLiteral("/wendro.storedata");
    // Saves fail while this trigger stands, as they would on a full or failing disk.
    refuseNodeInserts(path, "disk I/O error");
    const QString uri = makeTask("Precious")->uriRepresentation();
    std::vector<ErrorReport> completions;
    manager->saveChanges([&](const ErrorReport &error) { completions.push_back(error); });
    manager->saveChanges([&](const ErrorReport &error) { completions.push_back(error); });
    EXPECT_EQ(completions.size(), 2u);
    ASSERT_EQ(presented.errors.size(), 1u); // the same failure is not shown again
    EXPECT_EQ(presented.errors[0].domain, QStringLiteral("CoreDataManagerError"));
    EXPECT_TRUE(
            presented.errors[0].localizedDescription.contains(QStringLiteral("disk I/O error")));
    EXPECT_TRUE(context().hasChanges());

    execOn(path, "DROP TRIGGER refuse;");
    manager->saveChanges();
    EXPECT_FALSE(context().hasChanges());
    openStore(); // what was kept reached the disk
    EXPECT_NE(context().objectForURI(uri), nullptr);

    // After a success, a new failure is shown again.
    refuseNodeInserts(path, "disk I/O error");
    makeTask("Later");
    manager->saveChanges();
    EXPECT_EQ(presented.errors.size(), 2u);
}

// A save the user asked for whose refusal takes its changes back is answered every time, even
// when the same failure was shown already (by a pause's save) and nothing has been saved since;
// the others, and the retries, stay quiet after the first alert.
TEST_F(CoreDataManagerSave, ASaveTheUserAskedForIsAnsweredEveryTime)
{
    using Shown = CoreDataManager::Shown;
    PresentedErrors presented;
    manager->retryFailedSavesEvery(15.0);
    const QString path = folder.path() + QStringLiteral("/wendro.storedata");
    refuseNodeInserts(path);
    makeTask("Paused while the disk was full");
    manager->saveChanges();
    ASSERT_EQ(presented.errors.size(), 1u);

    struct Step
    {
        const char *what;
        Shown shown;
        bool retry;
        std::size_t presentedAfter;
    };
    const Step steps[] = {
            {"the user's save", Shown::everyTime, false, 2},
            {"the user's save again", Shown::everyTime, false, 3},
            {"a save of the timer", Shown::once, false, 3},
            {"the retry", Shown::once, true, 3},
            {"the user's save after them", Shown::everyTime, false, 4},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        int completions = 0;
        if (step.retry) {
            clock.advance(15.0);
        } else {
            makeTask("Another change");
            manager->saveChanges([&](const ErrorReport &) { ++completions; }, step.shown);
            EXPECT_EQ(completions, 1);
        }
        ASSERT_EQ(presented.errors.size(), step.presentedAfter);
        EXPECT_EQ(presented.errors.back().code, CoreDataManager::saveFailed);
    }
}

// While a failed save's alert waits for the user, a save made meanwhile (a pause from the tray)
// that fails as well is not shown over it, even when its error reads otherwise: two alike
// alerts, one over the other, would take the user's next key for the one on top. Once the alert
// has been answered, the timer's saves stay quiet about it; a save the user asks for is answered.
TEST_F(CoreDataManagerSave, AFailureWhileAFailedSavesAlertIsUpIsNotShownOverIt)
{
    const QString path = folder.path() + QStringLiteral("/wendro.storedata");
    const auto refuseWith = [&](const char *message) {
        execOn(path, "DROP TRIGGER IF EXISTS refuse;");
        refuseNodeInserts(path, message);
    };
    std::vector<ErrorReport> shown;
    int pausesFailed = 0;
    const ScopedHook presenter(&platform::setErrorPresenter, [&](const ErrorReport &error) {
        shown.push_back(error);
        if (shown.size() > 1)
            return;
        // While the alert is up the disk fails another way, and a pause is saved.
        refuseWith("disk I/O error");
        makeTask("Paused from the tray");
        manager->saveChanges([&](const ErrorReport &) { ++pausesFailed; });
    });
    refuseWith("database or disk is full");
    makeTask("The editor's");
    manager->saveChanges({}, CoreDataManager::Shown::everyTime);
    EXPECT_EQ(pausesFailed, 1);
    ASSERT_EQ(shown.size(), 1u) << "an alert over the alert";

    makeTask("Paused again");
    manager->saveChanges();
    EXPECT_EQ(shown.size(), 1u) << "the timer's save after the alert";
    manager->saveChanges({}, CoreDataManager::Shown::everyTime);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown.back().localizedDescription.contains(QStringLiteral("disk I/O error")));
}

// What a failed save left is saved again by itself at the retry's pace until a save succeeds:
// the same failure is not shown again meanwhile, an edit being typed is not taken along, and
// nothing is retried once nothing is left.
TEST_F(CoreDataManagerSave, WhatAFailedSaveLeftIsSavedAgainByItselfUntilItIsWritten)
{
    PresentedErrors presented;
    constexpr double interval = 15.0;
    manager->retryFailedSavesEvery(interval);
    const QString path = folder.path() + QStringLiteral("/wendro.storedata");
    refuseNodeInserts(path);
    int asked = 0;
    auto editor = manager->addEditor([&] { return ++asked > 0; });
    const QString uri = makeTask("Paused while the disk was full")->uriRepresentation();
    manager->saveChanges();
    ASSERT_EQ(presented.errors.size(), 1u);
    ASSERT_TRUE(manager->retryPending());
    const int askedBySave = asked;

    clock.advance(interval * 3); // still full: tried again, not shown again
    EXPECT_TRUE(context().hasChanges());
    EXPECT_TRUE(manager->retryPending());
    EXPECT_EQ(presented.errors.size(), 1u);

    execOn(path, "DROP TRIGGER refuse;");
    clock.advance(interval - 1);
    EXPECT_TRUE(context().hasChanges()) << "not before its time";
    clock.advance(1);
    EXPECT_FALSE(context().hasChanges());
    EXPECT_FALSE(manager->retryPending());
    EXPECT_EQ(asked, askedBySave) << "the retry asked an editor to commit";
    openStore();
    EXPECT_NE(context().objectForURI(uri), nullptr);
}

TEST_F(CoreDataManagerSave, ARetryStopsWhenNothingIsLeftToSave)
{
    PresentedErrors presented;
    manager->retryFailedSavesEvery(15.0);
    const QString path = folder.path() + QStringLiteral("/wendro.storedata");
    refuseNodeInserts(path);
    Task *made = makeTask("Taken back");
    manager->saveChanges();
    ASSERT_TRUE(manager->retryPending());
    // The change goes another way (a rollback, a deletion): the retry finds nothing to write.
    context().deleteObject(made);
    clock.advance(15.0);
    EXPECT_FALSE(context().hasChanges());
    EXPECT_FALSE(manager->retryPending());
}

// A failed save's changes made under a checkpoint (a job's rows, an edit form's push) may still
// be taken back: the retry writes nothing while it is open, however often it comes. Once the
// holder has decided, the next retry writes what is left: a rollback leaves only what came from
// elsewhere (a pause), a kept checkpoint all of it. At the program's end nothing is taken back
// any more, and the retry writes under an open checkpoint too.
TEST_F(CoreDataManagerSave, ARetryLeavesWhatACheckpointCanStillTakeBack)
{
    enum class Decision { rollBack, keep, programEnds };
    const QString path = folder.path() + QStringLiteral("/wendro.storedata");
    for (const Decision decision : {Decision::rollBack, Decision::keep, Decision::programEnds}) {
        SCOPED_TRACE(int(decision));
        openStore();
        PresentedErrors presented;
        manager->retryFailedSavesEvery(15.0);
        refuseNodeInserts(path);
        std::optional<platform::store::Context::Checkpoint> checkpoint(std::in_place, context());
        const QString job = makeTask("The job's")->uriRepresentation();
        checkpoint->seal(); // what others change from here on is theirs
        manager->saveChanges();
        ASSERT_TRUE(manager->retryPending());
        const QString pause = makeTask("A pause's")->uriRepresentation();

        execOn(path, "DROP TRIGGER refuse;");
        clock.advance(45.0);
        EXPECT_TRUE(context().hasChanges()) << "written while it could be taken back";
        EXPECT_TRUE(manager->retryPending());

        switch (decision) {
        case Decision::rollBack:
            checkpoint->rollback();
            break;
        case Decision::keep:
            checkpoint.reset();
            break;
        case Decision::programEnds:
            manager->setEnding();
            break;
        }
        clock.advance(15.0);
        EXPECT_FALSE(context().hasChanges());
        EXPECT_FALSE(manager->retryPending());
        checkpoint.reset();
        openStore();
        EXPECT_EQ(context().objectForURI(job) != nullptr, decision != Decision::rollBack);
        EXPECT_NE(context().objectForURI(pause), nullptr);
        for (Task *task : context().fetch(Task::fetchRequest()))
            context().deleteObject(task);
        manager->saveChanges();
    }
}

// What is shown of a failed save closes once a later save, the retry's or any other, has
// written its changes: it no longer holds (a quit waiting in its alert then ends). A save that
// follows no failure withdraws nothing.
TEST_F(CoreDataManagerSave, AFailureStillShownIsWithdrawnOnceALaterSaveWritesIt)
{
    const QString path = folder.path() + QStringLiteral("/wendro.storedata");
    std::vector<std::pair<QString, int>> withdrawn;
    const ScopedHook withdrawer(
            &platform::setErrorWithdrawer,
            [&](const QString &domain, int code) { withdrawn.emplace_back(domain, code); });
    PresentedErrors presented;
    manager->retryFailedSavesEvery(15.0);
    makeTask("Saved");
    manager->saveChanges();
    EXPECT_TRUE(withdrawn.empty());

    for (const bool byTheRetry : {true, false}) {
        SCOPED_TRACE(byTheRetry ? "the retry" : "another save");
        withdrawn.clear();
        presented.errors.clear();
        refuseNodeInserts(path);
        makeTask("Pending");
        manager->saveChanges();
        ASSERT_EQ(presented.errors.size(), 1u);
        clock.advance(15.0); // still full
        EXPECT_TRUE(withdrawn.empty());

        execOn(path, "DROP TRIGGER refuse;");
        if (byTheRetry)
            clock.advance(15.0);
        else
            manager->saveChanges();
        EXPECT_FALSE(context().hasChanges());
        EXPECT_EQ(withdrawn,
                  (std::vector<std::pair<QString, int>>{
                          {CoreDataManager::errorDomain, CoreDataManager::saveFailed}}));
    }
}

// An edit form's draft is a child context of the main context: a form still open when the
// manager goes lets go of it first (a child outliving its parent ends the program), and the
// form hears nothing else. A quit cancels the open forms; one that closed is asked nothing.
TEST_F(CoreDataManagerSave, OpenEditFormsAreCancelledOnAskingAndLetGoBeforeTheStoreGoes)
{
    auto draft = std::make_unique<platform::store::Context>(context());
    QStringList heard;
    platform::ObservationToken open
            = manager->addEditForm([&] { heard << QStringLiteral("open cancelled"); },
                                   [&] {
                                       heard << QStringLiteral("open released");
                                       draft.reset();
                                   });
    platform::ObservationToken closed
            = manager->addEditForm([&] { heard << QStringLiteral("closed cancelled"); },
                                   [&] { heard << QStringLiteral("closed released"); });
    closed.reset();
    manager->cancelEditForms();
    EXPECT_EQ(heard, QStringList{QStringLiteral("open cancelled")});

    DataProvider::setShared(nullptr);
    manager.reset();
    EXPECT_EQ(heard,
              (QStringList{QStringLiteral("open cancelled"), QStringLiteral("open released")}));
    EXPECT_EQ(draft, nullptr);
}

// Form A's save was refused and its failure is up; form B, opened after it, is saved there and
// refused too. Each holds its push under a checkpoint in the main context, sealed at once as an
// edit form does, B's younger than A's. A quit cancels both: each takes back its own edit, and
// the quit's last save writes neither, only what others changed (a pause).
TEST_F(CoreDataManagerSave, CancelledFormsEachTakeTheirEditBackBeforeTheLastSave)
{
    Task *task = makeTask("Design");
    manager->saveChanges();
    struct Form
    {
        std::optional<platform::store::Context::Checkpoint> beforePush;
        platform::ObservationToken registration;
    };
    Form a, b;
    for (Form *form : {&a, &b}) {
        form->registration = manager->addEditForm(
                [form] {
                    if (form->beforePush)
                        form->beforePush->rollback();
                },
                [] {});
    }
    a.beforePush.emplace(context());
    task->setName(QStringLiteral("A's edit"));
    a.beforePush->seal();
    b.beforePush.emplace(context());
    task->setNotes(QStringLiteral("B's edit"));
    b.beforePush->seal();
    const QString pause = makeTask("A pause's")->uriRepresentation();

    manager->cancelEditForms();
    manager->setEnding();
    manager->saveChanges();
    EXPECT_FALSE(context().hasChanges());
    for (Form *form : {&a, &b}) {
        form->beforePush.reset();
        form->registration.reset();
    }
    const QString uri = task->uriRepresentation();
    openStore();
    auto *stored = static_cast<Task *>(context().objectForURI(uri));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->name().toStdString(), "Design");
    EXPECT_EQ(stored->notes().toStdString(), "") << "B's edit was written";
    EXPECT_NE(context().objectForURI(pause), nullptr);
}

TEST_F(CoreDataManagerSave, AStoreOfTheFirstVersionOpensWithItsDataAndTheNewFields)
{
    Folder *folder1 = makeFolder("Clients");
    Task *task = makeTask("Site", folder1);
    makeSession(task, at(5, 9), at(5, 10));
    const QString uri = task->uriRepresentation();
    manager->saveChanges();
    manager.reset();
    DataProvider::setShared(nullptr);

    // The same store as the first version wrote it: without the Jira fields.
    const QString path = folder.path() + QStringLiteral("/wendro.storedata");
    execOn(path,
           "ALTER TABLE Node DROP COLUMN hasIntegrated;"
           "ALTER TABLE Node DROP COLUMN issueId;"
           "ALTER TABLE Session DROP COLUMN hasIntegrated;"
           "PRAGMA user_version = 1;");

    openStore();
    auto *read = static_cast<Task *>(context().objectForURI(uri));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->name(), QStringLiteral("Site"));
    EXPECT_EQ(read->parent()->name(), QStringLiteral("Clients"));
    ASSERT_EQ(read->sessions().size(), 1u);
    EXPECT_EQ(read->sessions()[0]->end(), at(5, 10));
    EXPECT_FALSE(read->hasIntegrated());
    EXPECT_TRUE(read->issueId().isNull());
    EXPECT_FALSE(read->sessions()[0]->hasIntegrated());
    read->setIssueId(QStringLiteral("JIRA-1")); // the new fields work
    manager->saveChanges();
    EXPECT_FALSE(context().hasChanges());

    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), wendroModel().version());
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

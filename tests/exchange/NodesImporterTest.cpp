// The node-tree importer: merging by kind and name, replacing, and what a failed save leaves.
#include "engine/exchange/NodesImporter.h"
#include "BackupFixture.h"
#include "platform/store/FailingVfs.h"
#include "support/ScopedHook.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <thread>

namespace {

using tikora::test::BackupFixture;
using tikora::test::ScopedHook;

std::unique_ptr<TaskVO> taskVO(const QString &name, int sessions = 0)
{
    auto task = std::make_unique<TaskVO>();
    task->name = name;
    for (int i = 0; i < sessions; ++i) {
        SessionVO session;
        session.begin = platform::Date(1709000000.0 + i * 7200);
        session.end = session.begin.addingTimeInterval(1800);
        task->sessions.push_back(session);
    }
    return task;
}

// The sessions the date index finds: in a replace it is made anew from the new sessions.
std::vector<Session *> sessionsByDate(platform::store::Context &context)
{
    platform::store::FetchRequest<Session> request;
    request.range = platform::store::KeyRange::dates("begin", platform::Date(0),
                                                     platform::Date(4e9));
    return context.fetch(request);
}

std::unique_ptr<FolderVO> folderVO(const QString &name,
                                   std::vector<std::unique_ptr<NodeVO>> children = {})
{
    auto folder = std::make_unique<FolderVO>();
    folder->name = name;
    folder->children = std::move(children);
    return folder;
}

std::unique_ptr<TaskVO> taskVO(const char *name, int sessions = 0)
{
    return taskVO(QString::fromUtf8(name), sessions);
}

std::unique_ptr<FolderVO> folderVO(const char *name,
                                   std::vector<std::unique_ptr<NodeVO>> children = {})
{
    return folderVO(QString::fromUtf8(name), std::move(children));
}

template<typename... T>
std::vector<std::unique_ptr<NodeVO>> list(std::unique_ptr<T>... nodes)
{
    std::vector<std::unique_ptr<NodeVO>> result;
    (result.push_back(std::move(nodes)), ...);
    return result;
}

class NodesImporterTest : public BackupFixture
{
protected:
    // "name (kind): sessions" of every root and child, in order.
    QStringList describe(Folder *parent = nullptr, const QString &indent = QString())
    {
        QStringList lines;
        for (Node *node : DataProvider::shared()->childNodes(parent)) {
            if (node->isTask()) {
                lines << indent + node->name() + QStringLiteral(" (task): ")
                                + QString::number(static_cast<Task *>(node)->sessions().size());
            } else {
                lines << indent + node->name() + QStringLiteral(" (folder)");
                lines << describe(static_cast<Folder *>(node), indent + QStringLiteral("  "));
            }
        }
        return lines;
    }
};

TEST_F(NodesImporterTest, MergesByKindAndCanonicalName)
{
    const QString composed = QStringLiteral("Caf\u00e9");
    const QString decomposed = QStringLiteral("Cafe\u0301");
    Folder *a = makeFolder("A");
    Task *t1 = makeTask("T1", a);
    makeTask("Shared");
    makeFolder("Deep", makeFolder("Outer"));
    Task *cafe = context().insert<Task>();
    cafe->setName(composed);
    t1->setColorId(3);
    save();

    struct Case
    {
        const char *what;
        std::vector<std::unique_ptr<NodeVO>> nodes;
    };
    std::vector<Case> cases;
    cases.push_back({"same folder, same task: merged; a new task added",
                     list(folderVO("A", list(taskVO("T1", 2), taskVO("T2", 1))))});
    cases.push_back({"a folder named like a task: kept apart", list(folderVO("Shared"))});
    cases.push_back({"a folder named like one two levels down: not merged", list(folderVO("Deep"))});
    cases.push_back({"decomposed é merges with composed é", list(taskVO(decomposed, 1))});
    cases.push_back({"two folders of one name in one import become one",
                     list(folderVO("Twice", list(taskVO("X"))), folderVO("Twice", list(taskVO("Y"))))});
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(NodesImporter().importNodes(c.nodes, false, false));
    }

    EXPECT_EQ(describe(), QStringList({
                                  QStringLiteral("A (folder)"),
                                  QStringLiteral("  T1 (task): 2"),
                                  QStringLiteral("  T2 (task): 1"),
                                  QStringLiteral("Shared (task): 0"),
                                  QStringLiteral("Outer (folder)"),
                                  QStringLiteral("  Deep (folder)"),
                                  composed + QStringLiteral(" (task): 1"),
                                  QStringLiteral("Shared (folder)"),
                                  QStringLiteral("Deep (folder)"),
                                  QStringLiteral("Twice (folder)"),
                                  QStringLiteral("  X (task): 0"),
                                  QStringLiteral("  Y (task): 0"),
                          }));
    // A merged node keeps its own attributes.
    EXPECT_EQ(t1->colorId(), 3);
    EXPECT_TRUE(errors.empty());
}

TEST_F(NodesImporterTest, TakesOverRuleSetsAndDropsNestedCombinations)
{
    const QVariantMap record{
            {QStringLiteral("type"), QStringLiteral("task")},
            {QStringLiteral("name"), QStringLiteral("Rules")},
            {QStringLiteral("ruleSet"),
             QVariantMap{{QStringLiteral("active"), true},
                         {QStringLiteral("startType"), 1},
                         {QStringLiteral("startDelay"), 3},
                         {QStringLiteral("pauseType"), 2},
                         {QStringLiteral("pauseDelay"), 4},
                         {QStringLiteral("rules"),
                          QVariantList{
                                  QVariantMap{{QStringLiteral("typeValue"), 5},
                                              {QStringLiteral("websiteUrl"),
                                               QStringLiteral("example.org")},
                                              {QStringLiteral("order"), 0}},
                                  QVariantMap{{QStringLiteral("order"), 1},
                                              {QStringLiteral("rules"),
                                               QVariantList{
                                                       QVariantMap{{QStringLiteral("typeValue"), 4},
                                                                   {QStringLiteral("text"),
                                                                    QStringLiteral("Report")}},
                                                       QVariantMap{{QStringLiteral("rules"),
                                                                    QVariantList{QVariantMap{
                                                                            {QStringLiteral("typeValue"),
                                                                             0}}}}}}}}}}}}};
    std::vector<std::unique_ptr<NodeVO>> nodes;
    nodes.push_back(std::make_unique<TaskVO>(std::move(*TaskVO::initFromDictionary(record))));
    ASSERT_FALSE(NodesImporter().importNodes(nodes, false, false));
    ASSERT_FALSE(NodesImporter().importNodes(nodes, false, false)); // a second copy replaces it

    const std::vector<Node *> roots = DataProvider::shared()->childNodes(nullptr);
    ASSERT_EQ(roots.size(), 1u);
    RuleSet *ruleSet = static_cast<Task *>(roots[0])->ruleSet();
    ASSERT_NE(ruleSet, nullptr);
    EXPECT_EQ(ruleSet->startTypeIndex(), 1);
    EXPECT_EQ(ruleSet->startDelayIndex(), 3);
    EXPECT_EQ(ruleSet->pauseTypeIndex(), 2);
    EXPECT_EQ(ruleSet->pauseDelayIndex(), 4);
    ASSERT_EQ(ruleSet->rules().size(), 2u);
    for (RuleBase *item : ruleSet->rules()) {
        if (item->isKindOf(RuleCombination::entity())) {
            ASSERT_EQ(item->children().size(), 1u); // the nested combination is gone
            EXPECT_EQ(static_cast<Rule *>(*item->children().begin())->text(),
                      QStringLiteral("Report"));
        } else {
            EXPECT_EQ(static_cast<Rule *>(item)->websiteUrl(), QStringLiteral("example.org"));
        }
    }
}

TEST_F(NodesImporterTest, ReplaceAllClearsTheTimerAndTheTree)
{
    Task *old = makeTask("Old");
    save();
    timer().startSession(old, now(), false);
    clock.advance(60);

    EXPECT_FALSE(NodesImporter().importNodes(list(taskVO("New", 1)), true, false));
    EXPECT_EQ(describe(), QStringList({QStringLiteral("New (task): 1")}));
    EXPECT_EQ(timer().currentSession(), nullptr);
    EXPECT_EQ(allSessions().size(), 1u);
    EXPECT_EQ(sessionsByDate(context()), allSessions());
}

TEST_F(NodesImporterTest, AnEmptyReplaceLeavesNothing)
{
    makeFolder("A");
    makeTask("T");
    save();
    EXPECT_FALSE(NodesImporter().importNodes({}, true, false));
    EXPECT_TRUE(describe().isEmpty());
}

// The store's disk fails while the import is saved: nothing of the import stays, neither on
// disk nor in the context, and the error comes back.
class FailingSaveTest : public storetest::OnFailingDisk<NodesImporterTest>
{
};

TEST_F(FailingSaveTest, AFailedMergeIsReportedAndUndone)
{
    makeTask("T1", makeFolder("A"));
    save();
    const QStringList before = describe();

    storetest::FailingVfs::failWrites = true;
    const std::optional<platform::ErrorReport> error = NodesImporter().importNodes(
            list(folderVO("A", list(taskVO("T1", 2), taskVO("T2", 1)))), false, false);
    ASSERT_TRUE(error);
    EXPECT_EQ(describe(), before);
    EXPECT_TRUE(allSessions().empty());

    // What is stored is what was there before.
    storetest::FailingVfs::failWrites = false;
    relaunch();
    EXPECT_EQ(describe(), before);
}

// A replace whose save fails leaves the tree as it was, in memory as on disk: the removed folders,
// tasks, sessions and rule sets come back (the same objects), nothing of the import stays, and
// no later save writes the removal.
TEST_F(FailingSaveTest, AFailedReplaceLeavesEverythingAsBefore)
{
    Task *kept = makeTask("Kept");
    Task *inFolder = makeTask("T1", makeFolder("A"));
    for (int i = 0; i < 3; ++i) {
        auto *session = context().insert<Session>();
        session->setBegin(platform::Date(1709000000.0 + i * 7200));
        session->setEnd(platform::Date(1709000000.0 + i * 7200 + 1800));
        session->setTask(i == 0 ? kept : inFolder);
    }
    auto *ruleSet = context().insert<RuleSet>();
    ruleSet->setTask(kept);
    auto *rule = context().insert<Rule>();
    rule->setText(QStringLiteral("Report"));
    rule->setSet(ruleSet);
    save();
    const QStringList before = describe();
    ASSERT_EQ(before.size(), 3);

    storetest::FailingVfs::failWrites = true;
    EXPECT_TRUE(NodesImporter().importNodes(list(taskVO("New", 1), taskVO("Kept", 2)), true,
                                            false));
    storetest::FailingVfs::failWrites = false;

    EXPECT_EQ(describe(), before);
    EXPECT_FALSE(kept->isDeleted());
    EXPECT_EQ(kept->ruleSet(), ruleSet);
    ASSERT_EQ(ruleSet->rules().size(), 1u);
    EXPECT_FALSE(rule->isDeleted());
    EXPECT_EQ(allSessions().size(), 3u);
    EXPECT_EQ(sessionsByDate(context()).size(), 3u);
    EXPECT_FALSE(context().hasChanges());

    // The next save writes only what came later.
    makeTask("Later");
    save();
    relaunch();
    EXPECT_EQ(describe(), before + QStringList{QStringLiteral("Later (task): 0")});
}

// The timer let go of its session for the replace; when the replace is taken back, so is that:
// the timer is on the same task and session again, running or paused as it was.
TEST_F(FailingSaveTest, AFailedReplaceGivesTheTimerBackItsSession)
{
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running ? "running" : "paused");
        Task *task = makeTask(running ? "Running" : "Paused");
        save();
        Session *session = timer().startSession(task, now(), false);
        if (!running)
            timer().pauseSession(now().addingTimeInterval(600), false);
        const WDTimer::State state = timer().state();

        storetest::FailingVfs::failWrites = true;
        EXPECT_TRUE(NodesImporter().importNodes(list(taskVO("New", 1)), true, false));
        storetest::FailingVfs::failWrites = false;

        EXPECT_EQ(timer().currentTask(), task);
        EXPECT_EQ(timer().currentSession(), session);
        EXPECT_EQ(timer().state(), state);
        EXPECT_EQ(timer().isTicking(), running);
        EXPECT_EQ(session->isRunning(), running);
        EXPECT_EQ(task->hasRunningSession(), running);
        timer().setIdle();
    }
}

// A pause made from the tray while a merge's rows are being written is the user's, not the
// import's: the import's rollback leaves it, the next save writes it, and the session keeps its
// 600 s through a relaunch.
TEST_F(FailingSaveTest, APauseMadeWhileAFailedImportWasWrittenStays)
{
    Task *task = makeTask("Design");
    save();
    Session *session = timer().startSession(task, now(), false);
    clock.advance(600);

    storetest::FailingVfs::failWrites = true;
    bool paused = false;
    QTimer::singleShot(0, [&] {
        timer().pauseSession(now(), false);
        paused = true;
    });
    EXPECT_TRUE(NodesImporter().importNodes(list(taskVO("Design", 2)), false, false));
    storetest::FailingVfs::failWrites = false;
    ASSERT_TRUE(paused) << "the pause did not come while the rows were written";

    EXPECT_EQ(timer().state(), WDTimer::State::paused);
    ASSERT_TRUE(session->end());
    EXPECT_EQ(*session->end() - *session->begin(), 600.0);
    EXPECT_EQ(task->sessions().size(), 1u);
    EXPECT_TRUE(context().hasChanges());
    save();
    relaunch();
    ASSERT_EQ(allSessions().size(), 1u);
    const Session *kept = allSessions().front();
    ASSERT_TRUE(kept->end());
    EXPECT_EQ(*kept->end() - *kept->begin(), 600.0);
}

// While a merge's rows are written nothing starts (auto-tracking, the tray): a session started
// on one of the import's new tasks would outlive the task when the save fails, and every save
// after it would be refused for good. Once the import is taken back, starts and saves go on.
TEST_F(FailingSaveTest, NothingStartsWhileAFailingMergeIsWrittenAndSavesGoOnAfterIt)
{
    Task *design = makeTask("Design");
    save();
    storetest::FailingVfs::failWrites = true;
    bool tried = false;
    Session *started = nullptr;
    QTimer::singleShot(0, [&] {
        for (Node *node : DataProvider::shared()->childNodes(nullptr)) {
            if (node->name() == u"Imported" && node->isTask()) {
                started = timer().startSession(static_cast<Task *>(node), now(), true);
                tried = true;
            }
        }
    });
    EXPECT_TRUE(NodesImporter().importNodes(list(taskVO("Imported", 2)), false, false));
    storetest::FailingVfs::failWrites = false;
    ASSERT_TRUE(tried) << "the start did not come while the rows were written";
    EXPECT_EQ(started, nullptr);
    EXPECT_FALSE(timer().isRunning());

    ASSERT_NE(timer().startSession(design, now(), false), nullptr);
    clock.advance(60);
    timer().pauseSession(now(), false);
    const auto error = context().save();
    EXPECT_FALSE(error) << (error ? qPrintable(error->message) : "");
    relaunch();
    ASSERT_EQ(allSessions().size(), 1u);
    EXPECT_EQ(allSessions().front()->task()->name(), u"Design"_qs);
}

// A start the user asks for while a merge's rows are written (a task row, the tray) waits and is
// done once the rows are saved or taken back, beginning when it was asked for. A start on one of
// the import's new tasks whose save then fails starts nothing: the task is gone, and an alert
// says so.
TEST_F(FailingSaveTest, AStartTheUserAsksForWhileAMergeIsWrittenIsDoneAfterIt)
{
    struct Case
    {
        const char *task; // the row clicked while the rows are written
        bool saveFails;
        bool started;
    };
    const Case cases[] = {
            {"Design", false, true},
            {"Imported", false, true},
            {"Design", true, true},
            {"Imported", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.task) + (c.saveFails ? ", the save fails" : ", saved"));
        for (Session *session : allSessions())
            context().deleteObject(session);
        for (Node *node : DataProvider::shared()->childNodes(nullptr))
            context().deleteObject(node);
        makeTask("Design");
        save();
        errors.clear();
        storetest::FailingVfs::failWrites = c.saveFails;
        std::optional<platform::Date> askedAt;
        std::vector<Session *> reported;
        QTimer::singleShot(0, [&] {
            for (Node *node : DataProvider::shared()->childNodes(nullptr)) {
                if (node->isTask() && node->name() == QString::fromUtf8(c.task)) {
                    askedAt = now();
                    EXPECT_EQ(timer().requestStart(static_cast<Task *>(node), now(),
                                                   [&](Session *s) { reported.push_back(s); }),
                              nullptr);
                    EXPECT_TRUE(timer().startWaits());
                }
            }
            clock.advance(30); // the rows take their time
        });
        EXPECT_EQ(bool(NodesImporter().importNodes(list(taskVO("Imported", 2)), false, false)),
                  c.saveFails);
        storetest::FailingVfs::failWrites = false;
        ASSERT_TRUE(askedAt) << "the start did not come while the rows were written";

        EXPECT_FALSE(timer().startWaits());
        EXPECT_EQ(timer().isRunning(), c.started);
        if (c.started) {
            Session *session = timer().currentSession();
            ASSERT_NE(session, nullptr);
            EXPECT_EQ(session->task()->name(), QString::fromUtf8(c.task));
            EXPECT_EQ(session->begin(), askedAt);
            EXPECT_EQ(reported, std::vector<Session *>{session});
            EXPECT_TRUE(errors.empty() || c.saveFails) << "an error shown for a start done";
        } else {
            EXPECT_TRUE(reported.empty());
            ASSERT_FALSE(errors.empty());
            EXPECT_EQ(errors.front().domain, WDTimer::errorDomain)
                    << "the refused start is told first";
        }
        if (timer().isRunning())
            timer().pauseSession(now(), false);
        save();
        EXPECT_FALSE(context().hasChanges());
        timer().setIdle();
        clock.advance(600);
    }
}

// The replace's own write fails, but a save made meanwhile (a D-Bus call's, which first waits
// for that write) writes its rows after all: the replace succeeded, and the timer is not put
// back on the replaced session.
TEST_F(FailingSaveTest, AReplaceThatASaveMadeMeanwhileWroteSucceeds)
{
    Task *old = makeTask("Old");
    save();
    timer().startSession(old, now(), false);

    std::optional<platform::ErrorReport> error;
    bool saved = false;
    {
        storetest::FailingVfs::failWrites = true;
        const std::thread::id mainThread = std::this_thread::get_id();
        // The worker's write fails; the disk has room again for the next one, on this thread.
        const ScopedHook roomAgain(storetest::FailingVfs::onWrite, [mainThread] {
            if (std::this_thread::get_id() == mainThread)
                storetest::FailingVfs::failWrites = false;
        });
        QTimer::singleShot(0, [&] {
            makeTask("Meanwhile");
            save();
            saved = true;
        });
        error = NodesImporter().importNodes(list(taskVO("New", 1)), true, false);
    }
    storetest::FailingVfs::failWrites = false;
    ASSERT_TRUE(saved) << "nothing saved while the rows were written";

    EXPECT_FALSE(error);
    EXPECT_TRUE(old->isDeleted());
    EXPECT_EQ(timer().currentSession(), nullptr);
    EXPECT_EQ(timer().state(), WDTimer::State::idle);
    EXPECT_FALSE(context().hasChanges());
    relaunch();
    QStringList tree = describe();
    tree.sort();
    EXPECT_EQ(
            tree,
            (QStringList{QStringLiteral("Meanwhile (task): 0"), QStringLiteral("New (task): 1")}));
}

} // namespace
// While the failure of a job's save is shown, the alert's event loop runs timers and the tray,
// and the disk may have room again there. The job was taken back before its failure was shown:
// neither the retry of the failed save nor a save the user makes there writes its rows, and it
// says it failed. The report and the store agree through a relaunch (a failed merge run again
// would add its sessions twice), and the timer is never put back on a session that the replace
// took away.
TEST_F(FailingSaveTest, WhatIsDoneWhileAJobsFailureIsShownLeavesItsReportTrue)
{
    enum class Job { replace, merge, restore };
    enum class Meanwhile { retry, save };
    QTemporaryDir files;
    // The backup holds what the imports bring: the same task with two sessions.
    Task *imported = makeTask("Imported", makeFolder("From the backup"));
    for (int i = 0; i < 2; ++i) {
        auto *session = context().insert<Session>();
        session->setBegin(platform::Date(1709000000.0 + i * 7200));
        session->setEnd(platform::Date(1709000000.0 + i * 7200 + 1800));
        session->setTask(imported);
    }
    const QString backup = files.filePath(QStringLiteral("imported.tikbak"));
    {
        QFile file(backup);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(BackupManager::backupData());
    }
    const auto importedSessions = [] {
        std::size_t count = 0;
        for (Session *session : DataProvider::shared()->allSessions())
            count += session->task() && session->task()->name() == QStringLiteral("Imported");
        return count;
    };

    for (const Job job : {Job::replace, Job::merge, Job::restore}) {
        for (const Meanwhile meanwhile : {Meanwhile::retry, Meanwhile::save}) {
            SCOPED_TRACE(testing::Message() << "job " << int(job) << ", meanwhile "
                                            << (meanwhile == Meanwhile::retry ? "retry" : "save"));
            timer().clear();
            timer().setIdle();
            DataProvider::shared()->removeAllNodes();
            save();
            manager->retryFailedSavesEvery(15.0);
            Task *kept = makeTask("Kept");
            save();
            timer().startSession(kept, now(), false);

            bool alertWasUp = false;
            bool reportedWritten = false;
            {
                const ScopedHook presenter(
                        &platform::setErrorPresenter, [&](const platform::ErrorReport &error) {
                            errors.push_back(error);
                            if (alertWasUp || error.code != CoreDataManager::saveFailed)
                                return;
                            alertWasUp = true;
                            storetest::FailingVfs::failWrites = false;
                            if (meanwhile == Meanwhile::retry) {
                                clock.advance(15.0);
                            } else {
                                makeTask("Meanwhile");
                                save();
                            }
                        });
                storetest::FailingVfs::failWrites = true;
                switch (job) {
                case Job::replace:
                case Job::merge:
                    reportedWritten = !NodesImporter().importNodes(
                            list(folderVO("From the backup", list(taskVO("Imported", 2)))),
                            job == Job::replace, false);
                    break;
                case Job::restore:
                    reportedWritten = backups().restoreBackupFile(backup);
                    break;
                }
                storetest::FailingVfs::failWrites = false;
            }
            ASSERT_TRUE(alertWasUp);

            EXPECT_FALSE(reportedWritten);
            EXPECT_EQ(importedSessions(), 0u);
            if (Session *current = timer().currentSession()) {
                EXPECT_FALSE(current->isDeleted()) << "the timer is on a replaced session";
            }
            if (Task *current = timer().currentTask()) {
                EXPECT_FALSE(current->isDeleted()) << "the timer is on a replaced task";
            }
            clock.advance(15.0); // the retry writes what is left
            EXPECT_FALSE(context().hasChanges());
            relaunch();
            EXPECT_EQ(importedSessions(), reportedWritten ? 2u : 0u);
        }
    }
}

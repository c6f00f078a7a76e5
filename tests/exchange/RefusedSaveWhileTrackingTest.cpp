// A save the disk refuses while a session runs, for each flow outside the popovers that can meet
// one: a deletion in the session list, marking sessions billed or paid, a merge import and a
// restore. What the flow did is taken back before its failure is shown, and only that: nothing
// waits for the user with changes that may still be taken back. A pause from the tray while the
// alert is up stays; once the disk has room the retry writes it within its 15 s, whether the
// alert is still up or answered; the flow's change never reaches the store. After a kill and a
// relaunch the session ends at its pause.
#include "BackupFixture.h"

#include "engine/exchange/NodesImporter.h"
#include "engine/reports/ReportScope.h"
#include "engine/sessions/SessionBilling.h"
#include "platform/store/FailingVfs.h"
#include "sessions/SessionListViewController.h"
#include "support/ScopedHook.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sqlite3.h>

namespace {

using tikora::test::BackupFixture;
using tikora::test::ScopedHook;

enum class Flow { deletion, billed, paid, merge, restore };

const char *flowName(Flow flow)
{
    switch (flow) {
    case Flow::deletion:
        return "a deletion in the session list";
    case Flow::billed:
        return "marking a session billed";
    case Flow::paid:
        return "marking a batch paid";
    case Flow::merge:
        return "a merge import";
    case Flow::restore:
        return "a restore";
    }
    return "";
}

// What the store file holds, read as another program would while Tikora has it open.
struct StoredState
{
    int sessions = 0;
    int running = 0;
    int billedOrPaid = 0;
    int imported = 0;      // nodes named "Imported"
    double ranLength = -1; // of the newest session, when it has an end
};

StoredState readStore(const QString &path)
{
    StoredState stored;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK) {
        ADD_FAILURE() << "the store cannot be read";
        sqlite3_close(db);
        return stored;
    }
    sqlite3_stmt *sessions = nullptr;
    sqlite3_prepare_v2(db, "SELECT begin, \"end\", billableState FROM Session ORDER BY begin DESC",
                       -1, &sessions, nullptr);
    while (sessions && sqlite3_step(sessions) == SQLITE_ROW) {
        const bool ended = sqlite3_column_type(sessions, 1) != SQLITE_NULL;
        if (stored.sessions++ == 0 && ended)
            stored.ranLength
                    = sqlite3_column_double(sessions, 1) - sqlite3_column_double(sessions, 0);
        stored.running += ended ? 0 : 1;
        stored.billedOrPaid += sqlite3_column_int(sessions, 2) >= Session::billed ? 1 : 0;
    }
    sqlite3_finalize(sessions);
    sqlite3_stmt *nodes = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM Node WHERE name = 'Imported'", -1, &nodes,
                       nullptr);
    if (nodes && sqlite3_step(nodes) == SQLITE_ROW)
        stored.imported = sqlite3_column_int(nodes, 0);
    sqlite3_finalize(nodes);
    sqlite3_close(db);
    return stored;
}

std::unique_ptr<NodeVO> importedFolder()
{
    auto task = std::make_unique<TaskVO>();
    task->name = QStringLiteral("Imported");
    for (int i = 0; i < 2; ++i) {
        SessionVO session;
        session.begin = platform::Date(1709000000.0 + i * 7200);
        session.end = session.begin.addingTimeInterval(1800);
        task->sessions.push_back(session);
    }
    auto folder = std::make_unique<FolderVO>();
    folder->name = QStringLiteral("From the backup");
    folder->children.push_back(std::move(task));
    return folder;
}

class RefusedSaveWhileTracking : public storetest::OnFailingDisk<BackupFixture>
{
protected:

    QString storePath() const { return folder.filePath(QStringLiteral("wendro.storedata")); }

    // Runs the flow on `done`, a finished billable session; whether it reported success.
    bool run(Flow flow, Session *done, const QString &backup)
    {
        switch (flow) {
        case Flow::deletion: {
            SessionListViewController list(ReportScope::period(now(), ReportScopeType::weekly));
            list.deleteSessions({done});
            return done->isDeleted();
        }
        case Flow::billed:
            return !SessionBilling::setBillableState(std::vector<Session *>{done}, Session::billed);
        case Flow::paid:
            return !SessionBilling::setBatchState(std::vector<Session *>{done}, Session::paid);
        case Flow::merge: {
            std::vector<std::unique_ptr<NodeVO>> nodes;
            nodes.push_back(importedFolder());
            return !NodesImporter().importNodes(nodes, false, false);
        }
        case Flow::restore:
            return backups().restoreBackupFile(backup);
        }
        return false;
    }
};

} // namespace

TEST_F(RefusedSaveWhileTracking, TheRetryWritesAPauseMadeWhileTheAlertIsUpAndNothingOfTheFlow)
{
    // The backup the restore reads holds what the merge brings: the imported task.
    QTemporaryDir files;
    const QString backup = files.filePath(QStringLiteral("imported.tikbak"));
    {
        std::vector<std::unique_ptr<NodeVO>> nodes;
        nodes.push_back(importedFolder());
        ASSERT_FALSE(NodesImporter().importNodes(nodes, false, false));
        QFile file(backup);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(BackupManager::backupData());
    }

    for (const Flow flow : {Flow::deletion, Flow::billed, Flow::paid, Flow::merge, Flow::restore}) {
        for (const bool pause : {true, false}) {
            for (const bool roomWhileUp : {true, false}) {
                SCOPED_TRACE(testing::Message()
                             << flowName(flow) << (pause ? ", paused from the tray" : "")
                             << (roomWhileUp ? ", room back while the alert is up"
                                             : ", room back once it is answered"));
                timer().clear();
                timer().setIdle();
                DataProvider::shared()->removeAllNodes();
                save();
                manager->retryFailedSavesEvery(15.0);
                Task *kept = makeTask("Kept");
                auto *done = context().insert<Session>();
                done->setTask(kept);
                done->setBegin(now().addingTimeInterval(-7200));
                done->setEnd(now().addingTimeInterval(-3600));
                done->setBillableState(Session::billable);
                save();
                Session *ran = timer().startSession(kept, now(), false);
                ASSERT_NE(ran, nullptr);
                clock.advance(600);
                const StoredState before = readStore(storePath());
                ASSERT_EQ(before.sessions, 2);
                ASSERT_EQ(before.running, 1);
                ASSERT_EQ(before.billedOrPaid, 0);
                ASSERT_EQ(before.imported, 0);

                bool alertWasUp = false;
                std::optional<StoredState> whileUp;
                bool reportedDone = true;
                {
                    const ScopedHook presenter(
                            &platform::setErrorPresenter, [&](const platform::ErrorReport &error) {
                                errors.push_back(error);
                                if (alertWasUp || error.code != CoreDataManager::saveFailed)
                                    return;
                                alertWasUp = true;
                                if (pause)
                                    timer().pauseSession(now(), false);
                                if (roomWhileUp) {
                                    storetest::FailingVfs::failWrites = false;
                                    clock.advance(15.0);
                                    whileUp = readStore(storePath());
                                }
                            });
                    storetest::FailingVfs::failWrites = true;
                    reportedDone = run(flow, done, backup);
                }
                ASSERT_TRUE(alertWasUp);
                EXPECT_FALSE(reportedDone);

                if (whileUp) {
                    // The retry came while the alert was still up.
                    EXPECT_EQ(whileUp->running, pause ? 0 : 1) << "the pause is not written";
                    if (pause) {
                        EXPECT_EQ(whileUp->ranLength, 600.0);
                    }
                    EXPECT_EQ(whileUp->sessions, 2) << "the flow's change was written";
                    EXPECT_EQ(whileUp->billedOrPaid, 0) << "the flow's change was written";
                    EXPECT_EQ(whileUp->imported, 0) << "the flow's change was written";
                }
                // The alert is answered: the pause stays, the flow's change is gone.
                EXPECT_EQ(timer().state(),
                          pause ? WDTimer::State::paused : WDTimer::State::runningManually);
                EXPECT_EQ(ran->end().has_value(), pause) << "the pause was taken back";
                EXPECT_FALSE(done->isDeleted());
                EXPECT_EQ(done->billableState(), Session::billable);

                storetest::FailingVfs::failWrites = false;
                clock.advance(15.0);
                EXPECT_FALSE(context().hasChanges());
                const StoredState after = readStore(storePath());
                EXPECT_EQ(after.running, pause ? 0 : 1);
                EXPECT_EQ(after.sessions, 2);
                EXPECT_EQ(after.billedOrPaid, 0);
                EXPECT_EQ(after.imported, 0);

                // Killed and launched again: the session ends at its pause.
                relaunch();
                const StoredState relaunched = readStore(storePath());
                EXPECT_EQ(relaunched.running, 0);
                if (pause) {
                    EXPECT_EQ(relaunched.ranLength, 600.0);
                }
                EXPECT_EQ(relaunched.sessions, 2);
                EXPECT_EQ(relaunched.billedOrPaid, 0);
                EXPECT_EQ(relaunched.imported, 0);
            }
        }
    }
}

// Restore Backup in the running application: while it tracks (auto-tracking watching the window
// in front), and when the program is told to end while the restore still asks its questions.
// The real Tikora on a private bus, an X server of its own with openbox and a fresh profile;
// the restore is chosen from the tray menu as a panel does, and answered with keys from the X
// server.
#include "AppSession.h"
#include "TrayHost.h"

#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/Rule.h"
#include "model/RuleSet.h"
#include "model/RuleTypes.h"
#include "model/Task.h"
#include "platform/UserDefaults.h"
#include "platform/store/Context.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>

using namespace tikora::test;

namespace {

struct RestoredSessionRow
{
    QString task;
    bool ended = false;
    bool autotracked = false;
};

class RestoreWhileTrackingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.failure().isEmpty()) << session.failure().toStdString();
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xterm")).isEmpty())
                << "needs xterm (scripts/deps --tests installs it)";
        // Auto-tracking and automatic backups on, sessions never dropped or stopped for idling.
        platform::UserDefaults defaults(QStringLiteral("com.tikora.macos"), session.defaultsFile());
        defaults.setValue(QStringLiteral("Prefs.defaultsInited"), true);
        defaults.setValue(QStringLiteral("Prefs.autoTrackingEnabled"), true);
        defaults.setValue(QStringLiteral("Prefs.automaticBackupsEnabled"), true);
        // The item's label counts the running session's seconds.
        defaults.setValue(QStringLiteral("Prefs.statusBarLabelMode"), 0);
        defaults.setValue(QStringLiteral("Prefs.statusBarLabelShowSeconds"), true);
        defaults.setValue(QStringLiteral("Prefs.dropSessionThreshold"), 7);
        defaults.setValue(QStringLiteral("Prefs.userIdlingTimeout"), 0.0);
        defaults.synchronize();
    }

    // A store with the task "Report", whose rule starts it at once while a window titled with
    // "quarterly draft" is in front.
    void makeStore()
    {
        CoreDataManager manager(QStringLiteral("Wendro"), session.storeDirectory(),
                                QStringLiteral("wendro.storedata"));
        DataProvider provider(manager.mainManagedObjectContext(), &manager);
        platform::store::Context &context = manager.mainManagedObjectContext();
        auto *task = context.insert<Task>();
        task->setName(QStringLiteral("Report"));
        auto *ruleSet = context.insert<RuleSet>();
        ruleSet->setActive(true);
        ruleSet->setStartTypeIndex(std::int16_t(RuleStartType::startAutomatically));
        ruleSet->setStartDelayIndex(0);
        ruleSet->setPauseTypeIndex(std::int16_t(RulePauseType::none));
        ruleSet->setTask(task);
        auto *rule = context.insert<Rule>();
        rule->setActive(true);
        rule->setTypeValue(std::int16_t(RuleType::windowTitle));
        rule->setRelationValue(std::int16_t(RuleRelation::contains));
        rule->setText(QStringLiteral("quarterly draft"));
        rule->setSet(ruleSet);
        manager.saveChanges();
        ASSERT_FALSE(context.hasChanges());
    }

    // The application, its tray item registered and a backup in the backup folder (the launch
    // writes one when there is none of the last day).
    std::unique_ptr<AppSession::Program> launch()
    {
        const bool backupWritten = !newestBackup().isEmpty();
        auto app = tray.launch();
        if (app) {
            EXPECT_TRUE(backupWritten || app->says("backup written")) << app->log.constData();
        }
        return app;
    }

    // The newest backup of the backup folder.
    QString newestBackup()
    {
        const QDir backups(session.dataHome() + QStringLiteral("/com.tikora.macos/Backups"));
        const QStringList files
                = backups.entryList({QStringLiteral("*.tikbak")}, QDir::Files, QDir::Time);
        return files.isEmpty() ? QString() : backups.filePath(files.constFirst());
    }

    // Read once the application has ended.
    QStringList storedTaskNames()
    {
        SQLite::Database db(QFile::encodeName(session.storePath()).toStdString(),
                            SQLite::OPEN_READONLY);
        SQLite::Statement query(db, "SELECT name FROM Node ORDER BY pk");
        QStringList names;
        while (query.executeStep())
            names << QString::fromStdString(query.getColumn(0).getString());
        return names;
    }

    std::vector<RestoredSessionRow> storedSessionRows()
    {
        SQLite::Database db(QFile::encodeName(session.storePath()).toStdString(),
                            SQLite::OPEN_READONLY);
        SQLite::Statement query(db,
                                "SELECT n.name, s.\"end\" IS NOT NULL, s.autotracked "
                                "FROM Session s JOIN Node n ON n.pk = s.task ORDER BY s.pk");
        std::vector<RestoredSessionRow> rows;
        while (query.executeStep())
            rows.push_back({QString::fromStdString(query.getColumn(0).getString()),
                            query.getColumn(1).getInt() != 0, query.getColumn(2).getInt() != 0});
        return rows;
    }

    QProcess *startXterm(const QString &title)
    {
        return session
                .start(QStringLiteral("xterm"),
                       {QStringLiteral("-T"), title, QStringLiteral("-e"), QStringLiteral("sleep"),
                        QStringLiteral("100000")})
                ->process;
    }

    AppSession session;
    TrayHost tray{session};
};

// A session runs by hand while a window that a rule of "Report" matches is in front, so that
// rule waits. The restore lets the timer go, which would let that rule start while the restored
// tree is being written, on the task being deleted: a new default task with an auto-tracked
// session beside the restored tree. Nothing starts meanwhile; once the restore is written, the
// restored rule and the window in front start the restored "Report".
TEST_F(RestoreWhileTrackingTest, ARestoreStartsNothingUntilItIsWrittenThenTheRestoredRulesDecide)
{
    makeStore();
    auto app = launch();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(app->says("auto-tracking monitors")) << app->log.constData();
    const QString backup = newestBackup();
    ASSERT_FALSE(backup.isEmpty());

    // By hand, from the item's menu (on a new task): the label starts to count.
    const QString idle = tray.label();
    ASSERT_TRUE(tray.clickMenuItem(QStringLiteral("Start Timer")));
    ASSERT_TRUE(waitFor([&] { return tray.label() != idle; }, 30000)) << app->log.constData();
    startXterm(QStringLiteral("Quarterly Draft - notes"));
    ASSERT_TRUE(app->says("auto-tracking matches Report")) << app->log.constData();
    EXPECT_FALSE(app->log.contains("auto-tracking started")) << app->log.constData();

    ASSERT_TRUE(tray.clickMenuItem(QStringLiteral("Restore Backup…")));
    ASSERT_TRUE(tray.windowShows(QStringLiteral("Restore Backup"))) << app->log.constData();
    ASSERT_TRUE(tray.chooseInFileDialog(QStringLiteral("Restore Backup"), backup))
            << app->log.constData();
    ASSERT_TRUE(tray.windowShows(TrayHost::untitled()))
            << tray.shownWindows() << app->log.constData();
    // Cancel is the question's default and its Escape: Tab goes on to Restore, space presses it.
    ASSERT_TRUE(tray.answerQuestion({QStringLiteral("Tab"), QStringLiteral("space")}))
            << app->log.constData();
    ASSERT_TRUE(app->says("auto-tracking started Report")) << app->log.constData();

    ::kill(pid_t(app->process->processId()), SIGTERM);
    ASSERT_TRUE(app->ends()) << app->log.constData();
    // One start, and only once the restored tree is written.
    const qsizetype written = app->log.indexOf("restore written");
    ASSERT_GE(written, 0) << app->log.constData();
    EXPECT_EQ(app->log.count("auto-tracking started"), 1) << app->log.constData();
    EXPECT_GT(app->log.indexOf("auto-tracking started"), written) << app->log.constData();
    EXPECT_EQ(storedTaskNames(), QStringList{QStringLiteral("Report")}) << app->log.constData();
    const std::vector<RestoredSessionRow> rows = storedSessionRows();
    ASSERT_EQ(rows.size(), 1u) << app->log.constData();
    EXPECT_EQ(rows[0].task, QStringLiteral("Report"));
    EXPECT_TRUE(rows[0].ended);
    EXPECT_TRUE(rows[0].autotracked);
}

// A logout (SIGTERM) while Restore Backup asks for its file, or for confirmation: nothing has
// changed yet, so the program closes the question and ends at once rather than waiting for an
// answer that may never come.
TEST_F(RestoreWhileTrackingTest, AQuitWhileTheRestoreAsksClosesTheQuestionAndEnds)
{
    for (const bool confirming : {false, true}) {
        SCOPED_TRACE(confirming ? "the confirmation" : "the file dialog");
        auto app = launch();
        ASSERT_NE(app, nullptr);
        const QString backup = newestBackup();
        ASSERT_FALSE(backup.isEmpty());
        ASSERT_TRUE(tray.clickMenuItem(QStringLiteral("Restore Backup…")));
        ASSERT_TRUE(tray.windowShows(QStringLiteral("Restore Backup"))) << app->log.constData();
        if (confirming) {
            ASSERT_TRUE(tray.chooseInFileDialog(QStringLiteral("Restore Backup"), backup))
                    << app->log.constData();
            ASSERT_TRUE(tray.windowShows(TrayHost::untitled()))
                    << tray.shownWindows() << app->log.constData();
        }

        ::kill(pid_t(app->process->processId()), SIGTERM);
        ASSERT_TRUE(app->ends()) << "still waiting for the answer\n" << app->log.constData();
        EXPECT_EQ(app->process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app->process->exitCode(), 0) << app->log.constData();
        EXPECT_FALSE(app->log.contains("again: ending now")) << app->log.constData();
    }
}

} // namespace

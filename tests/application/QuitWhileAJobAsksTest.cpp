// A quit while a job still asks for its file: the file dialog of Create Backup…, of the reports
// window's Export, of Import CSV… or of Restore Backup… is up, or a save dialog's question before
// it replaces a file, when a logout (SIGTERM) or Quit Tikora from the tray's menu comes. Nothing
// has changed yet, so the program closes them as a cancel and ends at once, rather than waiting
// for an answer that may never come. The real
// Tikora on a private bus, an X server of its own with openbox and a fresh profile; each dialog is
// opened from the tray's menu as a panel does, the Export from the reports window it opens.
#include "AppSession.h"
#include "ReportsLayout.h"
#include "TrayHost.h"

#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/Session.h"
#include "model/Task.h"
#include "platform/Date.h"
#include "platform/store/Context.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <functional>

using namespace tikora::test;

namespace {

// What a job could have written: the files of the home folder (where the dialogs start) and of
// the backup folder, each with its size and time, and the store's rows.
struct WrittenState
{
    QStringList files;
    QStringList storeRows;
};

class QuitWhileAJobAsksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.failure().isEmpty()) << session.failure().toStdString();
        makeStore();
        for (const char *name : {"Existing.tikbak", "Existing.csv"}) {
            QFile file(QDir(home()).filePath(QString::fromUtf8(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("kept") == 4);
        }
    }

    // The task "Kept" with a finished session of today, which the reports window shows and the
    // export would write.
    void makeStore()
    {
        CoreDataManager manager(QStringLiteral("Wendro"), session.storeDirectory(),
                                QStringLiteral("wendro.storedata"));
        DataProvider provider(manager.mainManagedObjectContext(), &manager);
        platform::store::Context &context = manager.mainManagedObjectContext();
        auto *task = context.insert<Task>();
        task->setName(QStringLiteral("Kept"));
        const QDateTime today(QDate::currentDate(), QTime(0, 0, 1));
        auto *kept = context.insert<Session>();
        kept->setBegin(platform::Date::fromQDateTime(today));
        kept->setEnd(platform::Date::fromQDateTime(today.addSecs(30)));
        kept->setTask(task);
        manager.saveChanges();
        ASSERT_FALSE(context.hasChanges());
    }

    QString home() const { return session.environment().value(QStringLiteral("HOME")); }

    QString backupFolder() const
    {
        return session.dataHome() + QStringLiteral("/com.tikora.macos/Backups");
    }

    // The application with its tray item registered and the backup its first launch writes.
    std::unique_ptr<AppSession::Program> launch()
    {
        const bool backupWritten
                = !QDir(backupFolder()).entryList({QStringLiteral("*.tikbak")}).isEmpty();
        auto app = tray.launch();
        if (app) {
            EXPECT_TRUE(backupWritten || app->says("backup written")) << app->log.constData();
        }
        return app;
    }

    // Read while the application is not writing: before a job begins, or once it has ended.
    WrittenState written()
    {
        WrittenState state;
        for (const QString &folder : {home(), backupFolder()}) {
            QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QFileInfo file(it.next());
                state.files << QStringLiteral("%1 %2 %3")
                                       .arg(file.filePath(), QString::number(file.size()),
                                            QString::number(
                                                    file.lastModified().toMSecsSinceEpoch()));
            }
        }
        state.files.sort();
        SQLite::Database db(QFile::encodeName(session.storePath()).toStdString(),
                            SQLite::OPEN_READONLY);
        SQLite::Statement query(db,
                                "SELECT n.name, s.\"begin\", s.\"end\" FROM Session s "
                                "JOIN Node n ON n.pk = s.task ORDER BY s.pk");
        while (query.executeStep())
            state.storeRows << QString::fromStdString(query.getColumn(0).getString() + " "
                                                      + query.getColumn(1).getString() + " "
                                                      + query.getColumn(2).getString());
        return state;
    }

    AppSession session;
    TrayHost tray{session};
};

} // namespace

TEST_F(QuitWhileAJobAsksTest, AQuitClosesTheJobsFileDialogAndEndsWithNothingWritten)
{
    struct Dialog
    {
        const char *title;
        std::function<bool(AppSession::Program &)> open;
        // A file of the home folder whose name is given to the save dialog, which then asks
        // before replacing it; none: the dialog as it opens.
        const char *existing = nullptr;
    };
    const auto fromTheMenu = [this](const char *item) {
        return [this, item](AppSession::Program &) {
            return tray.clickMenuItem(QString::fromUtf8(item));
        };
    };
    const auto exportFromTheReports
            = [this](AppSession::Program &app) { return clickReportsExport(tray, app); };
    const Dialog dialogs[] = {
            {"Create Backup", fromTheMenu("Create Backup…")},
            {"Create Backup", fromTheMenu("Create Backup…"), "Existing.tikbak"},
            {"Export", exportFromTheReports},
            {"Export", exportFromTheReports, "Existing.csv"},
            {"Import", fromTheMenu("Import CSV…")},
            {"Restore Backup", fromTheMenu("Restore Backup…")},
    };
    struct Quit
    {
        const char *name;
        std::function<bool(AppSession::Program &)> send;
    };
    const Quit quits[] = {
            {"SIGTERM",
             [](AppSession::Program &app) {
                 return ::kill(pid_t(app.process->processId()), SIGTERM) == 0;
             }},
            {"Quit Tikora",
             [this](AppSession::Program &) {
                 return tray.clickMenuItem(QStringLiteral("Quit Tikora"));
             }},
    };
    for (const Dialog &dialog : dialogs) {
        for (const Quit &quit : quits) {
            SCOPED_TRACE(std::string(dialog.title) + (dialog.existing ? ", replacing" : "") + ", "
                         + quit.name);
            auto app = launch();
            ASSERT_NE(app, nullptr);
            const WrittenState before = written();
            const QString title = QString::fromUtf8(dialog.title);
            ASSERT_TRUE(dialog.open(*app)) << tray.shownWindows() << app->log.constData();
            ASSERT_TRUE(tray.windowShows(title)) << tray.shownWindows() << app->log.constData();
            if (dialog.existing) {
                const QString existing = QDir(home()).filePath(QString::fromUtf8(dialog.existing));
                ASSERT_TRUE(tray.typeIn(title, existing));
                ASSERT_TRUE(tray.pressIn(TrayHost::titled(title), {QStringLiteral("Return")}));
                ASSERT_TRUE(waitFor([&] { return tray.alertShown(); }, 30000))
                        << "no question\n"
                        << tray.shownWindows() << app->log.constData();
            }

            ASSERT_TRUE(quit.send(*app)) << app->log.constData();
            if (!app->ends(30000)) {
                ADD_FAILURE() << "still waiting for the dialog\n"
                              << tray.shownWindows() << app->log.constData();
                // Ended here, so that the next row's launch is not handed over to it.
                app->process->kill();
                app->ends();
                continue;
            }
            EXPECT_EQ(app->process->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(app->process->exitCode(), 0) << app->log.constData();
            EXPECT_FALSE(app->log.contains("again: ending now")) << app->log.constData();
            EXPECT_FALSE(app->log.contains("the quit waits for the job")) << app->log.constData();
            const WrittenState after = written();
            EXPECT_EQ(after.files, before.files);
            EXPECT_EQ(after.storeRows, before.storeRows);
        }
    }
}

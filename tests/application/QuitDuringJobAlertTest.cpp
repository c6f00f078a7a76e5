// A logout (SIGTERM) while an import, backup or restore shows an alert: the real Tikora on a
// private bus, an X server of its own with openbox and a fresh profile, each job run from the
// tray's menu and its dialogs answered with keys and clicks from the X server. The quit waits for
// the job to end (written or rolled back), never for a click that may never come: it closes the
// alert that shows, and what the job shows after that is answered at once, its text in the log.
// An export, which the quit does not wait for, ends with the program.
#include "AppSession.h"
#include "ReportsLayout.h"
#include "StoreRefusal.h"
#include "TrayHost.h"
#include "support/FullDisk.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <cstdio>
#include <functional>

using namespace tikora::test;

namespace {

int storedSessionCount(const QString &path)
{
    SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READONLY);
    return db.execAndGet("SELECT count(*) FROM Session").getInt();
}

bool writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

class QuitDuringJobAlertTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.failure().isEmpty()) << session.failure().toStdString();
        ASSERT_TRUE(disk.failure().isEmpty()) << disk.failure().toStdString();
    }

    void TearDown() override
    {
        // What the program said, for a step that found nothing on the screen.
        if (HasFailure() && program)
            std::fprintf(stderr, "the program's log:\n%s\n", program->log.constData());
    }

    // Runs a job up to the alert it ends in (`run`, which says when it failed), then ends the
    // program as a logout does; the quit waits for the job when it holds the others off.
    void expectTheQuitClosesTheAlert(const std::function<void(AppSession::Program &)> &run,
                                     bool quitWaitsForTheJob = true)
    {
        program = tray.launch();
        AppSession::Program *app = program.get();
        ASSERT_NE(app, nullptr);
        run(*app);
        if (::testing::Test::HasFatalFailure())
            return;
        ASSERT_TRUE(waitFor([&] { return tray.alertShown(); }, 30000))
                << "no alert\n"
                << tray.shownWindows() << app->log.constData();
        sessionsAtTheAlert = storedSessionCount(session.storePath());

        ::kill(pid_t(app->process->processId()), SIGTERM);
        ASSERT_TRUE(app->ends(30000)) << "still waiting for the alert\n" << app->log.constData();
        EXPECT_EQ(app->process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app->process->exitCode(), 0) << app->log.constData();
        EXPECT_FALSE(app->log.contains("again: ending now")) << app->log.constData();
        EXPECT_EQ(app->log.contains("the quit waits for the job that runs"), quitWaitsForTheJob)
                << app->log.constData();
    }

    // The full disk as a folder of the profile: a short path to type into a file dialog.
    QString fullFolder()
    {
        const QString link = QDir(session.dataHome()).filePath(QStringLiteral("Full disk"));
        EXPECT_TRUE(QFile::exists(link) || QFile::link(disk.path(), link));
        return link;
    }

    // Imports `csv` from the tray's menu: its header row excluded, the rest merged.
    void importFromTheMenu(const QString &csv)
    {
        ASSERT_TRUE(tray.clickMenuItem(QStringLiteral("Import CSV…")));
        ASSERT_TRUE(tray.windowShows(QStringLiteral("Import"))) << tray.shownWindows();
        ASSERT_TRUE(tray.chooseInFileDialog(QStringLiteral("Import"), csv)) << tray.shownWindows();
        ASSERT_TRUE(tray.windowShows(QStringLiteral("Import CSV"))) << tray.shownWindows();
        // The header row is not a session: Exclude Invalid Rows, then Import, at the window's
        // bottom right.
        ASSERT_TRUE(clickFromBottomRight(QStringLiteral("Import CSV"), {107, 68}));
        waitFor([] { return false; }, 700);
        ASSERT_TRUE(clickFromBottomRight(QStringLiteral("Import CSV"), {63, 29}));
    }

    // A click at a place of the window titled `title`, from its right and bottom edges.
    bool clickFromBottomRight(const QString &title, QPoint fromBottomRight)
    {
        const QRect window = tray.windowGeometry(TrayHost::titled(title));
        return window.isValid()
                && tray.click({window.right() - fromBottomRight.x(),
                               window.bottom() - fromBottomRight.y()});
    }

    AppSession session;
    TrayHost tray{session};
    FullDisk disk;
    int sessionsAtTheAlert = -1;
    // The program, ended once expectTheQuitClosesTheAlert() has returned.
    std::unique_ptr<AppSession::Program> program;
};

} // namespace

// The import's rows cannot be saved: the store's alert comes while the import rolls back.
TEST_F(QuitDuringJobAlertTest, TheImportsFailedSave)
{
    const QString csv = QDir(session.dataHome()).filePath(QStringLiteral("sessions.csv"));
    ASSERT_TRUE(writeFile(csv,
                          "unix_begin;unix_end;folder;task\n"
                          "1709640000;1709643000;\"\";\"Imported\"\n"));
    expectTheQuitClosesTheAlert([&](AppSession::Program &app) {
        refuseAsAFullDisk(session.storePath(), {QStringLiteral("Session")}, Refused::inserts);
        importFromTheMenu(csv);
        if (::testing::Test::HasFatalFailure())
            return;
        ASSERT_TRUE(app.says("Your changes could not be saved")) << app.log.constData();
    });
    EXPECT_EQ(sessionsAtTheAlert, 0);
    EXPECT_EQ(storedSessionCount(session.storePath()), 0);
}

// The backup that a merging import writes first fails on a full disk: the quit comes at that
// alert and closes it. The import goes on to its save, which fails too, and that second alert
// comes after the quit began: it must not wait for a click either.
TEST_F(QuitDuringJobAlertTest, TheImportsFailedSaveAfterTheQuitClosedItsFailedBackup)
{
    const QString csv = QDir(session.dataHome()).filePath(QStringLiteral("sessions.csv"));
    ASSERT_TRUE(writeFile(csv,
                          "unix_begin;unix_end;folder;task\n"
                          "1709640000;1709643000;\"\";\"Imported\"\n"));
    expectTheQuitClosesTheAlert([&](AppSession::Program &app) {
        // The launch's own backup written, the backup folder moves onto the full disk.
        ASSERT_TRUE(app.says("backup written")) << app.log.constData();
        const QString backups = session.dataHome() + QStringLiteral("/com.tikora.macos/Backups");
        ASSERT_TRUE(QDir().rename(backups, backups + QStringLiteral(" (launch)")));
        ASSERT_TRUE(QFile::link(disk.path(), backups));
        refuseAsAFullDisk(session.storePath(), {QStringLiteral("Session")}, Refused::inserts);
        importFromTheMenu(csv);
        if (::testing::Test::HasFatalFailure())
            return;
        ASSERT_TRUE(app.says("The backup could not be written")) << app.log.constData();
    });
    ASSERT_NE(program, nullptr);
    const QByteArray &log = program->log;
    const qsizetype quit = log.indexOf("the quit waits for the job that runs");
    ASSERT_GE(quit, 0) << log.constData();
    EXPECT_GT(log.indexOf("Your changes could not be saved"), quit) << log.constData();
    EXPECT_GT(log.indexOf("Not asked, the program is ending: Import failed"), quit)
            << log.constData();
    EXPECT_EQ(storedSessionCount(session.storePath()), 0);
}

// A backup written where the disk is full.
TEST_F(QuitDuringJobAlertTest, TheBackupsFullDisk)
{
    const QString target = fullFolder() + QStringLiteral("/Full.tikbak");
    expectTheQuitClosesTheAlert([&](AppSession::Program &app) {
        ASSERT_TRUE(tray.clickMenuItem(QStringLiteral("Create Backup…")));
        ASSERT_TRUE(tray.windowShows(QStringLiteral("Create Backup"))) << tray.shownWindows();
        ASSERT_TRUE(tray.chooseInFileDialog(QStringLiteral("Create Backup"), target))
                << tray.shownWindows();
        ASSERT_TRUE(app.says("Error: ")) << app.log.constData();
    });
    EXPECT_FALSE(QFile::exists(target));
}

// A file that is not a backup: refused, saying why, before any question.
TEST_F(QuitDuringJobAlertTest, TheRestoresUnreadableFile)
{
    const QString forged = QDir(session.dataHome()).filePath(QStringLiteral("Forged.tikbak"));
    ASSERT_TRUE(writeFile(forged, QByteArray(4096, 'x')));
    expectTheQuitClosesTheAlert([&](AppSession::Program &app) {
        ASSERT_TRUE(tray.clickMenuItem(QStringLiteral("Restore Backup…")));
        ASSERT_TRUE(tray.windowShows(QStringLiteral("Restore Backup"))) << tray.shownWindows();
        ASSERT_TRUE(tray.chooseInFileDialog(QStringLiteral("Restore Backup"), forged))
                << tray.shownWindows();
        ASSERT_TRUE(app.says("neither a binary nor an XML property list")) << app.log.constData();
    });
}

// The sessions of the week exported to a full disk. An export changes no data and takes no
// guard: the quit does not wait for it, and the alert ends with the program's event loops.
TEST_F(QuitDuringJobAlertTest, TheExportsFullDiskIsNotWaitedFor)
{
    const QString target = fullFolder() + QStringLiteral("/Sessions.csv");
    const auto exportToTheFullDisk = [&](AppSession::Program &app) {
        const QString idle = tray.label();
        ASSERT_TRUE(tray.clickMenuItem(QStringLiteral("Start Timer")));
        ASSERT_TRUE(waitFor([&] { return tray.label() != idle; }, 30000)) << app.log.constData();
        ASSERT_TRUE(clickReportsExport(tray, app)) << tray.shownWindows() << app.log.constData();
        ASSERT_TRUE(tray.windowShows(QStringLiteral("Export"))) << tray.shownWindows();
        ASSERT_TRUE(tray.chooseInFileDialog(QStringLiteral("Export"), target))
                << tray.shownWindows();
    };
    expectTheQuitClosesTheAlert(exportToTheFullDisk, false);
    EXPECT_FALSE(QFile::exists(target));
}

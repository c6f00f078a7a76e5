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
#include "support/LargeBackupFile.h"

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

namespace {

// `bytes` with `zeros` zero bytes after them that take no disk (a hole in the file).
bool writeWithZerosAfter(const QString &path, const QByteArray &bytes, qint64 zeros)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()
            && file.resize(bytes.size() + zeros);
}

} // namespace

// Restore Backup… checks its file before it asks. A file that cannot be a backup (gigabytes of
// zeros, a backup with gigabytes of zeros after it) is refused at once, saying why, and nothing
// is asked. A file that takes long to check (a backup with an unreferenced 3 GB of data before
// its offset table) is checked under the "Backup" progress window: Escape there stops the check
// and the program goes on; a logout (SIGTERM) during the check ends the program as a quit does, the
// running session paused and saved, and so do two at once. Nothing is restored.
TEST_F(QuitWhileAJobAsksTest, TheRestoreChecksItsFileBeforeItAsksAndAQuitStopsTheCheck)
{
    auto app = launch();
    ASSERT_NE(app, nullptr);
    const QStringList made = QDir(backupFolder()).entryList({QStringLiteral("*.tikbak")});
    ASSERT_FALSE(made.isEmpty());
    QFile backupFile(QDir(backupFolder()).filePath(made.first()));
    ASSERT_TRUE(backupFile.open(QIODevice::ReadOnly));
    const QByteArray backup = backupFile.readAll();
    const QString zeros = QDir(home()).filePath(QStringLiteral("Zeros.tikbak"));
    const QString trailing = QDir(home()).filePath(QStringLiteral("Trailing.tikbak"));
    const QString large = QDir(home()).filePath(QStringLiteral("Large.tikbak"));
    ASSERT_TRUE(writeWithZerosAfter(zeros, {}, qint64(2) << 30));
    ASSERT_TRUE(writeWithZerosAfter(trailing, backup, qint64(2) << 30));
    ASSERT_TRUE(tikora::test::writeWithLargeDataBeforeTable(large, backup, qint64(3) << 30));
    const auto chooseForRestore = [&](const QString &file) {
        return tray.clickMenuItem(QStringLiteral("Restore Backup…"))
                && tray.windowShows(QStringLiteral("Restore Backup"))
                && tray.chooseInFileDialog(QStringLiteral("Restore Backup"), file);
    };

    const struct
    {
        const char *what;
        QString file;
        const char *why;
    } refused[] = {
            {"2 GB of zeros", zeros, "neither a binary nor an XML property list"},
            {"a backup with 2 GB of zeros after it", trailing, "invalid offset or reference sizes"},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(chooseForRestore(r.file)) << tray.shownWindows() << app->log.constData();
        // The reason comes where the question came before: no question is waited for.
        ASSERT_TRUE(app->says(r.why)) << app->log.constData();
        EXPECT_FALSE(tray.windowShown(QStringLiteral("Backup")));
        ASSERT_TRUE(tray.answerQuestion({QStringLiteral("Return")})) << tray.shownWindows();
    }

    {
        SCOPED_TRACE("Escape during the check");
        ASSERT_TRUE(chooseForRestore(large)) << tray.shownWindows() << app->log.constData();
        ASSERT_TRUE(tray.windowShows(QStringLiteral("Backup")))
                << tray.shownWindows() << app->log.constData();
        // Pressed again while the window stays: a busy X server may give the window the focus
        // only after the first key.
        for (int attempt = 0; attempt < 5 && tray.windowShown(QStringLiteral("Backup"));
             ++attempt) {
            tray.pressIn(TrayHost::titled(QStringLiteral("Backup")), {QStringLiteral("Escape")});
            waitFor([&] { return !tray.windowShown(QStringLiteral("Backup")); }, 10000);
        }
        // A check done before the key came has put the question up, whose Escape cancels too.
        ASSERT_TRUE(waitFor(
                [&] {
                    if (tray.alertShown())
                        tray.answerQuestion({QStringLiteral("Escape")});
                    return !tray.windowShown(QStringLiteral("Backup")) && !tray.alertShown();
                },
                30000))
                << tray.shownWindows() << app->log.constData();
        EXPECT_TRUE(app->isRunning());
        EXPECT_FALSE(app->log.contains("restore written")) << app->log.constData();
    }
    app->process->terminate();
    ASSERT_TRUE(app->ends()) << app->log.constData();

    for (const int signalCount : {1, 2}) {
        SCOPED_TRACE(signalCount == 1 ? "SIGTERM during the check"
                                      : "two SIGTERMs during the check");
        app = launch();
        ASSERT_NE(app, nullptr);
        const QString idle = tray.label();
        ASSERT_TRUE(tray.clickMenuItem(QStringLiteral("Start Timer")));
        ASSERT_TRUE(waitFor([&] { return tray.label() != idle; }, 30000)) << app->log.constData();
        ASSERT_TRUE(chooseForRestore(large)) << tray.shownWindows() << app->log.constData();
        ASSERT_TRUE(tray.windowShows(QStringLiteral("Backup")))
                << tray.shownWindows() << app->log.constData();
        for (int i = 0; i < signalCount; ++i)
            ::kill(pid_t(app->process->processId()), SIGTERM);
        ASSERT_TRUE(app->ends()) << "still checking\n" << app->log.constData();
        // A second signal that comes once the program has let its signals go ends it by itself,
        // all done.
        if (app->process->exitStatus() == QProcess::NormalExit) {
            EXPECT_EQ(app->process->exitCode(), 0) << app->log.constData();
        }
        EXPECT_TRUE(app->log.contains(
                "the quit waits for the job that runs: A backup is being restored"))
                << app->log.constData();
        EXPECT_TRUE(app->log.contains("paused the running session")) << app->log.constData();
        EXPECT_FALSE(app->log.contains("restore written")) << app->log.constData();
        // "Kept", then each launch's session, saved with its end.
        const QStringList rows = written().storeRows;
        ASSERT_EQ(rows.size(), 1 + signalCount) << rows.join(u'\n').toStdString();
        EXPECT_TRUE(rows.first().startsWith(QStringLiteral("Kept ")));
        EXPECT_FALSE(rows.last().endsWith(u' ')) << rows.last().toStdString();
    }
}

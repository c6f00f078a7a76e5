// The tray's Start while a merging import writes its rows: the real Tikora on a private bus, an
// X server of its own with openbox and a fresh profile, the import run from the tray's menu and
// its window answered with clicks from the X server. The start waits for the rows and is done
// once they are saved, beginning when it was asked for; two signals meanwhile end the program
// before the rows are saved, and the start is not done after that.
#include "AppSession.h"
#include "TrayHost.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tikora::test;

namespace {

// A click at a place of the window titled `title`, from its right and bottom edges.
bool clickFromBottomRight(TrayHost &tray, const QString &title, QPoint fromBottomRight)
{
    const QRect window = tray.windowGeometry(TrayHost::titled(title));
    return window.isValid()
            && tray.click(
                    {window.right() - fromBottomRight.x(), window.bottom() - fromBottomRight.y()});
}

// Starts the merging import of `rows` sessions from the tray and waits until its rows are being
// written.
void startMerge(AppSession &session, TrayHost &tray, AppSession::Program &app, int rows)
{
    const QString csv = QDir(session.dataHome()).filePath(QStringLiteral("sessions.csv"));
    {
        QByteArray bytes = "unix_begin;unix_end;task\n";
        for (int r = 0; r < rows; ++r)
            bytes += QByteArray::number(1000000 + r * 100) + ';'
                    + QByteArray::number(1000050 + r * 100) + ";Bulk\n";
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    // The fresh profile's first backup, which the launch writes, comes first: an import asked for
    // while a backup is written is refused with a message.
    ASSERT_TRUE(app.says("backup written", 60000)) << app.log.constData();
    ASSERT_TRUE(tray.clickMenuItem(QStringLiteral("Import CSV…")));
    ASSERT_TRUE(tray.windowShows(QStringLiteral("Import"))) << tray.shownWindows();
    ASSERT_TRUE(tray.chooseInFileDialog(QStringLiteral("Import"), csv)) << tray.shownWindows();
    ASSERT_TRUE(tray.windowShows(QStringLiteral("Import CSV"), 120000))
            << tray.shownWindows() << "\n"
            << (app.says("", 0), app.log.constData());
    // The header row is not a session: Exclude Invalid Rows, then Import.
    ASSERT_TRUE(clickFromBottomRight(tray, QStringLiteral("Import CSV"), {107, 68}));
    waitFor([] { return false; }, 700);
    ASSERT_TRUE(clickFromBottomRight(tray, QStringLiteral("Import CSV"), {63, 29}));
    ASSERT_TRUE(app.says("rows are merged: starts wait", 120000)) << app.log.constData();
}

// Tikora launched with a panel of its own, a merging import of 1,000 rows begun from its tray. Its
// rows are being written until the test lets them go: the first write of the store's log on the
// worker waits (application/heldwrite/), as on a slow disk, so that whatever the test does
// meanwhile, however long it takes on a loaded machine, meets the write in progress.
class StartDuringImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.failure().isEmpty()) << session.failure().toStdString();
        heldWrite = QDir(session.dataHome()).filePath(QStringLiteral("held-write"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(heldWrite).constData(), 0600), 0);
        QProcessEnvironment environment = session.environment();
        environment.insert(QStringLiteral("LD_PRELOAD"),
                           QStringLiteral(TIKORA_HELD_LOG_WRITE_PATH));
        environment.insert(QStringLiteral("TIKORA_TEST_HELD_LOG_WRITE"), heldWrite);
        // The preloaded library comes before the sanitizers' runtime, which need not be first.
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS"))
                                   + QStringLiteral(":verify_asan_link_order=0"));
        app = tray.launch({}, environment);
        ASSERT_NE(app, nullptr);
        startMerge(session, tray, *app, 1000);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(app->says("held log write", 120000)) << app->log.constData();
    }

    // A test that stopped early lets the write go as well, so that the program can end.
    void TearDown() override
    {
        if (heldWrite.isEmpty())
            return;
        const int pipe = ::open(QFile::encodeName(heldWrite).constData(),
                                O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (pipe >= 0)
            ::close(pipe);
    }

    // Lets the held write go on: the rows are written.
    void letTheRowsBeWritten()
    {
        // The pipe opens for writing once the held write has opened it for reading.
        int pipe = -1;
        ASSERT_TRUE(waitFor(
                [&] {
                    pipe = ::open(QFile::encodeName(heldWrite).constData(),
                                  O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    return pipe >= 0;
                },
                30000))
                << "the held write does not wait on its pipe";
        ::close(pipe);
    }

    // The sessions in the store without an end.
    int runningSessionsStored() const
    {
        SQLite::Database db(QFile::encodeName(session.storePath()).toStdString(),
                            SQLite::OPEN_READONLY);
        return db.execAndGet("SELECT count(*) FROM Session WHERE \"end\" IS NULL").getInt();
    }

    AppSession session;
    TrayHost tray{session};
    std::unique_ptr<AppSession::Program> app;
    QString heldWrite; // the named pipe the held write waits on
};

} // namespace

TEST_F(StartDuringImportTest, TheTraysStartWaitsForTheMergedRowsAndIsDoneAfterThem)
{
    const double askedAt = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    ASSERT_TRUE(tray.clickMenuItem(QStringLiteral("Start Timer")));
    ASSERT_TRUE(app->says("the start waits until the import's rows are saved", 30000))
            << "the start did not wait for the rows\n"
            << app->log.constData();
    letTheRowsBeWritten();
    // "Import succeeded!" once the rows are saved.
    ASSERT_TRUE(waitFor([&] { return tray.alertShown(); }, 120000)) << tray.shownWindows();
    const double importedAt = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    EXPECT_TRUE(tray.answerQuestion({QStringLiteral("Return")})) << tray.shownWindows();

    // The start is in the store: one session without an end, begun when it was asked for.
    std::optional<double> begin;
    ASSERT_TRUE(waitFor(
            [&] {
                SQLite::Database db(QFile::encodeName(session.storePath()).toStdString(),
                                    SQLite::OPEN_READONLY);
                SQLite::Statement query(db, "SELECT \"begin\" FROM Session WHERE \"end\" IS NULL");
                if (query.executeStep())
                    begin = query.getColumn(0).getDouble();
                return begin.has_value();
            },
            30000))
            << "no running session in the store\n"
            << app->log.constData();
    std::fprintf(stderr, "asked at %.3f, began %.3f, import saved by %.3f\n", askedAt, *begin,
                 importedAt);
    EXPECT_LE(*begin, importedAt - 0.001);
    EXPECT_GE(*begin, askedAt - 1.0);
}

// While the start waits it shows as the start it will be: the tray's menu offers Pause, not Start.
// The second press of the toggle (a middle click on the item) is that Pause: it takes the start
// back, and once the rows are saved nothing runs.
TEST_F(StartDuringImportTest, AWaitingStartOffersPauseAndTheSecondPressTakesItBack)
{
    ASSERT_TRUE(tray.middleClick());
    ASSERT_TRUE(app->says("the start waits until the import's rows are saved", 30000))
            << app->log.constData();
    EXPECT_TRUE(waitFor([&] {
        return tray.menuItemEnabled(QStringLiteral("Pause Timer"))
                && !tray.menuItemEnabled(QStringLiteral("Start Timer"));
    })) << "the menu does not offer Pause for the start that waits";
    app->says("", 0);
    ASSERT_FALSE(app->log.contains("the start that waited is done"))
            << "the menu offered Pause only once the rows were saved and the start was done\n"
            << app->log.constData();
    ASSERT_TRUE(tray.middleClick());
    ASSERT_TRUE(app->says("a pause drops the start that waited", 30000)) << app->log.constData();
    EXPECT_TRUE(waitFor([&] {
        return tray.menuItemEnabled(QStringLiteral("Start Timer"))
                && !tray.menuItemEnabled(QStringLiteral("Pause Timer"));
    })) << "the menu still offers Pause";

    letTheRowsBeWritten();
    ASSERT_TRUE(waitFor([&] { return tray.alertShown(); }, 120000)) << tray.shownWindows();
    EXPECT_TRUE(tray.answerQuestion({QStringLiteral("Return")})) << tray.shownWindows();
    app->says("", 0);
    EXPECT_FALSE(app->log.contains("the start that waited is not done"));
    EXPECT_EQ(runningSessionsStored(), 0) << "the start that was taken back was done\n"
                                          << app->log.constData();
}

// Two signals while the start waits: the second ends the program while the rows are still being
// written, before anything more is saved. The rows are written after that, and the start that
// waited for them is not done: no session runs in the store, for the next launch to end at a mark
// it never had.
TEST_F(StartDuringImportTest, TwoSignalsWhileTheTraysStartWaitsDropIt)
{
    ASSERT_TRUE(tray.clickMenuItem(QStringLiteral("Start Timer")));
    ASSERT_TRUE(app->says("the start waits until the import's rows are saved", 30000))
            << app->log.constData();
    const qint64 pid = app->process->processId();
    ::kill(pid_t(pid), SIGTERM);
    ASSERT_TRUE(app->says("the quit waits for the job that runs", 30000)) << app->log.constData();
    ::kill(pid_t(pid), SIGTERM);
    ASSERT_TRUE(app->says("a job was still deciding", 30000))
            << "the rows were written before the second signal came\n"
            << app->log.constData();
    letTheRowsBeWritten();
    ASSERT_TRUE(app->ends(120000)) << app->log.constData();

    EXPECT_EQ(runningSessionsStored(), 0) << "a session begun after the end runs in the store\n"
                                          << app->log.constData();
}

/*
 * Checks the CSV export from the exact bytes of a row up to a click on the export button of the
 * reports window. Tests of the row format hand sessions straight to the exporter and read a memory
 * buffer. The others save sessions through the fixture, answer the save panel by a hook or a
 * driven dialog, run the export, and then compare the file, the recorded alerts and what else lies
 * in the folder. The hook's answer has to be set before the export, since an unset one counts as
 * cancelling.
 */
#include "BackupFixture.h"

#include "engine/exchange/CSVExporter.h"
#include "exchange/ImportProgressWindow.h"
#include "model/Folder.h"
#include "model/Session.h"
#include "model/Task.h"
#include "reports/ReportsWindowController.h"
#include "support/FullDisk.h"
#include "support/ScopedHook.h"
#include "support/TestEnvironment.h"
#include "ui/LumoFlatButton.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <future>

#include <sys/resource.h>

using platform::Date;
using tikora::test::BackupFixture;
using tikora::test::FullDisk;
using tikora::test::ScopedEnvironment;
using tikora::test::ScopedHook;

namespace {

class CsvExportTest : public BackupFixture
{
protected:
    void TearDown() override
    {
        // Members of this class are destroyed only after TearDown, so the window is released by
        // hand, ahead of the fixture's own teardown.
        window.reset();
        BackupFixture::TearDown();
    }

    // Without an end the session is running: neither its end nor its original end is set. With
    // one, both get the same value, and a test that wants them to differ overrides the original
    // end afterwards. The task may be null.
    Session *makeSession(Task *task, double begin, std::optional<double> end)
    {
        auto *session = context().insert<Session>();
        session->setBegin(Date(begin));
        if (end) {
            session->setEnd(Date(*end));
            session->setOriginalEnd(Date(*end));
        }
        session->setTask(task);
        return session;
    }

    // Skips the save panel and the disk. Running sessions are counted up to now. EXPECT_EQ is
    // needed here because ASSERT_EQ cannot be used in a function that returns a value.
    static QByteArray written(const std::vector<Session *> &sessions, Date now)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        CSVExporter exporter;
        EXPECT_EQ(exporter.write(sessions, buffer, now), CSVExporter::WriteResult::written);
        return buffer.data();
    }

    // The marker keeps a file that is absent or cannot be opened apart from an empty one.
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // The environment is German, yet the expected rows keep a decimal point, as in 1.50, and
    // English words such as Running.
    ScopedEnvironment language{"LC_ALL", "de_DE.UTF-8"};
    QTemporaryDir out;
    std::optional<QString> panelAnswer;
    QStringList proposedNames;
    // Declared after the two members its lambda uses: members are destroyed in reverse order, so
    // the hook goes before them.
    const ScopedHook<BaseExporter::SavePanel> panel{
            &BaseExporter::setSavePanel,
            [this](QObject *, const QString &proposed, const QString &type) {
                proposedNames << proposed + QLatin1Char('|') + type;
                return panelAnswer;
            }};
    std::unique_ptr<ReportsWindowController> window;
};

// Ends without a line break, which tests add where they need it. The OwnExport case of the
// recogniser's tests lists the same fifteen names in the same order, so a changed column has to be
// changed there too.
const QByteArray headerLine = "unix_begin;unix_end;date;begin;end;folder;task;duration;"
                              "duration_decimal;rounding_to;rounding_method;original_end;notes;"
                              "rate;sum";

TEST_F(CsvExportTest, WritesTheHeaderAndOneRowPerSessionWithItsValues)
{
    Folder *clients = makeFolder("Clients");
    Folder *acme = makeFolder("Acme", clients);
    Task *design = makeTask("Design; \"v2\"", acme);
    Task *solo = makeTask("Solo");

    // 1 h 30 min at rate 40, begun at x.5 s, rounded up: its original end lies 100 s earlier.
    const double begin = 1700000000.5; // 14 November 2023 22:13:20.5 UTC
    // The half second rounds up in the Unix columns: 1700000000.5 becomes 1700000001, and the end
    // 1700005401. The clock columns cut the seconds off instead, so the original end at 23:41:40.5
    // reads 23:41.
    Session *billed = makeSession(design, begin, begin + 5400);
    billed->setOriginalEnd(Date(begin + 5300));
    billed->setHourlyRate(40.0F);
    billed->setRoundingTo(300);
    billed->setRoundingMethod(1);
    billed->setNotes(QStringLiteral("first line\nsecond \"quoted\"; line"));
    // 25 hours of a root-level task, no rate.
    Session *long25 = makeSession(solo, 1700100000, 1700100000 + 25 * 3600);
    // Running: begun an hour before now.
    Session *running = makeSession(solo, start - 3600, std::nullopt);
    // Without a task.
    Session *orphan = makeSession(nullptr, 1700200000, 1700200060);
    orphan->setHourlyRate(12.0F);
    orphan->setRoundingMethod(2);
    save();

    // One header, four rows and the extra piece from the note make six. A line break after the
    // last row would add a seventh, empty one.
    const QList<QByteArray> lines
            = written({billed, long25, running, orphan}, Date(start)).split('\n');
    // The note's line break stays inside its quoted field, so it splits here too.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], headerLine);
    EXPECT_EQ(lines[1] + '\n' + lines[2],
              "1700000001;1700005401;2023-11-14;22:13;23:43;\"Clients / Acme\";"
              "\"Design; \"\"v2\"\"\";01:30:00;1.50;300;up;23:41;\"first line\nsecond "
              "\"\"quoted\"\"; line\";40.00;60.00");
    // Hours run past 24 instead of wrapping. The end column says only 03:00; that this is the next
    // day shows in unix_end and the duration.
    EXPECT_EQ(lines[3],
              "1700100000;1700190000;2023-11-16;02:00;03:00;\"\";\"Solo\";25:00:00;"
              "25.00;0;nearest;03:00;\"\";0.00;0.00");
    EXPECT_EQ(lines[4],
              "1709640000;0;2024-03-05;12:00;Running;\"\";\"Solo\";01:00:00;1.00;0;"
              "nearest;Running;\"\";0.00;0.00");
    // The sum comes from the exact duration, not from the rounded column: 60 s at 12 an hour is
    // 0.20, while 0.02 times 12 would give 0.24.
    EXPECT_EQ(lines[5],
              "1700200000;1700200060;2023-11-17;05:46;05:47;\"\";\"\";00:01:00;0.02;"
              "0;down;05:47;\"\";12.00;0.20");
}

// The 59 s case proves that seconds count: at 3600 an hour each is worth 1, so cutting to whole
// minutes would give 0.00. In the next case 10861 s at 10 an hour is 30.169, written as 30.17.
TEST_F(CsvExportTest, SumCountsHoursMinutesAndSecondsAtTheRate)
{
    Task *task = makeTask("T");
    struct Case
    {
        double seconds;
        float rate;
        const char *sum;
    } const cases[] = {
            {5400, 40.0F, "60.00"}, {59, 3600.0F, "59.00"}, {3600 * 3 + 61, 10.0F, "30.17"},
            {1800, 0.5F, "0.25"},   {0, 99.0F, "0.00"},
    };
    for (const Case &c : cases) {
        Session *session = makeSession(task, 1700000000, 1700000000 + c.seconds);
        session->setHourlyRate(c.rate);
        const QByteArray row = written({session}, Date(start)).split('\n').value(1);
        // The semicolon ties the comparison to the whole last field, so 160.00 cannot pass for
        // 60.00.
        EXPECT_TRUE(row.endsWith(QByteArray(";") + c.sum)) << c.seconds << " " << row.data();
    }
}

TEST_F(CsvExportTest, ExportOfAScopeWritesTheChosenFileWithoutBomOrTrailingBreak)
{
    Task *task = makeTask("Write");
    makeSession(task, start - 7200, start - 3600);
    save();
    const QString path = out.filePath(QStringLiteral("report")); // the extension is added
    panelAnswer = path;

    CSVExporter exporter;
    exporter.exportSessions(nullptr);

    // The name carries the time in start, 13:00:00, with dots for the colons. It has no extension;
    // the hook adds the type after the bar.
    ASSERT_EQ(proposedNames, QStringList{QStringLiteral("Tikora Export 2024-03-05 13.00.00|csv")});
    const QByteArray bytes = read(path + QStringLiteral(".csv"));
    EXPECT_TRUE(bytes.startsWith(headerLine + '\n')) << bytes.left(20).toHex().data();
    EXPECT_FALSE(bytes.endsWith('\n'));
    EXPECT_EQ(bytes.count('\n'), 1);
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(CsvExportTest, NothingToExportCancelAndUnwritableFileEachEndTheExport)
{
    // A scope without sessions: the alert, and no save panel.
    CSVExporter exporter;
    exporter.exportSessions(nullptr);
    EXPECT_EQ(alerts, QStringList{QStringLiteral("There is no data to export")});
    EXPECT_TRUE(proposedNames.isEmpty());

    makeSession(makeTask("T"), start - 60, start);
    save();
    // Cancelled: nothing written, nothing said.
    alerts.clear();
    exporter.exportSessions(nullptr);
    EXPECT_EQ(proposedNames.size(), 1);
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_TRUE(QDir(out.path()).isEmpty());

    // A file in a folder that does not exist.
    panelAnswer = out.filePath(QStringLiteral("missing/report.csv"));
    exporter.exportSessions(nullptr);
    EXPECT_EQ(alerts, QStringList{QStringLiteral("CSV Export failed")});

    // An existing file is overwritten.
    const QString path = out.filePath(QStringLiteral("old.csv"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Longer than the new export, so a tail of the old content would show as a run of x if the
    // file were not cut.
    old.write(QByteArray(4096, 'x'));
    old.close();
    panelAnswer = path;
    exporter.exportSessions(nullptr);
    EXPECT_FALSE(read(path).contains("xxxx"));
    EXPECT_TRUE(read(path).startsWith("unix_begin;"));
}

// The disk fills up while an export replaces an older file: the export fails, and the older file
// is still whole. (A file-size limit stands in for the full disk: writes past it fail.)
TEST_F(CsvExportTest, AFailedExportLeavesTheFileItWouldReplace)
{
    Task *task = makeTask("T");
    // Each row takes more than 32 bytes, so 400 of them pass the 8192-byte limit set below, while
    // the 1050-byte older file stays under it.
    for (int i = 0; i < 400; ++i)
        makeSession(task, start - 7200 * (i + 1), start - 7200 * (i + 1) + 60);
    save();
    const QString path = out.filePath(QStringLiteral("old.csv"));
    const QByteArray older = "unix_begin;earlier export\n" + QByteArray(1024, 'x');
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(older);
    }
    panelAnswer = path;
    rlimit previousLimit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it leaves
    // the write to fail with an error that the export can report.
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previousLimit;
    // Only the soft limit is lowered, since a process without privileges could not raise a lowered
    // hard limit again.
    limit.rlim_cur = 8192;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    CSVExporter exporter;
    exporter.exportSessions(nullptr);
    ::setrlimit(RLIMIT_FSIZE, &previousLimit);
    std::signal(SIGXFSZ, previousSignal);

    EXPECT_EQ(alerts, QStringList{QStringLiteral("CSV Export failed")});
    EXPECT_EQ(read(path), older);
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.csv")});
}

// On a full disk the export says so, and the file it would replace stays whole: a small export
// is refused only when its buffered bytes meet the disk, a large one while it is written.
TEST_F(CsvExportTest, AFullDiskIsNamedAndTheFileItWouldReplaceStays)
{
    FullDisk disk;
    ASSERT_TRUE(disk.failure().isEmpty()) << disk.failure().toStdString();
    const QString path = disk.filePath(QStringLiteral("old.csv"));
    const QByteArray older = "unix_begin;earlier export\n";
    disk.makeRoom();
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(older);
    }
    disk.fill();
    ASSERT_TRUE(disk.failure().isEmpty()) << disk.failure().toStdString();
    panelAnswer = path;
    Task *task = makeTask("T");
    // Carried over between the rounds: the first makes one session, the second adds 399 to reach
    // 400.
    int made = 0;
    for (const int sessions : {1, 400}) {
        SCOPED_TRACE(sessions);
        for (; made < sessions; ++made)
            makeSession(task, start - 7200 * (made + 1), start - 7200 * (made + 1) + 60);
        save();
        alerts.clear();
        alertDetails.clear();
        CSVExporter exporter;
        exporter.exportSessions(nullptr);
        EXPECT_EQ(alerts, QStringList{QStringLiteral("CSV Export failed")});
        EXPECT_EQ(alertDetails,
                  QStringList{QStringLiteral("Tikora cannot write the file. The disk is full.")});
        EXPECT_EQ(read(path), older);
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files),
                  (QStringList{QStringLiteral("old.csv")}));
    }
}

// The export's dialog asks about the file it will write: a typed "report.old" is written as
// "report.old.csv", so that is the file it may replace.
TEST_F(CsvExportTest, TheSaveDialogAsksAboutTheFileThatWillBeWritten)
{
    makeSession(makeTask("T"), start - 60, start);
    save();
    const QString path = out.filePath(QStringLiteral("report.old.csv"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older");
    }
    const ScopedHook realDialog(&BaseExporter::setSavePanel, {});
    // The order matters: the first button keeps the older file, the second replaces it. Reversed,
    // the keeping round would start with an exported file and fail the content check below.
    for (const int answer : {Alert::firstButtonReturn, Alert::firstButtonReturn + 1}) {
        SCOPED_TRACE(answer);
        alerts.clear();
        alertAnswer = answer;
        const auto driver = typeIntoNextSaveDialog(out.filePath(QStringLiteral("report.old")), 1);
        CSVExporter exporter;
        exporter.exportSessions(nullptr);
        EXPECT_EQ(alerts,
                  QStringList{QStringLiteral(
                          "“report.old.csv” already exists. Do you want to replace it?")});
        EXPECT_EQ(read(path).startsWith("unix_begin;"), answer != Alert::firstButtonReturn);
    }
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files),
              QStringList{QStringLiteral("report.old.csv")});
}

TEST_F(CsvExportTest, ReportsWindowExportButtonWritesTheSessionsOfItsScope)
{
    Task *task = makeTask("Shown");
    makeSession(task, start - 600, start - 300);                    // this week
    makeSession(task, start - 40 * 86400, start - 40 * 86400 + 60); // outside it
    save();
    window = std::make_unique<ReportsWindowController>();
    window->showWindow();
    LumoFlatButton *button = window->exportButton();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    const QString path = out.filePath(QStringLiteral("week.csv"));
    panelAnswer = path;

    QTest::mouseClick(button, Qt::LeftButton);

    const QList<QByteArray> lines = read(path).split('\n');
    // The header and one row: the session from 40 days ago is left out, so the button exports the
    // window's scope and not all that is stored.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].contains("\"Shown\"")) << lines[1].data();
}

// The export's rows are formatted and written on a worker behind a progress window: the main
// thread goes on handling events meanwhile (here one that was queued once the window showed; the
// worker waits for it), and Cancel there leaves the file the export would replace as it was.
TEST_F(CsvExportTest, ExportRunsBehindAProgressWindowAndItsCancelKeepsTheOlderFile)
{
    Task *task = makeTask("Kept");
    // Ten-minute sessions back to back, the oldest beginning 8.5 hours before start, at 04:30 the
    // same day, so all 50 fall into the window's week.
    for (int i = 0; i < 50; ++i)
        makeSession(task, start - 600.0 * (i + 2), start - 600.0 * (i + 1));
    save();
    const QString path = out.filePath(QStringLiteral("older.csv"));
    const QByteArray older = "an older export";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(older);
    }
    panelAnswer = path;
    window = std::make_unique<ReportsWindowController>();
    window->showWindow();

    std::promise<void> answered;
    std::shared_future<void> released = answered.get_future().share();
    QString title;
    QString text;
    bool wasModal = false;
    {
        // The worker is held here until the promise is set, so it cannot finish before Cancel is
        // clicked. The lambda keeps its own copy of the shared future.
        const ScopedHook heldWorker(CSVExporter::onWorkerStarted(),
                                    [released] { released.wait(); });
        const ScopedHook cancel(ImportProgressWindow::onShown(), [&](ImportProgressWindow &shown) {
            title = shown.windowTitle();
            text = shown.text();
            wasModal = shown.windowModality() == Qt::ApplicationModal;
            // Queued, so the click runs from the event loop after this hook has returned. If the
            // main thread handled no events during the export, the promise would stay unset and
            // the worker would go on waiting.
            QMetaObject::invokeMethod(
                    &shown,
                    [&shown, &answered] {
                        QTest::mouseClick(shown.cancelButton(), Qt::LeftButton);
                        answered.set_value();
                    },
                    Qt::QueuedConnection);
        });
        // Both hooks end with this block. Left in place, they would set the promise a second time
        // during the later export, which throws.
        QTest::mouseClick(window->exportButton(), Qt::LeftButton);
    }

    EXPECT_EQ(title, QStringLiteral("Export"));
    EXPECT_EQ(text, QStringLiteral("Exporting 50 sessions…"));
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(released.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(read(path), older);
    // Hidden files are listed as well, so a leftover temporary file with a dotted name would show.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("older.csv")});
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u',').toStdString();

    // Not cancelled, the same export replaces it.
    QTest::mouseClick(window->exportButton(), Qt::LeftButton);
    const QList<QByteArray> lines = read(path).split('\n');
    EXPECT_EQ(lines.size(), 51);
    EXPECT_EQ(lines.value(0), headerLine);
}

} // namespace

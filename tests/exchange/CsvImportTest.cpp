// The CSV import: converting rows into value-object trees, the import window's checks, hostile
// files, a round trip through the export, and a refused save.
#include "BackupFixture.h"

#include "engine/exchange/CSVExporter.h"
#include "engine/exchange/CSVImporter.h"
#include "engine/exchange/ExchangeGuard.h"
#include "exchange/CSVImportViewController.h"
#include "exchange/ImportProgressWindow.h"
#include "model/Folder.h"
#include "model/FolderVO.h"
#include "model/Session.h"
#include "model/Task.h"
#include "model/TaskVO.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "platform/store/FailingVfs.h"
#include "support/ScopedHook.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using platform::Date;
using tikora::test::BackupFixture;
using tikora::test::ScopedEnvironment;
using tikora::test::ScopedHook;
using T = DataMappingType;

namespace {

QStringList strings(const std::vector<const char *> &texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}

class CsvImportTest : public BackupFixture
{
protected:
    void TearDown() override
    {
        importer.reset();
        BackupFixture::TearDown();
    }

    QString writeFile(const QByteArray &bytes, const char *name = "in.csv")
    {
        const QString path = out.filePath(QString::fromUtf8(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    CSVImportViewController &open(const QByteArray &bytes)
    {
        importer->importFile(writeFile(bytes));
        CSVImportViewController *controller
                = static_cast<CSVImportViewController *>(importer->viewController());
        EXPECT_NE(controller, nullptr);
        return *controller;
    }

    // "Folder/Sub > Task: n sessions" for every task of the import's trees.
    static void describe(const NodeVO &node, const QString &path, QStringList &out)
    {
        if (const auto *folder = dynamic_cast<const FolderVO *>(&node)) {
            for (const auto &child : folder->children)
                describe(*child, path + folder->name + QLatin1Char('/'), out);
        } else if (const auto *task = dynamic_cast<const TaskVO *>(&node)) {
            out << QStringLiteral("%1> %2: %3").arg(path, task->name).arg(task->sessions.size());
        }
    }
    QStringList importedTrees() const
    {
        QStringList out;
        for (const auto &node : importer->nodes)
            describe(*node, QString(), out);
        return out;
    }

    static bool isOn(LumoFlatButton *tag) { return tag->state() == LumoFlatButton::StateValue::on; }

    // The colour rotation's position as the settings keep it.
    static qint64 colorRotation()
    {
        return platform::UserDefaults::standard().integerForKey(
                QStringLiteral("RVColorSetManager.initiationCounter"));
    }

    ScopedEnvironment language{"LC_ALL", "en_US.UTF-8"};
    QTemporaryDir out;
    std::unique_ptr<CSVImporter> importer = std::make_unique<CSVImporter>();
};

TEST_F(CsvImportTest, ConvertsRowsIntoSessionsOfTasksUnderTheirFolderPaths)
{
    const QList<T> oneFolder{T::beginTimestamp, T::endTimestamp, T::folder, T::task, T::rate};
    const QList<T> twoFolders{T::beginTimestamp, T::endTimestamp, T::folder, T::folder, T::task};
    struct Row
    {
        QList<T> mapping;
        std::vector<const char *> cells;
    } const rows[] = {
            {oneFolder, {"100", "200", "Clients/ /Acme//", "Design", "12.5"}},
            {oneFolder, {"300", "400", " Clients / Acme ", "Design", "0"}},
            {oneFolder, {"500", "600", "Other", "Design", "abc"}},
            {oneFolder, {"700", "800", "", "Root task", ""}},
            {twoFolders, {"900", "1000", "A/B", "C", "Deep"}},
    };
    for (const Row &row : rows)
        EXPECT_FALSE(importer->importRow(strings(row.cells), row.mapping));
    EXPECT_EQ(importedTrees(),
              strings({"Clients/Acme/> Design: 2", "Other/> Design: 1", "> Root task: 1",
                       "A/B/C/> Deep: 1"}));

    const auto &acme
            = dynamic_cast<FolderVO &>(*dynamic_cast<FolderVO &>(*importer->nodes[0]).children[0]);
    const auto &design = dynamic_cast<TaskVO &>(*acme.children[0]);
    EXPECT_EQ(design.sessions[0].begin, Date(100));
    EXPECT_EQ(design.sessions[0].end, Date(200));
    EXPECT_EQ(design.sessions[0].hourlyRate, std::optional(12.5F));
    EXPECT_EQ(design.sessions[0].billableState, 3);
    EXPECT_EQ(design.sessions[1].hourlyRate, std::nullopt);
    EXPECT_EQ(design.sessions[1].billableState, 0);
    EXPECT_EQ(design.sessions[0].notes, std::nullopt); // no notes column
    // A child takes its parent's colour.
    EXPECT_EQ(acme.colorId, importer->nodes[0]->colorId);
}

TEST_F(CsvImportTest, BeginAndEndComeFromDatesTimesAndDurations)
{
    ScopedEnvironment zone{"TZ", "UTC"};
    const Date day(1614816000); // 2021-03-04 00:00 UTC
    struct Case
    {
        const char *name;
        QList<T> mapping;
        std::vector<const char *> cells;
        std::optional<Date> begin;
        std::optional<Date> end;
        std::optional<int> error;
    } const cases[] = {
            {"date and time",
             {T::beginDate, T::beginTime, T::duration, T::task},
             {"2021-03-04", "09:15", "1.5", "t"},
             day.addingTimeInterval(33300),
             day.addingTimeInterval(33300 + 5400),
             {}},
            {"date alone",
             {T::beginDate, T::endDate, T::task},
             {"2021-03-04", "2021-03-05", "t"},
             day,
             day.addingTimeInterval(86400),
             {}},
            {"end date wins over the duration",
             {T::beginDate, T::endDate, T::duration, T::task},
             {"2021-03-04", "2021-03-05", "3", "t"},
             day,
             day.addingTimeInterval(86400),
             {}},
            {"end time alone",
             {T::beginDate, T::endTime, T::task},
             {"2021-03-04", "10:00", "t"},
             day,
             {},
             1},
            {"unreadable begin",
             {T::beginDate, T::duration, T::task},
             {"soon", "x", "t"},
             {},
             {},
             0},
            {"unreadable duration",
             {T::beginTimestamp, T::duration, T::task},
             {"5", "x", "t"},
             Date(5),
             {},
             1},
            {"no task column",
             {T::beginTimestamp, T::endTimestamp, T::folder},
             {"5", "6", "F"},
             Date(5),
             Date(6),
             2},
            {"reversed rows import as they are",
             {T::beginTimestamp, T::endTimestamp, T::task},
             {"9", "1", "t"},
             Date(9),
             Date(1),
             {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList cells = strings(c.cells);
        EXPECT_EQ(importer->beginDate(cells, c.mapping), c.begin);
        if (c.begin && (!c.error || *c.error != 1)) {
            EXPECT_EQ(importer->endDate(cells, c.mapping, c.begin), c.end);
        }
        const std::optional<platform::ErrorReport> error = importer->importRow(cells, c.mapping);
        EXPECT_EQ(error ? std::optional(error->code) : std::nullopt, c.error);
        if (error) {
            EXPECT_EQ(error->domain, CSVImporter::errorDomain);
        }
    }
    // The folders of a row without a task column were added all the same.
    EXPECT_TRUE(importedTrees().contains(QStringLiteral("> t: 4")));
}

TEST_F(CsvImportTest, CellsAreCheckedByTheirColumnsMeaning)
{
    struct Case
    {
        T type;
        const char *text;
        bool valid;
    } const cases[] = {
            {T::beginTimestamp, "1700000000.5", true},
            {T::beginTimestamp, "17e2", true},
            {T::beginTimestamp, "unix_begin", false},
            {T::beginTimestamp, "", false},
            {T::endTimestamp, "nan", false},
            {T::endTimestamp, "12 ", false},
            {T::beginDate, "2021-03-04", true},
            {T::endDate, "logged", false},
            {T::duration, "1,5", true},
            {T::beginTime, "25:00", false},
            {T::isArchived, "YES", true},
            {T::isArchived, "maybe", false},
            {T::task, "", true},
            {T::rate, "lots", true},
            {T::sum, "?", true},
            {T::ignore, "", true},
            // Dates from 1970 to 9999 only, durations from 0 to a year.
            {T::beginTimestamp, "1e300", false},
            {T::beginTimestamp, "-1", false},
            {T::endTimestamp, "253402300799", true},
            {T::endTimestamp, "253402300800", false},
            {T::duration, "-1", false},
            {T::duration, "-5:00:00", false},
            {T::duration, "8784", true}, // hours
            {T::duration, "8784.01", false},
            {T::duration, "1e300", false},
            // Folder paths as deep as a backup can hold.
            {T::folder, "", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(importer->isValid(QString::fromUtf8(c.text), c.type), c.valid)
                << int(c.type) << " " << c.text;
    const QString deepest
            = QStringList(CSVImporter::deepestFolderPath, QStringLiteral("f")).join(u'/');
    EXPECT_TRUE(importer->isValid(deepest, T::folder));
    EXPECT_FALSE(importer->isValid(deepest + QStringLiteral("/g"), T::folder));
    // Several folder columns give one level each: too many of them fail the row.
    const QList<T> mapping = QList<T>{T::beginTimestamp, T::endTimestamp, T::task}
            + QList<T>(CSVImporter::deepestFolderPath + 1, T::folder);
    const QStringList row
            = QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("t")}
            + QStringList(CSVImporter::deepestFolderPath + 1, QStringLiteral("f"));
    const std::optional<platform::ErrorReport> error = importer->importRow(row, mapping);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, CSVImporter::folderTooDeep);
    EXPECT_TRUE(importer->nodes.empty());
}

TEST_F(CsvImportTest, WindowPresetsARecognisedHeaderAndCountsInvalidCells)
{
    CSVImportViewController &window
            = open("date;logged;project;client;note\n2021-03-04;1.5;Design;Acme;first\n");
    EXPECT_EQ(window.mapping(),
              (QList<T>{T::beginDate, T::duration, T::task, T::folder, T::notes}));
    EXPECT_TRUE(isOn(window.beginTagButton()));
    EXPECT_TRUE(isOn(window.endDurationTagButton()));
    EXPECT_TRUE(isOn(window.taskTagButton()));
    EXPECT_TRUE(window.isInvalid(0, 0));
    EXPECT_TRUE(window.isInvalid(1, 0));
    EXPECT_FALSE(window.isInvalid(0, 1));
    EXPECT_TRUE(window.errorContainer()->isVisibleTo(window.window()));
    EXPECT_EQ(window.errorLabel()->text(), QStringLiteral("2 invalid cells found"));
    EXPECT_FALSE(window.importButton()->isEnabled());
    EXPECT_EQ(window.tableView()->model()->headerData(2, Qt::Horizontal).toString(),
              QStringLiteral("Duration"));

    // Excluding the header row clears its marks at once; including it again checks it anew.
    window.checkboxCellDidClick(0, false);
    EXPECT_EQ(window.invalidCount(), 0);
    EXPECT_FALSE(window.errorContainer()->isVisibleTo(window.window()));
    EXPECT_TRUE(window.importButton()->isEnabled());
    window.checkboxCellDidClick(0, true);
    EXPECT_EQ(window.invalidCount(), 2);
    EXPECT_FALSE(window.importButton()->isEnabled());
}

// A column is as wide as its dates need (the narrow default cut them off), a short one keeps
// the default and a long text stops at the widest a column gets.
TEST_F(CsvImportTest, ColumnsShowWholeDatesAndStopAtTheirWidest)
{
    const QString longNote(200, u'n');
    CSVImportViewController &window = open(QStringLiteral("begin;end;task;note\n"
                                                          "2024-03-05 08:00:00 +0100;"
                                                          "2024-03-05 09:30:00 +0100;A;%1\n")
                                                   .arg(longNote)
                                                   .toUtf8());
    QTableView *table = window.tableView();
    const QFontMetrics metrics(table->font());
    const QString date = table->model()->index(1, 1).data().toString();
    ASSERT_EQ(date, QStringLiteral("2024-03-05 08:00:00 +0100"));
    EXPECT_GE(table->columnWidth(1), metrics.horizontalAdvance(date) + 12) << "a whole date";
    EXPECT_GE(table->columnWidth(2), metrics.horizontalAdvance(date) + 12);
    EXPECT_EQ(table->columnWidth(3), CSVImportViewController::columnWidth) << "a short one";
    EXPECT_EQ(table->columnWidth(4), CSVImportViewController::maximumColumnWidth);
}

TEST_F(CsvImportTest, WindowMappingMenuDelimiterAndExclusions)
{
    CSVImportViewController &window = open("a;b;c;d\n9;5;x;maybe\n1;2;y;no\nshort\n");
    // Unrecognised: every column ignored, grey tags, no message, Import disabled.
    EXPECT_EQ(window.mapping(), QList<T>(4, T::ignore));
    EXPECT_FALSE(isOn(window.beginTagButton()) || isOn(window.endDurationTagButton())
                 || isOn(window.taskTagButton()));
    EXPECT_FALSE(window.errorContainer()->isVisibleTo(window.window()));
    EXPECT_FALSE(window.importButton()->isEnabled());
    // A short row shows empty cells.
    EXPECT_EQ(window.tableView()->model()->index(3, 2).data().toString(), QString());

    const auto choose = [&](int k, T type) {
        window.showMappingMenu(k);
        for (QAction *item : window.mappingMenu()->actions()) {
            if (!item->isSeparator() && item->data().toInt() == int(type)) {
                item->trigger();
                break;
            }
        }
        window.mappingMenu()->hide();
    };
    choose(0, T::task); // the include column's header changes nothing
    EXPECT_EQ(window.mapping(), QList<T>(4, T::ignore));

    window.checkboxCellDidClick(0, false);
    choose(1, T::beginTimestamp);
    choose(3, T::task);
    EXPECT_FALSE(isOn(window.endDurationTagButton()));
    EXPECT_FALSE(window.errorContainer()->isVisibleTo(window.window())); // nothing while missing
    // The end chosen: row 1 ends before it begins, so both its cells are marked; the short row's
    // empty cells cannot be read.
    choose(2, T::endTimestamp);
    EXPECT_TRUE(window.isInvalid(0, 1));
    EXPECT_TRUE(window.isInvalid(1, 1));
    EXPECT_FALSE(window.isInvalid(0, 2));
    EXPECT_TRUE(window.isInvalid(0, 3));
    EXPECT_EQ(window.errorLabel()->text(), QStringLiteral("4 invalid cells found"));
    window.checkboxCellDidClick(1, false);
    window.checkboxCellDidClick(3, false);
    EXPECT_EQ(window.invalidCount(), 0);
    EXPECT_TRUE(window.importButton()->isEnabled());

    // An archived flag that reads "maybe" in an included row.
    choose(4, T::isArchived);
    window.checkboxCellDidClick(1, true);
    // Row 1 is included again and checked cell by cell: its flag cannot be read.
    EXPECT_TRUE(window.isInvalid(3, 1));
    EXPECT_FALSE(window.importButton()->isEnabled());

    // Another delimiter re-reads the file and starts afresh.
    window.setDelimiterIndex(1);
    CSVImportViewController *again
            = static_cast<CSVImportViewController *>(importer->viewController());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(importer->delimeter(), QLatin1Char(','));
    EXPECT_TRUE(again->disabledRows().isEmpty());
    EXPECT_EQ(again->mapping(), QList<T>{T::ignore});
}

TEST_F(CsvImportTest, OneInvalidCellIsSaidInTheSingular)
{
    CSVImportViewController &window = open("unix_begin;unix_end;task\n1;2;t\n");
    window.checkboxCellDidClick(0, false);
    EXPECT_TRUE(window.importButton()->isEnabled());
    window.checkboxCellDidClick(0, true);
    window.checkboxCellDidClick(1, false);
    // Row 0's two timestamps are unreadable: two cells.
    EXPECT_EQ(window.errorLabel()->text(), QStringLiteral("2 invalid cells found"));
    CSVImportViewController &other = open("unix_begin;unix_end;task\n1;x;t\n");
    other.checkboxCellDidClick(0, false);
    EXPECT_EQ(other.errorLabel()->text(), QStringLiteral("One invalid cell found"));
    EXPECT_EQ(other.invalidRowsLabel()->text(), QStringLiteral("in row 2"));
    // The two labels read as one sentence: one space between them, as the font draws it.
    QWidget *shown = other.window();
    shown->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
    QApplication::processEvents();
    const QLabel *said = other.errorLabel();
    const QLabel *where = other.invalidRowsLabel();
    ASSERT_TRUE(where->isVisibleTo(shown));
    const int textEnd = said->x() + said->fontMetrics().horizontalAdvance(said->text());
    EXPECT_NEAR(where->x() - textEnd, said->fontMetrics().horizontalAdvance(QLatin1Char(' ')), 1);
    EXPECT_EQ(where->font(), said->font());
    EXPECT_EQ(other.showNextInvalidRow(), std::optional(1));
    EXPECT_EQ(other.showNextInvalidRow(), std::optional(1)); // from the top again
}

TEST_F(CsvImportTest, HostileFilesAreRefusedOrImportedWithAClearMessage)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *message; // empty: the window opens
        const char *title = "Import failed";
    } const cases[] = {
            {"quotes never closed", "a;b\n\"never closed;x\n", "line 2"},
            {"invalid utf-8", "a;b\nc;d\n\xFF\xFE", "line 3"},
            {"nul bytes", QByteArray("a;b\n\0\0\0", 7), "NUL"},
            {"a million empty lines", QByteArray(1000000, '\n'), "no rows",
             "There is nothing to import"},
            {"an empty file", QByteArray(), "no rows", "There is nothing to import"},
            {"a 10 MB field", "a\r\"" + QByteArray(10 << 20, 'x') + "\";b", "line 2"},
            {"one line of 10 million delimiters", QByteArray(10 << 20, ';'), "line 1"},
            {"a header of 100,000 columns", QByteArray("a;").repeated(100000) + "\n1;2", "line 1"},
            {"a plain header", "a;b", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        {
            const ScopedHook runner(&Alert::setRunner, [&](Alert &alert) {
                alerts << alert.messageText + QLatin1Char('|') + alert.informativeText;
                return Alert::firstButtonReturn;
            });
            importer->importFile(writeFile(c.bytes));
        }
        if (*c.message) {
            ASSERT_EQ(alerts.size(), 1);
            EXPECT_TRUE(alerts[0].startsWith(QString::fromUtf8(c.title) + QLatin1Char('|')))
                    << alerts[0].toStdString();
            EXPECT_TRUE(alerts[0].contains(QString::fromUtf8(c.message)))
                    << alerts[0].toStdString();
            EXPECT_EQ(importer->viewController(), nullptr);
            EXPECT_TRUE(importer->rows().empty());
        } else {
            EXPECT_TRUE(alerts.isEmpty()) << alerts.join(QLatin1Char('\n')).toStdString();
            EXPECT_NE(importer->viewController(), nullptr);
        }
    }

    // 1,000 columns.
    QByteArray wide;
    for (int i = 0; i < 1000; ++i)
        wide += (i ? ";" : "") + QByteArray::number(i);
    CSVImportViewController &window = open(wide + '\n' + wide);
    EXPECT_EQ(window.tableView()->model()->columnCount(), 1001);
}

TEST_F(CsvImportTest, LargeFilesShowProgressAndTheirFirstRows)
{
    QByteArray bytes = "unix_begin;unix_end;task\n";
    const int rows = 150000;
    // One bad end among the rows that are not shown (file row 120,002).
    for (int r = 0; r < rows; ++r)
        bytes += QByteArray::number(1000 + r) + ';'
                + (r == 120000 ? QByteArray("x") : QByteArray::number(1010 + r)) + ";Bulk\n";
    ASSERT_LT(bytes.size(), CSVImporter::progressFileSize); // read at once, imported in steps
    QStringList progressTexts;
    const ScopedHook progress(ImportProgressWindow::onShown(),
                              [&](ImportProgressWindow &shown) { progressTexts << shown.text(); });
    CSVImportViewController &window = open(bytes);
    EXPECT_EQ(window.tableView()->model()->rowCount(), CSVImportViewController::shownRowLimit);
    EXPECT_TRUE(window.moreRowsLabel()->isVisibleTo(window.window()));
    EXPECT_TRUE(window.moreRowsLabel()->text().contains(QStringLiteral("50001")))
            << window.moreRowsLabel()->text().toStdString();

    window.checkboxCellDidClick(0, false);
    // The bad cell cannot be seen, but the window says where it is and takes it out.
    EXPECT_FALSE(window.importButton()->isEnabled());
    EXPECT_EQ(window.errorLabel()->text(), QStringLiteral("One invalid cell found"));
    EXPECT_EQ(window.invalidRowsLabel()->text(), QStringLiteral("in row 120002"));
    EXPECT_TRUE(window.moreRowsLabel()->text().contains(QStringLiteral("120002")))
            << window.moreRowsLabel()->text().toStdString();
    EXPECT_FALSE(window.nextInvalidButton()->isVisibleTo(window.window()));
    window.excludeInvalidButton()->click();
    EXPECT_TRUE(window.disabledRows().contains(120001));
    ASSERT_TRUE(window.importButton()->isEnabled());
    window.startImport();
    EXPECT_EQ(progressTexts, QStringList{QStringLiteral("Importing 150001 rows…")});
    EXPECT_EQ(alerts, QStringList{QStringLiteral("Import succeeded!")});
    EXPECT_EQ(DataProvider::shared()->allSessions().size(), size_t(rows - 1));
}

// What Tikora exports, imported into an empty store with the header row excluded, gives the same
// folders, tasks and sessions.
TEST_F(CsvImportTest, AnExportImportsBackIntoAnEmptyStore)
{
    Folder *clients = makeFolder("Clients");
    Task *design = makeTask("Design; \"v2\"", makeFolder("Acme", clients));
    Task *solo = makeTask("Solo");
    const auto session = [&](Task *task, double begin, double end, const char *notes, float rate) {
        auto *s = context().insert<Session>();
        s->setBegin(Date(begin));
        s->setEnd(Date(end));
        s->setTask(task);
        s->setNotes(QString::fromUtf8(notes));
        if (rate > 0)
            s->setHourlyRate(rate);
        return s;
    };
    std::vector<Session *> sessions{session(design, 1700000000, 1700005400, "a;\"b\"\nc", 40),
                                    session(design, 1700010000, 1700010060, "", 0),
                                    session(solo, 1700020000, 1700110000, "x", 0)};
    save();
    const QString path = out.filePath(QStringLiteral("export.csv"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        CSVExporter exporter;
        ASSERT_EQ(exporter.write(sessions, file, now()), CSVExporter::WriteResult::written);
    }
    const auto describeStore = [] {
        QStringList out;
        for (Session *s : DataProvider::shared()->allSessions()) {
            QStringList folders;
            for (Folder *folder : s->task()->ancestors())
                folders.prepend(folder->name());
            out << QStringLiteral("%1 > %2 %3-%4 [%5] %6")
                            .arg(folders.join(QLatin1Char('/')), s->task()->name())
                            .arg(s->begin()->secondsSince1970())
                            .arg(s->end()->secondsSince1970())
                            .arg(s->notes())
                            .arg(double(s->hourlyRate().value_or(0)));
        }
        return out;
    };
    const QStringList before = describeStore();
    DataProvider::shared()->deleteAllNodes();
    ASSERT_TRUE(DataProvider::shared()->allSessions().empty());

    importer->importFile(path);
    CSVImportViewController *window
            = static_cast<CSVImportViewController *>(importer->viewController());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->invalidCount(), 2); // the header's timestamps
    window->checkboxCellDidClick(0, false);
    ASSERT_TRUE(window->importButton()->isEnabled());
    window->startImport();

    EXPECT_EQ(alerts, QStringList{QStringLiteral("Import succeeded!")});
    EXPECT_EQ(describeStore(), before);
    EXPECT_EQ(importer->viewController(), nullptr); // closed, and the importer reset
    EXPECT_TRUE(importer->rows().empty());
    // The backup of the data before the import was written first.
    EXPECT_EQ(QDir(backupFolder()).entryList({QStringLiteral("*.tikbak")}).size(), 1);
}

class CsvImportFailingSaveTest : public CsvImportTest
{
protected:
    void SetUp() override
    {
        storetest::FailingVfs::setDefault(true);
        CsvImportTest::SetUp();
    }
    void TearDown() override
    {
        storetest::FailingVfs::failWrites = false;
        CsvImportTest::TearDown();
        storetest::FailingVfs::setDefault(false);
    }
};

// The colours the import's new tasks took go back with them: the next task made gets the colour
// it would have had without the import, also after a relaunch.
TEST_F(CsvImportFailingSaveTest, ARefusedSaveLeavesTheStoreAsItWasAndTheWindowOpen)
{
    makeTask("Kept");
    save();
    const qint64 counterBefore = colorRotation();
    CSVImportViewController &window
            = open("unix_begin;unix_end;task\n1;2;New\n3;4;Newer\n5;6;Newest\n");
    window.checkboxCellDidClick(0, false);
    storetest::FailingVfs::failWrites = true;
    window.startImport();
    storetest::FailingVfs::failWrites = false;
    EXPECT_EQ(colorRotation(), counterBefore);

    EXPECT_FALSE(alerts.contains(QStringLiteral("Import succeeded!")));
    EXPECT_TRUE(alerts.contains(QStringLiteral("Import failed")));
    EXPECT_EQ(importer->viewController(), &window); // still open with its rows
    QStringList names;
    for (Node *node : DataProvider::shared()->childNodes(nullptr))
        names << node->name();
    EXPECT_EQ(names, QStringList{QStringLiteral("Kept")});
    EXPECT_TRUE(DataProvider::shared()->allSessions().empty());
    relaunch();
    EXPECT_TRUE(DataProvider::shared()->allSessions().empty());
    EXPECT_EQ(colorRotation(), counterBefore);
}

} // namespace

// Cancel in the progress window, while the file is read and while its rows are converted:
// nothing is saved, no backup is written, and the user is told.
TEST_F(CsvImportTest, CancellingWhileReadingOrImportingLeavesTheStoreAsItWas)
{
    makeTask("Existing");
    save();
    const size_t sessionsBefore = DataProvider::shared()->allSessions().size();
    QStringList progressTexts;
    std::optional<ScopedHook<std::function<void(ImportProgressWindow &)>>> cancelling(
            std::in_place, ImportProgressWindow::onShown(), [&](ImportProgressWindow &shown) {
                progressTexts << shown.text();
                ASSERT_TRUE(shown.cancelButton()->isEnabled());
                shown.cancelButton()->click();
            });

    // Reading: a file large enough to be read under the progress window.
    QByteArray big = "unix_begin;unix_end;task\n";
    while (big.size() < CSVImporter::progressFileSize + (2 << 20))
        big += "1000;1010;Bulk\n";
    importer->importFile(writeFile(big, "big.csv"));
    EXPECT_EQ(importer->viewController(), nullptr);
    EXPECT_TRUE(importer->rows().empty());
    ASSERT_EQ(progressTexts.size(), 1);
    EXPECT_TRUE(progressTexts[0].startsWith(QStringLiteral("Reading")));
    EXPECT_EQ(alerts, QStringList{QStringLiteral("Import cancelled")});

    // Importing: enough rows to be converted under the progress window.
    progressTexts.clear();
    alerts.clear();
    QByteArray rows = "unix_begin;unix_end;task\n";
    for (int r = 0; r < CSVImporter::progressRowCount; ++r)
        rows += QByteArray::number(1000 + r) + ';' + QByteArray::number(1010 + r) + ";Bulk\n";
    CSVImportViewController &window = open(rows);
    window.checkboxCellDidClick(0, false);
    ASSERT_TRUE(window.importButton()->isEnabled());
    const qint64 counterBefore = colorRotation();
    window.startImport();
    cancelling.reset();
    EXPECT_EQ(colorRotation(), counterBefore); // "Bulk"'s colour is given back
    EXPECT_EQ(progressTexts.size(), 1);
    EXPECT_EQ(alerts, QStringList{QStringLiteral("Import cancelled")});
    EXPECT_EQ(importer->viewController(), &window); // open, to try again
    EXPECT_TRUE(importer->nodes.empty());
    EXPECT_EQ(DataProvider::shared()->allSessions().size(), sessionsBefore);
    EXPECT_FALSE(context().hasChanges());
    EXPECT_TRUE(QDir(backupFolder()).entryList({QStringLiteral("*.tikbak")}).isEmpty());
    EXPECT_FALSE(ExchangeGuard::running());
    // Nothing is left of the cancel: the next import runs.
    window.startImport();
    EXPECT_EQ(alerts.last(), QStringLiteral("Import succeeded!"));
    EXPECT_EQ(DataProvider::shared()->allSessions().size(),
              sessionsBefore + size_t(CSVImporter::progressRowCount));
}

// The limits are checked on the file itself, before it is read; small limits stand in for the
// real ones here.
TEST_F(CsvImportTest, FilesBeyondTheLimitsAreRefusedWithTheirReason)
{
    const ScopedHook limits(&CsvReader::setLimits, {200, 4, 16, 100});
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *reason;
    } const cases[] = {
            {"too large", QByteArray(201, 'a'), "files larger than 200 bytes"},
            {"too many columns", "a;b\n;;;;", "line 2 has more than 4 fields"},
            {"a cell too long", "a\n\"12345678901234567\"", "line 2 holds a field longer than"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        {
            const ScopedHook runner(&Alert::setRunner, [&](Alert &alert) {
                alerts << alert.messageText + QLatin1Char('|') + alert.informativeText;
                return Alert::firstButtonReturn;
            });
            importer->importFile(writeFile(c.bytes));
        }
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_TRUE(alerts[0].startsWith(QStringLiteral("Import failed|")));
        EXPECT_TRUE(alerts[0].contains(QString::fromUtf8(c.reason))) << alerts[0].toStdString();
        EXPECT_EQ(importer->viewController(), nullptr);
    }
}

// A quote left open in a note takes the next row into it: the window says which row took
// several lines of the file, and its cells say which lines.
TEST_F(CsvImportTest, ARowOverSeveralLinesIsShownInTheWindow)
{
    CSVImportViewController &window = open("unix_begin;unix_end;folder;task;notes\n"
                                           "1;2;F;T;\"stray\n3;4;F;T;0\n5;6;G;U;\"plain\"\n");
    ASSERT_EQ(importer->rows().size(), 2u);
    EXPECT_TRUE(window.multiLineLabel()->isVisibleTo(window.window()));
    EXPECT_TRUE(window.multiLineLabel()->text().startsWith(QStringLiteral("Row 2 takes lines 2–4")))
            << window.multiLineLabel()->text().toStdString();
    const QAbstractItemModel &model = *window.tableView()->model();
    EXPECT_EQ(model.index(1, 5).data(Qt::ToolTipRole).toString(),
              QStringLiteral("Lines 2–4 of the file"));
    EXPECT_TRUE(model.index(0, 5).data(Qt::ToolTipRole).toString().isEmpty());

    // A quote inside a bare field is only a quote: nothing spans lines.
    CSVImportViewController &plain
            = open("unix_begin;unix_end;task;notes\n1;2;T;say \"hi\n3;4;T;x\n");
    EXPECT_EQ(importer->rows().size(), 3u);
    EXPECT_FALSE(plain.multiLineLabel()->isVisibleTo(plain.window()));
}

// A cell that holds a tab or a line break (U+2028 and U+2029 too) shows on one line, each one a
// space, as the task lists show names: the table drew a tab as a wide gap and ended the cell at
// the line break.
TEST_F(CsvImportTest, ACellShowsOnOneLine)
{
    CSVImportViewController &window
            = open("unix_begin;unix_end;task;notes\n"
                   "1;2;\"Plan\tthe\u2028review\";\"first\nsecond\u2029third\"\n");
    const QAbstractItemModel &model = *window.tableView()->model();
    // Row 0 is the file's header.
    EXPECT_EQ(model.index(1, 3).data().toString().toStdString(), "Plan the review");
    EXPECT_EQ(model.index(1, 4).data().toString().toStdString(), "first second third");
}

// Header only, or every row excluded: nothing is imported and the user is told so; no backup is
// written. An imported session's original end is its end, and a merge whose backup fails says
// that none was made.
TEST_F(CsvImportTest, ResultsSayWhatHappened)
{
    CSVImportViewController &window = open("unix_begin;unix_end;task\n");
    window.checkboxCellDidClick(0, false);
    window.startImport();
    EXPECT_EQ(alerts, QStringList{QStringLiteral("There is nothing to import")});
    EXPECT_TRUE(QDir(backupFolder()).entryList({QStringLiteral("*.tikbak")}).isEmpty());

    alerts.clear();
    QStringList informative;
    {
        const ScopedHook runner(&Alert::setRunner, [&](Alert &alert) {
            alerts << alert.messageText;
            informative << alert.informativeText;
            return Alert::firstButtonReturn;
        });
        // The backup folder is a file: no backup can be written.
        QDir().mkpath(QFileInfo(backupFolder()).path());
        QFile blocker(backupFolder());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        BackupManager::resetShared();
        CSVImportViewController &merge = open("unix_begin;unix_end;task\n1000;1600;T\n");
        merge.checkboxCellDidClick(0, false);
        merge.startImport();
    }
    QFile::remove(backupFolder());
    ASSERT_EQ(alerts.last(), QStringLiteral("Import succeeded!"));
    EXPECT_TRUE(informative.last().contains(QStringLiteral("No backup")))
            << informative.last().toStdString();
    const std::vector<Session *> sessions = DataProvider::shared()->allSessions();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0]->originalEnd(), std::optional(Date(1600)));
}

// The progress window runs the program's events while the rows are converted and saved: a
// setting that another part of the program changes meanwhile (a sign-in's answer from the
// network, say) reaches the file when it is changed, as it would without the import, and does
// not wait in memory for the import's end, which a crash or a kill would take back.
TEST_F(CsvImportTest, ASettingChangedWhileTheRowsAreConvertedIsWrittenAtOnce)
{
    QByteArray rows = "unix_begin;unix_end;task\n";
    for (int r = 0; r < CSVImporter::progressRowCount; ++r)
        rows += QByteArray::number(1000 + r) + ';' + QByteArray::number(1010 + r) + ";Bulk\n";
    CSVImportViewController &window = open(rows);
    window.checkboxCellDidClick(0, false);
    const qint64 counterBefore = colorRotation();
    const QString key = QStringLiteral("tests.changedDuringImport");
    std::optional<bool> inTheFile;
    ScopedHook<std::function<void(ImportProgressWindow &)>> changing(
            ImportProgressWindow::onShown(), [&](ImportProgressWindow &) {
                // Runs with the first events the conversion lets through, "Bulk" made by then.
                QTimer::singleShot(0, [&] {
                    platform::UserDefaults::standard().setValue(key, true);
                    inTheFile = platform::UserDefaults(
                                        QString::fromUtf16(platform::paths::applicationIdentifier))
                                        .boolForKey(key);
                });
            });
    window.startImport();

    ASSERT_TRUE(alerts.contains(QStringLiteral("Import succeeded!")))
            << alerts.join(u'\n').toStdString();
    ASSERT_TRUE(inTheFile.has_value()) << "no event ran while the rows were converted";
    EXPECT_TRUE(*inTheFile) << "the setting waited in memory for the import's end";
    // The rotation's place is still written at the end: "Bulk" took one colour.
    relaunch();
    EXPECT_EQ(colorRotation(), (counterBefore + 1) % 19);
}

// Every new task at the root takes the next colour of the rotation, whose place is kept in the
// settings: an import of thousands of new tasks writes them once, not once a task (a file
// rewritten and flushed to disk thousands of times froze the program for minutes), and the
// rotation still goes on after a relaunch where the import left it.
TEST_F(CsvImportTest, AnImportOfManyNewTasksWritesTheSettingsOnce)
{
    constexpr int newTasks = 3000;
    QByteArray csv = "unix_begin;unix_end;task\n";
    for (int i = 0; i < newTasks; ++i)
        csv += QByteArray::number(1700000000 + 60 * i) + ';'
                + QByteArray::number(1700000030 + 60 * i) + ";Task " + QByteArray::number(i) + '\n';
    CSVImportViewController &window = open(csv);
    window.checkboxCellDidClick(0, false);
    // As in the program, whose preferences and backups are there from its launch.
    prefs();
    BackupManager::shared();
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    const qint64 counterBefore = colorRotation();
    const quint64 writesBefore = defaults.writeCount();
    window.startImport();

    ASSERT_TRUE(alerts.contains(QStringLiteral("Import succeeded!")))
            << alerts.join(u'\n').toStdString();
    EXPECT_EQ(DataProvider::shared()->taskCount(), newTasks);
    EXPECT_LE(platform::UserDefaults::standard().writeCount() - writesBefore, 1U);
    relaunch();
    EXPECT_EQ(colorRotation(), (counterBefore + newTasks) % 19);
}

// An exception on the worker thread (memory running out while a file is read) comes back to the
// window as its text instead of ending the program.
TEST(ImportProgressWindowTest, AFailureOnTheWorkerComesBackAsItsText)
{
    EXPECT_EQ(ImportProgressWindow::runInBackground(
                      QStringLiteral("Reading"), nullptr,
                      [](const std::function<bool(double)> &) { throw std::bad_alloc(); }),
              std::optional(ImportProgressWindow::outOfMemoryText()));
    bool ran = false;
    EXPECT_EQ(ImportProgressWindow::runInBackground(
                      QStringLiteral("Reading"), nullptr,
                      [&](const std::function<bool(double)> &report) { ran = report(0.5); }),
              std::nullopt);
    EXPECT_TRUE(ran);
}

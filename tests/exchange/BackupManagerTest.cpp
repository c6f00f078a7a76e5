// Backup files: the round trip, the automatic schedule and retention, names, folders.
#include "BackupFixture.h"
#include "engine/exchange/ExchangeGuard.h"
#include "engine/exchange/NodesImporter.h"
#include "exchange/BackupProgressWindow.h"
#include "model/RuleVO.h"
#include "platform/BinaryPlistWriter.h"
#include "platform/KeyedArchiver.h"
#include "support/FullDisk.h"
#include "support/PermissionsEnforced.h"
#include "support/ScopedHook.h"
#include "support/UnwrittenPipe.h"

#include <gtest/gtest.h>

#include <QDebug>
#include <QLoggingCategory>
#include <QSet>
#include <QAbstractButton>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

using tikora::test::BackupFixture;
using tikora::test::ScopedHook;

// A binary property list of one dictionary, {"junk": value}: a property list, not an archive.
QByteArray junkPropertyList(qint64 value)
{
    platform::BinaryPlistWriter writer;
    const platform::BinaryPlistWriter::Ref key = writer.addString(QLatin1StringView("junk"));
    const platform::BinaryPlistWriter::Ref number = writer.addInteger(value);
    return writer.finish(writer.addDictionary({&key, 1}, {&number, 1}));
}

std::string debugText(const QVariant &value)
{
    QString text;
    QDebug(&text) << value;
    return text.toStdString();
}

class BackupManagerTest : public BackupFixture
{
protected:
    // Folders, tasks, sessions of every kind and rule sets with combinations.
    void makeSampleTree()
    {
        Folder *client = makeFolder("Client");
        client->setColorId(4);
        client->setIsBillableSet(true);
        client->setIsBillable(true);
        client->setHourlyRateIsSet(true);
        client->setHourlyRate(80.5f);
        Folder *project = makeFolder("Project", client);
        project->setOrder(1);
        Task *design = makeTask("Design", project);
        design->setNotes(QStringLiteral("Mock-ups\nand reviews"));
        Task *build = makeTask("Build", client);
        Task *admin = makeTask("Admin");
        admin->setArchived(true);
        admin->setOrder(2);
        makeFolder("Empty");

        auto session = [&](Task *task, double offset, std::int16_t state) {
            auto *s = DataProvider::shared()->createSession([&] {
                SessionVO vo;
                vo.begin = now().addingTimeInterval(-offset);
                vo.end = vo.begin.addingTimeInterval(1234);
                vo.originalEnd = vo.end.addingTimeInterval(-5);
                vo.roundingTo = 300;
                vo.roundingMethod = 1;
                return vo;
            }());
            s->setBillableState(state);
            s->setBilledDate(now().addingTimeInterval(-offset / 2));
            s->setBilledSectionDate(now().addingTimeInterval(-offset / 3));
            DataProvider::shared()->setSessionTask(s, task);
            return s;
        };
        session(design, 90000, 0)->setNotes(QStringLiteral("Ünïcode notes ✓"));
        Session *billed = session(design, 50000, 2);
        billed->setHourlyRate(95.25f);
        Session *paid = session(build, 20000, 3);
        paid->setBillableHasPaid(true);
        paid->setHourlyRate(120.0f);
        session(admin, 10000, 1)->setAutotracked(true);

        auto *ruleSet = context().insert<RuleSet>();
        ruleSet->setActive(true);
        ruleSet->setStartTypeIndex(1);
        ruleSet->setPauseDelayIndex(2);
        ruleSet->setTask(build);
        auto *website = context().insert<Rule>();
        website->setTypeValue(5);
        website->setWebsiteUrl(QStringLiteral("https://tracker.example.org"));
        website->setSet(ruleSet);
        auto *combination = context().insert<RuleCombination>();
        combination->setOrder(1);
        combination->setSet(ruleSet);
        auto *title = context().insert<Rule>();
        title->setTypeValue(4);
        title->setText(QStringLiteral("Build log"));
        title->setRelationValue(1);
        title->setParent(combination);
        auto *app = context().insert<Rule>();
        app->setTypeValue(1);
        app->setApplicationPath(QStringLiteral("/usr/bin/make"));
        app->setParent(combination);
        save();

        // And one running.
        timer().startSession(design, now(), false);
        clock.advance(120);
    }
};

TEST_F(BackupManagerTest, ABackupRestoredIntoAnEmptyStoreComparesEqual)
{
    makeSampleTree();
    const QVariant before = treeRecords();
    ASSERT_EQ(before.toList().size(), 3);

    QTemporaryDir elsewhere;
    const QString file = elsewhere.filePath(QStringLiteral("all.tikbak"));
    ASSERT_FALSE(backups().createBackup(file));
    EXPECT_EQ(backupNames, QStringList({BackupManager::backupCreatedNotification}));

    // Another, empty store.
    closeStore();
    QTemporaryDir otherStore;
    manager = std::make_unique<CoreDataManager>(QStringLiteral("Wendro"), otherStore.path(),
                                                QStringLiteral("wendro.storedata"));
    DataProvider::setShared(
            std::make_unique<DataProvider>(manager->mainManagedObjectContext(), manager.get()));
    ModelBindings::install();
    ASSERT_TRUE(DataProvider::shared()->childNodes(nullptr).empty());

    ASSERT_TRUE(backups().restoreBackupFile(file));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(treeRecords(), before) << debugText(treeRecords()) << "\n" << debugText(before);
    EXPECT_EQ(allSessions().size(), 5u); // the running one came back ended where it was copied
}

// The backup is written record by record; its bytes are those of the whole tree of records
// archived at once, so older and newer backups read alike.
TEST_F(BackupManagerTest, TheBackupHoldsTheArchiveOfTheWholeTreeOfRecords)
{
    makeSampleTree();
    QVariantList roots;
    for (Node *node : DataProvider::shared()->childNodes(nullptr)) {
        if (node->isTask())
            roots << TaskVO::initFromTask(static_cast<Task &>(*node)).dictionary();
        else
            roots << FolderVO::initFromFolder(static_cast<Folder &>(*node)).dictionary();
    }
    const QByteArray whole = platform::KeyedArchiver::archivedData(roots);
    ASSERT_FALSE(whole.isEmpty());
    EXPECT_EQ(BackupManager::backupData(), whole);
}

// The records are taken on the main thread and written on a worker: the file holds the very
// bytes encoded on the main thread from the same data, and nothing changed after the records
// were taken.
TEST_F(BackupManagerTest, ABackupWrittenOnAWorkerEqualsOneEncodedOnTheMainThread)
{
    makeSampleTree();
    const QByteArray onMain = BackupManager::backupData();
    ASSERT_FALSE(onMain.isEmpty());
    QTemporaryDir elsewhere;
    const QString file = elsewhere.filePath(QStringLiteral("worker.tikbak"));
    std::optional<std::optional<platform::ErrorReport>> outcome;
    backups().startBackup(file, [&](const std::optional<platform::ErrorReport> &error) {
        outcome = error;
    });
    makeTask("After the snapshot");
    save();
    backups().waitForBackups();
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(*outcome);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), onMain);
    EXPECT_EQ(backupNames, QStringList({BackupManager::backupCreatedNotification}));
}

// What the backup manager says as it hands a backup to its worker ("writing a backup") and once
// the backup is written, each with the backup files in place in the folder at that moment.
struct BackupStep
{
    QString said;
    qsizetype filesInPlace = 0;
};
std::vector<BackupStep> *backupSteps = nullptr;
QtMessageHandler previousBackupStepHandler = nullptr;

void recordBackupStep(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString said = message.section(u':', 0, 0);
    if (backupSteps && qstrcmp(context.category, "tikora.exchange.backup") == 0
        && (said == u"writing a backup" || said == u"backup written")) {
        const QDir folder(QDir(platform::paths::applicationSupportDirectory())
                                  .filePath(QStringLiteral("Backups")));
        backupSteps->push_back(
                {said, folder.entryList({QStringLiteral("*.tikbak")}, QDir::Files).size()});
    }
    if (previousBackupStepHandler)
        previousBackupStepHandler(type, context, message);
}

// One backup at a time: one asked for meanwhile follows it, the hourly check skips. The second
// goes to a worker only once the first is written and its file in place: the two writes never
// overlap.
TEST_F(BackupManagerTest, BackupsAreWrittenOneAtATime)
{
    makeSampleTree();
    std::vector<BackupStep> steps;
    QLoggingCategory::setFilterRules(QStringLiteral("tikora.exchange.backup.info=true"));
    backupSteps = &steps;
    previousBackupStepHandler = qInstallMessageHandler(recordBackupStep);

    QStringList finished;
    backups().startBackup(std::nullopt, [&](const auto &) { finished << QStringLiteral("first"); });
    backups().startBackup(std::nullopt, [&](const auto &) { finished << QStringLiteral("second"); });
    EXPECT_TRUE(backups().isWritingBackup());
    backups().backupIfNeeded();
    backups().waitForBackups();
    qInstallMessageHandler(previousBackupStepHandler);
    backupSteps = nullptr;
    QLoggingCategory::setFilterRules(QString());

    EXPECT_FALSE(backups().isWritingBackup());
    EXPECT_EQ(finished, QStringList({QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_EQ(backups().backupFiles().size(), 2);
    EXPECT_TRUE(errors.empty());

    QStringList told;
    for (const BackupStep &step : steps)
        told << QStringLiteral("%1 (%2 in place)").arg(step.said).arg(step.filesInPlace);
    EXPECT_EQ(told.join(u'\n').toStdString(),
              "writing a backup (0 in place)\n"
              "backup written (1 in place)\n"
              "writing a backup (1 in place)\n"
              "backup written (2 in place)");
}

TEST_F(BackupManagerTest, AStandardReaderFindsTheRecordsInTheArchive)
{
    makeTask("Only");
    save();
    const QByteArray data = BackupManager::backupData();
    // The keyed-archive layout: the archiver's name, the root under "$top", the objects.
    EXPECT_TRUE(data.startsWith("bplist00"));
    EXPECT_TRUE(data.contains("NSKeyedArchiver"));
    EXPECT_TRUE(data.contains("NSArray"));
    const auto nodes = BackupManager::nodesFromBackupData(data);
    ASSERT_TRUE(nodes);
    ASSERT_EQ(nodes->size(), 1u);
    EXPECT_EQ((*nodes)[0]->name, QStringLiteral("Only"));
}

TEST_F(BackupManagerTest, TheDailyCheckFollowsTheClock)
{
    prefs().setAutomaticBackupsEnabled(true);
    backups().updateBackupTimer();
    backups().waitForBackups();
    ASSERT_EQ(backups().backupFiles().size(), 1); // none yet: one at once
    EXPECT_TRUE(backups().isTimerActive());

    // 23 hours of hourly checks write nothing; the one at 24 hours (86,400 s: due) does.
    clock.advance(23 * 3600);
    EXPECT_EQ(backups().backupFiles().size(), 1);
    clock.advance(3600);
    backups().waitForBackups();
    EXPECT_EQ(backups().backupFiles().size(), 2);
    EXPECT_EQ(*backups().lastBackupDate(), now());

    // Off: no more checks; on again after a day: a backup at once.
    prefs().setAutomaticBackupsEnabled(false);
    EXPECT_FALSE(backups().isTimerActive());
    clock.advance(2 * 86400);
    EXPECT_EQ(backups().backupFiles().size(), 2);
    prefs().setAutomaticBackupsEnabled(true);
    backups().waitForBackups();
    EXPECT_EQ(backups().backupFiles().size(), 3);
}

TEST_F(BackupManagerTest, AnAgeOfExactlyADayIsDue)
{
    plantBackup(backups().backupDirectory(), QStringLiteral("old.tikbak"), 86400 - 1);
    backups().backupIfNeeded();
    EXPECT_EQ(backups().backupFiles().size(), 1);
    clock.advance(1);
    backups().backupIfNeeded();
    backups().waitForBackups();
    EXPECT_EQ(backups().backupFiles().size(), 2);
}

TEST_F(BackupManagerTest, ThirtyNewestAreKept)
{
    struct Case
    {
        int planted;
        int removed;
    };
    for (const Case c : {Case{35, 5}, Case{30, 0}}) {
        SCOPED_TRACE(c.planted);
        QDir(backupFolder()).removeRecursively();
        BackupManager::resetShared();
        backupNames.clear();
        QStringList planted;
        // Newest first, all younger than a day, so the check writes none.
        for (int i = 0; i < c.planted; ++i)
            planted << plantBackup(backups().backupDirectory(),
                                   QStringLiteral("b%1.tikbak").arg(i, 2, 10, QLatin1Char('0')),
                                   100 + i * 60);
        plantBackup(backups().backupDirectory(), QStringLiteral("notes.txt"), 1e6);

        backups().backupIfNeeded();
        EXPECT_EQ(backupNames, QStringList(c.removed, BackupManager::backupRemovedNotification));
        EXPECT_EQ(backups().backupFiles(), planted.mid(0, 30));
        EXPECT_TRUE(QFile::exists(QDir(backupFolder()).filePath(QStringLiteral("notes.txt"))));
    }
}

// Only backups count: other files under the extension are neither a reason to skip the daily
// backup nor pruned in place of a backup, and a date still to come is no last backup.
TEST_F(BackupManagerTest, OnlyBackupsMadeSoFarCountForTheScheduleAndThePruning)
{
    QByteArray noise(4096, Qt::Uninitialized);
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    struct Case
    {
        const char *what;
        std::function<void()> plant;
        qsizetype filesAfter; // *.tikbak files in the folder after the check
    };
    const QString folder = backupFolder();
    const Case cases[] = {
            {"a good backup two days old among 30 files of other bytes",
             [&] {
                 plantBackup(folder, QStringLiteral("good.tikbak"), 2 * 86400);
                 for (int i = 0; i < 30; ++i)
                     plantBackup(folder, QStringLiteral("noise%1.tikbak").arg(i), 60 + i, noise);
             },
             32},
            {"a backup dated in 2030",
             [&] {
                 plantBackup(folder, QStringLiteral("2030-01-01-12-00-00.tikbak"),
                               -(platform::Date::fromQDateTime(QDateTime(
                                         QDate(2030, 1, 1), QTime(12, 0), Qt::UTC))
                                 - now()));
             },
             2},
            {"an empty file named for today",
             [&] {
                 plantBackup(folder, QStringLiteral("2024-03-05-01-00-00.tikbak"), 60,
                               QByteArray());
             },
             2},
            {"a good backup two days old, one 60 days ahead and 30 property lists of 20 hours "
             "ago named like backups",
             [&] {
                 plantBackup(folder, QStringLiteral("good.tikbak"), 2 * 86400);
                 plantBackup(folder, QStringLiteral("ahead.tikbak"), -60 * 86400);
                 for (int i = 0; i < 30; ++i)
                     plantBackup(folder,
                                 QStringLiteral("2026-12-15-%1-00-00.tikbak")
                                         .arg(i, 2, 10, QLatin1Char('0')),
                                 20 * 3600, junkPropertyList(i));
             },
             33},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder).removeRecursively();
        BackupManager::resetShared();
        backups().backupDirectory();
        c.plant();
        backupNames.clear();
        backups().updateBackupTimer(); // as at launch: a check at once
        backups().waitForBackups();
        EXPECT_EQ(backupNames, QStringList({BackupManager::backupCreatedNotification}));
        EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.tikbak")}, QDir::Files).size(),
                  c.filesAfter);
        EXPECT_EQ(backups().lastBackupDate(), now());
    }
}

// A file is a backup by its top level, a keyed archive of a list of records, read from the few
// objects that lead there: what other archives, other property lists and cut or stray bytes lack.
TEST_F(BackupManagerTest, AFileIsABackupByItsTopLevel)
{
    makeTask("Task");
    save();
    QTemporaryDir elsewhere;
    const QString written = elsewhere.filePath(QStringLiteral("written.tikbak"));
    ASSERT_FALSE(backups().createBackup(written));
    QFile writtenFile(written);
    ASSERT_TRUE(writtenFile.open(QIODevice::ReadOnly));
    const QByteArray backup = writtenFile.readAll();
    const QVariantMap record{{QStringLiteral("type"), QStringLiteral("task")}};

    struct Case
    {
        const char *what;
        QByteArray bytes;
        bool isBackup;
    };
    const Case cases[] = {
            {"a backup", backup, true},
            {"the backup of an empty tree", platform::KeyedArchiver::archivedData(QVariantList()),
             true},
            {"an archive of a list of records",
             platform::KeyedArchiver::archivedData(QVariantList{record, record}), true},
            {"an archive of a record", platform::KeyedArchiver::archivedData(record), false},
            {"an archive of a list of numbers",
             platform::KeyedArchiver::archivedData(QVariantList{1, 2}), false},
            {"an archive of a string",
             platform::KeyedArchiver::archivedData(QStringLiteral("backup")), false},
            {"a property list that is no archive", junkPropertyList(7), false},
            {"a backup cut short", backup.left(backup.size() - 40), false},
            {"a backup's header and trailer around zeros",
             backup.left(8) + QByteArray(backup.size() - 40, '\0') + backup.right(32), false},
            {"an empty file", QByteArray(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = elsewhere.filePath(QStringLiteral("case.tikbak"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        EXPECT_EQ(BackupManager::looksLikeBackup(path), c.isBackup);
    }
}

TEST_F(BackupManagerTest, BackupsWhoseNamesCollideAreBothKept)
{
    // 01:30 and 13:30 of one day share the 12-hour name.
    clock.setNow(platform::Date::fromQDateTime(
            QDateTime(QDate(2024, 3, 5), QTime(1, 30), Qt::UTC)));
    makeTask("Morning");
    save();
    ASSERT_FALSE(backups().createBackup());
    clock.setNow(clock.now().addingTimeInterval(12 * 3600));
    makeTask("Afternoon");
    save();
    ASSERT_FALSE(backups().createBackup());

    EXPECT_EQ(fileNames(backups().backupFiles()),
              QStringList({QStringLiteral("2024-03-05-01-30-00-2.tikbak"),
                           QStringLiteral("2024-03-05-01-30-00.tikbak")}));
    const auto latest = BackupManager::nodesFromBackupData([&] {
        QFile file(backups().backupFiles().constFirst());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }());
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->size(), 2u);
}

TEST_F(BackupManagerTest, AWriteThatFailsIsReportedAndAnnouncesNothing)
{
    QTemporaryDir elsewhere;
    const QString missing = elsewhere.filePath(QStringLiteral("gone/backup.tikbak"));
    const std::optional<platform::ErrorReport> error = backups().createBackup(missing);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, BackupManager::errorDomain);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(backupNames.isEmpty());
}

// Create Backup… over an older backup on a full disk: the message names the cause and the older
// file stays whole, for a backup small enough to be refused only as it is put in place and for
// one refused while it is written.
TEST_F(BackupManagerTest, AFullDiskIsNamedAndTheFileItWouldReplaceStays)
{
    tikora::test::FullDisk disk;
    ASSERT_TRUE(disk.failure().isEmpty()) << disk.failure().toStdString();
    const QString path = disk.filePath(QStringLiteral("mine.tikbak"));
    disk.makeRoom();
    const QByteArray older = platform::KeyedArchiver::archivedData(QVariantList());
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(older);
    }
    disk.fill();
    ASSERT_TRUE(disk.failure().isEmpty()) << disk.failure().toStdString();
    const ScopedHook panels(
            &BackupManager::setFilePanels,
            {[&](QObject *, const QString &) -> std::optional<QString> { return path; }, {}, {}});
    Task *task = makeTask("T");
    int made = 0;
    for (const int sessions : {0, 2000}) {
        SCOPED_TRACE(sessions);
        for (; made < sessions; ++made) {
            SessionVO vo;
            vo.begin = now().addingTimeInterval(-7200.0 * (made + 1));
            vo.end = vo.begin.addingTimeInterval(60);
            DataProvider::shared()->createSession(vo)->setTask(task);
        }
        save();
        errors.clear();
        backups().exportBackup();
        backups().waitForBackups();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].localizedDescription,
                  QStringLiteral("The backup could not be written to “%1”: The disk is full.")
                          .arg(path));
        QFile kept(path);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), older);
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files),
                  (QStringList{QStringLiteral("mine.tikbak")}));
    }
}

TEST_F(BackupManagerTest, ACustomFolderIsUsedUntilItGoesAway)
{
    QTemporaryDir custom;
    plantBackup(backups().backupDirectory(), QStringLiteral("default.tikbak"), 10);
    ASSERT_FALSE(backups().setCustomBackupDirectory(custom.path()));
    EXPECT_EQ(backupNames, QStringList({BackupManager::backupLocationChangedNotification}));
    EXPECT_EQ(backups().backupDirectory(), custom.path());
    EXPECT_TRUE(backups().backupFiles().isEmpty());
    ASSERT_FALSE(backups().createBackup());
    ASSERT_EQ(backups().backupFiles().size(), 1);
    EXPECT_TRUE(backups().backupFiles()[0].startsWith(custom.path()));

    // The next launch finds the folder from the preference; once it is gone it is reported,
    // forgotten, and the default folder serves again.
    BackupManager::resetShared();
    EXPECT_EQ(backups().backupDirectory(), custom.path());
    BackupManager::resetShared();
    custom.remove();
    backupNames.clear();
    EXPECT_EQ(backups().backupDirectory(), backupFolder());
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_FALSE(prefs().customBackupDirectoryData());
    EXPECT_EQ(backupNames, QStringList({BackupManager::backupLocationChangedNotification}));
    EXPECT_EQ(fileNames(backups().backupFiles()), QStringList({QStringLiteral("default.tikbak")}));
    backups().backupDirectory();
    EXPECT_EQ(alerts.size(), 1); // once
}

TEST_F(BackupManagerTest, AnUnwritableFolderIsRefused)
{
    QTemporaryDir custom;
    QFile::setPermissions(custom.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    tikora::test::PermissionsEnforced enforced;
    const std::optional<platform::ErrorReport> error
            = backups().setCustomBackupDirectory(custom.path());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, BackupManager::unusableFolder);
    EXPECT_EQ(backups().backupDirectory(), backupFolder());
    EXPECT_FALSE(prefs().customBackupDirectoryData());
    EXPECT_TRUE(backupNames.isEmpty());
}

TEST_F(BackupManagerTest, ExportWritesWhereTheUserSaid)
{
    QTemporaryDir elsewhere;
    QString proposed;
    {
        const ScopedHook panels(&BackupManager::setFilePanels,
                                {[&](QObject *, const QString &name) -> std::optional<QString> {
                                     proposed = name;
                                     return elsewhere.filePath(QStringLiteral("mine"));
                                 },
                                 {},
                                 {}});
        backups().exportBackup();
        backups().waitForBackups();
    }
    EXPECT_EQ(proposed, QStringLiteral("Tikora Backup 2024-03-05 13.00.00.tikbak"));
    EXPECT_TRUE(QFile::exists(elsewhere.filePath(QStringLiteral("mine.tikbak"))));
    EXPECT_EQ(backupNames, QStringList({BackupManager::backupCreatedNotification}));
    EXPECT_TRUE(backups().backupFiles().isEmpty()); // not in the backup folder
}

// Create Backup…'s dialog asks before replacing the file it will write, which is the typed name
// with the extension appended, not the name as typed.
TEST_F(BackupManagerTest, TheSaveDialogAsksAboutTheFileThatWillBeWritten)
{
    QTemporaryDir folder;
    const QByteArray older = "older";
    for (const char *name : {"x.old.tikbak", "y.old", "z.tikbak"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(older);
    }
    const int cancel = Alert::firstButtonReturn, replace = Alert::firstButtonReturn + 1;
    struct Case
    {
        const char *typed;
        std::vector<int> answers; // to the questions, in order
        const char *asked;        // the file named in each question
        const char *written;
    };
    const Case cases[] = {
            {"x.old", {cancel, replace}, "x.old.tikbak", "x.old.tikbak"},
            {"y.old", {}, nullptr, "y.old.tikbak"}, // y.old itself is not what is written
            {"z", {replace}, "z.tikbak", "z.tikbak"},
            {"new", {}, nullptr, "new.tikbak"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        std::vector<int> answers = c.answers;
        QStringList questions;
        const ScopedHook runner(&Alert::setRunner, [&](Alert &alert) {
            questions << alert.messageText;
            EXPECT_FALSE(answers.empty());
            const int answer = answers.empty() ? cancel : answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            return answer;
        });
        const auto driver = typeIntoNextSaveDialog(folder.filePath(QString::fromLatin1(c.typed)),
                                                   static_cast<int>(c.answers.size()) + 1);
        backups().exportBackup();
        backups().waitForBackups();
        const QString question = c.asked
                ? QStringLiteral("“%1” already exists. Do you want to replace it?")
                          .arg(QString::fromLatin1(c.asked))
                : QString();
        EXPECT_EQ(questions, QStringList(c.answers.size(), question));
        EXPECT_TRUE(answers.empty());
        EXPECT_TRUE(
                BackupManager::looksLikeBackup(folder.filePath(QString::fromLatin1(c.written))));
        EXPECT_TRUE(errors.empty());
    }
    QFile untouched(folder.filePath(QStringLiteral("y.old")));
    ASSERT_TRUE(untouched.open(QIODevice::ReadOnly));
    EXPECT_EQ(untouched.readAll(), older);
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("x.old"))));
}

// Create Backup… is refused, with a message, while a restore runs; otherwise it shows its
// progress, with Cancel, until the file is written.
TEST_F(BackupManagerTest, CreateBackupShowsItsProgressAndWaitsForNoOtherExchange)
{
    makeTask("T");
    save();
    QTemporaryDir elsewhere;
    const QString file = elsewhere.filePath(QStringLiteral("mine.tikbak"));
    const ScopedHook panels(
            &BackupManager::setFilePanels,
            {[&](QObject *, const QString &) -> std::optional<QString> { return file; }, {}, {}});
    QStringList shown;
    const ScopedHook progress(BackupProgressWindow::onShown(), [&](BackupProgressWindow &window) {
        shown << window.text();
        EXPECT_NE(window.cancelButton(), nullptr);
    });
    {
        const ExchangeGuard restoring = ExchangeGuard::begin(ExchangeGuard::Activity::restore);
        backups().exportBackup();
        EXPECT_EQ(alerts, QStringList{ExchangeGuard::runningText(ExchangeGuard::Activity::restore)});
        EXPECT_FALSE(backups().isWritingBackup());
    }
    backups().exportBackup();
    EXPECT_EQ(shown, QStringList{QStringLiteral("Writing the backup…")});
    EXPECT_EQ(ExchangeGuard::running(), ExchangeGuard::Activity::backup);
    backups().waitForBackups();
    EXPECT_FALSE(ExchangeGuard::running());
    EXPECT_TRUE(QFile::exists(file));
}

// Create Backup… asks for its file before it takes the guard, as a restore does: nothing runs
// while its panel is up, so a quit closes the panel and ends rather than waiting for the user.
// What began meanwhile, or the program ending, keeps it from writing once the panel answers.
TEST_F(BackupManagerTest, CreateBackupTakesTheGuardOnlyOnceItsFileIsChosen)
{
    makeTask("T");
    save();
    QTemporaryDir elsewhere;
    const QString file = elsewhere.filePath(QStringLiteral("mine.tikbak"));
    using Activity = ExchangeGuard::Activity;
    std::optional<ExchangeGuard> restoring;
    struct Case
    {
        const char *meanwhile;
        std::function<void()> happen;
        bool written;
        QStringList told;
    };
    const Case cases[] = {
            {"nothing", {}, true, {}},
            {"a restore began",
             [&] { restoring = ExchangeGuard::begin(Activity::restore); },
             false,
             {ExchangeGuard::runningText(Activity::restore)}},
            {"the program is ending", [] { ExchangeGuard::setEnding(true); }, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.meanwhile);
        QFile::remove(file);
        alerts.clear();
        std::optional<std::optional<Activity>> runningWhileAsked;
        {
            const ScopedHook ending(&ExchangeGuard::setEnding, false);
            const ScopedHook panels(&BackupManager::setFilePanels,
                                    {[&](QObject *, const QString &) -> std::optional<QString> {
                                         runningWhileAsked = ExchangeGuard::running();
                                         if (c.happen)
                                             c.happen();
                                         return file;
                                     },
                                     {},
                                     {}});
            backups().exportBackup();
            backups().waitForBackups();
        }
        restoring.reset();
        ASSERT_TRUE(runningWhileAsked) << "no panel";
        EXPECT_EQ(*runningWhileAsked, std::nullopt);
        EXPECT_EQ(QFile::exists(file), c.written);
        EXPECT_EQ(alerts, c.told);
        EXPECT_FALSE(ExchangeGuard::running());
    }
}

// Closes of a file after reading, by anyone (this process's other threads too), as the kernel
// tells them.
class ReadsOfAFile
{
public:
    explicit ReadsOfAFile(const QString &path) : m_fd(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK))
    {
        EXPECT_GE(m_fd, 0) << std::strerror(errno);
        EXPECT_GE(::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_CLOSE_NOWRITE),
                  0)
                << std::strerror(errno);
    }
    ~ReadsOfAFile() { ::close(m_fd); }
    ReadsOfAFile(const ReadsOfAFile &) = delete;
    ReadsOfAFile &operator=(const ReadsOfAFile &) = delete;

    // Whether a reader closes the file within `patience` (or had closed it since the last call).
    bool waitForOne(std::chrono::milliseconds patience)
    {
        pollfd ready{m_fd, POLLIN, 0};
        if (::poll(&ready, 1, int(patience.count())) != 1)
            return false;
        alignas(inotify_event) char events[4096];
        while (::read(m_fd, events, sizeof events) > 0) { }
        return true;
    }

private:
    int m_fd;
};

// The tree of makeSampleTree() in a backup file, and then the store holding another tree.
class RestoreTest : public BackupManagerTest
{
protected:
    void SetUp() override
    {
        BackupManagerTest::SetUp();
        makeSampleTree();
        before = treeRecords();
        ASSERT_FALSE(backups().createBackup(file));
        backupNames.clear();
        for (Node *node : DataProvider::shared()->childNodes(nullptr))
            context().deleteObject(node);
        makeTask("Later");
        save();
        ASSERT_NE(treeRecords(), before);
    }

    QTemporaryDir elsewhere;
    const QString file = elsewhere.filePath(QStringLiteral("restored.tikbak"));
    QVariant before;
};

// A restore reads its file on a worker while the main thread goes on handling events: an event
// queued as the progress window shows holds the main thread until the file has been read and
// closed, which only another thread can do meanwhile. The restore then gives back the tree the
// backup was made of.
TEST_F(RestoreTest, ARestoreReadsOnAWorkerWhileEventsAreAnsweredAndGivesBackTheSameTree)
{
    ReadsOfAFile reads(file);
    bool readMeanwhile = false;
    QStringList shown;
    const ScopedHook progress(BackupProgressWindow::onShown(), [&](BackupProgressWindow &window) {
        shown << window.text();
        EXPECT_EQ(window.windowModality(), Qt::ApplicationModal);
        QMetaObject::invokeMethod(
                &window, [&] { readMeanwhile = reads.waitForOne(std::chrono::seconds(30)); },
                Qt::QueuedConnection);
    });
    const bool restored = backups().restoreBackupFile(file);

    EXPECT_TRUE(readMeanwhile) << "the file was not read while the main thread was held";
    EXPECT_TRUE(restored);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Restoring the backup…")});
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(treeRecords(), before) << debugText(treeRecords()) << "\n" << debugText(before);
}

// The restore's window has Cancel while nothing has changed yet: pressed as the file is checked,
// it stops the restore, with the data as it was, nothing told as an error and no backup written.
TEST_F(RestoreTest, ACancelledRestoreLeavesTheDataAsItWas)
{
    const QVariant current = treeRecords();
    const ScopedHook progress(BackupProgressWindow::onShown(), [&](BackupProgressWindow &window) {
        auto *cancel = window.findChild<QAbstractButton *>(QStringLiteral("ImportProgressCancel"));
        ASSERT_TRUE(cancel);
        EXPECT_TRUE(cancel->isEnabled());
        // Handled in the event loop that waits for the worker checking the file.
        QMetaObject::invokeMethod(cancel, &QAbstractButton::click, Qt::QueuedConnection);
    });
    const bool restored = backups().restoreBackupFile(file);

    EXPECT_FALSE(restored);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(treeRecords(), current);
    EXPECT_TRUE(backups().backupFiles().isEmpty());
    EXPECT_TRUE(backupNames.isEmpty());
}

// Rewrites a file in place for as long as it lives, as a synced folder may: the whole of
// `bytes`, then only their first bytes, and again, each for a moment.
class RewrittenInPlace
{
public:
    RewrittenInPlace(const QString &path, QByteArray bytes)
        : m_fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600)),
          m_bytes(std::move(bytes))
    {
        EXPECT_GE(m_fd, 0) << std::strerror(errno);
        write();
        m_writer = std::thread([this] {
            while (!m_stop) {
                std::this_thread::sleep_for(std::chrono::microseconds(40));
                EXPECT_EQ(::ftruncate(m_fd, 16), 0);
                std::this_thread::sleep_for(std::chrono::microseconds(40));
                write();
            }
        });
    }
    ~RewrittenInPlace()
    {
        m_stop = true;
        m_writer.join();
        ::close(m_fd);
    }
    RewrittenInPlace(const RewrittenInPlace &) = delete;
    RewrittenInPlace &operator=(const RewrittenInPlace &) = delete;

private:
    void write()
    {
        EXPECT_EQ(::pwrite(m_fd, m_bytes.constData(), std::size_t(m_bytes.size()), 0),
                  ssize_t(m_bytes.size()));
    }

    int m_fd;
    QByteArray m_bytes;
    std::atomic<bool> m_stop = false;
    std::thread m_writer;
};

// Whatever lies in a backup folder under a backup's name, listing the folder neither waits for it
// nor dies of it, in the default folder at the hourly check as in a folder chosen in Preferences:
// a symbolic link to a named pipe or to a device is no backup (and is never opened: the pipe has
// no writer), and a backup rewritten in place while it is read, cut short between its size and
// its reading, counts as a backup or as damaged. The good backup beside them is listed.
TEST_F(BackupManagerTest, TheListingNeitherWaitsForNorDiesOfWhatLiesUnderABackupsName)
{
    QTemporaryDir elsewhere;
    QTemporaryDir chosen;
    tikora::test::UnwrittenPipe pipe(elsewhere.filePath(QStringLiteral("pipe")));
    ASSERT_TRUE(pipe.failure().isEmpty()) << pipe.failure().toStdString();
    const QByteArray backup = platform::KeyedArchiver::archivedData(QVariantList{QVariantMap{
            {QStringLiteral("type"), QStringLiteral("task")},
            // Long enough that the archive's end lies a page past its start.
            {QStringLiteral("name"), QString(6000, u'n')},
    }});
    const auto link = [](const QString &target) {
        return [target](const QString &path) -> std::shared_ptr<void> {
            EXPECT_TRUE(QFile::link(target, path));
            return nullptr;
        };
    };
    struct Case
    {
        const char *what;
        std::function<std::shared_ptr<void>(const QString &path)> plant; // lives while listed
        int listings;
        std::optional<bool> listed; // nothing: either
    };
    // The pipe of the row planted now whose writer waits for a reader, if any.
    tikora::test::WaitedOnPipe *waited = nullptr;
    const Case cases[] = {
            {"a symbolic link to a named pipe", link(pipe.path()), 1, false},
            {"a named pipe a writer waits on",
             [&](const QString &path) -> std::shared_ptr<void> {
                 auto planted = std::make_shared<tikora::test::WaitedOnPipe>(path);
                 EXPECT_TRUE(planted->failure().isEmpty()) << planted->failure().toStdString();
                 waited = planted.get();
                 return planted;
             },
             1, false},
            {"a symbolic link to a device", link(QStringLiteral("/dev/zero")), 1, false},
            {"a backup rewritten in place while it is listed",
             [&](const QString &path) { return std::make_shared<RewrittenInPlace>(path, backup); },
             300, std::nullopt},
    };
    const struct
    {
        const char *where;
        QString folder;
        std::function<QStringList()> list;
    } listings[] = {
            {"the default folder at the hourly check", backupFolder(),
             [&] {
                 backups().resetCustomBackupDirectory(); // and lists afresh
                 backups().backupIfNeeded();
                 backups().waitForBackups();
                 return backups().backupFiles();
             }},
            {"a folder chosen in Preferences", chosen.path(),
             [&] {
                 EXPECT_FALSE(backups().setCustomBackupDirectory(chosen.path()));
                 return backups().backupFiles();
             }},
    };
    for (const auto &listing : listings) {
        SCOPED_TRACE(listing.where);
        QDir(listing.folder).mkpath(QStringLiteral("."));
        const QString good = plantBackup(listing.folder, QStringLiteral("good.tikbak"), 3600);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            const QString path = QDir(listing.folder).filePath(QStringLiteral("other.tikbak"));
            {
                const std::shared_ptr<void> planted = c.plant(path);
                for (int i = 0; i < c.listings; ++i) {
                    const QStringList listed = listing.list();
                    EXPECT_TRUE(listed.contains(good));
                    if (c.listed) {
                        EXPECT_EQ(listed.contains(path), *c.listed);
                    }
                }
                if (waited) {
                    EXPECT_FALSE(waited->writerReleased(std::chrono::milliseconds(500)))
                            << "the listing opened the named pipe and let its writer go";
                    waited = nullptr;
                }
            }
            QFile::remove(path);
        }
    }
    backups().resetCustomBackupDirectory();
    EXPECT_FALSE(pipe.waitedOn()) << "the listing waited for a writer of the named pipe";
    EXPECT_TRUE(errors.empty());
}

} // namespace

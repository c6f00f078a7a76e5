// Restoring a backup: what is refused, what a restore replaces, and how it is undone.
#include "BackupFixture.h"
#include "TestPlist.h"
#include "engine/exchange/ExchangeGuard.h"
#include "exchange/BackupProgressWindow.h"
#include "platform/KeyedArchiveFormat.h"
#include "platform/KeyedArchiver.h"
#include "platform/XmlPlistReader.h"
#include "platform/store/FailingVfs.h"
#include "support/LargeBackupFile.h"
#include "support/ScopedHook.h"
#include "support/UnwrittenPipe.h"

#include <QAbstractButton>
#include <QPointer>

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

namespace {

using P = tikora::test::TestPlist;
using tikora::test::BackupFixture;
using tikora::test::ScopedHook;

QString text(const char *s)
{
    return QString::fromUtf8(s);
}

// A keyed archive whose objects after "$null" are `objects`; the root is object 1.
QByteArray archive(P::Array objects)
{
    objects.insert(objects.begin(), P::string(text("$null")));
    return P::dictionary({{text("$archiver"), P::string(text("NSKeyedArchiver"))},
                          {text("$version"), P::integer(100000)},
                          {text("$top"), P::dictionary({{text("root"), P::uid(1)}})},
                          {text("$objects"), P::array(objects)}})
            .toBinary();
}

P arrayOf(quint64 classUid, std::vector<quint64> elements)
{
    P::Array uids;
    for (quint64 e : elements)
        uids.push_back(P::uid(e));
    return P::dictionary(
            {{text("NS.objects"), P::array(uids)}, {text("$class"), P::uid(classUid)}});
}

P classNamed(const char *name)
{
    return P::dictionary(
            {{text("$classname"), P::string(text(name))},
             {text("$classes"), P::array({P::string(text(name)), P::string(text("NSObject"))})}});
}

// Arrays 1..levels, each holding the next `fanOut` times.
QByteArray nestedArrays(int levels, int fanOut)
{
    P::Array objects;
    const auto classUid = quint64(levels + 1);
    for (int i = 1; i < levels; ++i)
        objects.push_back(
                arrayOf(classUid, std::vector<quint64>(std::size_t(fanOut), quint64(i + 1))));
    objects.push_back(arrayOf(classUid, {}));
    objects.push_back(classNamed("NSArray"));
    return archive(objects);
}

// The two ways a restore's check is stopped from outside while its progress window shows: the
// window's Cancel, clicked, and the end of the program.
struct CheckStop
{
    const char *what;
    std::function<void(BackupProgressWindow &)> stop;
};
const CheckStop checkStops[] = {
        {"Cancel",
         [](BackupProgressWindow &window) {
             auto *cancel
                     = window.findChild<QAbstractButton *>(QStringLiteral("ImportProgressCancel"));
             ASSERT_TRUE(cancel);
             cancel->click();
         }},
        {"the end of the program", [](BackupProgressWindow &) { ExchangeGuard::setEnding(true); }},
};

class BackupRestoreTest : public BackupFixture
{
protected:
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir files;
};

TEST_F(BackupRestoreTest, WhatIsNoBackupIsRefusedAndChangesNothing)
{
    makeTask("Mine", makeFolder("Work"));
    save();
    const QVariant before = treeRecords();

    QByteArray otherClass = platform::KeyedArchiver::archivedData(
            QVariantList{QVariantMap{{QStringLiteral("name"), QStringLiteral("x")}}});
    otherClass.replace("NSMutableDictionary", "NSMutableDictionarX");
    otherClass.replace("NSDictionary", "NSDictionarX");

    tikora::test::UnwrittenPipe pipe(files.filePath(QStringLiteral("pipe.tikbak")));
    ASSERT_TRUE(pipe.failure().isEmpty()) << pipe.failure().toStdString();
    const auto link = [&](const QString &target, const char *name) {
        const QString path = files.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(QFile::link(target, path));
        return path;
    };

    struct Case
    {
        const char *what;
        QString path;
    };
    const Case cases[] = {
            {"a text file named .tikbak",
             writeFile(QStringLiteral("notes.tikbak"), "Just some notes, not a backup.\n")},
            {"an archive naming another class",
             writeFile(QStringLiteral("class.tikbak"), otherClass)},
            {"an archive nested too deep",
             writeFile(QStringLiteral("deep.tikbak"),
                       nestedArrays(platform::keyedarchive::maxDepth + 10, 1))},
            {"an archive whose shared objects expand without end",
             writeFile(QStringLiteral("huge.tikbak"), nestedArrays(60, 2))},
            {"a list of something else",
             writeFile(QStringLiteral("strings.tikbak"),
                       platform::KeyedArchiver::archivedData(QVariantList{QStringLiteral("a")}))},
            {"a missing file", files.filePath(QStringLiteral("missing.tikbak"))},
            {"a file larger than any backup (sparse: it costs no disk)",
             [&] {
                 const QString path = writeFile(QStringLiteral("large.tikbak"), "bplist00");
                 QFile large(path);
                 EXPECT_TRUE(large.resize(BackupManager::maximumBackupFileSize + 1));
                 return path;
             }()},
            // Opened as files, these would keep the restore waiting for a writer for good, or
            // read without end.
            {"a named pipe", pipe.path()},
            {"a symbolic link to a named pipe", link(pipe.path(), "to-pipe.tikbak")},
            {"a symbolic link to a device", link(QStringLiteral("/dev/zero"), "to-device.tikbak")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        EXPECT_FALSE(backups().restoreBackupFile(c.path));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].domain, BackupManager::errorDomain);
        EXPECT_EQ(errors[0].code, BackupManager::invalidFile);
        EXPECT_EQ(errors[0].userInfo.value(QStringLiteral("localizedDescription")).toString(),
                  QStringLiteral("Selected file is not a valid Tikora backup file"));
        EXPECT_EQ(treeRecords(), before);
        EXPECT_TRUE(backups().backupFiles().isEmpty()); // nothing was even backed up
    }
    EXPECT_FALSE(pipe.waitedOn()) << "a restore waited for a writer of the named pipe";
}

// The bytes this process has read through the system so far, its threads' included.
qint64 bytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

constexpr qint64 twoGigabytes = qint64(2) << 30;

// `bytes` followed by `zeros` zero bytes that take no disk (a hole in the file).
QString writeWithZerosAfter(const QString &path, const QByteArray &bytes, qint64 zeros)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    EXPECT_TRUE(file.resize(bytes.size() + zeros));
    return path;
}

// A 64-bit field of a binary property list's trailer (counted from the end) set to `value`.
QByteArray withTrailerValue(QByteArray bytes, int fromEnd, quint64 value)
{
    qToBigEndian(value, bytes.data() + bytes.size() - fromEnd);
    return bytes;
}

constexpr int objectCountAtEnd = 24;
constexpr int tableOffsetAtEnd = 8;

// The backup `bytes` with `gap` zero bytes (a hole) between its last object and its offset table,
// the trailer saying where the table now is: every object where it was, the file as large as the
// gap makes it.
QString writeWithGapBeforeTable(const QString &path, const QByteArray &bytes, qint64 gap)
{
    const auto table = qFromBigEndian<quint64>(bytes.constData() + bytes.size() - tableOffsetAtEnd);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.left(qsizetype(table)));
    EXPECT_TRUE(file.seek(qint64(table) + gap));
    file.write(
            withTrailerValue(bytes, tableOffsetAtEnd, table + quint64(gap)).mid(qsizetype(table)));
    return path;
}

// What cannot be a backup is refused, from the menu command, at once and saying why: before the
// question, before any progress window, after reading next to nothing of it (a file of gigabytes
// neither read nor held), and without opening a named pipe (its waiting writer stays waiting). A
// gap before the offset table is found from the table, which grows with the objects: it is read
// on the worker, under the checking window, and the file is still refused before the question
// without being read whole.
TEST_F(BackupRestoreTest, WhatCannotBeABackupIsRefusedSayingWhyBeforeAnythingIsAsked)
{
    makeTask("Mine");
    save();
    const QVariant before = treeRecords();
    const QByteArray backup = BackupManager::backupData();
    tikora::test::WaitedOnPipe pipe(files.filePath(QStringLiteral("waited.tikbak")));
    ASSERT_TRUE(pipe.failure().isEmpty()) << pipe.failure().toStdString();
    const QString device = files.filePath(QStringLiteral("device.tikbak"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));

    struct Case
    {
        const char *what;
        QString path;
        const char *why;
        bool checkedOnTheWorker = false;
    };
    const Case cases[] = {
            {"2 GB of zeros",
             writeWithZerosAfter(files.filePath(QStringLiteral("zeros.tikbak")), {}, twoGigabytes),
             "neither a binary nor an XML property list"},
            {"a backup with 2 GB of zeros after it",
             writeWithZerosAfter(files.filePath(QStringLiteral("trailing.tikbak")), backup,
                                 twoGigabytes),
             "damaged"},
            {"a backup with 2 GB of zeros between its offset table and its trailer",
             [&] {
                 const QString path = files.filePath(QStringLiteral("inside.tikbak"));
                 writeWithZerosAfter(path, backup.chopped(32), twoGigabytes);
                 QFile file(path);
                 EXPECT_TRUE(file.open(QIODevice::Append));
                 file.write(backup.right(32));
                 return path;
             }(),
             "belong to no object"},
            {"a backup with 64 MiB of zeros between its last object and its offset table",
             writeWithGapBeforeTable(files.filePath(QStringLiteral("gap.tikbak")), backup,
                                     qint64(64) << 20),
             "67108864 bytes between its last object and its offset table belong to no object",
             true},
            {"a trailer pointing past the end",
             writeFile(QStringLiteral("past.tikbak"),
                       withTrailerValue(backup, tableOffsetAtEnd, quint64(backup.size()) + 4096)),
             "offset table lies outside"},
            {"an object count far beyond the file",
             writeFile(QStringLiteral("count.tikbak"),
                       withTrailerValue(backup, objectCountAtEnd, quint64(1) << 40)),
             "claims more objects"},
            {"an offset table of one object more than a backup is read up to (sparse)",
             [&] {
                 // An object of one byte, then a table of one-byte offsets that the file holds:
                 // the trailer holds, and the count alone is too many.
                 const quint64 objects = platform::keyedarchive::maxObjects + 1;
                 const QString path = files.filePath(QStringLiteral("many.tikbak"));
                 writeWithZerosAfter(path, QByteArray("bplist00\x08"), qint64(objects));
                 QByteArray trailer(32, '\0');
                 trailer[6] = 1; // offsets
                 trailer[7] = 4; // references
                 qToBigEndian(objects, trailer.data() + 8);
                 qToBigEndian(quint64(9), trailer.data() + 24);
                 QFile file(path);
                 EXPECT_TRUE(file.open(QIODevice::Append));
                 file.write(trailer);
                 return path;
             }(),
             "claims 268435457 objects; a backup is read up to 268435456"},
            {"a named pipe a writer waits on", pipe.path(), "named pipe"},
            {"a symbolic link to a device", device, "device"},
    };
    QStringList shownWindows;
    const ScopedHook progress(BackupProgressWindow::onShown(),
                              [&](BackupProgressWindow &window) { shownWindows << window.text(); });
    QString chosen;
    const ScopedHook panels(
            &BackupManager::setFilePanels,
            {{},
             [&](QObject *, const QStringList &) -> std::optional<QString> { return chosen; },
             {}});
    alertAnswer = Alert::firstButtonReturn; // Cancel, were it asked
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        alerts.clear();
        shownWindows.clear();
        chosen = c.path;
        const qint64 readBefore = bytesReadSoFar();
        backups().restoreBackup();
        const qint64 read = bytesReadSoFar() - readBefore;
        EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'\n').toStdString();
        if (c.checkedOnTheWorker)
            EXPECT_EQ(shownWindows, QStringList{QStringLiteral("Checking the backup…")});
        else
            EXPECT_TRUE(shownWindows.isEmpty()) << shownWindows.join(u'\n').toStdString();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].code, BackupManager::invalidFile);
        const QString detail = errors[0].userInfo.value(QStringLiteral("detail")).toString();
        EXPECT_TRUE(detail.contains(QLatin1StringView(c.why))) << detail.toStdString();
        EXPECT_LT(read, qint64(1) << 20) << "bytes read";
        EXPECT_EQ(treeRecords(), before);
        EXPECT_FALSE(ExchangeGuard::running());
    }
    EXPECT_TRUE(backups().backupFiles().isEmpty());
    EXPECT_FALSE(pipe.writerReleased(std::chrono::milliseconds(500)))
            << "the restore opened the named pipe and let its writer go";
}

// A file that passes what costs nothing and is large to check (a backup with an unreferenced
// gigabyte of data before its offset table): Cancel, or the end of the program, as the check begins
// stops it before the file is read, with the data as it was and nothing told.
TEST_F(BackupRestoreTest, TheCheckStopsAtCancelOrTheEndOfTheProgramBeforeReadingTheFile)
{
    makeTask("Mine");
    save();
    const QVariant before = treeRecords();
    const QString large = files.filePath(QStringLiteral("large.tikbak"));
    ASSERT_TRUE(tikora::test::writeWithLargeDataBeforeTable(large, BackupManager::backupData(),
                                                            qint64(1) << 30));
    ASSERT_FALSE(BackupManager::problemBeforeReading(large));
    for (const CheckStop &c : checkStops) {
        SCOPED_TRACE(c.what);
        errors.clear();
        const qint64 readBefore = bytesReadSoFar();
        bool restored = true;
        {
            const ScopedHook ending(&ExchangeGuard::setEnding, false);
            const ScopedHook stop(BackupProgressWindow::onShown(), c.stop);
            const ExchangeGuard guard = ExchangeGuard::begin(ExchangeGuard::Activity::restore);
            ASSERT_TRUE(guard);
            restored = backups().restoreBackupFile(large);
        }
        EXPECT_FALSE(restored);
        EXPECT_LT(bytesReadSoFar() - readBefore, qint64(64) << 20) << "bytes read";
        EXPECT_TRUE(errors.empty());
        EXPECT_EQ(treeRecords(), before);
        EXPECT_TRUE(backups().backupFiles().isEmpty());
    }
}

// An XML backup of 64 MiB, the largest read: Cancel, or the end of the program, while its check
// goes through it (set from the check's worker once it has read its first piece, on this thread
// as the user would) stops the check before the next piece, with the data as it was and nothing
// told. Without it the check would go through all 64 pieces twice, the guard's and the read's.
TEST_F(BackupRestoreTest, TheCheckOfALargeXmlBackupStopsAtCancelOrTheEndOfTheProgramWithinAPiece)
{
    makeTask("Mine");
    save();
    const QVariant before = treeRecords();
    const QString large
            = writeFile(QStringLiteral("large.tikbak"),
                        tikora::test::largeXmlArchive(BackupManager::maximumXmlBackupFileSize));
    ASSERT_FALSE(BackupManager::problemBeforeReading(large));
    for (const CheckStop &c : checkStops) {
        SCOPED_TRACE(c.what);
        errors.clear();
        QPointer<BackupProgressWindow> shown;
        std::mutex mutex;
        std::condition_variable changed;
        int pieces = 0;
        bool stopped = false;
        bool restored = true;
        {
            const ScopedHook ending(&ExchangeGuard::setEnding, false);
            const ScopedHook progress(BackupProgressWindow::onShown(),
                                      [&](BackupProgressWindow &window) { shown = &window; });
            const ScopedHook stopAtTheFirstPiece(platform::XmlPlistReader::onPiece(), [&] {
                std::unique_lock lock(mutex);
                if (++pieces > 1)
                    return;
                QMetaObject::invokeMethod(qApp, [&] {
                    if (shown)
                        c.stop(*shown);
                    const std::lock_guard done(mutex);
                    stopped = true;
                    changed.notify_all();
                });
                // A bound on waiting for a main thread that never comes, not a measure of time.
                changed.wait_for(lock, std::chrono::seconds(60), [&] { return stopped; });
            });
            const ExchangeGuard guard = ExchangeGuard::begin(ExchangeGuard::Activity::restore);
            ASSERT_TRUE(guard);
            restored = backups().restoreBackupFile(large);
        }
        EXPECT_TRUE(stopped);
        EXPECT_EQ(pieces, 1);
        EXPECT_FALSE(restored);
        EXPECT_TRUE(errors.empty());
        EXPECT_EQ(treeRecords(), before);
        EXPECT_TRUE(backups().backupFiles().isEmpty());
    }
}

// An archive of one task with one session, whose begin is then overwritten in place with `begin`
// (a writer refuses such dates; another program's may not).
QByteArray taskWithSessionBegin(double begin)
{
    constexpr double marker = 123456.75; // seconds since the reference date
    const QVariantMap session{
            {QStringLiteral("begin"),
             QVariant::fromValue(platform::Date::fromSecondsSinceReferenceDate(marker))}};
    QByteArray bytes = platform::KeyedArchiver::archivedData(
            QVariantList{QVariantMap{{QStringLiteral("type"), QStringLiteral("task")},
                                     {QStringLiteral("name"), QStringLiteral("T")},
                                     {QStringLiteral("sessions"), QVariantList{session}}}});
    const auto bigEndian = [](double value) {
        QByteArray out(8, Qt::Uninitialized);
        qToBigEndian(value, out.data());
        return out;
    };
    const qsizetype at = bytes.indexOf(bigEndian(marker));
    EXPECT_GE(at, 0);
    bytes.replace(at, 8, bigEndian(begin));
    return bytes;
}

// Values that reading would have to replace with something else (a session moved to now, a
// task without its name) are refused, naming where they are; nothing changes.
TEST_F(BackupRestoreTest, ARecordWithAnUnreadableDateOrNameIsRefusedByName)
{
    makeTask("Mine");
    save();
    const QVariant before = treeRecords();
    struct Case
    {
        const char *what;
        QByteArray bytes;
        const char *names;
    };
    const Case cases[] = {
            {"a begin that is not a number",
             taskWithSessionBegin(std::numeric_limits<double>::quiet_NaN()),
             "[0].sessions[0].begin"},
            {"a begin at infinity", taskWithSessionBegin(std::numeric_limits<double>::infinity()),
             "[0].sessions[0].begin"},
            {"a folder's name that is a number",
             platform::KeyedArchiver::archivedData(
                     QVariantList{QVariantMap{{QStringLiteral("type"), QStringLiteral("folder")},
                                              {QStringLiteral("name"), 42}}}),
             "[0].name"},
            {"a task's name that is a list",
             platform::KeyedArchiver::archivedData(QVariantList{
                     QVariantMap{{QStringLiteral("type"), QStringLiteral("task")},
                                 {QStringLiteral("name"), QVariantList{QStringLiteral("T")}}}}),
             "[0].name"},
    };
    // The unchanged file reads.
    ASSERT_TRUE(BackupManager::nodesFromBackupData(taskWithSessionBegin(1e9)));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        EXPECT_FALSE(backups().restoreBackupFile(writeFile(QStringLiteral("bad.tikbak"), c.bytes)));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].code, BackupManager::invalidFile);
        const QString detail = errors[0].userInfo.value(QStringLiteral("detail")).toString();
        EXPECT_TRUE(detail.contains(QLatin1StringView(c.names))) << detail.toStdString();
        EXPECT_EQ(treeRecords(), before);
    }
}

TEST_F(BackupRestoreTest, ARestoreCanBeUndoneFromTheBackupItWrote)
{
    Folder *work = makeFolder("Work");
    makeTask("Report", work);
    save();
    const QVariant mine = treeRecords();

    // A record without "type" is a folder; a legacy extension reads the same.
    const QString other = writeFile(QStringLiteral("other.wdbackup"),
                                    platform::KeyedArchiver::archivedData(QVariantList{QVariantMap{
                                            {QStringLiteral("name"), QStringLiteral("Theirs")}}}));
    ASSERT_TRUE(backups().restoreBackupFile(other));
    ASSERT_EQ(DataProvider::shared()->childNodes(nullptr).size(), 1u);
    EXPECT_TRUE(DataProvider::shared()->childNodes(nullptr)[0]->isFolder());
    EXPECT_EQ(DataProvider::shared()->childNodes(nullptr)[0]->name(), QStringLiteral("Theirs"));

    // The data it replaced is the newest backup of the list.
    ASSERT_EQ(backups().backupFiles().size(), 1);
    clock.advance(60);
    ASSERT_TRUE(backups().restoreBackupFile(backups().backupFiles()[1 - 1]));
    EXPECT_EQ(treeRecords(), mine);
    EXPECT_EQ(backups().backupFiles().size(), 2);
    EXPECT_TRUE(errors.empty());
}

TEST_F(BackupRestoreTest, TheMenuCommandAsksForAFileAndConfirmation)
{
    makeTask("Mine");
    save();
    const QString empty = writeFile(QStringLiteral("empty.tikbak"),
                                    platform::KeyedArchiver::archivedData(QVariantList{}));
    QStringList offered;
    const ScopedHook panels(
            &BackupManager::setFilePanels,
            {{},
             [&](QObject *, const QStringList &extensions) -> std::optional<QString> {
                 offered = extensions;
                 return empty;
             },
             {}});

    alertAnswer = Alert::firstButtonReturn; // Cancel
    backups().restoreBackup();
    EXPECT_EQ(DataProvider::shared()->childNodes(nullptr).size(), 1u);
    EXPECT_EQ(alerts,
              QStringList({QStringLiteral("Are you sure you want to restore this backup?")}));

    alertAnswer = Alert::firstButtonReturn + 1; // Restore
    backups().restoreBackup();
    EXPECT_TRUE(DataProvider::shared()->childNodes(nullptr).empty());
    EXPECT_EQ(offered, QStringList({QStringLiteral("wdbackup"), QStringLiteral("tikbak")}));
}

// A restore on a large tree, with the store over a VFS whose writes can be watched and made to
// fail.
class RestoreWriteTest : public BackupRestoreTest
{
protected:
    void SetUp() override
    {
        storetest::FailingVfs::setDefault(true);
        BackupRestoreTest::SetUp();
    }
    void TearDown() override
    {
        storetest::FailingVfs::onWrite = {};
        storetest::FailingVfs::failWrites = false;
        BackupRestoreTest::TearDown();
        storetest::FailingVfs::setDefault(false);
    }

    // Folders of tasks with many sessions each, and a rule set; saved.
    void makeLargeTree(const char *prefix)
    {
        for (int f = 0; f < 4; ++f) {
            const QByteArray folderName = QByteArray(prefix) + " folder " + QByteArray::number(f);
            Folder *folder = makeFolder(folderName.constData());
            for (int t = 0; t < 10; ++t) {
                const QByteArray taskName = QByteArray(prefix) + " task " + QByteArray::number(t);
                Task *task = makeTask(taskName.constData(), folder);
                for (int i = 0; i < 100; ++i) {
                    SessionVO vo;
                    vo.begin = now().addingTimeInterval(-3600.0 * (f * 1000 + t * 100 + i + 1));
                    vo.end = vo.begin.addingTimeInterval(600 + i);
                    vo.notes = QStringLiteral("note %1").arg(i);
                    DataProvider::shared()->setSessionTask(
                            DataProvider::shared()->createSession(vo), task);
                }
            }
        }
        auto *ruleSet = context().insert<RuleSet>();
        ruleSet->setTask(makeTask((QByteArray(prefix) + " with rules").constData()));
        auto *rule = context().insert<Rule>();
        rule->setText(QString::fromUtf8(prefix));
        rule->setSet(ruleSet);
        save();
    }

    // A backup of a large tree in a file, and other data in the store; the tree's records.
    QVariant backupOfALargeTreeThenOtherData(QString *file)
    {
        makeLargeTree("Backed up");
        const QVariant backedUp = treeRecords();
        *file = writeFile(QStringLiteral("large.tikbak"), BackupManager::backupData());
        for (Node *node : DataProvider::shared()->childNodes(nullptr))
            context().deleteObject(node);
        makeLargeTree("Current");
        return backedUp;
    }
};

// The rows of the new tree are written while the main thread goes on handling events: the store's
// write waits in the middle of its transaction until a timer of the main thread has fired again.
// Were it written on the main thread, no timer could fire before the write went on. The restore
// then gives back the tree of the backup, in memory and in the file.
TEST_F(RestoreWriteTest, TheStoreIsWrittenWhileEventsAreAnsweredAndHoldsTheSameTree)
{
    QString file;
    const QVariant backedUp = backupOfALargeTreeThenOtherData(&file);
    ASSERT_NE(treeRecords(), backedUp);

    const std::thread::id mainThread = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable ticked;
    int ticks = 0;
    bool waitedOffTheMainThread = false;
    bool timerFiredMeanwhile = false;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const std::lock_guard lock(mutex);
        ++ticks;
        ticked.notify_all();
    });
    bool restored = false;
    {
        const ScopedHook heldWrite(storetest::FailingVfs::onWrite, [&] {
            if (std::this_thread::get_id() == mainThread)
                return;
            std::unique_lock lock(mutex);
            if (waitedOffTheMainThread)
                return;
            waitedOffTheMainThread = true;
            const int seen = ticks;
            // Not a measure of time: only a bound on waiting for a main thread that never comes.
            timerFiredMeanwhile
                    = ticked.wait_for(lock, std::chrono::seconds(60), [&] { return ticks > seen; });
        });
        ticker.start();
        restored = backups().restoreBackupFile(file);
        ticker.stop();
    }

    EXPECT_TRUE(restored);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(waitedOffTheMainThread);
    EXPECT_TRUE(timerFiredMeanwhile);
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(treeRecords(), backedUp);
    EXPECT_EQ(allSessions().size(), 4u * 10u * 100u);
    relaunch();
    EXPECT_EQ(treeRecords(), backedUp);
    EXPECT_EQ(allSessions().size(), 4u * 10u * 100u);
}

// A restore whose write fails (a full disk) is reported and leaves the data as it was, in memory
// and in the file; the next save writes only what came later.
TEST_F(RestoreWriteTest, AFailedWriteLeavesEverythingAsBefore)
{
    QString file;
    backupOfALargeTreeThenOtherData(&file);
    const QVariant current = treeRecords();
    const std::size_t sessions = allSessions().size();

    storetest::FailingVfs::failWrites = true;
    EXPECT_FALSE(backups().restoreBackupFile(file));
    storetest::FailingVfs::failWrites = false;

    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].localizedDescription.contains(QStringLiteral("the disk is full")))
            << errors[0].localizedDescription.toStdString();
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(treeRecords(), current);
    EXPECT_EQ(allSessions().size(), sessions);

    makeTask("Later");
    save();
    const QVariant later = treeRecords();
    ASSERT_NE(later, current);
    relaunch();
    EXPECT_EQ(treeRecords(), later);
    EXPECT_EQ(allSessions().size(), sessions);
}

} // namespace

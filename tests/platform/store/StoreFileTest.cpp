// A store file shared, damaged, closed to writing or on a full disk: every case is refused with
// an error of its own cause that names the file, and nothing already saved (or pending) is lost.
#include "FailingVfs.h"
#include "StoreTestSupport.h"
#include "support/FullDisk.h"
#include "support/PermissionsEnforced.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QFile>
#include <QFileInfo>

#include <functional>

#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace storetest;

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void overwrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Another process with the store open, until the object ends.
class OtherProcess
{
public:
    explicit OtherProcess(const QString &path)
    {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            Error error;
            auto store = Store::open(path, wendroModel(), &error);
            const char opened = store ? 1 : 0;
            char byte = 0;
            if (::write(ready[1], &opened, 1) != 1 || ::read(release[0], &byte, 1) < 0)
                ::_exit(2);
            ::_exit(store ? 0 : 1);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char opened = 0;
        m_opened = ::read(ready[0], &opened, 1) == 1 && opened == 1;
        ::close(ready[0]);
    }
    ~OtherProcess()
    {
        if (m_pid <= 0)
            return;
        ::close(m_release); // the child reads the end of the pipe and quits
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    bool opened() const { return m_opened; }
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_opened = false;
};

class StoreFileTest : public StoreFixture
{
protected:
    // A saved store holding one task.
    void SetUp() override
    {
        Context &c = open().mainContext();
        task(c, u"Kept"_s);
        ASSERT_FALSE(c.save());
        close();
    }

    Error refusedOpen(const Store::Options &options = {})
    {
        Error error;
        auto store = Store::open(path(), wendroModel(), &error, options);
        EXPECT_FALSE(store) << "the open should have been refused";
        return error;
    }

    void expectKeptTask()
    {
        Error error;
        auto store = Store::open(path(), wendroModel(), &error);
        ASSERT_TRUE(store) << error.message.toStdString();
        auto tasks = all<Task>(store->mainContext());
        ASSERT_EQ(tasks.size(), 1u);
        EXPECT_EQ(tasks[0]->name(), u"Kept"_s);
    }

    QString folder() const { return m_dir.path(); }
};

} // namespace

TEST_F(StoreFileTest, EachFileProblemGivesAnErrorOfItsOwnCauseAndLosesNothing)
{
    std::unique_ptr<Store> first;
    std::unique_ptr<OtherProcess> other;
    QFile::Permissions folderMode;
    QFile::Permissions fileMode;
    const struct
    {
        const char *name;
        std::function<void()> prepare; // makes the problem
        Error::Code code;
        std::function<QStringList()> phrases; // the message holds each, once prepared
        bool fileUnchanged;                   // the store file's bytes stay as they were
        std::function<void()> restore;        // takes the problem away again
    } cases[] = {
            {"second open in this process",
             [&] {
                 Error error;
                 first = Store::open(path(), wendroModel(), &error);
                 ASSERT_TRUE(first) << error.message.toStdString();
             },
             Error::Code::InUse, [] { return QStringList{u"already open in this program"_s}; },
             false, [&] { first.reset(); }},
            {"open in another process",
             [&] {
                 other = std::make_unique<OtherProcess>(path());
                 ASSERT_TRUE(other->opened());
             },
             Error::Code::InUse,
             [&] {
                 return QStringList{u"in use by another program"_s, u"“StoreTests”"_s,
                                    u"process %1"_s.arg(other->pid())};
             },
             false, [&] { other.reset(); }},
            {"store file without write permission",
             [&] {
                 fileMode = QFile::permissions(path());
                 ASSERT_TRUE(QFile::setPermissions(path(), QFile::ReadOwner | QFile::ReadGroup));
             },
             Error::Code::ReadOnly, [] { return QStringList{u"cannot be written"_s}; }, true,
             [&] { QFile::setPermissions(path(), fileMode); }},
            {"folder without write permission",
             [&] {
                 folderMode = QFile::permissions(folder());
                 ASSERT_TRUE(QFile::setPermissions(folder(), QFile::ReadOwner | QFile::ExeOwner));
             },
             Error::Code::ReadOnly,
             [&] {
                 return QStringList{u"its folder “%1”"_s.arg(folder()), u"cannot be written"_s};
             },
             true, [&] { QFile::setPermissions(folder(), folderMode); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        const QByteArray before = contents(path());
        Error error;
        {
            tikora::test::PermissionsEnforced enforced;
            error = refusedOpen();
        }
        EXPECT_EQ(error.code, c.code) << error.message.toStdString();
        EXPECT_TRUE(error.message.contains(path())) << error.message.toStdString();
        for (const QString &phrase : c.phrases())
            EXPECT_TRUE(error.message.contains(phrase)) << error.message.toStdString();
        EXPECT_FALSE(error.message.contains(u"version"_s)) << "no migration was needed";
        if (c.fileUnchanged) {
            EXPECT_EQ(contents(path()), before);
        }
        c.restore();
        expectKeptTask();
    }
}

TEST_F(StoreFileTest, ADamagedStoreIsRefusedAndLeftAsItIs)
{
    const QByteArray sound = contents(path());
    ASSERT_GT(sound.size(), 4096);
    QByteArray garbage(sound.size() - 4096, Qt::Uninitialized);
    for (qsizetype i = 0; i < garbage.size(); ++i)
        garbage[i] = char(i * 7 + 3);
    QByteArray badHeader = sound;
    badHeader.replace(16, 84, QByteArray(84, '\xee'));
    const std::pair<const char *, QByteArray> damages[] = {
            {"pages after the first overwritten", sound.left(4096) + garbage},
            {"cut to its first page", sound.left(4096)},
            {"header fields overwritten", badHeader},
    };
    for (const auto &[name, bytes] : damages) {
        SCOPED_TRACE(name);
        overwrite(path(), bytes);
        const Error error = refusedOpen();
        EXPECT_EQ(error.code, Error::Code::Damaged) << error.message.toStdString();
        EXPECT_TRUE(error.message.contains(path()) && error.message.contains(u"damaged"_s))
                << error.message.toStdString();
        EXPECT_EQ(contents(path()), bytes) << "a damaged store is never written";
        for (const char *suffix : {"-wal", "-shm"})
            EXPECT_FALSE(QFile::exists(path() + QLatin1String(suffix)))
                    << suffix << " left beside a refused store";
    }
    overwrite(path(), sound);
    expectKeptTask();
}

TEST_F(StoreFileTest, AFullDiskRefusesANewStoreButNotOneThatNeedsNoWriting)
{
    FailingVfs::install();
    Store::Options failing;
    failing.vfs = FailingVfs::name();
    FailingVfs::failWrites = true;
    {
        // Opening a sound store writes nothing: it opens and reads.
        Error error;
        auto store = Store::open(path(), wendroModel(), &error, failing);
        EXPECT_TRUE(store) << error.message.toStdString();
    }
    const QString fresh = m_dir.filePath(u"fresh.storedata"_s);
    Error error;
    EXPECT_FALSE(Store::open(fresh, wendroModel(), &error, failing));
    FailingVfs::failWrites = false;
    EXPECT_EQ(error.code, Error::Code::DiskFull) << error.message.toStdString();
    EXPECT_TRUE(error.message.contains(fresh) && error.message.contains(u"disk is full"_s))
            << error.message.toStdString();
    expectKeptTask();
    EXPECT_TRUE(Store::open(fresh, wendroModel(), &error)) << error.message.toStdString();
}

// Writes behind the store's back (the lock is advisory: another tool may still write the file)
// make a save fail rather than report what it did not do; every change stays pending.
TEST_F(StoreFileTest, ASaveWhoseRowIsGoneUnderneathFailsAndKeepsItsChanges)
{
    const struct
    {
        const char *name;
        std::function<void(Context &, Task *)> change;
    } cases[] = {
            {"rename", [](Context &, Task *t) { t->setName(u"Renamed"_s); }},
            {"delete", [](Context &c, Task *t) { c.deleteObject(t); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Context &context = open().mainContext();
        Task *kept = all<Task>(context).at(0);
        task(context, u"Added"_s);
        c.change(context, kept);
        {
            SQLite::Database db(path().toStdString(), SQLite::OPEN_READWRITE);
            db.exec("DELETE FROM \"Node\" WHERE pk = " + std::to_string(kept->primaryKey()));
        }
        const std::optional<Error> error = context.save();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, Error::Code::Conflict) << error->message.toStdString();
        EXPECT_TRUE(error->message.contains(path())
                    && error->message.contains(u"another program"_s))
                << error->message.toStdString();
        EXPECT_TRUE(context.hasChanges());
        close();
        // The insert of the same save was rolled back with it: the file holds what the other
        // writer left, nothing half-saved.
        Context &reopened = open().mainContext();
        EXPECT_TRUE(all<Task>(reopened).empty());
        // Put the task back for the next case.
        task(reopened, u"Kept"_s);
        ASSERT_FALSE(reopened.save());
        close();
    }
}

// A large write refused on a full disk leaves the log with the pages it wrote, which no commit
// will use: they are given back, so the disk is not left full for every other program until the
// next launch. So for each write the store makes: a save's rows written on a worker (an
// import's), a batch delete, a metadata value written at once. The store keeps what it held, and
// a refused save keeps its changes pending.
TEST(StoreOnAFullDisk, ARefusedWriteGivesTheLogsSpaceBack)
{
    const QString longName(400, u'n');
    const struct
    {
        const char *what;
        int tasks; // in the store before the write, and after it
        // The write, refused for want of room.
        std::function<std::optional<Error>(Store &)> write;
    } rows[] = {
            {"the rows of an import, written on a worker", 1,
             [&](Store &store) {
                 Context &context = store.mainContext();
                 for (int i = 0; i < 2000; ++i)
                     context.insert<Task>()->setName(longName + QString::number(i));
                 std::optional<Error> refused = context.saveAnsweringEvents();
                 EXPECT_TRUE(context.hasChanges());
                 return refused;
             }},
            // Every other task, so that every page of the table changes.
            {"a batch delete", 1200,
             [](Store &store) {
                 FetchRequest<Task> everyOther;
                 everyOther.predicate = [](const Task &t) { return t.primaryKey() % 2 == 0; };
                 return store.mainContext().batchDelete(everyOther).error;
             }},
            {"a metadata value written at once", 1,
             [](Store &store) {
                 return store.writeMetadata(u"Long"_s, QString(256 * 1024, u'm'));
             }},
    };
    FailingVfs::install(); // only for the path: nothing fails but the disk
    Store::Options onTheDisk;
    onTheDisk.vfs = FailingVfs::name();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        // The store is made elsewhere: its tasks and the log of their save would not fit beside
        // each other on the small disk.
        QTemporaryDir elsewhere;
        const QString made = elsewhere.filePath(u"made.storedata"_s);
        {
            Error error;
            std::unique_ptr<Store> store = Store::open(made, wendroModel(), &error);
            ASSERT_TRUE(store) << error.message.toStdString();
            for (int i = 0; i < row.tasks; ++i)
                store->mainContext().insert<Task>()->setName(u"Kept %1"_s.arg(i));
            ASSERT_FALSE(store->mainContext().save());
        }
        tikora::test::FullDisk disk;
        ASSERT_TRUE(disk.failure().isEmpty()) << disk.failure().toStdString();
        disk.makeRoom();
        const QString path = disk.filePath(u"full.storedata"_s);
        const QString log = path + u"-wal"_s;
        ASSERT_TRUE(QFile::copy(made, path));
        Error error;
        std::unique_ptr<Store> store = Store::open(path, wendroModel(), &error, onTheDisk);
        ASSERT_TRUE(store) << error.message.toStdString();
        // Room for a part of the write: its pages fill it, and then the disk refuses the rest.
        const QString reserve = disk.filePath(u"reserve"_s);
        {
            QFile file(reserve);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(QByteArray(48 * 1024, 'r')), 48 * 1024);
        }
        disk.fill();
        ASSERT_TRUE(QFile::remove(reserve));
        const auto freeBytes = [&] {
            struct statvfs info = {};
            return ::statvfs(QFile::encodeName(disk.path()).constData(), &info) == 0
                    ? qint64(info.f_bavail) * qint64(info.f_frsize)
                    : qint64(-1);
        };
        const qint64 freeBefore = freeBytes();
        ASSERT_GE(freeBefore, 32 * 1024);
        ASSERT_EQ(QFileInfo(log).size(), 0) << "the log holds pages before the write";

        const std::optional<Error> refused = row.write(*store);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->code, Error::Code::DiskFull) << refused->message.toStdString();
        EXPECT_EQ(QFileInfo(log).size(), 0) << "the refused write's pages stay in the log";
        EXPECT_GE(freeBytes(), freeBefore - 16 * 1024)
                << "the refused write's pages kept the disk full";

        store.reset();
        disk.makeRoom();
        store = Store::open(path, wendroModel(), &error, onTheDisk);
        ASSERT_TRUE(store) << error.message.toStdString();
        FetchRequest<Task> all;
        EXPECT_EQ(store->mainContext().fetch(all).size(), std::size_t(row.tasks));
        EXPECT_TRUE(store->metadata(u"Long"_s).isNull());
    }
}

// A program killed with its log full of pages (between a refused write and the checkpoint after
// it, say) leaves the log at its size; the next open gives that space back, and keeps every
// transaction the log held.
TEST_F(StoreFileTest, ALogLeftByAKilledProgramIsEmptiedAtTheNextOpen)
{
    const pid_t child = ::fork();
    if (child == 0) {
        Error error;
        std::unique_ptr<Store> store = Store::open(path(), wendroModel(), &error);
        if (!store)
            ::_exit(1);
        for (int i = 0; i < 500; ++i)
            store->mainContext().insert<Task>()->setName(QString(400, u'n'));
        ::_exit(store->mainContext().save() ? 2 : 0); // killed: the store is never closed
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const QString log = path() + u"-wal"_s;
    ASSERT_GT(QFileInfo(log).size(), 100 * 1024);

    Context &c = open().mainContext();
    EXPECT_EQ(QFileInfo(log).size(), 0);
    EXPECT_EQ(all<Task>(c).size(), 501U);
}

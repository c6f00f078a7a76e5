// The log's writes gathered (LogWriteGathering): a commit reaches the log in one write, the log
// reads back whole whatever SQLite writes into it, and a write that fails fails its commit.
#include "platform/store/LogWriteGathering.h"
#include "FailingVfs.h"
#include "StoreTestSupport.h"
#include "support/ScopedHook.h"

#include <QFile>

#include <sqlite3.h>

#include <functional>
#include <string>

using platform::store::LogWriteGathering;
using storetest::FailingVfs;
using tikora::test::ScopedHook;

namespace {

class Connection
{
public:
    Connection(const QString &path, const std::string &vfs)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                       vfs.empty() ? nullptr : vfs.c_str());
        EXPECT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(m_db);
    }
    ~Connection() { sqlite3_close(m_db); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    int exec(const std::string &sql) { return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr); }
    std::string text(const std::string &sql)
    {
        sqlite3_stmt *statement = nullptr;
        std::string result;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            if (const unsigned char *value = sqlite3_column_text(statement, 0))
                result = reinterpret_cast<const char *>(value);
        sqlite3_finalize(statement);
        return result;
    }

private:
    sqlite3 *m_db = nullptr;
};

class LogWriteGatheringTest : public ::testing::Test
{
protected:
    void SetUp() override { FailingVfs::install(); }
    void TearDown() override
    {
        FailingVfs::failOnlyWrites = false;
        FailingVfs::onWrite = {};
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // The files of `name` as they are now, copied and opened with SQLite's own VFS: what a
    // reader (or the next launch, after a crash) finds of them, the log included.
    std::unique_ptr<Connection> copyOf(const QString &name)
    {
        const QString copy = path(QStringLiteral("copy-") + name);
        for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
            QFile::remove(copy + suffix);
            EXPECT_TRUE(QFile::copy(path(name) + suffix, copy + suffix));
        }
        return std::make_unique<Connection>(copy, std::string());
    }

    QTemporaryDir m_dir;
};

constexpr char logged[] = "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;";

TEST_F(LogWriteGatheringTest, ACommitOfSeveralPagesIsOneWrite)
{
    const std::string gathering = LogWriteGathering::over(FailingVfs::name().toStdString());
    ASSERT_FALSE(gathering.empty());
    for (const bool gathers : {false, true}) {
        SCOPED_TRACE(gathers ? "gathering" : "SQLite's own writes");
        const QString name = gathers ? QStringLiteral("gathered.db") : QStringLiteral("plain.db");
        Connection db(path(name), gathers ? gathering : FailingVfs::name().toStdString());
        ASSERT_EQ(db.exec(std::string(logged) + "CREATE TABLE a(x); CREATE TABLE b(x);"
                                                "CREATE TABLE c(x);"),
                  SQLITE_OK);
        int writes = 0;
        {
            const ScopedHook counted(FailingVfs::onWrite, [&] { ++writes; });
            // Three tables, three pages: a frame header and a page each.
            ASSERT_EQ(db.exec("BEGIN; INSERT INTO a VALUES (1); INSERT INTO b VALUES (2);"
                              "INSERT INTO c VALUES (3); COMMIT;"),
                      SQLITE_OK);
        }
        if (gathers)
            EXPECT_EQ(writes, 1);
        else
            EXPECT_EQ(writes, 6);
    }
}

TEST_F(LogWriteGatheringTest, TheLogReadsBackWholeWhateverIsWritten)
{
    // Rows 1..count with `bytes`-byte values; sum(k) and the total length tell them apart.
    struct Case
    {
        const char *what;
        std::function<void(Connection &)> write;
        int count;
        int bytes;
    };
    const std::vector<Case> cases = {
            {"many commits, across checkpoints and restarts of the log",
             [](Connection &db) {
                 for (int k = 1; k <= 3000; ++k)
                     ASSERT_EQ(db.exec("INSERT INTO t VALUES (" + std::to_string(k)
                                       + ", zeroblob(300))"),
                               SQLITE_OK);
             },
             3000, 300},
            {"a transaction larger than the page cache, which writes its pages to the log before "
             "the commit and writes some of them again",
             [](Connection &db) {
                 ASSERT_EQ(db.exec("PRAGMA cache_size=4; BEGIN;"
                                   "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n"
                                   " WHERE k < 5000) INSERT INTO t SELECT k, zeroblob(100) FROM n;"
                                   "UPDATE t SET v = zeroblob(150); UPDATE t SET v = zeroblob(200);"
                                   "COMMIT;"),
                           SQLITE_OK);
             },
             5000, 200},
            {"one commit larger than what is gathered at once",
             [](Connection &db) {
                 ASSERT_EQ(db.exec("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n"
                                   " WHERE k < 2000) INSERT INTO t SELECT k, zeroblob(2000) FROM n;"),
                           SQLITE_OK);
             },
             2000, 2000},
    };
    const std::string gathering = LogWriteGathering::over(std::string());
    ASSERT_FALSE(gathering.empty());
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("case%1.db").arg(++index);
        Connection db(path(name), gathering);
        ASSERT_EQ(db.exec(std::string(logged)
                          + "CREATE TABLE t(k INTEGER PRIMARY KEY, v BLOB);"),
                  SQLITE_OK);
        c.write(db);
        const std::string expected = std::to_string(c.count) + "|"
                + std::to_string(std::int64_t(c.count) * (c.count + 1) / 2) + "|"
                + std::to_string(std::int64_t(c.count) * c.bytes);
        const std::string query = "SELECT count(*) || '|' || sum(k) || '|' || sum(length(v)) FROM t";
        EXPECT_EQ(db.text(query), expected);
        // As another reader finds the files, log and all, while this connection is open.
        std::unique_ptr<Connection> copy = copyOf(name);
        EXPECT_EQ(copy->text("PRAGMA integrity_check"), "ok");
        EXPECT_EQ(copy->text(query), expected);
    }
}

TEST_F(LogWriteGatheringTest, AWriteThatFailsFailsItsCommit)
{
    const QString name = QStringLiteral("failing.db");
    Connection db(path(name), LogWriteGathering::over(FailingVfs::name().toStdString()));
    ASSERT_EQ(db.exec(std::string(logged) + "CREATE TABLE t(k); INSERT INTO t VALUES (1);"),
              SQLITE_OK);
    // The write fails at the flush that ends the commit, the one call that reaches the file.
    FailingVfs::failOnlyWrites = true;
    EXPECT_NE(db.exec("BEGIN; INSERT INTO t VALUES (2); INSERT INTO t VALUES (3); COMMIT;"),
              SQLITE_OK);
    db.exec("ROLLBACK");
    FailingVfs::failOnlyWrites = false;
    // The connection goes on, and the failed commit left nothing behind.
    ASSERT_EQ(db.exec("INSERT INTO t VALUES (4)"), SQLITE_OK);
    EXPECT_EQ(db.text("SELECT group_concat(k) FROM t"), "1,4");
    std::unique_ptr<Connection> copy = copyOf(name);
    EXPECT_EQ(copy->text("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(copy->text("SELECT group_concat(k) FROM t"), "1,4");
}

// The store's own connection gathers: a save that changes objects in several tables reaches
// the file in one write.
class StoreLogWritesTest : public storetest::StoreFixture
{
protected:
    void TearDown() override
    {
        FailingVfs::onWrite = {};
        FailingVfs::onSync = {};
        FailingVfs::failOnlyWrites = false;
    }

    // The session notes a reader (or the next launch, after the process was killed) finds in
    // the store's files as they are now.
    QStringList notesOnDisk()
    {
        const QString copy = m_dir.filePath(QStringLiteral("copy.storedata"));
        for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
            QFile::remove(copy + suffix);
            EXPECT_TRUE(QFile::copy(path() + suffix, copy + suffix));
        }
        QStringList notes;
        sqlite3 *db = nullptr;
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(copy).constData(), &db, SQLITE_OPEN_READWRITE,
                            nullptr)
                    == SQLITE_OK
            && sqlite3_prepare_v2(db, "SELECT notes FROM Session ORDER BY pk", -1, &statement,
                                  nullptr)
                    == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
                notes << QString::fromUtf8(
                        reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return notes;
    }
};

TEST_F(StoreLogWritesTest, ASaveOfSeveralObjectsIsOneWrite)
{
    FailingVfs::install();
    Store::Options options;
    options.vfs = FailingVfs::name();
    open(wendroModel(), options);
    Context &c = context();
    Folder *f = folder(c, QStringLiteral("Clients"));
    Task *t = task(c, QStringLiteral("Report"), f);
    Session *s = session(c, t, 1000.0);
    ASSERT_FALSE(c.save());

    f->setName(QStringLiteral("Customers"));
    s->setNotes(QStringLiteral("Drafted the summary"));
    c.insert<RuleSet>();
    int writes = 0;
    {
        const ScopedHook counted(FailingVfs::onWrite, [&] { ++writes; });
        ASSERT_FALSE(c.save());
    }
    EXPECT_EQ(writes, 1);

    close();
    open();
    const auto folders = context().fetch(FetchRequest<Folder>{});
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0]->name(), QStringLiteral("Customers"));
}

// A save let go without a flush (Store::UnflushedSaves) is in the file system when it returns,
// whole, and is flushed by the next save; a write of it that fails fails it, and the saves
// after it flush again. A save that holds more than the scope names is flushed.
TEST_F(StoreLogWritesTest, ASaveLetGoUnflushedIsInTheFilesAndTheNextSaveFlushesIt)
{
    FailingVfs::install();
    Store::Options options;
    options.vfs = FailingVfs::name();
    Store &store = open(wendroModel(), options);
    Context &c = context();
    Task *t = task(c, QStringLiteral("Report"));
    Session *first = session(c, t, 1000.0);
    first->setNotes(QStringLiteral("one"));
    ASSERT_FALSE(c.save());
    int syncs = 0;
    const ScopedHook counted(FailingVfs::onSync, [&] { ++syncs; });

    Session *second = session(c, t, 2000.0);
    second->setNotes(QStringLiteral("two"));
    {
        Store::UnflushedSaves unflushed(store, {{second}, {}, {}});
        ASSERT_FALSE(c.save());
    }
    EXPECT_EQ(syncs, 0);
    EXPECT_EQ(notesOnDisk(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));

    second->setNotes(QStringLiteral("two, edited"));
    ASSERT_FALSE(c.save());
    EXPECT_EQ(syncs, 1);

    syncs = 0;
    first->setNotes(QStringLiteral("lost"));
    {
        Store::UnflushedSaves unflushed(store, {{}, {{first, ~std::uint64_t(0)}}, {}});
        FailingVfs::failOnlyWrites = true;
        EXPECT_TRUE(c.save());
        FailingVfs::failOnlyWrites = false;
    }
    EXPECT_EQ(notesOnDisk(),
              (QStringList{QStringLiteral("one"), QStringLiteral("two, edited")}));
    first->setNotes(QStringLiteral("kept"));
    ASSERT_FALSE(c.save());
    EXPECT_EQ(syncs, 1);
    EXPECT_EQ(notesOnDisk(),
              (QStringList{QStringLiteral("kept"), QStringLiteral("two, edited")}));

    syncs = 0;
    first->setNotes(QStringLiteral("kept again"));
    second->setNotes(QStringLiteral("two, not named"));
    {
        Store::UnflushedSaves unflushed(store, {{}, {{first, ~std::uint64_t(0)}}, {}});
        ASSERT_FALSE(c.save());
    }
    EXPECT_EQ(syncs, 1);
}

} // namespace

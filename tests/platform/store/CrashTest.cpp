// Kills a process that is saving, at random moments, many times over, and checks after each kill
// that the store is intact and holds exactly the saves that were committed before the kill.
#include "StoreTestSupport.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <csignal>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace storetest;

namespace {

// Save number i inserts a session whose confirmedDuration is i, sets the counter folder's
// confirmedDuration to i and, when i is a multiple of 3, deletes the session of save i - 2.
std::set<int> expectedSessions(int saves)
{
    std::set<int> result;
    for (int i = 1; i <= saves; ++i) {
        result.insert(i);
        if (i % 3 == 0)
            result.erase(i - 2);
    }
    return result;
}

[[noreturn]] void writer(const QString &path, int ackFd)
{
    Error error;
    std::unique_ptr<Store> store = Store::open(path, wendroModel(), &error);
    if (!store)
        _exit(2);
    Context &c = store->mainContext();
    auto folders = c.fetch(FetchRequest<Folder>{});
    if (folders.size() != 1)
        _exit(3);
    Folder *counter = folders[0];
    for (int i = int(counter->confirmedDuration()) + 1;; ++i) {
        auto *s = c.insert<Session>();
        s->setBegin(Date(i));
        s->setConfirmedDuration(i);
        s->setNotes(QStringLiteral("save %1").arg(i));
        counter->setConfirmedDuration(i);
        if (i % 3 == 0) {
            FetchRequest<Session> older;
            older.predicate = [i](const Session &x) { return x.confirmedDuration() == i - 2; };
            for (Session *x : c.fetch(older))
                c.deleteObject(x);
        }
        if (c.save())
            _exit(4);
        if (write(ackFd, &i, sizeof i) != sizeof i)
            _exit(5);
    }
}

} // namespace

TEST(CrashTest, AKilledWriterLeavesAnIntactStoreWithExactlyACommittedPrefix)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("crash.storedata"));
    {
        Error error;
        auto store = Store::open(path, wendroModel(), &error);
        ASSERT_TRUE(store) << error.message.toStdString();
        store->mainContext().insert<Folder>()->setName(QStringLiteral("counter"));
        ASSERT_FALSE(store->mainContext().save());
    }
    std::mt19937 random(20240607);
    int committed = 0; // the highest save any writer acknowledged
    const int iterations = 200;
    for (int iteration = 0; iteration < iterations; ++iteration) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            writer(path, pipeFds[1]);
        }
        close(pipeFds[1]);
        // Let the writer get a random number of saves through, then kill it a random stretch
        // of work later: before, inside or after its next transaction.
        const int acks = int(random() % 4);
        for (int i = 0; i < acks; ++i) {
            int value = 0;
            if (read(pipeFds[0], &value, sizeof value) != sizeof value)
                break;
            committed = std::max(committed, value);
        }
        volatile unsigned spin = 0;
        for (const unsigned end = random() % 200000; spin < end;)
            spin = spin + 1;
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed with " << WEXITSTATUS(status);
        int value = 0;
        while (read(pipeFds[0], &value, sizeof value) == sizeof value)
            committed = std::max(committed, value);
        close(pipeFds[0]);

        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
        ASSERT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
        SQLite::Statement foreignKeys(db, "PRAGMA foreign_key_check");
        ASSERT_FALSE(foreignKeys.executeStep()) << "a dangling reference";
        const int saves
                = db.execAndGet("SELECT CAST(\"confirmedDuration\" AS INTEGER) FROM \"Node\"")
                          .getInt();
        ASSERT_GE(saves, committed) << "a committed save was lost";
        std::set<int> sessions;
        SQLite::Statement query(db,
                                "SELECT CAST(\"confirmedDuration\" AS INTEGER), \"notes\", "
                                "\"begin\" FROM \"Session\"");
        while (query.executeStep()) {
            const int n = query.getColumn(0).getInt();
            sessions.insert(n);
            ASSERT_EQ(query.getColumn(1).getString(), "save " + std::to_string(n));
            ASSERT_EQ(query.getColumn(2).getDouble(), double(n));
        }
        ASSERT_EQ(sessions, expectedSessions(saves)) << "after " << saves << " saves";
        committed = saves;
    }
    // And the store still opens through the layer, with everything in place.
    Error error;
    auto store = Store::open(path, wendroModel(), &error);
    ASSERT_TRUE(store) << error.message.toStdString();
    EXPECT_EQ(store->mainContext().count(FetchRequest<Session>{}),
              expectedSessions(committed).size());
    EXPECT_GT(committed, iterations / 2) << "the kills should land after some saves";
}

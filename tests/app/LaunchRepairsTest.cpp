#include "TimerFixture.h"

#include "engine/timer/RescueMark.h"
#include "platform/store/Store.h"

#include <csignal>
#include <functional>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::Date;
using tikora::test::TimerFixture;

namespace {

class LaunchRepairsTest : public TimerFixture
{
protected:
    Session *addSession(Task *task, std::optional<Date> begin, std::optional<Date> end,
                        double confirmed = 0)
    {
        auto *session = context().insert<Session>();
        session->setTask(task);
        session->setBegin(begin);
        session->setEnd(end);
        session->setConfirmedDuration(confirmed);
        return session;
    }

    static void runRepairs()
    {
        DataProvider &provider = *DataProvider::shared();
        provider.deleteBrokenSessions();
        provider.repairReversedSessions();
        provider.repairConfirmedDurations();
    }

    int changeNoticeCount() const
    {
        return int(
                std::count_if(notices.begin(), notices.end(),
                              [](const platform::Notification &n) { return n.name == didChange; }));
    }
};

} // namespace

TEST_F(LaunchRepairsTest, BrokenSessionsGoButTheTimersOwnStays)
{
    // As after an import while a session runs.
    Task *task = makeTask("Task");
    Session *running = timer().startSession(task, Date(start), false);
    clock.advance(600);
    Session *unended = addSession(task, Date(start - 3600), std::nullopt);
    Session *taskless = addSession(nullptr, Date(start - 7200), Date(start - 7000), 200);
    Session *beginless = addSession(task, std::nullopt, Date(start - 100));
    Session *fine = addSession(task, Date(start - 900), Date(start - 800), 100);
    save();

    runRepairs();
    EXPECT_FALSE(running->isDeleted());
    EXPECT_TRUE(timer().isRunning());
    EXPECT_FALSE(fine->isDeleted());
    for (const Session *broken : {unended, taskless, beginless})
        EXPECT_TRUE(broken->isDeleted());

    // They are gone from the store, not only from memory.
    const QString runningURI = running->uriRepresentation();
    closeStore();
    openStore();
    EXPECT_EQ(context().count(platform::store::FetchRequest<Session>{}), 2u);
    EXPECT_NE(context().objectForURI(runningURI), nullptr);
}

TEST_F(LaunchRepairsTest, ReversedAndUnconfirmedSessionsAreMended)
{
    Folder *client = makeFolder("Client");
    Task *task = makeTask("Task", client);
    // Ends ten minutes before it begins, with the bogus total an old version left.
    Session *reversed = addSession(task, Date(start), Date(start - 600), 600);
    Session *halfSecond = addSession(task, Date(start - 7200), Date(start - 7199.5));
    Session *unconfirmed = addSession(task, Date(start - 3600), Date(start - 3510));
    save();
    ASSERT_EQ(task->confirmedDuration(), 600);
    notices.clear();

    runRepairs();
    EXPECT_EQ(reversed->end(), reversed->begin());
    EXPECT_EQ(reversed->confirmedDuration(), 0);
    EXPECT_EQ(halfSecond->end(), Date(start - 7199.5));
    EXPECT_EQ(halfSecond->confirmedDuration(), 0);
    EXPECT_EQ(unconfirmed->confirmedDuration(), 90);
    EXPECT_EQ(task->confirmedDuration(), 90);
    EXPECT_EQ(client->confirmedDuration(), 90);
    EXPECT_FALSE(context().hasChanges());
    EXPECT_GT(changeNoticeCount(), 0);

    // Nothing broken any more: no save, no notice.
    notices.clear();
    runRepairs();
    EXPECT_EQ(changeNoticeCount(), 0);
}

// What a launch finds of a program that ended without pausing: the sessions it left without an
// end. None is deleted: each ends at its last sign of life (the store's mark for the one that ran,
// else its begin), never before its begin nor after now, and the one that ran comes back paused.
TEST_F(LaunchRepairsTest, NoSessionLeftWithoutAnEndIsDeleted)
{
    struct Case
    {
        const char *what;
        std::optional<double> markedAt; // the mark's time, from the begin; none: no mark
        double expected;                // the session that ran, from its begin
    };
    const Case cases[] = {
            {"marked 120 s in", 120, 120},
            {"marked after the relaunch (a clock set back)", 7200, 3600},
            {"marked before its begin", -50, 0},
            {"no mark at all", std::nullopt, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Folder *client = makeFolder("Client");
        Task *task = makeTask("Task", client);
        Session *other = addSession(task, now() + -7200.0, std::nullopt);
        Session *ran = timer().startSession(task, now(), false);
        const QString otherURI = other->uriRepresentation();
        const QString ranURI = ran->uriRepresentation();
        const Date begin = now();
        clock.advance(3600);
        // The mark as the program left it (its refreshes came up to now).
        platform::store::Store &store = manager->persistentStoreCoordinator();
        if (c.markedAt)
            store.setMetadata(RescueMark::lastAliveKey,
                              QString::number((begin + *c.markedAt).secondsSince1970(), 'f', 3));
        else
            RescueMark::stageRemoval(store);
        save();

        relaunch();
        auto *restored = static_cast<Session *>(context().objectForURI(ranURI));
        ASSERT_NE(restored, nullptr);
        EXPECT_EQ(timer().currentSession(), restored);
        EXPECT_EQ(timer().state(), WDTimer::State::paused);
        EXPECT_EQ(restored->end(), begin + c.expected);
        EXPECT_EQ(restored->originalEnd(), restored->end());
        EXPECT_EQ(restored->confirmedDuration(), c.expected);
        // The other one ends at its begin (no mark names it), and is kept: the threshold of a
        // fresh profile drops nothing.
        auto *kept = static_cast<Session *>(context().objectForURI(otherURI));
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->end(), kept->begin());
        EXPECT_EQ(restored->task()->confirmedDuration(), c.expected);
        EXPECT_EQ(static_cast<Folder *>(restored->task()->parent())->confirmedDuration(),
                  c.expected);
        // Repaired once: the mark is gone from the store, and all is saved.
        EXPECT_TRUE(
                manager->persistentStoreCoordinator().metadata(RescueMark::sessionKey).isNull());
        EXPECT_FALSE(context().hasChanges());
        timer().setIdle();
    }
}

// The settings have nothing to do with it: removed, replaced by garbage or naming another
// session, the store's mark decides.
TEST_F(LaunchRepairsTest, LostOrDamagedSettingsChangeNothing)
{
    const struct
    {
        const char *what;
        std::function<void(const QString &file, const QByteArray &otherSession)> damage;
    } cases[] = {
            {"removed", [](const QString &file, const QByteArray &) { QFile::remove(file); }},
            {"garbage",
             [](const QString &file, const QByteArray &) {
                 QFile out(file);
                 ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
                 out.write(QByteArray(777, '\x9c'));
             }},
            {"naming another session",
             [](const QString &, const QByteArray &otherSession) {
                 platform::UserDefaults::standard().setValue(WDTimer::currentSessionKey,
                                                             otherSession);
             }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Task *task = makeTask("Task");
        Session *paused = timer().startSession(task, now(), false);
        clock.advance(100);
        timer().pauseSession(now(), false);
        const QByteArray pausedReference = DataProvider::archiveObjectURI(paused);
        Session *ran = timer().startSession(task, now(), false);
        const QString ranURI = ran->uriRepresentation();
        const Date begin = now();
        clock.advance(40); // seen alive at 15 and 30 s

        const QString file = platform::UserDefaults::standard().filePath();
        relaunch([&] { c.damage(file, pausedReference); });
        ASSERT_NE(timer().currentSession(), nullptr);
        EXPECT_EQ(timer().currentSession()->uriRepresentation(), ranURI);
        EXPECT_EQ(timer().state(), WDTimer::State::paused);
        EXPECT_EQ(timer().currentSession()->end(), begin + 30.0);
        EXPECT_EQ(timer().currentTask()->name(), u"Task"_qs);
        timer().setIdle();
    }
}

// A store of the version before kept no mark: the last sign of life it left in the settings
// counts, once.
TEST_F(LaunchRepairsTest, AStoreWithoutAMarkIsRepairedFromTheSettingsOfTheVersionBefore)
{
    for (const bool settingsKept : {true, false}) {
        SCOPED_TRACE(settingsKept ? "settings kept" : "settings lost");
        Task *task = makeTask("Task");
        Session *ran = addSession(task, now(), std::nullopt);
        save();
        ASSERT_TRUE(
                manager->persistentStoreCoordinator().metadata(RescueMark::sessionKey).isNull());
        platform::UserDefaults &defaults = platform::UserDefaults::standard();
        defaults.setValue(WDTimer::currentSessionKey, DataProvider::archiveObjectURI(ran));
        defaults.setValue(WDTimer::currentTaskKey, DataProvider::archiveObjectURI(task));
        defaults.setValue(WDTimer::currentSessionLastAliveKey, now() + 50.0);
        const QString uri = ran->uriRepresentation();
        const Date begin = now();
        clock.advance(3600);

        const QString file = defaults.filePath();
        relaunch([&] {
            if (!settingsKept)
                QFile::remove(file);
        });
        auto *repaired = static_cast<Session *>(context().objectForURI(uri));
        ASSERT_NE(repaired, nullptr);
        EXPECT_EQ(repaired->end(), begin + (settingsKept ? 50.0 : 0.0));
        EXPECT_EQ(timer().state(), settingsKept ? WDTimer::State::paused : WDTimer::State::idle);
        EXPECT_FALSE(
                platform::UserDefaults::standard().contains(WDTimer::currentSessionLastAliveKey));
        timer().setIdle();
    }
}

// A repaired session goes through the drop threshold like any other ended one.
TEST_F(LaunchRepairsTest, ARepairedSessionShorterThanTheThresholdIsDropped)
{
    prefs().setDropSessionThreshold(0); // 5 s
    Task *task = makeTask("Task");
    Session *ran = timer().startSession(task, now(), false);
    const QString uri = ran->uriRepresentation();
    clock.advance(10); // killed before the first refresh: its mark says 0 s

    relaunch();
    EXPECT_EQ(context().objectForURI(uri), nullptr);
    EXPECT_EQ(timer().currentSession(), nullptr);
    EXPECT_EQ(timer().state(), WDTimer::State::idleWithTask);
    EXPECT_EQ(timer().currentTask()->name(), u"Task"_qs);
    EXPECT_EQ(timer().currentTask()->confirmedDuration(), 0);
    EXPECT_FALSE(context().hasChanges());
}

namespace {

// The child's side of the kill test: opens the store, starts the timer on the one task, lets
// `runFor` seconds pass on its clock (the mark's refreshes with them), reports the begin, and
// waits to be killed.
[[noreturn]] void runUntilKilled(int reportFd, platform::ManualClock &clock, double runFor,
                                 const std::function<void()> &open)
{
    open();
    const std::vector<Task *> tasks
            = DataProvider::shared()->context().fetch(platform::store::FetchRequest<Task>{});
    if (tasks.size() != 1)
        _exit(2);
    Session *session = WDTimer::shared().startSession(tasks.front(), clock.now(), false);
    clock.advance(runFor);
    const double begin = session->begin()->secondsSince1970();
    if (write(reportFd, &begin, sizeof begin) != sizeof begin)
        _exit(3);
    for (;;)
        pause();
}

} // namespace

// A process killed with SIGKILL while a session runs, its settings then lost or damaged: the
// session comes back paused, ended within 15 s of the kill.
TEST_F(LaunchRepairsTest, AKilledProcessLosesAtMostFifteenSeconds)
{
    const struct
    {
        double killedAt;
        bool garbage; // the settings file replaced by garbage, else removed
        double expected;
    } cases[] = {{5, false, 0}, {5, true, 0}, {40, false, 30}, {40, true, 30}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "killed at " << c.killedAt << " s, settings "
                                        << (c.garbage ? "garbage" : "removed"));
        makeTask("Task");
        save();
        closeStore(); // the child opens the store; only one process may hold it

        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            runUntilKilled(fds[1], clock, c.killedAt, [this] { openStore(); });
        }
        close(fds[1]);
        pollfd ready{fds[0], POLLIN, 0};
        const int polled = poll(&ready, 1, 60000); // bounded: a hung child fails the test
        double begin = 0;
        const bool reported = polled == 1 && read(fds[0], &begin, sizeof begin) == sizeof begin;
        close(fds[0]);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(reported) << "the child never reported";
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child failed with " << WEXITSTATUS(status);

        clock.setNow(Date(begin + 7200));
        const QString file = platform::UserDefaults::standard().filePath();
        relaunch([&] {
            QFile::remove(file);
            if (c.garbage) {
                QFile out(file);
                ASSERT_TRUE(out.open(QIODevice::WriteOnly));
                out.write("bplist00\xff\xfe garbage, not settings");
            }
        });
        Session *session = timer().currentSession();
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(timer().state(), WDTimer::State::paused);
        EXPECT_EQ(session->begin(), Date(begin));
        ASSERT_TRUE(session->end());
        EXPECT_NEAR(*session->end() - Date(begin), c.expected, 0.01);
        EXPECT_EQ(session->confirmedDuration(), c.expected);
        EXPECT_EQ(session->task()->confirmedDuration(), c.expected);

        // The next case starts from an empty store.
        closeStore();
        QFile::remove(folder.filePath(QStringLiteral("wendro.storedata")));
        QFile::remove(folder.filePath(QStringLiteral("wendro.storedata-wal")));
        QFile::remove(folder.filePath(QStringLiteral("wendro.storedata-shm")));
        wipePreferences();
        openStore();
        clock.setNow(Date(start));
    }
}

TEST_F(LaunchRepairsTest, ASessionStoredWithoutATaskIsForgotten)
{
    // The session lost its task and goes with the launch repairs; the timer comes back on the
    // task it was on.
    Task *task = makeTask("Task");
    Task *kept = makeTask("Kept");
    Session *session = timer().startSession(task, now(), false);
    clock.advance(30);
    timer().pauseSession(now(), false);
    DataProvider::shared()->setSessionTask(session, nullptr);
    save();
    timer().setCurrentTask(kept);
    closeStore();

    relaunch();
    EXPECT_EQ(timer().currentSession(), nullptr);
    EXPECT_EQ(timer().state(), WDTimer::State::idleWithTask);
    EXPECT_EQ(timer().currentTask()->name(), u"Kept"_qs);
}

// The repairs that wait for the tray item may find the timer running again: its session and
// the session's rescue mark stay as they are, while what an earlier run left is mended.
TEST_F(LaunchRepairsTest, TheRepairsAfterTheLaunchLeaveTheRunningSessionAndItsMarkAlone)
{
    Task *task = makeTask("Task");
    const QString taskURI = task->uriRepresentation();
    const QString leftURI = addSession(task, Date(start - 7200), std::nullopt)->uriRepresentation();
    const QString tasklessURI
            = addSession(nullptr, Date(start - 5000), Date(start - 4000))->uriRepresentation();
    save();
    relaunch(); // the session left behind was named by nothing: it is ended where it began
    auto *left = static_cast<Session *>(context().objectForURI(leftURI));
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->end(), left->begin());
    EXPECT_EQ(context().objectForURI(tasklessURI), nullptr);

    task = static_cast<Task *>(context().objectForURI(taskURI));
    ASSERT_NE(task, nullptr);
    Session *later = addSession(task, Date(start - 3600), std::nullopt);
    save();
    Session *running = timer().startSession(task, now(), false);
    platform::store::Store &store = manager->persistentStoreCoordinator();
    ASSERT_EQ(RescueMark::read(store).sessionURI, running->uriRepresentation());
    LaunchRepairs::runAfterLaunch(*DataProvider::shared());
    EXPECT_TRUE(timer().isRunning());
    EXPECT_FALSE(running->isDeleted());
    EXPECT_FALSE(running->end());
    EXPECT_EQ(RescueMark::read(store).sessionURI, running->uriRepresentation());
    EXPECT_EQ(later->end(), later->begin());
    EXPECT_FALSE(context().hasChanges());
}

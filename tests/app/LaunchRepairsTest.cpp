#include "TimerFixture.h"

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

TEST_F(LaunchRepairsTest, AtLaunchOnlyTheTimersSessionIsRescued)
{
    Task *task = makeTask("Task");
    Session *other = addSession(task, Date(start - 3600), std::nullopt);
    Session *session = timer().startSession(task, now(), false);
    const QString otherURI = other->uriRepresentation();
    const QString sessionURI = session->uriRepresentation();
    clock.advance(90);
    closeStore(); // ended without a pause

    relaunch();
    EXPECT_EQ(context().objectForURI(otherURI), nullptr);
    ASSERT_NE(timer().currentSession(), nullptr);
    EXPECT_EQ(timer().currentSession()->uriRepresentation(), sessionURI);
    EXPECT_EQ(timer().state(), WDTimer::State::paused);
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

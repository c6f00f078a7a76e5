// Sleep during a running session, announced by logind's mock on a private system bus: the
// session is paused and saved while the sleep lock is still held.
#include "engine/timer/SessionSleepGuard.h"
#include "TimerFixture.h"
#include "platform/desktop/DBusCalls.h"
#include "platform/desktop/LoginManager.h"
#include "support/PrivateBus.h"

namespace {

using namespace tikora::test;

const QString service = QStringLiteral("org.freedesktop.login1");
const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");

class SessionSleepGuardTest : public TimerFixture
{
protected:
    void SetUp() override
    {
        TimerFixture::SetUp();
        ASSERT_TRUE(bus.isRunning());
        ASSERT_TRUE(bus.startMock(QStringLiteral("logind"), service, true));
        login = std::make_unique<platform::LoginManager>(
                bus.connect(QStringLiteral("app")), QStringLiteral("c1"), QStringLiteral("Tikora"));
        guard = std::make_unique<SessionSleepGuard>(*login);
        ASSERT_TRUE(waitFor([&] { return login->holdsSleepInhibitor() && locksHeld() == 1; }));
        task = makeTask("Writing");
        save();
    }

    void TearDown() override
    {
        guard.reset();
        login.reset();
        TimerFixture::TearDown();
    }

    // The locks logind holds, asked as another program would.
    int locksHeld()
    {
        const auto locks = logindInhibitors(peer, service);
        return locks ? int(locks->size()) : -1;
    }

    bool announceSleep(bool goingToSleep)
    {
        return mockEmit(peer, service, managerPath, managerInterface,
                        QStringLiteral("PrepareForSleep"), QStringLiteral("b"), {goingToSleep});
    }

    PrivateBus bus;
    QDBusConnection peer = bus.connect(QStringLiteral("peer"));
    std::unique_ptr<platform::LoginManager> login;
    std::unique_ptr<SessionSleepGuard> guard;
    Task *task = nullptr;
};

TEST_F(SessionSleepGuardTest, APauseIsSavedBeforeTheSleepLockIsGivenBack)
{
    Session *session = timer().startSession(task, now(), false);
    clock.advance(600);

    // What there is once the guard has done its part, while logind still waits for the lock.
    struct Seen
    {
        int locks = -1;
        bool ended = false;
        bool unsaved = true;
    };
    std::optional<Seen> seen;
    QObject::connect(login.get(), &platform::LoginManager::prepareForSleep, [&](bool goingToSleep) {
        if (goingToSleep)
            seen = Seen{locksHeld(), session->end().has_value(), context().hasChanges()};
    });
    ASSERT_TRUE(announceSleep(true));
    ASSERT_TRUE(waitFor([&] { return seen.has_value(); }));
    EXPECT_EQ(seen->locks, 1) << "the lock went before the pause was saved";
    EXPECT_TRUE(seen->ended);
    EXPECT_FALSE(seen->unsaved);
    EXPECT_EQ(session->end(), std::optional<platform::Date>(now()));
    EXPECT_EQ(timer().state(), WDTimer::State::paused);
    ASSERT_TRUE(waitFor([&] { return locksHeld() == 0; })) << "the lock is given back";

    // Waking starts nothing by itself.
    ASSERT_TRUE(announceSleep(false));
    ASSERT_TRUE(waitFor([&] { return login->holdsSleepInhibitor(); }));
    EXPECT_FALSE(timer().isRunning());
}

// The user turned idle detection off: nothing stops the timer, sleep included.
TEST_F(SessionSleepGuardTest, WithIdleDetectionOffTheSessionRunsOn)
{
    prefs().setUserIdlingTimeout(0);
    timer().startSession(task, now(), false);
    bool announced = false;
    QObject::connect(login.get(), &platform::LoginManager::prepareForSleep,
                     [&](bool) { announced = true; });
    ASSERT_TRUE(announceSleep(true));
    ASSERT_TRUE(waitFor([&] { return announced; }));
    EXPECT_TRUE(timer().isRunning());
}

} // namespace

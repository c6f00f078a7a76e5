// Sleep and wake as logind announces them (python3-dbusmock's logind template on a bus of the
// test's own, which is this process's system bus): the monitor follows them through the
// application's one login manager; the auto-tracked session is paused and saved while the sleep
// is still held off, monitoring is suspended, and it resumes on wake.
#include "MonitorFixture.h"

#include "engine/timer/WDTimer.h"
#include "model/ManagedObjectContextChanges.h"
#include "model/Session.h"
#include "platform/desktop/DBusCalls.h"
#include "platform/desktop/LoginManager.h"
#include "support/PrivateBus.h"

#include <algorithm>
#include <utility>

#include <gtest/gtest.h>

namespace autotracking::test {
namespace {

using platform::Date;
using tikora::test::LogindInhibitor;
using tikora::test::logindInhibitors;
using tikora::test::mockEmit;
using tikora::test::waitFor;

const QString logind = QStringLiteral("org.freedesktop.login1");
const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");

// logind's stand-in on a bus of the process's own, made its system bus before anything in the
// process opens a bus: the D-Bus library reads the bus addresses once, at the first connection,
// and the application's login manager, once made, stays on that connection for the rest of the
// process.
class SystemBusEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        bus = std::make_unique<tikora::test::PrivateBus>();
        if (!bus->isRunning())
            return;
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus->address().toUtf8());
        logindRunning = bus->startMock(QStringLiteral("logind"), logind, true);
    }

    void TearDown() override { bus.reset(); }

    static inline std::unique_ptr<tikora::test::PrivateBus> bus;
    static inline bool logindRunning = false;
};

[[maybe_unused]] ::testing::Environment *const systemBusEnvironment
        = ::testing::AddGlobalTestEnvironment(new SystemBusEnvironment);

class MonitorSleepTest : public MonitorFixture
{
protected:
    void SetUp() override
    {
        MonitorFixture::SetUp();
        ASSERT_TRUE(SystemBusEnvironment::bus && SystemBusEnvironment::bus->isRunning());
        ASSERT_TRUE(SystemBusEnvironment::logindRunning);
        peer = SystemBusEnvironment::bus->connect(QStringLiteral("peer"));
        login = &platform::LoginManager::shared();
        // One sleep lock for the whole application.
        ASSERT_TRUE(waitFor([this] { return login->holdsSleepInhibitor() && sleepLocks() == 1; }));
        makeMonitor(login);
    }

    void TearDown() override
    {
        monitor.reset();
        MonitorFixture::TearDown();
    }

    // The sleep locks logind holds now, asked as another program would.
    int sleepLocks()
    {
        const auto locks = logindInhibitors(peer, logind);
        if (!locks)
            return -1;
        return int(std::count_if(locks->begin(), locks->end(), [](const LogindInhibitor &lock) {
            return lock.what == QStringLiteral("sleep") && lock.mode == QStringLiteral("delay");
        }));
    }

    bool announceSleep(bool goingToSleep)
    {
        return mockEmit(peer, logind, managerPath, managerInterface,
                        QStringLiteral("PrepareForSleep"), QStringLiteral("b"), {goingToSleep});
    }

    QDBusConnection peer{QString()};
    platform::LoginManager *login = nullptr;
};

TEST_F(MonitorSleepTest, TheSessionIsPausedAndSavedBeforeTheSleepLockGoes)
{
    Task *task = trackedTask("Report", "report");
    monitor->start();
    show("report");
    clock.advance(30);
    Session *session = current();
    ASSERT_NE(session, nullptr);
    clock.advance(900);
    const Date asleep = now();

    // What happens, in order, while the machine goes to sleep.
    QStringList events;
    const platform::ObservationToken saves
            = platform::NotificationCenter::defaultCenter().addObserver(
                    ManagedObjectContextChanges::didChangeNotification, nullptr,
                    [&](const platform::Notification &) {
                        if (session->end())
                            events << QStringLiteral("saved with %1 lock(s)").arg(sleepLocks());
                    });
    QObject receiver; // ends the connection with the test
    QObject::connect(login, &platform::LoginManager::sleepInhibitorChanged, &receiver,
                     [&](bool held) {
                         if (!held)
                             events << QStringLiteral("lock released");
                     });

    ASSERT_TRUE(announceSleep(true));
    ASSERT_TRUE(waitFor([&] { return events.contains(QStringLiteral("lock released")); }));
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.first(), QStringLiteral("saved with 1 lock(s)"));
    EXPECT_EQ(events.last(), QStringLiteral("lock released"));
    EXPECT_EQ(session->end(), asleep);
    EXPECT_FALSE(context().hasChanges());
    EXPECT_FALSE(task->hasBlacklistedMatch());
    EXPECT_EQ(monitor->activityState(), ATMActivityState::suspended);
    EXPECT_EQ(source->stopMonitoringCalls, 1);

    // The night passes; on wake the monitor resumes and the activity, still there, waits anew.
    clock.advance(8 * 3600);
    ASSERT_TRUE(announceSleep(false));
    ASSERT_TRUE(waitFor([&] { return monitor->activityState() == ATMActivityState::monitoring; }));
    EXPECT_EQ(source->startMonitoringCalls, 1);
    EXPECT_EQ(monitor->countdownState(), ATCountdownState::toStart);
    EXPECT_EQ(monitor->countdownTask(), task);
    EXPECT_EQ(session->end(), asleep);
}

TEST_F(MonitorSleepTest, SleepWithoutAnAutoTrackedSessionOnlySuspends)
{
    Task *manual = makeTask("Manual");
    monitor->start();
    Session *session = timer().startSession(manual, now(), false);
    clock.advance(600);
    ASSERT_TRUE(announceSleep(true));
    ASSERT_TRUE(waitFor([&] { return monitor->activityState() == ATMActivityState::suspended; }));
    EXPECT_TRUE(timer().isRunning()) << "a manual session is not auto-tracking's to pause";
    EXPECT_FALSE(session->end());
    ASSERT_TRUE(announceSleep(false));
    ASSERT_TRUE(waitFor([&] { return monitor->activityState() == ATMActivityState::monitoring; }));
}

} // namespace
} // namespace autotracking::test

/*
 * Drives LoginManager against a mocked logind on a private bus and checks its sleep delay lock,
 * its sleep and wake announcements and its session lock signals. The manager under test uses one
 * connection, while a second one makes the mock emit signals and asks it which locks exist, so
 * both sides' views can be compared. Replies and signals arrive asynchronously, so the tests wait
 * for a state before they act on it. The last test leaves the mock out.
 */
#include "platform/desktop/LoginManager.h"
#include "DBusCalls.h"
#include "support/PrivateBus.h"

#include <QDBusArgument>
#include <QSignalSpy>

#include <gtest/gtest.h>

using platform::LoginManager;
using namespace tikora::test;

namespace {

const QString service = QStringLiteral("org.freedesktop.login1");
const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");

// logind's mock on a bus of the test's own, standing for the system bus.
class LoginManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The connections are already open by now, as members are initialized before SetUp(). A
        // failed assertion here keeps the test body from running.
        ASSERT_TRUE(bus.isRunning());
        ASSERT_TRUE(bus.startMock(QStringLiteral("logind"), service, true));
    }

    // The text fields of one ListInhibitors entry, in the order logind sends them.
    struct Inhibitor
    {
        QString what, who, why, mode;
    };

    // The locks logind holds now, asked as another program would.
    QList<Inhibitor> inhibitors()
    {
        const QDBusMessage reply = callPeer(peer, service, managerPath, managerInterface,
                                            QStringLiteral("ListInhibitors"));
        QList<Inhibitor> list;
        // A failed call gives the same empty list as no locks at all.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return list;
        // Must be const: QDBusArgument's const overloads of beginArray() and beginStructure()
        // read, the others write.
        const QDBusArgument array = reply.arguments().constFirst().value<QDBusArgument>();
        array.beginArray();
        while (!array.atEnd()) {
            Inhibitor inhibitor;
            // Not used afterwards, but the fields have to be read in their order up to the end of
            // the structure.
            uint uid = 0, pid = 0;
            array.beginStructure();
            array >> inhibitor.what >> inhibitor.who >> inhibitor.why >> inhibitor.mode >> uid
                    >> pid;
            array.endStructure();
            list.append(inhibitor);
        }
        array.endArray();
        return list;
    }

    // The mock emits the signal itself, so it comes from the owner of the logind name. That is
    // what sets it apart from the forged one in SleepAnnouncedByAnotherProgramIsIgnored.
    bool announceSleep(bool goingToSleep)
    {
        return mockEmit(peer, service, managerPath, managerInterface,
                        QStringLiteral("PrepareForSleep"), QStringLiteral("b"), {goingToSleep});
    }

    // Declared before the connections, whose initializers use it, and so destroyed after them.
    PrivateBus bus;
    QDBusConnection system = bus.connect(QStringLiteral("app"));
    QDBusConnection peer = bus.connect(QStringLiteral("peer"));
};

TEST_F(LoginManagerTest, HoldsASleepDelayLockWhileAwake)
{
    LoginManager login(system, QStringLiteral("c1"), QStringLiteral("Tikora"));
    EXPECT_TRUE(login.isAvailable());
    // The lock is asked for over the bus and is not there as soon as the constructor returns.
    ASSERT_TRUE(waitFor([&] { return login.holdsSleepInhibitor(); }));
    const QList<Inhibitor> held = inhibitors();
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held[0].what, QStringLiteral("sleep"));
    EXPECT_EQ(held[0].mode, QStringLiteral("delay"));
    EXPECT_EQ(held[0].who, QStringLiteral("Tikora"));
}

TEST_F(LoginManagerTest, SleepRunsTheHandlersBeforeTheLockGoesAndWakeTakesItAgain)
{
    LoginManager login(system, QStringLiteral("c1"), QStringLiteral("Tikora"));
    // Waits for both views, the manager's own and logind's, so that the count taken in the handler
    // starts from exactly one lock.
    ASSERT_TRUE(waitFor([&] { return login.holdsSleepInhibitor() && inhibitors().size() == 1; }));

    // What logind sees while the handler saves its work.
    QList<int> locksSeenByHandler;
    QList<bool> announcements;
    // Connected without a context object, so the lambda runs directly inside the emission. The
    // manager cannot go on to release the lock until the query below has returned.
    QObject::connect(&login, &LoginManager::prepareForSleep, [&](bool goingToSleep) {
        announcements.append(goingToSleep);
        if (goingToSleep)
            locksSeenByHandler.append(int(inhibitors().size()));
    });

    ASSERT_TRUE(announceSleep(true));
    ASSERT_TRUE(waitFor([&] { return !announcements.isEmpty(); }));
    EXPECT_EQ(locksSeenByHandler, QList<int>{1}) << "the lock must outlast the handler";
    ASSERT_TRUE(waitFor([&] { return inhibitors().isEmpty(); })) << "then it is given back";
    EXPECT_FALSE(login.holdsSleepInhibitor());

    ASSERT_TRUE(announceSleep(false));
    ASSERT_TRUE(waitFor([&] { return login.holdsSleepInhibitor(); }));
    EXPECT_EQ(inhibitors().size(), 1);
    // One announcement for each signal, in order, with no repeat when the lock is taken again.
    EXPECT_EQ(announcements, (QList<bool>{true, false}));
}

TEST_F(LoginManagerTest, SleepAnnouncedByAnotherProgramIsIgnored)
{
    LoginManager login(system, QStringLiteral("c1"), QStringLiteral("Tikora"));
    ASSERT_TRUE(waitFor([&] { return login.holdsSleepInhibitor(); }));
    QSignalSpy announcements(&login, &LoginManager::prepareForSleep);

    QDBusConnection stranger = bus.connect(QStringLiteral("stranger"));
    // Path, interface and member match the real signal; only the sender differs.
    QDBusMessage forged = QDBusMessage::createSignal(managerPath, managerInterface,
                                                     QStringLiteral("PrepareForSleep"));
    forged << true;
    emitAndSettle(stranger, forged);
    // A real sleep and wake after it: once the wake is handled, the forged one was too.
    ASSERT_TRUE(announceSleep(true));
    ASSERT_TRUE(announceSleep(false));
    // Waits for the wake, the last of the signals sent. Had the forged signal been accepted, the
    // list would be true, true, false, and the size check below would find 3 instead of 2.
    ASSERT_TRUE(waitFor(
            [&] { return !announcements.isEmpty() && !announcements.constLast().at(0).toBool(); }));
    ASSERT_EQ(announcements.size(), 2);
    EXPECT_TRUE(announcements[0].at(0).toBool());
}

TEST_F(LoginManagerTest, LockAndUnlockOfTheOwnSessionAreSignalled)
{
    // The session has to exist before the manager is created with its id, "c1". The user id is
    // written as 1000u because D-Bus tells signed from unsigned integers.
    const QDBusMessage added = callPeer(
            peer, service, managerPath, QStringLiteral("org.freedesktop.DBus.Mock"),
            QStringLiteral("AddSession"),
            {QStringLiteral("c1"), QStringLiteral("seat0"), 1000u, QStringLiteral("tester"), true});
    ASSERT_EQ(added.type(), QDBusMessage::ReplyMessage) << qPrintable(added.errorMessage());
    const QString sessionPath = added.arguments().constFirst().toString();

    LoginManager login(system, QStringLiteral("c1"), QStringLiteral("Tikora"));
    QSignalSpy locked(&login, &LoginManager::sessionLockRequested);
    QSignalSpy unlocked(&login, &LoginManager::sessionUnlockRequested);
    // Holding the lock does not yet prove that the session is being followed, hence the repeated
    // calls below.
    ASSERT_TRUE(waitFor([&] { return login.holdsSleepInhibitor(); }));
    // The session is followed once logind named it; a lock call then reaches us.
    const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
    // Each poll sends Lock again, since a call made before the manager follows the session would
    // go unnoticed. Several signals may therefore arrive, so only their presence is checked.
    ASSERT_TRUE(waitFor([&] {
        callPeer(peer, service, sessionPath, sessionInterface, QStringLiteral("Lock"));
        return !locked.isEmpty();
    }));
    // One call is enough now: the Lock signal has shown that the session is followed.
    callPeer(peer, service, sessionPath, sessionInterface, QStringLiteral("Unlock"));
    ASSERT_TRUE(waitFor([&] { return !unlocked.isEmpty(); }));
}

TEST(LoginManagerWithoutLogind, ReportsItselfUnavailableAndHoldsNothing)
{
    // No mock is started, so nobody owns the logind name on this bus.
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    LoginManager login(bus.connect(QStringLiteral("app")), QStringLiteral("c1"));
    EXPECT_FALSE(login.isAvailable());
    EXPECT_FALSE(login.holdsSleepInhibitor());
}

} // namespace

/*
 * Checks that the first claim of a bus name makes an instance primary, that a later one hands over
 * to it, and that the name can be claimed again after the first is destroyed. Bus names belong to
 * connections, so separately named connections in one process stand for separate launches.
 */
#include "platform/desktop/SingleInstance.h"
#include "support/PrivateBus.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using platform::SingleInstance;
using namespace tikora::test;

namespace {

const QString name = QStringLiteral("com.tikora.macos");

TEST(SingleInstanceTest, SecondLaunchHandsOverToTheFirst)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    SingleInstance first(name, bus.connect(QStringLiteral("first")));
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
    ASSERT_EQ(first.claim(), SingleInstance::Claim::Primary);
    EXPECT_TRUE(first.isPrimary());

    SingleInstance second(name, bus.connect(QStringLiteral("second")));
    EXPECT_EQ(second.claim(), SingleInstance::Claim::HandedOver);
    EXPECT_FALSE(second.isPrimary());
    // No wait is needed: the first instance has been told by the time the second one's claim()
    // returns.
    EXPECT_EQ(reopened.size(), 1);
}

TEST(SingleInstanceTest, NameIsFreeAgainOnceTheFirstIsGone)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    auto first = std::make_unique<SingleInstance>(name, bus.connect(QStringLiteral("first")));
    ASSERT_EQ(first->claim(), SingleInstance::Claim::Primary);
    first.reset();
    // Waits until the bus itself reports no owner, as the next claim could otherwise still meet
    // the old one.
    ASSERT_TRUE(waitFor([&] { return !bus.hasOwner(name); }));

    SingleInstance next(name, bus.connect(QStringLiteral("next")));
    EXPECT_EQ(next.claim(), SingleInstance::Claim::Primary);
}

TEST(SingleInstanceTest, WithoutABusTheClaimFails)
{
    // Nothing listens at this path, so the connection is never established. The claim has to
    // report that as Failed, not as Primary.
    const QDBusConnection nowhere = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/tikora-bus"), QStringLiteral("nowhere"));
    SingleInstance instance(name, nowhere);
    EXPECT_EQ(instance.claim(), SingleInstance::Claim::Failed);
    EXPECT_FALSE(instance.errorString().isEmpty());
    // Qt keeps a connection under its name until it is removed, even one that failed.
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
}

} // namespace

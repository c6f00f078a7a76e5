// The reports window of the launched application across a night the machine slept through:
// its midnight timer does not count the sleep, so the wake that logind announces (its mock, on a
// system bus of the test's own) brings the window to the new day.
#include "InAppFixture.h"

#include "platform/desktop/DBusCalls.h"
#include "platform/desktop/XServer.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/LoginManager.h"
#include "reports/ReportsWindowController.h"
#include "support/PrivateBus.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <memory>

using namespace tikora::test;
using platform::Date;

namespace {

const QString logind = QStringLiteral("org.freedesktop.login1");

class DayChangeInApp : public InAppFixture
{
protected:
    void TearDown() override
    {
        InAppFixture::TearDown();
        systemBus.reset();
    }

    // In the parent: logind's mock on a bus that the child takes as its system bus.
    QString startLogind()
    {
        systemBus = std::make_unique<PrivateBus>();
        if (!systemBus->isRunning()
            || !systemBus->startMock(QStringLiteral("logind"), logind, true))
            return QString();
        return systemBus->address();
    }

    static bool announceSleep(bool goingToSleep)
    {
        QDBusConnection bus = QDBusConnection::systemBus();
        return mockEmit(bus, logind, QStringLiteral("/org/freedesktop/login1"),
                        QStringLiteral("org.freedesktop.login1.Manager"),
                        QStringLiteral("PrepareForSleep"), QStringLiteral("b"), {goingToSleep});
    }

    std::unique_ptr<PrivateBus> systemBus;
    // Tuesday 5 March 2024, 13:00 UTC.
    platform::ManualClock clock{Date(1709643600.0)};
};

} // namespace

TEST_F(DayChangeInApp, TheWakeAfterANightsSleepBringsTheReportsToTheNewDay)
{
    if (!XServer::isChild()) {
        const QString address = startLogind();
        ASSERT_FALSE(address.isEmpty()) << "logind's mock did not start";
        TIKORA_RUN_ON_X_SERVER({.systemBusAddress = address});
    }
    followSleep = true;
    launch();
    // The application follows this logind: it holds its sleep lock.
    ASSERT_TRUE(waitFor([] { return platform::LoginManager::shared().holdsSleepInhibitor(); }));
    platform::UserDefaults::standard().setValue(ReportsWindowController::scopeTypeKey, 1); // a day
    delegate->openReportsWindow();
    ReportsWindowController *reports = delegate->reportsWindowController();
    ASSERT_NE(reports, nullptr);
    // What the label shows (the period's text is made afresh at every reading).
    const auto label = [&] { return reports->timeRangeLabel()->text(); };
    ASSERT_TRUE(label().contains(QStringLiteral("5 March"))) << label().toStdString();

    // Asleep through the night: no timer fires while the machine is down.
    ASSERT_TRUE(announceSleep(true));
    ASSERT_TRUE(waitFor([] { return platform::LoginManager::shared().isPreparingForSleep(); }));
    clock.setNow(Date(1709643600.0 + 24 * 3600.0));
    EXPECT_TRUE(label().contains(QStringLiteral("5 March")));
    ASSERT_TRUE(announceSleep(false));
    EXPECT_TRUE(waitFor([&] { return label().contains(QStringLiteral("6 March")); }))
            << label().toStdString();
}

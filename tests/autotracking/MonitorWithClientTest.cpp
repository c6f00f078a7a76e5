// The monitor with its real activity client, against a fake activity service on a private bus:
// starting connects and starts the service's monitoring, the states it reports are evaluated,
// suspending stops the monitoring and holds the evaluation back, stopping lets the service go.
#include "FakeActivityService.h"
#include "MonitorFixture.h"
#include "PrivateBus.h"

#include "engine/autotracking/WendroActivityClient.h"
#include "support/PrivateBus.h"

#include <gtest/gtest.h>

namespace autotracking::test {
namespace {

using tikora::test::waitFor;

QVariantMap stateOf(const QString &bundleId, const QString &title)
{
    AppState state(bundleId);
    state.frontWindowTitle = title;
    state.windowTitles = {title};
    return state.dictionaryRepresentation();
}

using MonitorWithClientTest = MonitorFixture;

TEST_F(MonitorWithClientTest, EvaluatesWhatTheServiceReportsWhileMonitoring)
{
    PrivateBus sessionBus;
    ASSERT_FALSE(sessionBus.address().isEmpty()) << "dbus-daemon did not start";
    FakeActivityService service(sessionBus.address());
    service.states = {{editor, stateOf(editor, QStringLiteral("Quarterly report"))}};
    service.front = editor;
    Task *task = trackedTask("Report", "report");

    source = nullptr;
    monitor = std::make_unique<AutoTrackingMonitor>(
            std::make_unique<WendroActivityClient>(sessionBus.address()), nullptr);
    monitor->start();
    ASSERT_TRUE(waitFor([&] { return service.startCalls == 1; }));
    service.notifyAllStates();
    ASSERT_TRUE(waitFor([&] { return matchOf(task) != nullptr; }));
    EXPECT_EQ(monitor->countdownTask(), task);

    monitor->suspend();
    ASSERT_TRUE(waitFor([&] { return service.stopCalls == 1; }));
    service.states.clear();
    service.notifyAllStates();
    ASSERT_TRUE(waitFor([&] { return monitor->activityClient().apps().isEmpty(); }));
    const Match *suspended = matchOf(task);
    ASSERT_NE(suspended, nullptr);
    EXPECT_TRUE(suspended->active()) << "no evaluation while suspended";

    monitor->resume();
    ASSERT_TRUE(waitFor([&] { return service.startCalls == 2; }));
    const Match *resumed = matchOf(task);
    ASSERT_NE(resumed, nullptr);
    EXPECT_FALSE(resumed->active()) << "resuming evaluates the states at once";

    monitor->stop();
    EXPECT_FALSE(monitor->activityClient().connected());
    EXPECT_TRUE(monitor->matches().empty());
}

} // namespace
} // namespace autotracking::test

// The activity client against the real activity service, started on demand by a private session
// bus in a desktop session of its own (Xvfb, openbox, xterm windows).
#include "activityservice/shared/ActivityServiceNames.h"
#include "engine/autotracking/WendroActivityClient.h"
#include "engine/autotracking/WendroActivityClientDelegate.h"
#include "support/desktop/DesktopSession.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <gtest/gtest.h>

namespace {

using activityservice::test::DesktopSession;
using activityservice::test::waitFor;

const QString xterm = QStringLiteral("debian-xterm");

// The desktop session makes its bus this process's session bus, which it can only be while
// nothing has connected to the session bus yet; other tests of this program do (the monitor's
// switch asks the accessibility bus), and the order of the program's tests follows how its
// files are batched. So the session is set up before any test runs.
class DesktopSessionBeforeAnyTest : public ::testing::Environment
{
public:
    void SetUp() override
    {
        QString why;
        DesktopSession::instance(&why);
    }
};
[[maybe_unused]] ::testing::Environment *const desktopSessionFirst
        = ::testing::AddGlobalTestEnvironment(new DesktopSessionBeforeAnyTest);

class Monitoring : public WendroActivityClientDelegate
{
public:
    ATMActivityState activityState() const override { return ATMActivityState::monitoring; }
    void reevaluate() override { ++reevaluations; }
    int reevaluations = 0;
};

// Whether the client's table shows xterm in front with this title.
bool showsInFront(const WendroActivityClient &client, const QString &title)
{
    const auto it = client.apps().constFind(xterm);
    return client.frontAppBundleId() == xterm && it != client.apps().cend()
            && it->frontWindowTitle == title;
}

uint servicePid(const DesktopSession &session)
{
    const QDBusReply<uint> pid
            = QDBusConnection::connectToBus(session.busAddress(), QStringLiteral("pid-lookup"))
                      .interface()
                      ->servicePid(activityservice::serviceName());
    QDBusConnection::disconnectFromBus(QStringLiteral("pid-lookup"));
    return pid.isValid() ? pid.value() : 0;
}

TEST(ActivityClientDesktopTest, FollowsTheWindowsAndSurvivesARestartOfTheService)
{
    QString why;
    DesktopSession *session = DesktopSession::instance(&why);
    ASSERT_NE(session, nullptr) << "no desktop session: " << why.toStdString();
    const QString alpha = session->startXterm(QStringLiteral("Client Alpha"));
    const QString beta = session->startXterm(QStringLiteral("Client Beta"));
    ASSERT_FALSE(alpha.isEmpty() || beta.isEmpty());

    Monitoring monitor;
    WendroActivityClient client(session->busAddress());
    client.setDelegate(&monitor);
    client.connect(); // the bus starts the service
    // The service's first states come once it watches the windows: a switch made before that
    // is the first states' to show, not a switch to follow.
    ASSERT_TRUE(waitFor([&] { return client.apps().contains(xterm); }));
    ASSERT_TRUE(session->activate(alpha));
    ASSERT_TRUE(waitFor([&] { return showsInFront(client, QStringLiteral("Client Alpha")); }));
    ASSERT_TRUE(session->activate(beta));
    ASSERT_TRUE(waitFor([&] { return showsInFront(client, QStringLiteral("Client Beta")); }));
    EXPECT_TRUE(client.apps()
                        .value(xterm, AppState(xterm))
                        .windowTitles.contains(QStringLiteral("Client Alpha")));
    EXPECT_GT(monitor.reevaluations, 0);

    // The service ends (as a crash would end it): the client starts it again and follows on.
    const uint before = servicePid(*session);
    ASSERT_NE(before, 0u);
    session->endActivatedService();
    ASSERT_TRUE(waitFor([&] {
        const uint now = servicePid(*session);
        return now != 0 && now != before;
    }));
    EXPECT_TRUE(client.connected());
    session->setTitle(beta, QStringLiteral("Client Gamma"));
    ASSERT_TRUE(session->activate(beta));
    ASSERT_TRUE(waitFor([&] { return showsInFront(client, QStringLiteral("Client Gamma")); }));

    client.disconnect();
    EXPECT_TRUE(client.apps().isEmpty());
    session->endActivatedService();
}

} // namespace

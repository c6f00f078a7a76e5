// The activity client against a fake service on a private bus: the table of states, the front
// application, the notices it posts, restarts of the service and senders that are not the service.
#include "engine/autotracking/WendroActivityClient.h"
#include "FakeActivityService.h"
#include "PrivateBus.h"
#include "activityservice/shared/ActivityServiceNames.h"
#include "engine/autotracking/WendroActivityClientDelegate.h"
#include "platform/NotificationCenter.h"
#include "support/desktop/DesktopSession.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <gtest/gtest.h>

#include <memory>

namespace {

using activityservice::test::waitFor;
using autotracking::test::FakeActivityService;
using autotracking::test::PrivateBus;

const QString clientEditorId = QStringLiteral("org.example.Editor");
const QString clientViewerId = QStringLiteral("org.example.Viewer");

QVariantMap stateOf(const QString &bundleId, const QString &title)
{
    AppState state(bundleId);
    state.frontWindowTitle = title;
    state.windowTitles = {title};
    return state.dictionaryRepresentation();
}

class RecordingDelegate : public WendroActivityClientDelegate
{
public:
    ATMActivityState activityState() const override { return state; }
    void reevaluate() override { ++reevaluations; }

    ATMActivityState state = ATMActivityState::monitoring;
    int reevaluations = 0;
};

// The client's notices on the default centre, as "name app" texts.
class NoticeRecorder
{
public:
    NoticeRecorder()
    {
        for (const QString &name : {WendroActivityClient::didUpdateAllStatesNotification(),
                                    WendroActivityClient::didUpdateAppStateNotification(),
                                    WendroActivityClient::didUpdateFrontAppNotification()}) {
            m_tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                    name, nullptr, [this](const platform::Notification &notice) {
                        const QString app = notice.userInfo.value(QStringLiteral("app")).toString();
                        notices.append(app.isEmpty() ? notice.name.section(u'.', 1)
                                                     : notice.name.section(u'.', 1) + u' ' + app);
                    }));
        }
    }

    // The notices since the last call.
    QStringList take() { return std::exchange(notices, {}); }

    QStringList notices;

private:
    std::vector<platform::ObservationToken> m_tokens;
};

class WendroActivityClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        client.setDelegate(&delegate);
    }

    // Connects the client to a running fake and lets its first notice fill the table.
    void connectTo(FakeActivityService &service)
    {
        client.connect();
        ASSERT_TRUE(waitFor([&] { return service.startCalls > 0; }));
        service.notifyAllStates();
        ASSERT_TRUE(waitFor([&] { return client.apps().size() == service.states.size(); }));
    }

    std::optional<QString> titleOf(const QString &bundleId) const
    {
        const auto it = client.apps().constFind(bundleId);
        return it == client.apps().cend() ? std::nullopt : it->frontWindowTitle;
    }

    PrivateBus bus;
    RecordingDelegate delegate;
    WendroActivityClient client{bus.address()};
    NoticeRecorder recorder;
};

TEST_F(WendroActivityClientTest, FollowsApplicationsAndTheFrontApplication)
{
    FakeActivityService service(bus.address());
    service.states = {{clientEditorId, stateOf(clientEditorId, QStringLiteral("Draft"))},
                      {clientViewerId, stateOf(clientViewerId, QStringLiteral("Photo"))},
                      {QStringLiteral("broken"), QVariantMap{{QStringLiteral("type"), 1}}}};
    service.front = clientEditorId;
    client.connect();
    EXPECT_TRUE(client.connected());
    ASSERT_TRUE(waitFor([&] { return service.startCalls == 1; }));
    EXPECT_TRUE(client.apps().isEmpty()) << "states come with the notices";

    service.notifyAllStates();
    ASSERT_TRUE(waitFor([&] { return !client.apps().isEmpty(); }));
    EXPECT_EQ(client.apps().size(), 2) << "a state without a bundle identifier is left out";
    EXPECT_EQ(titleOf(clientViewerId), QStringLiteral("Photo"));
    EXPECT_EQ(client.frontAppBundleId(), clientEditorId);
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("didUpdateAllStates")});
    EXPECT_EQ(delegate.reevaluations, 1);

    service.states.insert(clientViewerId, stateOf(clientViewerId, QStringLiteral("Photo 2")));
    service.notifyAppState(clientViewerId);
    ASSERT_TRUE(waitFor([&] { return titleOf(clientViewerId) == QStringLiteral("Photo 2"); }));
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("didUpdateAppState ") + clientViewerId});

    service.notifyFrontApp(clientViewerId);
    ASSERT_TRUE(waitFor([&] { return client.frontAppBundleId() == clientViewerId; }));
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("didUpdateFrontApp ") + clientViewerId});
    EXPECT_EQ(delegate.reevaluations, 3);

    // A front application not in the table yet is fetched first; only its state is announced.
    const QString newcomer = QStringLiteral("org.example.New");
    service.states.insert(newcomer, stateOf(newcomer, QStringLiteral("Hello")));
    service.notifyFrontApp(newcomer);
    ASSERT_TRUE(waitFor([&] { return client.apps().contains(newcomer); }));
    EXPECT_EQ(client.frontAppBundleId(), newcomer);
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("didUpdateAppState ") + newcomer});
    EXPECT_EQ(delegate.reevaluations, 4);

    // No front application: nothing to evaluate or announce.
    service.notifyFrontApp(QString());
    ASSERT_TRUE(waitFor([&] { return !client.frontAppBundleId(); }));
    EXPECT_TRUE(recorder.take().isEmpty());

    // While suspended the table follows, the notices go out, and nothing is evaluated.
    delegate.state = ATMActivityState::suspended;
    service.states.remove(clientViewerId);
    service.notifyAppState(clientViewerId);
    ASSERT_TRUE(waitFor([&] { return !client.apps().contains(clientViewerId); }));
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("didUpdateAppState ") + clientViewerId});
    EXPECT_EQ(delegate.reevaluations, 4);

    client.stopMonitoring();
    ASSERT_TRUE(waitFor([&] { return service.stopCalls == 1; }));
    client.disconnect();
    EXPECT_FALSE(client.connected());
    EXPECT_TRUE(client.apps().isEmpty());
    EXPECT_FALSE(client.frontAppBundleId());
    // Leaving closes the connection: the service sees its client go.
    const QString caller = service.client();
    EXPECT_TRUE(waitFor([&] {
        return !QDBusConnection::connectToBus(bus.address(), QStringLiteral("observer"))
                        .interface()
                        ->isServiceRegistered(caller)
                        .value();
    }));
    QDBusConnection::disconnectFromBus(QStringLiteral("observer"));
}

TEST_F(WendroActivityClientTest, ServiceTakenOverByANewInstanceIsAskedToMonitorAgain)
{
    auto first = std::make_unique<FakeActivityService>(bus.address());
    first->states = {{clientEditorId, stateOf(clientEditorId, QStringLiteral("Old"))}};
    connectTo(*first);

    FakeActivityService second(bus.address(), FakeActivityService::Takeover::yes);
    ASSERT_TRUE(second.ownsName());
    first.reset();
    second.states = {{clientViewerId, stateOf(clientViewerId, QStringLiteral("New"))}};
    ASSERT_TRUE(waitFor([&] { return second.startCalls == 1; }));
    EXPECT_EQ(titleOf(clientEditorId), QStringLiteral("Old")) << "kept until the new notices come";

    second.notifyAllStates();
    ASSERT_TRUE(waitFor([&] { return client.apps().contains(clientViewerId); }));
    EXPECT_FALSE(client.apps().contains(clientEditorId));
    EXPECT_TRUE(client.connected());
}

TEST_F(WendroActivityClientTest, ServiceThatIsGoneForGoodEndsTheConnectionAndConnectMakesANewOne)
{
    auto service = std::make_unique<FakeActivityService>(bus.address());
    service->states = {{clientEditorId, stateOf(clientEditorId, QStringLiteral("Draft"))}};
    connectTo(*service);
    int invalidations = 0;
    QObject::connect(&client, &WendroActivityClient::connectionInvalidated,
                     [&] { ++invalidations; });
    recorder.take();
    const int evaluations = delegate.reevaluations;

    // Nothing can start the service again on this bus: the client gives the connection up and
    // the states it can no longer refresh with it.
    service.reset();
    ASSERT_TRUE(waitFor([&] { return !client.connected(); }));
    EXPECT_EQ(invalidations, 1);
    EXPECT_TRUE(client.apps().isEmpty());
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("didUpdateAllStates")});
    EXPECT_EQ(delegate.reevaluations, evaluations + 1);

    // The next connect builds a new connection, which reaches the service once it is back.
    FakeActivityService back(bus.address());
    back.states = {{clientViewerId, stateOf(clientViewerId, QStringLiteral("Back"))}};
    connectTo(back);
    EXPECT_TRUE(client.connected());
    EXPECT_EQ(titleOf(clientViewerId), QStringLiteral("Back"));

    // Without a bus the client gives up at once.
    WendroActivityClient unreachable(QStringLiteral("unix:path=/nonexistent/bus"));
    unreachable.connect();
    EXPECT_FALSE(unreachable.connected());
}

TEST_F(WendroActivityClientTest, NoticesFromOtherSendersAreIgnored)
{
    FakeActivityService service(bus.address());
    service.states = {{clientEditorId, stateOf(clientEditorId, QStringLiteral("Draft"))}};
    service.front = clientEditorId;
    connectTo(service);
    recorder.take();

    // Another connection on the bus sends the notices to the client, with the service's path
    // and interface.
    QDBusConnection intruder
            = QDBusConnection::connectToBus(bus.address(), QStringLiteral("intruder"));
    const QString intruderApp = QStringLiteral("org.example.Intruder");
    const auto sendFromIntruder = [&](const char *member, const QVariantList &arguments) {
        QDBusMessage signal = QDBusMessage::createTargetedSignal(
                service.client(), activityservice::objectPath(), activityservice::interfaceName(),
                QString::fromLatin1(member));
        signal.setArguments(arguments);
        ASSERT_TRUE(intruder.send(signal));
    };
    sendFromIntruder("activityServiceDidUpdateFrontAppWithBundleId", {intruderApp});
    sendFromIntruder("activityServiceDidUpdateStateForAppWithBundleId", {intruderApp});
    sendFromIntruder("activityServiceDidUpdateAllStates", {});
    // The bus handles each connection's messages in order: once it answers the intruder, its
    // signals are on their way, ahead of what the service sends next.
    ASSERT_TRUE(intruder.interface()->isServiceRegistered(service.client()).value());

    service.notifyFrontApp(clientEditorId);
    ASSERT_TRUE(waitFor([&] { return !recorder.notices.isEmpty(); }));
    EXPECT_EQ(recorder.take(), QStringList{QStringLiteral("didUpdateFrontApp ") + clientEditorId});
    EXPECT_EQ(client.frontAppBundleId(), clientEditorId);
    EXPECT_TRUE(service.stateRequests.isEmpty());
    EXPECT_EQ(service.allStatesRequests, 1) << "only the first, genuine notice";
    QDBusConnection::disconnectFromBus(QStringLiteral("intruder"));
}

} // namespace

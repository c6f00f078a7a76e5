// The activity service against a real X session: Xvfb, openbox, the accessibility bus, a private
// session bus, xterm, Firefox ESR and Chromium on pages of 127.0.0.1.
#include "support/desktop/DesktopSession.h"
#include "ActivityServiceProxy.h"
#include "FakeWorkspace.h"
#include "activityservice/BrowserAddressReader.h"
#include "activityservice/ServiceDelegate.h"
#include "activityservice/WendroActivityService.h"
#include "activityservice/X11Workspace.h"
#include "activityservice/shared/ActivityServiceNames.h"
#include "support/TestEnvironment.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDateTime>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace activityservice;
using activityservice::test::DesktopSession;
using activityservice::test::waitFor;

namespace {

#define REQUIRE_SESSION(session) \
    QString why; \
    DesktopSession *session = DesktopSession::instance(&why); \
    ASSERT_NE(session, nullptr) << "no desktop session: " << why.toStdString()

// The client's view of the service: its proxy, and the notices that reach it.
struct Client
{
    Client() : proxy(serviceName(), objectPath(), QDBusConnection::sessionBus())
    {
        registerActivityServiceTypes();
        proxy.setTimeout(10000);
        QObject::connect(&proxy,
                         &ActivityServiceProxy::activityServiceDidUpdateFrontAppWithBundleId,
                         [this](const QString &id) { frontNotices.append(id); });
        QObject::connect(&proxy, &ActivityServiceProxy::activityServiceDidUpdateAllStates,
                         [this] { ++allNotices; });
    }

    // The state of `bundleId` as the service reports it, and whether it is the front one.
    std::optional<AppState> state(const QString &bundleId, bool *front = nullptr)
    {
        QString frontId;
        const QDBusReply<AppStateDictionaries> reply = proxy.getStates(frontId);
        if (!reply.isValid() || !reply.value().contains(bundleId))
            return std::nullopt;
        if (front)
            *front = frontId == bundleId;
        return AppState::fromDictionary(reply.value().value(bundleId));
    }

    bool waitForFront(const QString &bundleId, const QString &title)
    {
        return waitFor([&] {
            bool front = false;
            const auto s = state(bundleId, &front);
            return front && s && s->frontWindowTitle == title;
        });
    }

    ActivityServiceProxy proxy;
    QStringList frontNotices;
    int allNotices = 0;
};

// A client that notes when each notice came.
class UpdateRecorder final : public WendroActivityClientProtocol
{
public:
    void activityServiceDidUpdateAllStates() override { }
    void activityServiceDidUpdateStateForAppWithBundleId(const QString &bundleId) override
    {
        updates.append(bundleId);
    }
    void activityServiceDidUpdateFrontAppWithBundleId(const QString &) override { }
    QStringList updates;
};

TEST(DesktopSessionTest, ServiceStartsOnDemandAndFollowsWindowSwitches)
{
    REQUIRE_SESSION(session);
    const QString alpha = session->startXterm(QStringLiteral("Term Alpha"));
    const QString beta = session->startXterm(QStringLiteral("Term Beta"));
    ASSERT_FALSE(alpha.isEmpty() || beta.isEmpty());

    // A bystander on the same bus listens for the notices too: they are not for it.
    QDBusConnection bystander
            = QDBusConnection::connectToBus(session->busAddress(), QStringLiteral("bystander"));
    int overheard = 0;
    ActivityServiceProxy eavesdropper(serviceName(), objectPath(), bystander);
    QObject::connect(&eavesdropper,
                     &ActivityServiceProxy::activityServiceDidUpdateFrontAppWithBundleId,
                     [&](const QString &) { ++overheard; });
    QObject::connect(&eavesdropper, &ActivityServiceProxy::activityServiceDidUpdateAllStates,
                     [&] { ++overheard; });

    // The proxy is made before the bus starts the service: QtDBus follows the name's owner, so
    // the notices of the service it starts reach it.
    Client client;
    bool accessibility = false;
    const QDBusReply<int> status = client.proxy.getServiceStatus(accessibility);
    ASSERT_TRUE(status.isValid()) << status.error().message().toStdString();
    EXPECT_EQ(status.value(), static_cast<int>(ActivityServiceStatus::available));
    EXPECT_TRUE(accessibility);

    client.proxy.startMonitoring();
    // A switch is followed once the service lists the application.
    ASSERT_TRUE(waitFor([&] { return client.state(QStringLiteral("debian-xterm")).has_value(); }));
    ASSERT_TRUE(session->activate(alpha));
    ASSERT_TRUE(client.waitForFront(QStringLiteral("debian-xterm"), QStringLiteral("Term Alpha")));
    ASSERT_TRUE(session->activate(beta));
    ASSERT_TRUE(client.waitForFront(QStringLiteral("debian-xterm"), QStringLiteral("Term Beta")));
    const auto xterm = client.state(QStringLiteral("debian-xterm"));
    ASSERT_TRUE(xterm);
    EXPECT_EQ(xterm->windowTitles,
              (QStringList{QStringLiteral("Term Alpha"), QStringLiteral("Term Beta")}));
    EXPECT_TRUE(xterm->docs.isEmpty()) << "a terminal exposes no document";
    // A notice reaches the main thread as a queued event: only the event loop delivers it.
    EXPECT_TRUE(waitFor([&] { return !client.frontNotices.isEmpty() && client.allNotices > 0; }));
    EXPECT_EQ(client.frontNotices.value(0), QStringLiteral("debian-xterm"));
    EXPECT_EQ(overheard, 0);
    QDBusConnection::disconnectFromBus(QStringLiteral("bystander"));
}

// The read's delay is the tracker's (UserActivityTrackerTest, on a clock of its own); here the
// real X server's property notices of a burst come to one read of the last title.
TEST(DesktopSessionTest, BurstOfTitleChangesGivesOneRead)
{
    REQUIRE_SESSION(session);
    const QString window = session->startXterm(QStringLiteral("Term Burst"));
    ASSERT_FALSE(window.isEmpty());
    // The new window is in front before the service watches: a focus switch seen later would
    // start a read of its own, before the burst.
    ASSERT_TRUE(session->activate(window));
    X11Workspace workspace;
    auto recorder = std::make_unique<UpdateRecorder>();
    UpdateRecorder &client = *recorder;
    WendroActivityService service(workspace, std::move(recorder));
    service.startMonitoring();
    const QString xterm = QStringLiteral("debian-xterm");
    ASSERT_TRUE(waitFor([&] {
        return service.getStateForAppWithBundleId(xterm).has_value()
                && !service.activityTracker().hasPendingUpdate(xterm);
    }));

    for (int i = 1; i <= 5; ++i)
        session->setTitle(window, QStringLiteral("Burst %1").arg(i));
    // Once a read came and nothing is pending any more, no second read can follow.
    ASSERT_TRUE(waitFor([&] {
        return client.updates.contains(xterm) && !service.activityTracker().hasPendingUpdate(xterm);
    }));
    EXPECT_EQ(client.updates.count(xterm), 1);
    const auto state = AppState::fromDictionary(*service.getStateForAppWithBundleId(xterm));
    EXPECT_TRUE(state->windowTitles.contains(QStringLiteral("Burst 5")));
}

TEST(DesktopSessionTest, BrowserAddressesAreThePagesAddressLowercased)
{
    REQUIRE_SESSION(session);
    for (const char *browser : {"firefox-esr", "chromium"}) {
        ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(browser)).isEmpty())
                << browser << " is not installed (scripts/deps --tests installs it)";
    }
    const QString page = session->pageUrl(QStringLiteral("Page.html?Q=UP"));
    const QUrl expected(page.toLower());
    session->startFirefox(page);
    session->startChromium(page);
    QString firefox, chromium;
    ASSERT_TRUE(waitFor(
            [&] {
                firefox = session->findWindow(QStringLiteral("Page One .* Firefox"));
                chromium = session->findWindow(QStringLiteral("Page One - Chromium"));
                return !firefox.isEmpty() && !chromium.isEmpty();
            },
            60000));

    Client client;
    client.proxy.startMonitoring();
    X11Workspace workspace; // for the address entries below
    for (const auto &[bundleId, window] : {std::pair{QStringLiteral("firefox-esr"), firefox},
                                           std::pair{QStringLiteral("chromium"), chromium}}) {
        SCOPED_TRACE(bundleId.toStdString());
        ASSERT_TRUE(session->activate(window));
        std::optional<AppState> state;
        EXPECT_TRUE(waitFor(
                [&] {
                    bool front = false;
                    state = client.state(bundleId, &front);
                    return front && state && state->frontUrl == expected;
                },
                30000))
                << (state && state->frontUrl ? state->frontUrl->toString().toStdString() : "none");
        ASSERT_TRUE(state);
        EXPECT_EQ(state->type, AppType::browser);
        // The document keeps the page's own letter case, and the front one is the whole address.
        EXPECT_EQ(state->frontDoc, page.section(u'#', 0, 0));
        EXPECT_TRUE(state->docs.contains(page));

        // Firefox's own address entry gives the same address.
        if (bundleId != QStringLiteral("firefox-esr"))
            continue;
        std::optional<QString> entry;
        EXPECT_TRUE(waitFor(
                [&] {
                    AtspiClient atspi;
                    const auto frame
                            = atspi.focusedFrameOf(workspace.processesOf(bundleId), std::nullopt);
                    entry = frame ? BrowserAddressReader(atspi).entryUrl(bundleId, *frame)
                                  : std::nullopt;
                    return entry == expected.toString();
                },
                20000))
                << entry.value_or(QStringLiteral("none")).toStdString();
    }
}

TEST(DesktopSessionTest, ClientThatLeavesTheBusFreesItsTracker)
{
    REQUIRE_SESSION(session);
    QDBusConnection serviceConnection = QDBusConnection::connectToBus(
            session->busAddress(), QStringLiteral("in-process-service"));
    X11Workspace workspace;
    ServiceDelegate delegate(workspace, serviceConnection);
    QString error;
    ASSERT_TRUE(delegate.exportObject(&error)) << error.toStdString();

    // A connection closes only when its last handle goes: each client lives in its own scope.
    auto connectClient = [&](const QString &name) {
        QDBusConnection connection = QDBusConnection::connectToBus(session->busAddress(), name);
        ActivityServiceProxy(serviceConnection.baseService(), objectPath(), connection)
                .startMonitoring();
        return connection.baseService();
    };
    const QString first = connectClient(QStringLiteral("client-1"));
    const QString second = connectClient(QStringLiteral("client-2"));
    ASSERT_TRUE(waitFor([&] { return delegate.clientCount() == 2; }));
    ASSERT_TRUE(delegate.serviceOf(first));
    EXPECT_NE(delegate.serviceOf(first), delegate.serviceOf(second));

    QDBusConnection::disconnectFromBus(QStringLiteral("client-1"));
    EXPECT_TRUE(waitFor([&] { return delegate.clientCount() == 1; }));
    EXPECT_TRUE(delegate.serviceOf(second));
    QDBusConnection::disconnectFromBus(QStringLiteral("client-2"));
    EXPECT_TRUE(waitFor([&] { return delegate.clientCount() == 0; }));
    serviceConnection.unregisterObject(objectPath());
    QDBusConnection::disconnectFromBus(QStringLiteral("in-process-service"));
}

TEST(DesktopSessionTest, CallerOfAnotherUserIsRefused)
{
    REQUIRE_SESSION(session);
    if (::geteuid() != 0)
        GTEST_SKIP() << "calling as another user needs root";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()
                 || QStandardPaths::findExecutable(QStringLiteral("dbus-send")).isEmpty())
            << "setpriv or dbus-send is missing (scripts/deps --tests installs them)";
    const QStringList call{QStringLiteral("--session"), QStringLiteral("--print-reply"),
                           QStringLiteral("--dest=") + serviceName(), objectPath(),
                           interfaceName() + QStringLiteral(".getStates")};
    int exitCode = 0;
    QString errors;
    EXPECT_TRUE(session->run(QStringLiteral("dbus-send"), call, &exitCode, &errors))
            << errors.toStdString();
    const auto refused = session->run(
            QStringLiteral("setpriv"),
            QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                        QStringLiteral("--clear-groups"), QStringLiteral("dbus-send")}
                    + call,
            &exitCode, &errors);
    EXPECT_FALSE(refused);
    EXPECT_TRUE(errors.contains(QStringLiteral("AccessDenied"))) << errors.toStdString();
}

TEST(DesktopSessionTest, WithoutWindowManagerDisplayOrX11TheWorkspaceSaysSo)
{
    REQUIRE_SESSION(session);
    {
        X11Workspace workspace(":65000");
        EXPECT_EQ(workspace.status(), ActivityServiceStatus::noDisplay);
        EXPECT_TRUE(workspace.runningApplications().isEmpty());
        EXPECT_FALSE(workspace.observe(QStringLiteral("x"), [](AppNotification) {}));
    }
    {
        tikora::test::ScopedEnvironment wayland("XDG_SESSION_TYPE", "wayland");
        X11Workspace workspace;
        EXPECT_EQ(workspace.status(), ActivityServiceStatus::wayland);
        UserActivityTracker tracker(workspace);
        tracker.startTracking(); // tracks nothing, and does not spin
        EXPECT_TRUE(tracker.apps().empty());
    }
    const QString bare = session->startBareDisplay();
    ASSERT_FALSE(bare.isEmpty());
    X11Workspace workspace(bare.toLocal8Bit());
    EXPECT_EQ(workspace.status(), ActivityServiceStatus::noWindowManager);
    // A window manager that comes later is noticed.
    auto environment = session->environment();
    environment.insert(QStringLiteral("DISPLAY"), bare);
    QProcess openbox;
    openbox.setProcessEnvironment(environment);
    openbox.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    EXPECT_TRUE(waitFor([&] { return workspace.status() == ActivityServiceStatus::available; }));
    openbox.terminate();
    openbox.waitForFinished(5000);
}

} // namespace

// Jira in the launched application: the preferences window's Integrations pane signs in to a
// loopback Jira Cloud through a scripted browser, and the sync puts the ticked issue into the
// application's own store.
#include "integrations/JiraStandIn.h"

#include "app/AppDelegate.h"
#include "app/IntegrationsViewController.h"
#include "engine/ColorSetManager.h"
#include "engine/PrefsManager.h"
#include "engine/jira/JiraCloudClient.h"
#include "engine/jira/JiraSignIn.h"
#include "engine/jira/OperationQueue.h"
#include "engine/jira/SecretStore.h"
#include "integrations/JiraCloudController.h"
#include "integrations/JiraIssueOutline.h"
#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/Folder.h"
#include "model/Task.h"
#include "platform/UserDefaults.h"
#include "platform/store/Context.h"
#include "support/PrivateBus.h"
#include "support/ScopedHook.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrlQuery>

using namespace tikora::test;
using namespace Qt::StringLiterals;

namespace {

// Holds what one run needs: the bus, the store folder, the loopback server and the launched
// application. Members are destroyed in reverse order, so delegate, declared last, goes before the
// server and the folder even if TearDown has not reset it.
class JiraIntegrationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.isRunning());
        wipe();
    }
    void TearDown() override
    {
        // The client is shared by the whole process and outlives the delegate, so its sign-in is
        // dropped first and the instance itself only after the application and its windows are
        // gone.
        JiraCloudClient::shared().forgetSignIn();
        delegate.reset();
        for (QWidget *window : QApplication::topLevelWidgets())
            window->close();
        JiraCloudClient::resetShared();
        wipe();
    }
    static void wipe()
    {
        PrefsManager::resetShared();
        ColorSetManager::resetShared();
        const QString file = platform::UserDefaults::standard().filePath();
        platform::UserDefaults::resetStandard();
        QFile::remove(file);
    }

    PrivateBus bus;
    QDBusConnection app = bus.connect(u"app"_s);
    QTemporaryDir folder;
    JiraStandIn server;
    std::unique_ptr<AppDelegate> delegate;
};

// The keyring of this machine's session must not be asked (it would prompt for a password): the
// test runs in a child whose session bus has no Secret Service, so the secrets stay in memory.
constexpr const char *childVariable = "TIKORA_TEST_JIRA_APPLICATION_CHILD";

TEST_F(JiraIntegrationTest, SignInFromThePreferencesAndSyncIntoTheStore)
{
    // Without the variable, the test only starts its own executable again, filtered to this one
    // test, and judges the child by its output. The child has the variable set and skips this
    // block. The filter repeats the test's name, so renaming the test means changing both.
    if (!qEnvironmentVariableIsSet(childVariable)) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(childVariable), u"1"_s);
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, bus.address());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {u"--gtest_filter=JiraIntegrationTest.SignInFromThePreferencesAndSyncIntoTheStore"_s});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // A filter that matches no test also exits with 0, so the summary must show that one test
        // really ran and passed.
        EXPECT_TRUE(output.contains(u"[  PASSED  ] 1 test"_s)) << output.toStdString();
        return;
    }
    AppDelegate::Options options;
    options.bus = app;
    options.storeDirectory = folder.path();
    options.interactive = false;
    options.followSleep = false;
    delegate = std::make_unique<AppDelegate>(options);
    delegate->applicationWillFinishLaunching();
    delegate->applicationDidFinishLaunching();

    QTcpServer probe;
    // Port 0 lets the system pick a free port. The probe is closed again so that the port can be
    // listened on when the redirect comes in.
    probe.listen(QHostAddress::LocalHost, 0);
    const QString redirect = u"http://127.0.0.1:%1/callback"_s.arg(probe.serverPort());
    probe.close();
    auto &defaults = platform::UserDefaults::standard();
    defaults.setValue(JiraCloudClient::authorizationServerKey, server.baseUrl());
    defaults.setValue(JiraCloudClient::apiGatewayKey, server.baseUrl());
    defaults.setValue(JiraCloudClient::redirectUriKey, redirect);
    // The replies build on each other: the resource's id "cloud-1" is part of the search path
    // below, so the two must change together.
    server.route("POST", "/oauth/token",
                 {StandInReply::json(200, R"({"access_token":"AT-1","refresh_token":"RT-1"})")});
    server.route("GET", "/oauth/token/accessible-resources",
                 {StandInReply::json(200, R"([{"id":"cloud-1","name":"One"}])")});
    server.route("GET", "/me",
                 {StandInReply::json(200, R"({"nickname":"al","email":"al@example.org","account_id":"acc-1"})")});
    server.route("GET", "/ex/jira/cloud-1/rest/api/2/search",
                 {StandInReply::json(
                         200, R"({"issues":[{"id":"501","key":"WEB-1","fields":)"
                              R"({"summary":"Checkout","project":{"name":"Web shop"}}}]})")});
    // The browser: follows the authorisation page straight back to the redirect.
    QNetworkAccessManager network;
    // Hands back the state taken from the page's query, with a fixed code, as a real redirect
    // would. get() only starts the request; it proceeds while the waits below let events run. The
    // lambda holds network and redirect by reference, so both must outlive the hook.
    const ScopedHook browser(&JiraSignIn::setBrowserOpener, [&](const QUrl &page) {
        const QString state = QUrlQuery(page).queryItemValue(u"state"_s);
        network.get(QNetworkRequest(QUrl(redirect + u"?code=C-1&state="_s + state)));
        return true;
    });

    delegate->openPreferencesWindow();
    IntegrationsViewController *integrations = nullptr;
    // The pane is a widget inside the preferences window, so it is looked for among all widgets,
    // not just the top-level ones.
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *found = qobject_cast<IntegrationsViewController *>(widget))
            integrations = found;
    }
    ASSERT_TRUE(integrations);
    // The cast is unchecked: it relies on service 0 being Jira Cloud.
    auto *cloud = static_cast<JiraCloudController *>(integrations->service(0));
    cloud->clientIdField()->setText(u"client-1"_s);
    cloud->clientSecretField()->setText(u"secret-1"_s);
    // setText() does not emit editingFinished, which a user leaving the field would cause, so it
    // is emitted by hand.
    emit cloud->clientSecretField()->editingFinished();
    ASSERT_TRUE(waitFor([&] { return cloud->connectButton()->isEnabled(); }));
    cloud->connectButton()->click();

    // The issue's row must exist and loading must be over before the row is ticked.
    ASSERT_TRUE(waitFor([&] {
        return cloud->outlineView()->issueItem(u"WEB-1"_s) != nullptr && !cloud->isLoading();
    }));
    EXPECT_FALSE(integrations->cell(0)->disconnectButton()->isHidden());
    cloud->outlineView()->issueItem(u"WEB-1"_s)->setCheckState(0, Qt::Checked);
    ASSERT_TRUE(waitFor([&] { return cloud->syncButton()->isEnabled(); }));
    cloud->syncButton()->click();

    // This call gives a task even if the sync stored none, so the proof lies in the checks after
    // it: issue 501 with key WEB-1 and summary Checkout must be named "WEB-1: Checkout", in a
    // folder named after its project, itself inside the integration's folder.
    Task *task = DataProvider::shared()->findOrCreateTask(u"501"_s);
    EXPECT_EQ(task->name(), u"WEB-1: Checkout"_s);
    ASSERT_TRUE(task->parent());
    EXPECT_EQ(task->parent()->name(), u"Web shop"_s);
    EXPECT_EQ(task->parent()->parent()->issueId(), u"JiraCloudIntegrateFolder"_s);
    // No pending changes means that the synced objects were saved, not just inserted into the
    // context.
    EXPECT_FALSE(delegate->coreDataManager()->mainManagedObjectContext().hasChanges());
}

} // namespace

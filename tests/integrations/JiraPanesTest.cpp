// The Jira panes of the Integrations pane against the loopback stand-in: the Cloud sign-in in a
// scripted browser, the loads grouped by project, the outline's boxes, the sync into the task
// tree, the server pane, and disconnecting.
#include "JiraFixture.h"

#include "app/AnalyticsService.h"
#include "app/IntegrationsViewController.h"
#include "integrations/JiraCloudController.h"
#include "integrations/JiraController.h"
#include "integrations/JiraIssueOutline.h"
#include "integrations/JiraSignIn.h"
#include "model/Folder.h"
#include "model/Task.h"
#include "platform/NotificationCenter.h"
#include "ui/Alert.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QLabel>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace tikora::test {
namespace {

// Issues of projects Alpha, Beta, Alpha, and one without a project.
constexpr const char *threeProjectsJson
        = R"({"startAt":0,"maxResults":1000,"total":4,"issues":[)"
          R"({"id":"101","key":"AL-1","fields":{"summary":"First","project":{"name":"Alpha"}}},)"
          R"({"id":"201","key":"BE-1","fields":{"summary":"Second","project":{"name":"Beta"}}},)"
          R"({"id":"102","key":"AL-2","fields":{"summary":"Third","project":{"name":"Alpha"}}},)"
          R"({"id":"301","key":"NO-1","fields":{"summary":"Loose"}}]})";

class JiraPanesTest : public JiraFixture
{
protected:
    void SetUp() override
    {
        JiraFixture::SetUp();
        AnalyticsService::first().start(events.path());
        previousRunner = Alert::setRunner([this](Alert &alert) {
            alerts << alert.messageText;
            return Alert::firstButtonReturn + answer;
        });
    }
    void TearDown() override
    {
        JiraSignIn::setBrowserOpener({});
        Alert::setRunner(previousRunner);
        pane.reset();
        AnalyticsService::first().stop();
        JiraFixture::TearDown();
    }

    void makePane()
    {
        pane = std::make_unique<IntegrationsViewController>(nullptr, cloud.get(), jira.get());
        pane->show();
        settle();
        QCoreApplication::processEvents();
    }
    JiraCloudController &cloudPane() { return *static_cast<JiraCloudController *>(pane->service(0)); }
    JiraController &serverPane() { return *static_cast<JiraController *>(pane->service(1)); }

    void waitUntilLoaded(JiraPane &jiraPane)
    {
        EXPECT_TRUE(waitFor([&] { return !jiraPane.isLoading(); }));
        settle();
        QCoreApplication::processEvents();
    }

    // (event, action, count tasks) of the usage events so far.
    std::vector<std::tuple<QString, QString, QString>> usage() const
    {
        std::vector<std::tuple<QString, QString, QString>> lines;
        QFile file(events.filePath(u"usage-events.jsonl"_s));
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        while (!file.atEnd()) {
            const QJsonObject line = QJsonDocument::fromJson(file.readLine()).object();
            const QJsonObject values = line.value(u"properties"_s).toObject();
            lines.emplace_back(line.value(u"event"_s).toString(),
                               values.value(u"action"_s).toString(),
                               values.value(u"count tasks"_s).toString());
        }
        return lines;
    }

    // The outline as text: "[state] title | description", issues indented.
    QStringList outline(JiraPane &jiraPane) const
    {
        QCoreApplication::processEvents();
        QStringList rows;
        const auto mark = [](QTreeWidgetItem *item) {
            switch (item->checkState(0)) {
            case Qt::Checked: return u"[x] "_s;
            case Qt::PartiallyChecked: return u"[-] "_s;
            default: return u"[ ] "_s;
            }
        };
        JiraIssueOutline *view = jiraPane.outlineView();
        for (int i = 0; i < view->topLevelItemCount(); ++i) {
            QTreeWidgetItem *group = view->topLevelItem(i);
            rows << mark(group) + group->text(0) + u" | "_s + group->text(1);
            for (int j = 0; j < group->childCount(); ++j) {
                QTreeWidgetItem *issue = group->child(j);
                rows << u"  "_s + mark(issue) + issue->text(0) + u" | "_s + issue->text(1);
            }
        }
        return rows;
    }

    void click(QTreeWidgetItem *item)
    {
        ASSERT_TRUE(item);
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        QCoreApplication::processEvents();
    }

    int get(const QUrl &url)
    {
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
        EXPECT_TRUE(waitFor([&] { return reply->isFinished(); }));
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

    static quint16 freePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    void routeCloudSignIn()
    {
        server.route("POST", "/oauth/token",
                     {StandInReply::json(200, R"({"access_token":"AT-9","refresh_token":"RT-9"})")});
        server.route("GET", "/oauth/token/accessible-resources",
                     {StandInReply::json(200, R"([{"id":"cloud-1","name":"One"}])")});
        server.route("GET", "/me",
                     {StandInReply::json(
                             200, R"({"nickname":"al","email":"al@example.org","account_id":"557058:abc"})")});
    }

    QTemporaryDir events;
    QStringList alerts;
    int answer = 0;
    Alert::Runner previousRunner;
    std::unique_ptr<IntegrationsViewController> pane;
};

TEST_F(JiraPanesTest, CloudSignInInTheBrowserThenIssuesByProject)
{
    const QString redirect = u"http://127.0.0.1:%1/callback"_s.arg(freePort());
    platform::UserDefaults::standard().setValue(JiraCloudClient::redirectUriKey, redirect);
    routeCloudSignIn();
    server.route("GET", "/ex/jira/cloud-1/rest/api/2/search",
                 {StandInReply::json(200, threeProjectsJson)});
    std::optional<QUrl> opened;
    JiraSignIn::setBrowserOpener([&](const QUrl &url) {
        opened = url;
        return true;
    });
    int reloads = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
            u"reload"_s, nullptr, [&](const auto &) { ++reloads; });

    makePane();
    JiraCloudController &cloudView = cloudPane();
    EXPECT_FALSE(cloudView.connectionBox()->isHidden());
    EXPECT_TRUE(cloudView.jiraDataBox()->isHidden());
    EXPECT_TRUE(pane->cell(0)->disconnectButton()->isHidden());
    EXPECT_EQ(cloudView.redirectField()->text(), redirect);
    ASSERT_TRUE(cloudView.connectButton()->isEnabled());

    cloudView.connectButton()->click();
    ASSERT_TRUE(opened);
    const QUrlQuery query(*opened);
    EXPECT_EQ(opened->path(), u"/authorize"_s);
    EXPECT_EQ(query.queryItemValue(u"client_id"_s), u"test-client-id"_s);
    EXPECT_EQ(query.queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded), redirect);
    const QString state = query.queryItemValue(u"state"_s);
    EXPECT_EQ(state, cloudView.signInSession()->state());

    // Another state, another path: answered and ignored, the sign-in goes on waiting.
    EXPECT_EQ(get(QUrl(redirect + u"?code=FORGED&state=guess"_s)), 400);
    EXPECT_EQ(get(QUrl(redirect.chopped(8) + u"other?code=FORGED&state="_s + state)), 400);
    EXPECT_TRUE(server.requestsTo("/oauth/token").empty());
    EXPECT_TRUE(cloudView.signInSession()->isRunning());

    // The browser comes back with the code: the listener closes and the sign-in runs.
    EXPECT_EQ(get(QUrl(redirect + u"?code=CODE-7&state="_s + state)), 200);
    EXPECT_FALSE(cloudView.signInSession()->isRunning());
    EXPECT_TRUE(waitFor([&] { return !server.requestsTo("/ex/jira/cloud-1/rest/api/2/search").empty(); }));
    waitUntilLoaded(cloudView);
    EXPECT_EQ(server.requestsTo("/oauth/token").at(0).json().value(u"code"_s).toString(),
              u"CODE-7"_s);
    EXPECT_EQ(stored(JiraCloudClient::secretService, u"accessToken"_s), u"AT-9"_s);
    EXPECT_EQ(reloads, 1);
    EXPECT_FALSE(pane->cell(0)->disconnectButton()->isHidden());
    EXPECT_TRUE(cloudView.connectionBox()->isHidden());
    EXPECT_FALSE(cloudView.jiraDataBox()->isHidden());
    EXPECT_TRUE(cloudView.notFoundTitleLabel()->isHidden());
    EXPECT_EQ(outline(cloudView), (QStringList{u"[ ] Alpha | 2 Tasks"_s, u"  [ ] AL-1: First | "_s,
                                                u"  [ ] AL-2: Third | "_s, u"[ ] Beta | 1 Tasks"_s,
                                                u"  [ ] BE-1: Second | "_s}));
    ASSERT_FALSE(usage().empty());
    EXPECT_EQ(usage().back(), std::make_tuple(u"Load Jira Cloud tasks"_s, u"success load"_s, u"4"_s));
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_FALSE(settingsFile().contains("AT-9"));
}

TEST_F(JiraPanesTest, CloudSignInAndLoadFailures)
{
    const QString redirect = u"http://127.0.0.1:%1/callback"_s.arg(freePort());
    platform::UserDefaults::standard().setValue(JiraCloudClient::redirectUriKey, redirect);
    std::optional<QUrl> opened;
    JiraSignIn::setBrowserOpener([&](const QUrl &url) {
        opened = url;
        return true;
    });
    makePane();
    JiraCloudController &cloudView = cloudPane();
    struct Case
    {
        const char *name;
        const char *failingPath;
        const char *action;
    };
    for (const Case c : {Case{"token", "/oauth/token", "error auth"},
                         Case{"sites", "/oauth/token/accessible-resources", "error get cloud id"},
                         Case{"account", "/me", "error me"}}) {
        SCOPED_TRACE(c.name);
        routeCloudSignIn();
        server.route(c.failingPath == QByteArray("/oauth/token") ? "POST" : "GET", c.failingPath,
                     {StandInReply::json(500, "{}")});
        alerts.clear();
        opened.reset();
        cloudView.connectButton()->click();
        ASSERT_TRUE(opened);
        EXPECT_EQ(get(QUrl(redirect + u"?code=C&state="_s + QUrlQuery(*opened).queryItemValue(u"state"_s))),
                  200);
        EXPECT_TRUE(waitFor([&] { return !alerts.isEmpty(); }));
        settle();
        EXPECT_EQ(alerts, QStringList{JiraCloudController::dataIncorrect});
        EXPECT_EQ(usage().back(),
                  std::make_tuple(u"Error auth Jira Cloud Client"_s, QString::fromLatin1(c.action), u"0"_s));
        EXPECT_FALSE(cloudView.connectionBox()->isHidden());
        EXPECT_TRUE(cloudView.connectButton()->isEnabled());
    }

    // Signed in, but the search fails: the connection box comes back with the alert.
    signInToCloud();
    server.route("GET", "/ex/jira/cloud-1/rest/api/2/search", {StandInReply::json(503, "{}")});
    alerts.clear();
    cloudView.updateConnectionState();
    waitUntilLoaded(cloudView);
    EXPECT_TRUE(waitFor([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts, QStringList{JiraCloudController::serverUnavailable});
    EXPECT_FALSE(cloudView.connectionBox()->isHidden());
    EXPECT_TRUE(cloudView.jiraDataBox()->isHidden());
    EXPECT_EQ(usage().back(), std::make_tuple(u"Error load Jira Cloud tasks"_s, u"error load"_s, u"0"_s));

    // An empty reply: the not-found views, and the earlier groups are kept.
    server.route("GET", "/ex/jira/cloud-1/rest/api/2/search",
                 {StandInReply::json(200, threeProjectsJson), StandInReply::json(200, R"({"issues":[]})")});
    cloudView.updateConnectionState();
    waitUntilLoaded(cloudView);
    cloudView.updateConnectionState();
    waitUntilLoaded(cloudView);
    EXPECT_FALSE(cloudView.notFoundTitleLabel()->isHidden());
    EXPECT_TRUE(cloudView.outlineView()->isHidden());
    EXPECT_EQ(cloudView.dataIssues().groups().size(), 2u);
    EXPECT_EQ(usage().back(), std::make_tuple(u"Load Jira tasks"_s, u"isEmpty"_s, u"0"_s));
}

TEST_F(JiraPanesTest, OutlineBoxesFollowTheirIssuesAndDriveTheSyncButton)
{
    signInToCloud();
    server.route("GET", "/ex/jira/cloud-1/rest/api/2/search",
                 {StandInReply::json(200, threeProjectsJson)});
    makePane();
    JiraCloudController &view = cloudPane();
    waitUntilLoaded(view);
    JiraIssueOutline *tree = view.outlineView();
    EXPECT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->visualItemRect(tree->topLevelItem(0)).height(), 28);

    struct Step
    {
        const char *click; // a group name or an issue key
        QString alpha;     // the Alpha group box afterwards
        bool syncEnabled;
    };
    const Step steps[] = {
            {"AL-1", u"[-] "_s, true},  {"AL-2", u"[x] "_s, true}, {"AL-1", u"[-] "_s, true},
            {"AL-2", u"[ ] "_s, false}, {"AL-1", u"[-] "_s, true}, {"Alpha", u"[x] "_s, true},
            {"Alpha", u"[ ] "_s, false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.click);
        const QString name = QString::fromLatin1(step.click);
        click(tree->groupItem(name) ? tree->groupItem(name) : tree->issueItem(name));
        EXPECT_TRUE(outline(view).at(0).startsWith(step.alpha)) << outline(view).join(u'\n').toStdString();
        EXPECT_EQ(view.syncButton()->isEnabled(), step.syncEnabled);
    }
    // A mixed group box clicked ticks the whole group.
    click(tree->issueItem(u"AL-1"_s));
    QTreeWidgetItem *alpha = tree->groupItem(u"Alpha"_s);
    alpha->setCheckState(0, Qt::Checked);
    QCoreApplication::processEvents();
    EXPECT_EQ(outline(view).mid(0, 3), (QStringList{u"[x] Alpha | 2 Tasks"_s, u"  [x] AL-1: First | "_s,
                                                     u"  [x] AL-2: Third | "_s}));
    // Ticks are kept when the beta group is closed and opened.
    tree->groupItem(u"Beta"_s)->setExpanded(false);
    click(tree->issueItem(u"AL-2"_s));
    EXPECT_FALSE(tree->groupItem(u"Beta"_s)->isExpanded());
    EXPECT_TRUE(tree->groupItem(u"Alpha"_s)->isExpanded());
}

TEST_F(JiraPanesTest, SyncMakesTheFolderProjectsAndTasksAndASecondSyncOnlyAddsNew)
{
    signInToCloud();
    server.route("GET", "/ex/jira/cloud-1/rest/api/2/search",
                 {StandInReply::json(200, threeProjectsJson)});
    Task *mine = makeTask("My own task");
    manager->saveChanges();
    makePane();
    JiraCloudController &view = cloudPane();
    waitUntilLoaded(view);

    click(view.outlineView()->issueItem(u"AL-2"_s));
    view.syncButton()->click();
    Folder *integration = DataProvider::shared()->folderWithIssueId(u"JiraCloudIntegrateFolder"_s);
    ASSERT_TRUE(integration);
    EXPECT_EQ(integration->name(), u"Jira Cloud"_s);
    EXPECT_EQ(integration->colorId(), 18);
    EXPECT_EQ(integration->parent(), nullptr);
    EXPECT_TRUE(integration->hasIntegrated());
    // Every loaded project gets its folder in the Cloud pane; only the ticked issue a task.
    std::vector<QString> projects;
    for (Node *child : DataProvider::shared()->childNodes(integration))
        projects.push_back(child->name() + u"/"_s + child->issueId());
    EXPECT_EQ(projects, (std::vector<QString>{u"Alpha/Alpha"_s, u"Beta/Beta"_s}));
    Task *third = DataProvider::shared()->findOrCreateTask(u"102"_s);
    EXPECT_EQ(third->name(), u"AL-2: Third"_s);
    EXPECT_EQ(third->parent()->name(), u"Alpha"_s);
    EXPECT_EQ(third->colorId(), 18);
    EXPECT_TRUE(third->hasIntegrated());
    EXPECT_EQ(integration->allTasks().size(), 1u);
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(mine->parent(), nullptr);
    EXPECT_FALSE(view.syncButton()->isEnabled());
    EXPECT_EQ(outline(view), (QStringList{u"[ ] Alpha | 2 Tasks"_s, u"  [ ] AL-1: First | "_s,
                                          u"  [ ] AL-2: Third | Synced"_s, u"[ ] Beta | 1 Tasks"_s,
                                          u"  [ ] BE-1: Second | "_s}));
    EXPECT_EQ(usage().back(), std::make_tuple(u"Sync Jira Cloud tasks"_s, u"success sync"_s, u"0"_s));

    // The user renames the task; the second sync brings the name back and adds only AL-1.
    third->setName(u"renamed"_s);
    click(view.outlineView()->groupItem(u"Alpha"_s));
    view.syncButton()->click();
    EXPECT_EQ(integration->allTasks().size(), 2u);
    EXPECT_EQ(third->name(), u"AL-2: Third"_s);
    std::vector<QString> alphaTasks;
    for (Node *child : DataProvider::shared()->childNodes(static_cast<Folder *>(third->parent())))
        alphaTasks.push_back(child->name());
    EXPECT_EQ(alphaTasks, (std::vector<QString>{u"AL-1: First"_s, u"AL-2: Third"_s}));

    // A new pane finds the synced issues marked.
    pane.reset();
    makePane();
    waitUntilLoaded(cloudPane());
    EXPECT_EQ(outline(cloudPane()).mid(1, 2),
              (QStringList{u"  [ ] AL-1: First | Synced"_s, u"  [ ] AL-2: Third | Synced"_s}));
}

TEST_F(JiraPanesTest, ServerPaneSignsInLoadsOpenIssuesAndSyncsTickedProjects)
{
    server.route("GET", "/rest/api/2/myself",
                 {StandInReply::json(401, R"({"errorMessages":["Wrong password"]})"),
                  StandInReply::json(200, R"({"key":"JIRAUSER1","name":"alice"})")});
    server.route("GET", "/rest/api/2/search",
                 {StandInReply::json(500, "{}"),
                  StandInReply::json(
                          200, R"({"issues":[)"
                               R"({"id":"1","key":"P-1","fields":{"summary":"Open","project":{"name":"P"}}},)"
                               R"({"id":"2","key":"P-2","fields":{"summary":"Closed","project":{"name":"P"},"resolution":{"name":"Done"}}},)"
                               R"({"id":"3","key":"Q-1","fields":{"summary":"Lower","project":{"name":"Q"},"resolution":{"name":"done"}}}]})")});
    makePane();
    pane->tableView()->setCurrentRow(1);
    EXPECT_EQ(pane->serviceBox()->currentWidget(), pane->service(1));
    JiraController &view = serverPane();
    EXPECT_FALSE(view.jiraAuthBox()->isHidden());
    EXPECT_TRUE(pane->cell(1)->disconnectButton()->isHidden());

    view.link()->setText(server.baseUrl());
    view.email()->setText(u"alice"_s);
    EXPECT_FALSE(view.connectedButton()->isEnabled());
    view.pass()->setText(u"secret-pw"_s);
    ASSERT_TRUE(view.connectedButton()->isEnabled());

    // Plain http: asked first; "Cancel" sends nothing.
    answer = 0;
    view.connectedButton()->click();
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_TRUE(server.requests().empty());

    // Confirmed; the server refuses the password.
    alerts.clear();
    answer = 1;
    view.connectedButton()->click();
    EXPECT_TRUE(waitFor([&] { return alerts.size() == 2; }));
    EXPECT_EQ(alerts.at(1), u"Wrong password"_s);
    EXPECT_FALSE(view.connectedButton()->isEnabled());
    EXPECT_EQ(usage().back(), std::make_tuple(u"Error auth Jira Client"_s, u"401 Wrong password"_s, u"0"_s));

    // Signed in; the first load fails and shows the error box, the retry loads.
    view.pass()->setText(u"secret-pw2"_s);
    alerts.clear();
    view.connectedButton()->click();
    EXPECT_TRUE(waitFor([&] { return !view.errorBox()->isHidden(); }));
    waitUntilLoaded(view);
    EXPECT_TRUE(view.jiraAuthBox()->isHidden());
    EXPECT_TRUE(view.pass()->text().isEmpty());
    EXPECT_TRUE(waitFor([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts, QStringList{JiraController::serverUnavailable});
    EXPECT_EQ(std::get<0>(usage().back()), u"Error load Jira tasks"_s);
    EXPECT_FALSE(pane->cell(1)->disconnectButton()->isHidden());
    EXPECT_TRUE(stored(JiraClient::secretService, u"basicAuth"_s).has_value());

    view.retryButton()->click();
    EXPECT_TRUE(waitFor([&] { return !view.jiraDataBox()->isHidden(); }));
    waitUntilLoaded(view);
    EXPECT_TRUE(view.errorBox()->isHidden());
    EXPECT_EQ(outline(view), (QStringList{u"[ ] P | 1 Tasks"_s, u"  [ ] P-1: Open | "_s,
                                          u"[ ] Q | 1 Tasks"_s, u"  [ ] Q-1: Lower | "_s}));
    EXPECT_EQ(usage().back(), std::make_tuple(u"Load Jira tasks"_s, u"success load"_s, u"2"_s));

    // The server pane makes folders only for projects with a tick.
    click(view.outlineView()->issueItem(u"Q-1"_s));
    view.syncButton()->click();
    Folder *integration = DataProvider::shared()->folderWithIssueId(u"JiraIntegrateFolder"_s);
    ASSERT_TRUE(integration);
    EXPECT_EQ(integration->name(), u"Jira"_s);
    EXPECT_EQ(DataProvider::shared()->childNodes(integration).size(), 1u);
    EXPECT_EQ(DataProvider::shared()->findOrCreateTask(u"3"_s)->name(), u"Q-1: Lower"_s);
    EXPECT_EQ(usage().back(), std::make_tuple(u"Sync Jira tasks"_s, u"success sync"_s, u"0"_s));
}

TEST_F(JiraPanesTest, DisconnectForgetsTheSignInAndBothPanesFollow)
{
    signInToCloud();
    jira->secrets().setValue(JiraClient::basicAuthSecret, u"Basic YWxpY2U6cHc="_s);
    platform::UserDefaults::standard().setValue(JiraClient::linkKey, server.baseUrl());
    JiraClient::allowUnencrypted(server.baseUrl());
    settle();
    server.route("GET", "/ex/jira/cloud-1/rest/api/2/search",
                 {StandInReply::json(200, threeProjectsJson)});
    server.route("GET", "/rest/api/2/search", {StandInReply::json(200, R"({"issues":[]})")});
    makePane();
    waitUntilLoaded(cloudPane());
    waitUntilLoaded(serverPane());
    EXPECT_FALSE(pane->cell(0)->disconnectButton()->isHidden());
    EXPECT_FALSE(pane->cell(1)->disconnectButton()->isHidden());
    EXPECT_FALSE(serverPane().notFoundTitleLabel()->isHidden());
    EXPECT_EQ(serverPane().link()->text(), server.baseUrl());

    // The server goes: its secret and user are forgotten, and the Cloud pane loads again.
    const auto searchesBefore = server.requestsTo("/ex/jira/cloud-1/rest/api/2/search").size();
    pane->cell(1)->disconnectButton()->click();
    settle();
    waitUntilLoaded(cloudPane());
    EXPECT_TRUE(pane->cell(1)->disconnectButton()->isHidden());
    EXPECT_FALSE(stored(JiraClient::secretService, u"basicAuth"_s));
    EXPECT_FALSE(serverPane().jiraAuthBox()->isHidden());
    EXPECT_TRUE(serverPane().jiraDataBox()->isHidden());
    EXPECT_EQ(serverPane().link()->text(), server.baseUrl());
    EXPECT_EQ(server.requestsTo("/ex/jira/cloud-1/rest/api/2/search").size(), searchesBefore + 1);

    // Jira Cloud goes: tokens, site and account with it; the synced tasks stay.
    cloudPane().outlineView()->issueItem(u"AL-1"_s)->setCheckState(0, Qt::Checked);
    QCoreApplication::processEvents();
    cloudPane().syncButton()->click();
    pane->cell(0)->disconnectButton()->click();
    settle();
    QCoreApplication::processEvents();
    EXPECT_FALSE(stored(JiraCloudClient::secretService, u"accessToken"_s));
    EXPECT_FALSE(stored(JiraCloudClient::secretService, u"refreshToken"_s));
    EXPECT_FALSE(platform::UserDefaults::standard().contains(u"cloudId"_s));
    EXPECT_FALSE(platform::UserDefaults::standard().contains(u"accountId"_s));
    EXPECT_FALSE(cloudPane().connectionBox()->isHidden());
    EXPECT_TRUE(cloudPane().jiraDataBox()->isHidden());
    EXPECT_TRUE(DataProvider::shared()->folderWithIssueId(u"JiraCloudIntegrateFolder"_s));
    EXPECT_EQ(DataProvider::shared()->findOrCreateTask(u"101"_s)->name(), u"AL-1: First"_s);
}

} // namespace
} // namespace tikora::test

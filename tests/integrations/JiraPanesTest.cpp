// The Jira panes of the Integrations pane against the loopback stand-in: the Cloud sign-in in a
// scripted browser, the loads grouped by project, the outline's boxes, the sync into the task
// tree, the server pane, and disconnecting.
#include "JiraFixture.h"

#include "app/IntegrationsViewController.h"
#include "engine/AnalyticsService.h"
#include "engine/jira/JiraSignIn.h"
#include "engine/jira/NetworkOperation.h"
#include "integrations/JiraCloudController.h"
#include "integrations/JiraController.h"
#include "integrations/JiraIssueOutline.h"
#include "model/Folder.h"
#include "model/Task.h"
#include "platform/ErrorPresentation.h"
#include "platform/NotificationCenter.h"
#include "platform/store/FailingVfs.h"
#include "support/ScopedHook.h"
#include "ui/Alert.h"
#include "ui/DarkStyle.h"
#include "ui/LumoProgressIndicator.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHelpEvent>
#include <QHostAddress>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

// gtest finds a printer through the argument's own namespace, and QString lives in the global one,
// so this overload stands outside tikora::test. With it a failed comparison shows the quoted text
// instead of gtest's generic printing of a container.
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
        // The base goes first: makePane() hands the base's cloud and jira clients to the pane.
        // Usage events go to a directory of this test alone, so usage() sees no line of another
        // test.
        JiraFixture::SetUp();
        AnalyticsService::first().start(events.path());
        // Runs in place of the modal box, so a click() in a test that raises an alert returns
        // without anyone to press a button. The runner captures this, which is why TearDown has to
        // put the previous one back.
        previousRunner = Alert::setRunner([this](Alert &alert) {
            alerts << alert.messageText;
            details << alert.informativeText;
            // What the user would read: the box's own labels.
            const auto box = alert.makeMessageBox();
            // The text of an alert may come from a server. A label that is not set to plain text
            // could render it as markup, so each alert a test raises is checked here, whatever
            // else that test is about.
            for (QLabel *label : box->findChildren<QLabel *>()) {
                if (label->objectName().startsWith(u"qt_msgbox_")
                    && label->textFormat() != Qt::PlainText)
                    ADD_FAILURE() << "an alert label reads markup: " << label->text().toStdString();
            }
            // answer counts from the first button: 0 returns the first, 1 the second.
            return Alert::firstButtonReturn + answer;
        });
    }
    void TearDown() override
    {
        // The pane keeps raw pointers to the clients, so it has to be destroyed before the base's
        // TearDown. Analytics is stopped after the pane, so an event recorded while the pane goes
        // still has its service.
        Alert::setRunner(previousRunner);
        pane.reset();
        AnalyticsService::first().stop();
        JiraFixture::TearDown();
    }

    void makePane()
    {
        // The controller gets plain pointers; the clients stay with the fixture and have to
        // outlive the pane.
        pane = std::make_unique<IntegrationsViewController>(nullptr, cloud.get(), jira.get());
        pane->show();
        // settle() and the extra round of events let the pane take up the stored sign-in before a
        // test looks at it. A load started here may still be running afterwards; waitUntilLoaded()
        // is for that.
        settle();
        QCoreApplication::processEvents();
    }
    // The casts are unchecked and rest on the order of the services: index 0 is Jira Cloud and
    // index 1 the Jira server, the same numbers as the rows of tableView() and the arguments of
    // cell().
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
        // Reads the whole file again on each call, one JSON object a line, oldest first. The
        // result is empty while there is no file, so back() may be used only after an event is
        // known to exist. A value that is missing or not a JSON string comes out as an empty
        // string, which is why the tests compare counts as text, "4" and not 4.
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
        // Pending events run first, so that the rows are read after the work a click or a reply
        // has queued.
        QCoreApplication::processEvents();
        QStringList rows;
        // Column 0 holds the box and the title, column 1 the count of a group or the "Synced" mark
        // of an issue. An issue without a mark therefore ends in "| " with nothing behind it.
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
            // Two levels are enough: groups at the top and their issues below them.
            for (int j = 0; j < group->childCount(); ++j) {
                QTreeWidgetItem *issue = group->child(j);
                rows << u"  "_s + mark(issue) + issue->text(0) + u" | "_s + issue->text(1);
            }
        }
        return rows;
    }

    // Stands for a click on the box: a ticked one is cleared, while an empty or a mixed one
    // becomes ticked. A mixed group thus goes to ticked, not to empty.
    void click(QTreeWidgetItem *item)
    {
        // An ASSERT in a helper leaves only the helper. With a null item the failure is recorded
        // and the calling test goes on.
        ASSERT_TRUE(item);
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        QCoreApplication::processEvents();
    }

    // Plays the browser coming back to the redirect address and returns the HTTP status. The
    // listener that answers is in this same process, so the wait has to let events run; a blocking
    // request would never get its reply. Without an HTTP answer the attribute is invalid and the
    // result is 0.
    int get(const QUrl &url)
    {
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
        EXPECT_TRUE(waitFor([&] { return reply->isFinished(); }));
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

    // Port 0 lets the system choose a free port. The probe closes when it goes out of scope, which
    // leaves that port for the sign-in's own listener to take.
    static quint16 freePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    // The good replies to the three requests behind a Cloud sign-in: code for tokens, tokens for
    // the list of sites, then the account. A test that wants one of them to fail calls this first
    // and then routes that path again, as the later route takes the place of the earlier one.
    void routeCloudSignIn()
    {
        server.route("POST", "/oauth/token",
                     {StandInReply::json(200, R"({"access_token":"AT-9","refresh_token":"RT-9"})")});
        // The site's id becomes part of the later search path, /ex/jira/cloud-1/rest/api/2/search,
        // so the two have to agree.
        server.route("GET", "/oauth/token/accessible-resources",
                     {StandInReply::json(200, R"([{"id":"cloud-1","name":"One"}])")});
        server.route("GET", "/me",
                     {StandInReply::json(
                             200, R"({"nickname":"al","email":"al@example.org","account_id":"557058:abc"})")});
    }

    QTemporaryDir events;
    // Message texts in the order shown, with the informative text of each at the same index in
    // details. Both only grow during a test; clear them before counting the alerts of a new step.
    QStringList alerts;
    QStringList details;
    // Index of the button the runner presses. In the question about plain http, 0 cancels and 1
    // goes on. The value holds until it is set again.
    int answer = 0;
    Alert::Runner previousRunner;
    std::unique_ptr<IntegrationsViewController> pane;
};

TEST_F(JiraPanesTest, CloudSignInInTheBrowserThenIssuesByProject)
{
    const QString redirect = u"http://127.0.0.1:%1/callback"_s.arg(freePort());
    // Set before the pane is made, as the pane's redirect field is filled from it. The port has to
    // be in the address already, because the sign-in listens on the one named there.
    platform::UserDefaults::standard().setValue(JiraCloudClient::redirectUriKey, redirect);
    routeCloudSignIn();
    server.route("GET", "/ex/jira/cloud-1/rest/api/2/search",
                 {StandInReply::json(200, threeProjectsJson)});
    std::optional<QUrl> opened;
    // Catches the address instead of starting a browser. Returning true tells the sign-in that a
    // browser was opened; false takes it down the path where the address is shown to be opened by
    // hand.
    const ScopedHook browser(&JiraSignIn::setBrowserOpener, [&](const QUrl &url) {
        opened = url;
        return true;
    });
    int reloads = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
            u"reload"_s, nullptr, [&](const auto &) { ++reloads; });

    makePane();
    JiraCloudController &cloudView = cloudPane();
    // Not signed in yet: only the connection box shows, and there is nothing to disconnect.
    EXPECT_FALSE(cloudView.connectionBox()->isHidden());
    EXPECT_TRUE(cloudView.jiraDataBox()->isHidden());
    EXPECT_TRUE(pane->cell(0)->disconnectButton()->isHidden());
    EXPECT_EQ(cloudView.redirectField()->text(), redirect);
    ASSERT_TRUE(cloudView.connectButton()->isEnabled());

    cloudView.connectButton()->click();
    ASSERT_TRUE(opened);
    // The redirect address is percent-encoded inside the query, so it is compared fully decoded;
    // the other values hold no characters that need it.
    const QUrlQuery query(*opened);
    EXPECT_EQ(opened->path(), u"/authorize"_s);
    EXPECT_EQ(query.queryItemValue(u"client_id"_s), u"test-client-id"_s);
    EXPECT_EQ(query.queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded), redirect);
    const QString state = query.queryItemValue(u"state"_s);
    // The state ties the browser's answer to this one sign-in: the listener accepts a code only if
    // it comes with the same value.
    EXPECT_EQ(state, cloudView.signInSession()->state());

    // Another state, another path: answered and ignored, the sign-in goes on waiting.
    EXPECT_EQ(get(QUrl(redirect + u"?code=FORGED&state=guess"_s)), 400);
    EXPECT_EQ(get(QUrl(redirect.chopped(8) + u"other?code=FORGED&state="_s + state)), 400);
    // Neither forged code was passed on to be exchanged for tokens.
    EXPECT_TRUE(server.requestsTo("/oauth/token").empty());
    EXPECT_TRUE(cloudView.signInSession()->isRunning());

    // The browser comes back with the code: the listener closes and the sign-in runs.
    EXPECT_EQ(get(QUrl(redirect + u"?code=CODE-7&state="_s + state)), 200);
    EXPECT_FALSE(cloudView.signInSession()->isRunning());
    // The token, site and account requests come before the search, and during them the pane need
    // not be loading yet. Waiting for the search to arrive keeps waitUntilLoaded() from passing
    // too early.
    EXPECT_TRUE(waitFor([&] { return !server.requestsTo("/ex/jira/cloud-1/rest/api/2/search").empty(); }));
    waitUntilLoaded(cloudView);
    EXPECT_EQ(server.requestsTo("/oauth/token").at(0).json().value(u"code"_s).toString(),
              u"CODE-7"_s);
    // The token is in the secret store, and the last line of the test checks that it did not also
    // land in the settings file.
    EXPECT_EQ(stored(JiraCloudClient::secretService, u"accessToken"_s), u"AT-9"_s);
    EXPECT_EQ(reloads, 1);
    EXPECT_FALSE(pane->cell(0)->disconnectButton()->isHidden());
    EXPECT_TRUE(cloudView.connectionBox()->isHidden());
    EXPECT_FALSE(cloudView.jiraDataBox()->isHidden());
    EXPECT_TRUE(cloudView.notFoundTitleLabel()->isHidden());
    // The reply lists Alpha, Beta, Alpha: AL-2 joins the group that AL-1 opened although BE-1 came
    // between them. NO-1 has no project and so no row.
    EXPECT_EQ(outline(cloudView),
              (QStringList{u"[ ] Alpha | 2 Tasks"_s, u"  [ ] AL-1: First | "_s,
                           u"  [ ] AL-2: Third | "_s, u"[ ] Beta | 1 Task"_s,
                           u"  [ ] BE-1: Second | "_s}));
    ASSERT_FALSE(usage().empty());
    // The usage count is 4 while three issues are shown, because NO-1 is counted although it
    // belongs to no group.
    EXPECT_EQ(usage().back(), std::make_tuple(u"Load Jira Cloud tasks"_s, u"success load"_s, u"4"_s));
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_FALSE(settingsFile().contains("AT-9"));
}

TEST_F(JiraPanesTest, CloudSignInAndLoadFailures)
{
    const QString redirect = u"http://127.0.0.1:%1/callback"_s.arg(freePort());
    platform::UserDefaults::standard().setValue(JiraCloudClient::redirectUriKey, redirect);
    std::optional<QUrl> opened;
    const ScopedHook browser(&JiraSignIn::setBrowserOpener, [&](const QUrl &url) {
        opened = url;
        return true;
    });
    makePane();
    JiraCloudController &cloudView = cloudPane();
    // One failing step of the sign-in per case. action is what the usage event names for that
    // step, alert the message in full, and detail only a part of the informative text.
    struct Case
    {
        const char *name;
        const char *failingPath;
        const char *action;
        StandInReply reply;
        QString alert;
        const char *detail;
    };
    const QString notSignedIn = u"Tikora could not sign in to Jira Cloud."_s;
    for (const Case &c :
         {Case{"token refused", "/oauth/token", "error auth",
               StandInReply::json(400,
                                  R"({"error":"invalid_grant","error_description":"Bad code"})"),
               JiraCloudController::dataIncorrect, "Bad code"},
          // A server that fails is not data that is wrong.
          Case{"token", "/oauth/token", "error auth", StandInReply::json(500, "{}"), notSignedIn,
               "HTTP status 500"},
          Case{"sites", "/oauth/token/accessible-resources", "error get cloud id",
               StandInReply::json(500, "{}"), notSignedIn, "HTTP status 500"},
          Case{"account", "/me", "error me", StandInReply::drop(), notSignedIn, "closed"}}) {
        // All cases run on the same pane, so each also shows that the failure before it left the
        // pane fit for another try.
        SCOPED_TRACE(c.name);
        routeCloudSignIn();
        // The comparison goes through QByteArray because two const char pointers would compare
        // addresses, not text. The token request is the one POST of the three. This route replaces
        // the good reply set on the line before, so the steps ahead of the failing one still
        // succeed.
        server.route(c.failingPath == QByteArray("/oauth/token") ? "POST" : "GET", c.failingPath,
                     {c.reply});
        alerts.clear();
        details.clear();
        // Emptied so that the check after the click proves that this round opened an address. Its
        // state is new as well, and the redirect below has to carry it.
        opened.reset();
        cloudView.connectButton()->click();
        ASSERT_TRUE(opened);
        EXPECT_EQ(get(QUrl(redirect + u"?code=C&state="_s + QUrlQuery(*opened).queryItemValue(u"state"_s))),
                  200);
        // The listener has already answered 200, since the browser's part went well; the failure
        // comes from the requests that follow. settle() after the first alert gives a second one
        // time to appear, so the equality below means exactly one.
        EXPECT_TRUE(waitFor([&] { return !alerts.isEmpty(); }));
        settle();
        EXPECT_EQ(alerts, QStringList{c.alert});
        EXPECT_TRUE(details.join(u""_s).contains(QLatin1String(c.detail)))
                << details.join(u""_s).toStdString();
        EXPECT_EQ(usage().back(),
                  std::make_tuple(u"Error auth Jira Cloud Client"_s, QString::fromLatin1(c.action), u"0"_s));
        // The connect button has to be enabled again, as the next case clicks it and a disabled
        // button ignores click().
        EXPECT_FALSE(cloudView.connectionBox()->isHidden());
        EXPECT_TRUE(cloudView.connectButton()->isEnabled());
    }

    // Signed in, but the search fails: the connection box comes back with the alert.
    signInToCloud();
    // The sign-in is stored directly here, without the browser, and updateConnectionState() then
    // makes the pane take notice of it and load.
    server.route("GET", "/ex/jira/cloud-1/rest/api/2/search", {StandInReply::json(503, "{}")});
    alerts.clear();
    details.clear();
    cloudView.updateConnectionState();
    waitUntilLoaded(cloudView);
    EXPECT_TRUE(waitFor([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts, QStringList{u"The issues could not be loaded from Jira Cloud."_s});
    EXPECT_EQ(details, QStringList{u"The server answered with HTTP status 503."_s});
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
    // Still the two groups of the earlier load. Only the outline is hidden; an empty reply does
    // not clear the data behind it.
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
    // Two groups for four issues: the one without a project is left out.
    EXPECT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->visualItemRect(tree->topLevelItem(0)).height(), 28);

    // The steps build on each other, each starting from the ticks the one before it left, so their
    // order cannot be changed alone.
    struct Step
    {
        const char *click; // a group name or an issue key
        QString alpha;     // the Alpha group box afterwards
        bool syncEnabled;
    };
    // Alpha has two issues. One tick gives a mixed box, two a full one; taking AL-1 off makes it
    // mixed again and taking AL-2 off empty. Then AL-1 makes it mixed once more, a click on Alpha
    // ticks both, and another click clears both. The sync button is off only where no tick is
    // left.
    const Step steps[] = {
            {"AL-1", u"[-] "_s, true},  {"AL-2", u"[x] "_s, true}, {"AL-1", u"[-] "_s, true},
            {"AL-2", u"[ ] "_s, false}, {"AL-1", u"[-] "_s, true}, {"Alpha", u"[x] "_s, true},
            {"Alpha", u"[ ] "_s, false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.click);
        const QString name = QString::fromLatin1(step.click);
        // A name is looked up as a group first and as an issue key otherwise, so one table can
        // hold both.
        click(tree->groupItem(name) ? tree->groupItem(name) : tree->issueItem(name));
        EXPECT_TRUE(outline(view).at(0).startsWith(step.alpha)) << outline(view).join(u'\n').toStdString();
        EXPECT_EQ(view.syncButton()->isEnabled(), step.syncEnabled);
    }
    // A mixed group box clicked ticks the whole group.
    click(tree->issueItem(u"AL-1"_s));
    QTreeWidgetItem *alpha = tree->groupItem(u"Alpha"_s);
    // Set directly rather than through click(), which makes the step from mixed to ticked plain to
    // see.
    alpha->setCheckState(0, Qt::Checked);
    QCoreApplication::processEvents();
    EXPECT_EQ(outline(view).mid(0, 3), (QStringList{u"[x] Alpha | 2 Tasks"_s, u"  [x] AL-1: First | "_s,
                                                     u"  [x] AL-2: Third | "_s}));
    // Ticks are kept when the beta group is closed and opened.
    tree->groupItem(u"Beta"_s)->setExpanded(false);
    // Alpha was fully ticked, so this takes AL-2 off and changes the Alpha box too. That update
    // must neither open Beta again nor close Alpha.
    click(tree->issueItem(u"AL-2"_s));
    EXPECT_FALSE(tree->groupItem(u"Beta"_s)->isExpanded());
    EXPECT_TRUE(tree->groupItem(u"Alpha"_s)->isExpanded());
}

TEST_F(JiraPanesTest, SyncMakesTheFolderProjectsAndTasksAndASecondSyncOnlyAddsNew)
{
    signInToCloud();
    server.route("GET", "/ex/jira/cloud-1/rest/api/2/search",
                 {StandInReply::json(200, threeProjectsJson)});
    // A task of the user's own at the root, to show that a sync leaves it where it was. It is
    // saved at once, so that the later check for unsaved changes is about the sync alone.
    Task *mine = makeTask("My own task");
    manager->saveChanges();
    makePane();
    JiraCloudController &view = cloudPane();
    waitUntilLoaded(view);

    click(view.outlineView()->issueItem(u"AL-2"_s));
    view.syncButton()->click();
    // The integration folder is found by its marker in the issue id, not by its name.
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
    // The lookup goes by Jira's numeric id, not by the key AL-2. As it would make a missing task,
    // finding one proves nothing by itself; the name, parent and integration mark checked next
    // show that the sync had made it.
    Task *third = DataProvider::shared()->findOrCreateTask(u"102"_s);
    EXPECT_EQ(third->name(), u"AL-2: Third"_s);
    EXPECT_EQ(third->parent()->name(), u"Alpha"_s);
    EXPECT_EQ(third->colorId(), 18);
    EXPECT_TRUE(third->hasIntegrated());
    EXPECT_EQ(integration->allTasks().size(), 1u);
    // The sync saves its own work and leaves nothing pending in the context.
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(mine->parent(), nullptr);
    // A synced issue loses its tick and gets its mark, and without a tick there is nothing to
    // sync.
    EXPECT_FALSE(view.syncButton()->isEnabled());
    EXPECT_EQ(outline(view),
              (QStringList{u"[ ] Alpha | 2 Tasks"_s, u"  [ ] AL-1: First | "_s,
                           u"  [ ] AL-2: Third | Synced"_s, u"[ ] Beta | 1 Task"_s,
                           u"  [ ] BE-1: Second | "_s}));
    EXPECT_EQ(usage().back(), std::make_tuple(u"Sync Jira Cloud tasks"_s, u"success sync"_s, u"0"_s));

    // The user renames the task; the second sync brings the name back and adds only AL-1.
    third->setName(u"renamed"_s);
    // The group box ticks AL-2 again along with AL-1, so the second sync takes up two issues. AL-2
    // finds its task by id and only AL-1 makes one: 1 + 1 = 2 tasks, not 3.
    click(view.outlineView()->groupItem(u"Alpha"_s));
    view.syncButton()->click();
    EXPECT_EQ(integration->allTasks().size(), 2u);
    EXPECT_EQ(third->name(), u"AL-2: Third"_s);
    std::vector<QString> alphaTasks;
    // The cast relies on the parent being the Alpha project folder, as checked above.
    for (Node *child : DataProvider::shared()->childNodes(static_cast<Folder *>(third->parent())))
        alphaTasks.push_back(child->name());
    // The order counts too: AL-1 stands before AL-2 although its task was made one sync later.
    EXPECT_EQ(alphaTasks, (std::vector<QString>{u"AL-1: First"_s, u"AL-2: Third"_s}));

    // A new pane finds the synced issues marked.
    pane.reset();
    // The old pane is released first, because the assignment in makePane() would build the new one
    // while the old one still existed. The new pane knows nothing of the ticks and syncs before,
    // so its marks have to come from the stored tasks.
    makePane();
    waitUntilLoaded(cloudPane());
    EXPECT_EQ(outline(cloudPane()).mid(1, 2),
              (QStringList{u"  [ ] AL-1: First | Synced"_s, u"  [ ] AL-2: Third | Synced"_s}));
}

TEST_F(JiraPanesTest, ServerPaneSignsInLoadsOpenIssuesAndSyncsTickedProjects)
{
    // Replies in order: the first attempt is refused, the second accepted. The attempt cancelled
    // at the plain http question must not use one up.
    server.route("GET", "/rest/api/2/myself",
                 {StandInReply::json(401, R"({"errorMessages":["Wrong password"]})"),
                  StandInReply::json(200, R"({"key":"JIRAUSER1","name":"alice"})")});
    // The first load fails and the retry gets the second reply. Of its three issues P-2 is closed
    // and left out. Q-1 stays although its resolution reads "done": the comparison with "Done"
    // minds the case.
    server.route("GET", "/rest/api/2/search",
                 {StandInReply::json(500, "{}"),
                  StandInReply::json(
                          200, R"({"issues":[)"
                               R"({"id":"1","key":"P-1","fields":{"summary":"Open","project":{"name":"P"}}},)"
                               R"({"id":"2","key":"P-2","fields":{"summary":"Closed","project":{"name":"P"},"resolution":{"name":"Done"}}},)"
                               R"({"id":"3","key":"Q-1","fields":{"summary":"Lower","project":{"name":"Q"},"resolution":{"name":"done"}}}]})")});
    makePane();
    // Row 1 is the server pane; choosing the row brings its view to the front of the stack.
    pane->tableView()->setCurrentRow(1);
    EXPECT_EQ(pane->serviceBox()->currentWidget(), pane->service(1));
    JiraController &view = serverPane();
    EXPECT_FALSE(view.jiraAuthBox()->isHidden());
    EXPECT_TRUE(pane->cell(1)->disconnectButton()->isHidden());

    view.link()->setText(server.baseUrl());
    view.email()->setText(u"alice"_s);
    // Link and user alone are not enough; Connect waits for a password as well.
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
    // Two alerts are expected: the plain http question, answered with the second button, and then
    // the refusal in the server's own words.
    EXPECT_TRUE(waitFor([&] { return alerts.size() == 2; }));
    EXPECT_EQ(alerts.at(1), u"Wrong password"_s);
    // Connect is off after the refusal; the new password entered below turns it on again, without
    // which the next click would do nothing.
    EXPECT_FALSE(view.connectedButton()->isEnabled());
    EXPECT_EQ(usage().back(), std::make_tuple(u"Error auth Jira Client"_s, u"401 Wrong password"_s, u"0"_s));

    // Signed in; the first load fails and shows the error box, the retry loads.
    view.pass()->setText(u"secret-pw2"_s);
    alerts.clear();
    view.connectedButton()->click();
    // The error box is the first sign that the sign-in has succeeded and the load after it has
    // failed; before that the pane may not be loading yet.
    EXPECT_TRUE(waitFor([&] { return !view.errorBox()->isHidden(); }));
    waitUntilLoaded(view);
    EXPECT_TRUE(view.jiraAuthBox()->isHidden());
    // The typed password is cleared from the field once it has served; what later requests need is
    // in the secret store.
    EXPECT_TRUE(view.pass()->text().isEmpty());
    EXPECT_TRUE(waitFor([&] { return !alerts.isEmpty(); }));
    // Only the load's alert is there. The question about plain http does not come a second time
    // for an address that was confirmed before.
    EXPECT_EQ(alerts, QStringList{u"The issues could not be loaded from the Jira server."_s});
    EXPECT_EQ(std::get<0>(usage().back()), u"Error load Jira tasks"_s);
    // A failed load does not undo the sign-in: Disconnect is offered and the authorization stays
    // stored.
    EXPECT_FALSE(pane->cell(1)->disconnectButton()->isHidden());
    EXPECT_TRUE(stored(JiraClient::secretService, u"basicAuth"_s).has_value());

    view.retryButton()->click();
    EXPECT_TRUE(waitFor([&] { return !view.jiraDataBox()->isHidden(); }));
    waitUntilLoaded(view);
    EXPECT_TRUE(view.errorBox()->isHidden());
    EXPECT_EQ(outline(view),
              (QStringList{u"[ ] P | 1 Task"_s, u"  [ ] P-1: Open | "_s, u"[ ] Q | 1 Task"_s,
                           u"  [ ] Q-1: Lower | "_s}));
    // The count is 2 of the 3 issues sent, as the closed one was dropped before counting.
    EXPECT_EQ(usage().back(), std::make_tuple(u"Load Jira tasks"_s, u"success load"_s, u"2"_s));

    // The server pane makes folders only for projects with a tick.
    click(view.outlineView()->issueItem(u"Q-1"_s));
    // Only Q-1 is ticked, so Q gets a folder and P none. The Cloud pane differs here and makes a
    // folder for each loaded project.
    view.syncButton()->click();
    Folder *integration = DataProvider::shared()->folderWithIssueId(u"JiraIntegrateFolder"_s);
    ASSERT_TRUE(integration);
    EXPECT_EQ(integration->name(), u"Jira"_s);
    EXPECT_EQ(DataProvider::shared()->childNodes(integration).size(), 1u);
    EXPECT_EQ(DataProvider::shared()->findOrCreateTask(u"3"_s)->name(), u"Q-1: Lower"_s);
    EXPECT_EQ(usage().back(), std::make_tuple(u"Sync Jira tasks"_s, u"success sync"_s, u"0"_s));
}

// Connect pressed, then another tab before the server answers: the refusal is kept for the pane
// and shown when it shows again, and Connect is there for another try.
TEST_F(JiraPanesTest, ASignInFailureWhileThePaneIsHiddenIsShownWhenItShowsAgain)
{
    server.route("GET", "/rest/api/2/myself",
                 {StandInReply::json(401, R"({"errorMessages":["Wrong password"]})")});
    makePane();
    pane->tableView()->setCurrentRow(1);
    JiraController &view = serverPane();
    // Typing the link and user again in each test is needed, since nothing is stored before a
    // sign-in succeeds.
    view.link()->setText(server.baseUrl());
    view.email()->setText(u"alice"_s);
    view.pass()->setText(u"secret-pw"_s);
    answer = 1; // plain http, confirmed
    view.connectedButton()->click();
    // The question about plain http, answered inside click(). The request is on its way, but its
    // reply is taken up only when events run, so hide() comes before it.
    ASSERT_EQ(alerts.size(), 1);
    pane->hide(); // another tab of the preferences
    // With nothing shown, the usage event is the sign that the refusal has arrived. The check for
    // an empty list comes first because back() needs an element.
    ASSERT_TRUE(waitFor([&] {
        return !usage().empty() && std::get<0>(usage().back()) == u"Error auth Jira Client"_s;
    }));
    // A little more time, in which an alert that was merely late would still be caught.
    QTest::qWait(100);
    EXPECT_EQ(alerts.size(), 1) << "nothing is shown on a hidden pane";
    EXPECT_TRUE(view.hasPendingAlert());

    pane->show();
    ASSERT_TRUE(waitFor([&] { return alerts.size() == 2; }));
    EXPECT_EQ(alerts.at(1), u"Wrong password"_s);
    // Shown once and then forgotten, so showing the pane again later does not repeat it.
    EXPECT_FALSE(view.hasPendingAlert());
    EXPECT_TRUE(view.connectedButton()->isEnabled());
    EXPECT_FALSE(view.jiraAuthBox()->isHidden());
}

TEST_F(JiraPanesTest, DisconnectForgetsTheSignInAndBothPanesFollow)
{
    signInToCloud();
    // The server sign-in is put in place by hand: the secret, the link, and the consent to plain
    // http, without which a question could come up. settle() lets the secret store finish before
    // the panes are made.
    jira->secrets().setValue(JiraClient::basicAuthSecret, u"Basic YWxpY2U6cHc="_s);
    platform::UserDefaults::standard().setValue(JiraClient::linkKey, server.baseUrl());
    JiraClient::allowUnencrypted(server.baseUrl());
    settle();
    server.route("GET", "/ex/jira/cloud-1/rest/api/2/search",
                 {StandInReply::json(200, threeProjectsJson)});
    // The server has no issues, so this pane shows its not-found label while the Cloud pane has
    // data. That keeps the two apart in the checks below.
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
    // Forgets the server's sign-in only. The Cloud pane stays connected and is expected to search
    // exactly once more, neither zero times nor twice.
    pane->cell(1)->disconnectButton()->click();
    settle();
    waitUntilLoaded(cloudPane());
    EXPECT_TRUE(pane->cell(1)->disconnectButton()->isHidden());
    EXPECT_FALSE(stored(JiraClient::secretService, u"basicAuth"_s));
    EXPECT_FALSE(serverPane().jiraAuthBox()->isHidden());
    EXPECT_TRUE(serverPane().jiraDataBox()->isHidden());
    // The address stays in its field, so that signing in again needs only the user and password.
    EXPECT_EQ(serverPane().link()->text(), server.baseUrl());
    EXPECT_EQ(server.requestsTo("/ex/jira/cloud-1/rest/api/2/search").size(), searchesBefore + 1);

    // Jira Cloud goes: tokens, site and account with it; the synced tasks stay.
    cloudPane().outlineView()->issueItem(u"AL-1"_s)->setCheckState(0, Qt::Checked);
    // The tick has to reach the sync button before the click, or the button would still be
    // disabled. Syncing right before the disconnect leaves a task whose survival can be checked.
    QCoreApplication::processEvents();
    cloudPane().syncButton()->click();
    pane->cell(0)->disconnectButton()->click();
    settle();
    QCoreApplication::processEvents();
    EXPECT_FALSE(stored(JiraCloudClient::secretService, u"accessToken"_s));
    EXPECT_FALSE(stored(JiraCloudClient::secretService, u"refreshToken"_s));
    EXPECT_FALSE(stored(JiraCloudClient::secretService, u"clientSecret"_s))
            << "the app's secret goes with the account";
    EXPECT_FALSE(cloudPane().connectButton()->isEnabled()) << "a secret is needed again";
    EXPECT_FALSE(platform::UserDefaults::standard().contains(u"cloudId"_s));
    EXPECT_FALSE(platform::UserDefaults::standard().contains(u"accountId"_s));
    EXPECT_FALSE(cloudPane().connectionBox()->isHidden());
    EXPECT_TRUE(cloudPane().jiraDataBox()->isHidden());
    // The folder and its task outlive the sign-in they came from. The name shows that the task was
    // kept and not just made by the lookup.
    EXPECT_TRUE(DataProvider::shared()->folderWithIssueId(u"JiraCloudIntegrateFolder"_s));
    EXPECT_EQ(DataProvider::shared()->findOrCreateTask(u"101"_s)->name(), u"AL-1: First"_s);

    // The app's id and secret can be cleared from the pane as well.
    cloud->setClientSecret(u"another-secret"_s);
    // The stored secret has to settle before the pane's Clear button is looked at. The secret
    // field is then emptied, yet Clear is still offered: it acts on what is stored, not on the
    // text typed.
    settle();
    cloudPane().clientSecretField()->clear();
    QCoreApplication::processEvents();
    ASSERT_FALSE(cloudPane().clearButton()->isHidden());
    cloudPane().clearButton()->click();
    settle();
    EXPECT_TRUE(cloudPane().clientIdField()->text().isEmpty());
    // Covers both ways of being cleared, a key that is gone and a key with an empty value.
    EXPECT_FALSE(platform::UserDefaults::standard()
                         .stringForKey(JiraCloudClient::clientIdKey)
                         .value_or(QString())
                         .size());
    EXPECT_FALSE(stored(JiraCloudClient::secretService, u"clientSecret"_s));
    EXPECT_FALSE(cloud->hasClientSecret());
    EXPECT_TRUE(cloudPane().clearButton()->isHidden());
}

// Signed in to the Jira server without the sign-in request.
void signInToServerDirectly(JiraClient &client, const QString &baseUrl)
{
    // Writes the secret, link and user key straight to where the client looks for them, so a test
    // needs no route for /myself and sees no plain http question. It does not wait for the secret
    // store: callers run settle() before they rely on it.
    client.secrets().setValue(JiraClient::basicAuthSecret, u"Basic YWxpY2U6cHc="_s);
    platform::UserDefaults::standard().setValue(JiraClient::linkKey, baseUrl);
    platform::UserDefaults::standard().setValue(JiraClient::userKeyKey, u"alice"_s);
    JiraClient::allowUnencrypted(baseUrl);
}

// Every failure of a load names its cause, in plain words, whatever the server sent: an error
// page, a body without end, one that trickles, a transfer cut after the status line, a body that
// is not Jira's.
TEST_F(JiraPanesTest, ServerFailuresNameTheirCauseAndRepliesAreBounded)
{
    signInToServerDirectly(*jira, server.baseUrl());
    settle();
    // Small limits make the two unbounded replies end soon: 64 * 1024 = 65536 bytes stops the
    // endless one by its size, and 5000 milliseconds stops the trickle by its time.
    const ScopedHook limits(&NetworkOperation::setLimits, {64 * 1024, 5000});
    // cause is the part of the message that tells one failure from another. For the error page it
    // is the readable text alone: the title, the style and the link's address are gone, and the
    // words of heading and link remain. The cut reply has status 200, so a good status alone must
    // not pass for a good load.
    const struct
    {
        const char *name;
        StandInReply reply;
        const char *cause;
    } cases[] = {
            {"error page",
             StandInReply::html(502,
                                "<html><head><title>x</title><style>p{}</style></head><body>"
                                "<h1>Bad Gateway</h1><p><a href=\"https://evil.example/\">"
                                "Sign in here</a></p></body></html>"),
             "The server answered with HTTP status 502: Bad Gateway Sign in here"},
            {"cut", StandInReply::cutAfterStatus(200, threeProjectsJson), "closed the connection"},
            {"not Jira's", StandInReply::json(200, "<html>hello</html>"), "could not be read"},
            // Last: the stand-in serves on this thread, and on a loaded machine a request that
            // follows one of its streams cut off by the client could still wait out the time
            // limit, which would name the wrong cause.
            {"endless", StandInReply::endless(), "larger than"},
            {"trickle", StandInReply::trickle(), "did not finish its reply within"},
    };
    // The load that comes with showing the pane succeeds with no issues, so the first alert in the
    // loop belongs to the first case.
    server.route("GET", "/rest/api/2/search", {StandInReply::json(200, R"({"issues":[]})")});
    makePane();
    pane->tableView()->setCurrentRow(1);
    JiraController &view = serverPane();
    waitUntilLoaded(view);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.route("GET", "/rest/api/2/search", {c.reply});
        alerts.clear();
        details.clear();
        // Starts a new load with the same sign-in; the reply routed just above is the one it gets.
        view.updateConnectionState();
        // The longer wait leaves room for the trickle case, which ends only when the 5000
        // millisecond limit runs out.
        EXPECT_TRUE(waitFor([&] { return !alerts.isEmpty(); }, 20000));
        waitUntilLoaded(view);
        EXPECT_FALSE(view.errorBox()->isHidden());
        EXPECT_EQ(alerts, QStringList{u"The issues could not be loaded from the Jira server."_s});
        // An ASSERT, because the next lines read details[0].
        ASSERT_EQ(details.size(), 1);
        EXPECT_TRUE(details[0].contains(QLatin1String(c.cause))) << details[0].toStdString();
        EXPECT_FALSE(details[0].contains(u"<"_s)) << "no markup from the server";
    }
}

// A refresh token that Jira no longer takes: the Cloud pane asks to sign in again, not "the
// server is unavailable".
TEST_F(JiraPanesTest, AnExpiredRefreshTokenAsksToSignInAgain)
{
    signInToCloud();
    // The 401 to the search makes the client try its refresh token. That request is refused too,
    // so there is no way on but a new sign-in.
    server.route("GET", "/ex/jira/cloud-1/rest/api/2/search",
                 {StandInReply::json(401, R"({"message":"expired"})")});
    server.route(
            "POST", "/oauth/token",
            {StandInReply::json(403,
                                R"({"error":"invalid_grant",)"
                                R"("error_description":"Unknown or invalid refresh token."})")});
    makePane();
    JiraCloudController &view = cloudPane();
    EXPECT_TRUE(waitFor([&] { return !alerts.isEmpty(); }));
    waitUntilLoaded(view);
    // One refresh and no more: a refused token must not lead to a loop of searches and refreshes.
    EXPECT_EQ(server.requestsTo("/oauth/token").size(), 1u);
    EXPECT_EQ(alerts,
              QStringList{u"Jira Cloud no longer accepts the sign-in. Please sign in again."_s});
    EXPECT_TRUE(view.statusLabel()->text().contains(u"sign in again"_s));
    // The connection box is back, so the sign-in the message asks for can be started right there.
    EXPECT_FALSE(view.connectionBox()->isHidden());
}

// Jira lets a project have an empty name, or any name at all: neither may make a nameless
// folder on every sync, nor take over an integration's folder by carrying its marker.
TEST_F(JiraPanesTest, OddProjectNamesGetFoldersOfTheirOwnUnderTheIntegration)
{
    signInToCloud();
    // The three awkward names: an empty one, and the markers by which the Cloud and the server
    // integration folders are found. A project folder carrying one of these as its issue id could
    // be taken for an integration folder.
    server.route(
            "GET", "/ex/jira/cloud-1/rest/api/2/search",
            {StandInReply::json(
                    200,
                    R"({"issues":[)"
                    R"({"id":"1","key":"E-1","fields":{"summary":"Empty","project":{"name":""}}},)"
                    R"({"id":"2","key":"M-1","fields":{"summary":"Cloud","project":{"name":"JiraCloudIntegrateFolder"}}},)"
                    R"({"id":"3","key":"S-1","fields":{"summary":"Server","project":{"name":"JiraIntegrateFolder"}}}]})")});
    makePane();
    JiraCloudController &view = cloudPane();
    waitUntilLoaded(view);
    // The group is still known by its empty name; the words are only what the row shows.
    EXPECT_EQ(view.outlineView()->groupItem(QString())->text(0), u"Project without a name"_s);
    // The second round is the real test: it has to find the folders of the first instead of making
    // more. The ticks are gone after each sync, so all three issues are clicked again.
    for (int sync = 0; sync < 2; ++sync) {
        for (const QString &key : {u"E-1"_s, u"M-1"_s, u"S-1"_s})
            click(view.outlineView()->issueItem(key));
        ASSERT_TRUE(view.syncButton()->isEnabled()) << sync;
        view.syncButton()->click();
    }
    Folder *integration = DataProvider::shared()->folderWithIssueId(u"JiraCloudIntegrateFolder"_s);
    ASSERT_TRUE(integration);
    EXPECT_EQ(integration->name(), u"Jira Cloud"_s);
    // Still at the root, so the project that bears the integration's marker did not take its
    // place.
    EXPECT_FALSE(integration->parent());
    EXPECT_FALSE(DataProvider::shared()->folderWithIssueId(u"JiraIntegrateFolder"_s))
            << "no folder passes for the server's integration folder";
    QStringList names;
    for (Node *node : DataProvider::shared()->childNodes(integration)) {
        names << node->name();
        // One task in each folder after two syncs: neither issue nor folder was doubled, and no
        // project ended up in another's folder.
        EXPECT_EQ(DataProvider::shared()->childNodes(static_cast<Folder *>(node)).size(), 1u);
    }
    // Sorted because the order of the folders is not what is tested here.
    names.sort();
    EXPECT_EQ(names,
              (QStringList{u"JiraCloudIntegrateFolder"_s, u"JiraIntegrateFolder"_s,
                           u"Project without a name"_s}));
    EXPECT_EQ(DataProvider::shared()->childNodes(nullptr).size(), 1u) << "nothing else at the root";
    // The issue of the nameless project sits two levels down: task, project folder, integration
    // folder.
    EXPECT_EQ(DataProvider::shared()->findOrCreateTask(u"1"_s)->parent()->parent(), integration);
}

// Connecting takes a while: the panes say so and take no second click; where no browser opens,
// the address to open by hand is shown and the sign-in still goes through.
TEST_F(JiraPanesTest, ConnectingShowsProgressAndWithoutABrowserTheAddressToOpen)
{
    // The server pane while its sign-in request is at the server.
    server.route("GET", "/rest/api/2/myself", {StandInReply::json(200, R"({"name":"alice"})")});
    server.route("GET", "/rest/api/2/search", {StandInReply::json(200, R"({"issues":[]})")});
    // Consent is given beforehand, so no question comes up and the alert list can stay empty to
    // the end.
    JiraClient::allowUnencrypted(server.baseUrl());
    makePane();
    pane->tableView()->setCurrentRow(1);
    JiraController &serverView = serverPane();
    serverView.link()->setText(server.baseUrl());
    serverView.email()->setText(u"alice"_s);
    serverView.pass()->setText(u"pw-1"_s);
    std::vector<std::tuple<bool, bool, QString>> seen; // connect enabled, indicator shown, status
    server.setArrivalObserver([&](const RecordedRequest &request) {
        if (request.path() == "/rest/api/2/myself")
            seen.emplace_back(serverView.connectedButton()->isEnabled(),
                              !serverView.connectingIndicator()->isHidden(),
                              serverView.statusLabel()->text());
    });
    serverView.connectedButton()->click();
    EXPECT_FALSE(serverView.connectedButton()->isEnabled()) << "no second click";
    EXPECT_TRUE(waitFor([&] { return !serverView.jiraDataBox()->isHidden(); }));
    waitUntilLoaded(serverView);
    // Exactly one entry also means exactly one sign-in request.
    EXPECT_EQ(seen,
              (std::vector<std::tuple<bool, bool, QString>>{{false, true, u"Connecting…"_s}}));
    EXPECT_TRUE(serverView.connectingIndicator()->isHidden());

    // Jira Cloud with no browser to open.
    const QString redirect = u"http://127.0.0.1:%1/callback"_s.arg(freePort());
    platform::UserDefaults::standard().setValue(JiraCloudClient::redirectUriKey, redirect);
    routeCloudSignIn();
    server.route("GET", "/ex/jira/cloud-1/rest/api/2/search",
                 {StandInReply::json(200, threeProjectsJson)});
    // Returning false says that no browser could be opened. The sign-in must then keep listening
    // rather than give up.
    const ScopedHook noBrowser(&JiraSignIn::setBrowserOpener, [](const QUrl &) { return false; });
    pane->tableView()->setCurrentRow(0);
    JiraCloudController &cloudView = cloudPane();
    cloudView.connectButton()->click();
    EXPECT_TRUE(cloudView.signInSession()->isRunning()) << "the sign-in waits for the address";
    EXPECT_TRUE(cloudView.statusLabel()->text().startsWith(u"No web browser could be opened"_s));
    ASSERT_FALSE(cloudView.pageAddressField()->isHidden());
    const QUrl page(cloudView.pageAddressField()->text());
    // The address shown has to be the very page of the running session, as it carries the state
    // that the listener will ask for.
    EXPECT_EQ(page, cloudView.signInSession()->pageUrl());
    EXPECT_FALSE(cloudView.connectButton()->isEnabled());
    // Emptied for the Cloud half. The observer set next replaces the server's and looks at the
    // Cloud pane when the code is being exchanged, that is, after the browser has come back.
    seen.clear();
    server.setArrivalObserver([&](const RecordedRequest &request) {
        if (request.path() == "/oauth/token")
            seen.emplace_back(cloudView.connectButton()->isEnabled(),
                              !cloudView.connectingIndicator()->isHidden(),
                              cloudView.statusLabel()->text());
    });
    // The user opened it by hand, and the browser comes back.
    EXPECT_EQ(get(QUrl(redirect + u"?code=C-1&state="_s
                       + QUrlQuery(page).queryItemValue(u"state"_s))),
              200);
    EXPECT_TRUE(waitFor([&] { return !cloudView.jiraDataBox()->isHidden(); }));
    waitUntilLoaded(cloudView);
    EXPECT_EQ(seen,
              (std::vector<std::tuple<bool, bool, QString>>{
                      {false, true, u"Connecting to Jira Cloud…"_s}}));
    // A missing browser is told in the status label and the address field, not in an alert.
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u"; "_s).toStdString();
}

// The loopback listener of the sign-in closes when the pane goes and after its time, saying so.
TEST_F(JiraPanesTest, TheSignInListenerEndsWithThePaneAndAfterItsTime)
{
    const QString redirect = u"http://127.0.0.1:%1/callback"_s.arg(freePort());
    platform::UserDefaults::standard().setValue(JiraCloudClient::redirectUriKey, redirect);
    const ScopedHook browser(&JiraSignIn::setBrowserOpener, [](const QUrl &) { return true; });
    makePane();
    JiraCloudController &view = cloudPane();
    view.connectButton()->click();
    ASSERT_TRUE(view.signInSession()->isRunning());
    // Hiding is enough to end the session; the pane is not destroyed and can start another below.
    pane->hide(); // Preferences closed
    EXPECT_FALSE(view.signInSession()->isRunning());
    EXPECT_TRUE(view.statusLabel()->text().contains(u"stopped"_s));
    // Asks the system rather than the session object: a connection to the redirect port must fail,
    // so the socket itself is closed and the port free for the next sign-in.
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, QUrl(redirect).port());
    EXPECT_FALSE(probe.waitForConnected(2000)) << "nothing listens any more";

    pane->show();
    {
        // The hook passes a single value, while setTimeouts takes two, so they travel as a pair.
        // The unary plus turns the lambda into a plain function pointer, which the hook's argument
        // needs. Only the sign-in's time is shortened, to 300 milliseconds; the idle time of a
        // connection keeps its default.
        const ScopedHook shortSignIn(
                +[](std::pair<int, int> t) { return JiraSignIn::setTimeouts(t.first, t.second); },
                {300, JiraSignIn::defaultIdleConnectionMs});
        view.connectButton()->click();
        ASSERT_TRUE(view.signInSession()->isRunning());
        EXPECT_TRUE(waitFor([&] { return !view.signInSession()->isRunning(); }));
    }
    // The message differs from the "stopped" of a hidden pane, so the user can tell that the time
    // ran out. Connect is offered again and Cancel is gone.
    EXPECT_TRUE(view.statusLabel()->text().contains(u"No answer came from the browser in time"_s));
    EXPECT_TRUE(view.connectButton()->isEnabled());
    EXPECT_TRUE(view.cancelButton()->isHidden());
}

// A keyring that went away while Tikora ran: Disconnect cannot delete the password then. The
// pane says so, the password is not used, and it is deleted once the keyring is back.
// Runs in a child process of its own (below): the keyring it stops and starts again is of no
// use to the process's other tests afterwards.
// Registered only in that child, so that the parent neither runs nor skips it.
class DisconnectMissedByTheKeyring : public JiraPanesTest
{
public:
    // Written out by hand because TEST_F would register the test in every process. Public, as the
    // definition and the factory below stand outside the class.
    void TestBody() override;
};

// Evaluated before main() while the program starts, so the test is known by the time gtest runs.
// Without the variable the && stops at once and nothing is registered. The factory returns the
// fixture type, not the derived class, because gtest requires all tests of a suite to share one
// fixture class.
[[maybe_unused]] const bool disconnectMissedByTheKeyringRegistered
        = qEnvironmentVariableIsSet("TIKORA_TEST_KEYRING_RESTART")
        && testing::RegisterTest(
                   "JiraPanesTest", "ADisconnectTheKeyringMissedIsMadeWhenItComesBack", nullptr,
                   nullptr, __FILE__, __LINE__,
                   []() -> JiraPanesTest * { return new DisconnectMissedByTheKeyring; })
                != nullptr;

void DisconnectMissedByTheKeyring::TestBody()
{
    // A short interval between attempts, so that the deletion is tried again soon after the
    // keyring returns.
    const ScopedHook retry(&SecretStore::setRetryInterval, 200);
    signInToServerDirectly(*jira, server.baseUrl());
    server.route("GET", "/rest/api/2/search", {StandInReply::json(200, R"({"issues":[]})")});
    settle();
    // The password has to be in the keyring before it is stopped, or the later check that it is
    // gone would show nothing.
    ASSERT_EQ(stored(JiraClient::secretService, u"basicAuth"_s), u"Basic YWxpY2U6cHc="_s);
    makePane();
    pane->tableView()->setCurrentRow(1);
    waitUntilLoaded(serverPane());
    ASSERT_FALSE(pane->cell(1)->disconnectButton()->isHidden());

    auto &session = SecretServiceSession::instance();
    session.stopKeyring();
    // The pane signs out at once, but the deletion fails with the keyring away. The key is then
    // noted as pending, and the notice tells the user.
    pane->cell(1)->disconnectButton()->click();
    EXPECT_TRUE(waitFor([&] { return !serverPane().keyringNotice()->isHidden(); }));
    EXPECT_TRUE(serverPane().keyringNotice()->text().contains(u"did not let Tikora delete"_s))
            << serverPane().keyringNotice()->text().toStdString();
    EXPECT_FALSE(serverPane().jiraAuthBox()->isHidden());
    // The entry still exists in the stopped keyring, yet the client already acts as if it had
    // none.
    EXPECT_FALSE(jira->hasStoredAuthorization());
    EXPECT_EQ(jira->secrets().pendingDeletions(), QStringList{u"basicAuth"_s});

    session.startKeyring();
    // No further click is needed: the store repeats the deletion by itself until the list of
    // pending keys is empty.
    EXPECT_TRUE(waitFor([&] { return jira->secrets().pendingDeletions().isEmpty(); }, 20000));
    EXPECT_FALSE(stored(JiraClient::secretService, u"basicAuth"_s));
    EXPECT_FALSE(serverPane().keyringNotice()->text().contains(u"did not let Tikora delete"_s));
}

TEST(JiraKeyring, ADisconnectTheKeyringMissedIsMadeWhenItComesBack)
{
    QProcess child;
    // A copy of this process's environment, so the child finds the same display and session
    // settings; the added variable is what makes it register the test.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"TIKORA_TEST_KEYRING_RESTART"_s, u"1"_s);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Starts this same test program again, limited to the one test. Standard output and error are
    // merged, so that a failure can show everything the child wrote.
    child.start(
            QCoreApplication::applicationFilePath(),
            {u"--gtest_filter=JiraPanesTest.ADisconnectTheKeyringMissedIsMadeWhenItComesBack"_s});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code is not enough: gtest also returns 0 when the filter matches no test, as would
    // happen if the registration were missed.
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
}

// An issue counts as synced only once its task is saved: a sync the disk refuses leaves the
// issues unmarked and ticked, to be synced again.
TEST_F(JiraPanesTest, ASyncThatCannotBeSavedMarksNothingSynced)
{
    // Catches the error report that would otherwise be presented to the user.
    QStringList presented;
    const ScopedHook presenter(
            &platform::setErrorPresenter,
            [&](const platform::ErrorReport &error) { presented << error.localizedDescription; });
    // Set before openStore(), so that the store is opened on the file layer whose writes can be
    // made to fail.
    storetest::FailingVfs::setDefault(true);
    openStore();
    signInToCloud();
    server.route("GET", "/ex/jira/cloud-1/rest/api/2/search",
                 {StandInReply::json(200, threeProjectsJson)});
    makePane();
    JiraCloudController &view = cloudPane();
    waitUntilLoaded(view);
    click(view.outlineView()->issueItem(u"AL-1"_s));
    // Writes fail only during this one click. Signing in and loading before it, and the second
    // sync after it, run on a working store.
    storetest::FailingVfs::failWrites = true;
    view.syncButton()->click();
    storetest::FailingVfs::failWrites = false;
    // One report for the failed save, not one for each object that could not be written.
    EXPECT_EQ(presented.size(), 1);
    EXPECT_EQ(outline(view).at(1), u"  [x] AL-1: First | "_s) << "still ticked, not synced";
    EXPECT_TRUE(view.syncButton()->isEnabled());

    // Clicked without ticking anything again: the tick that was kept is enough to repeat the sync.
    view.syncButton()->click();
    EXPECT_EQ(outline(view).at(1), u"  [ ] AL-1: First | Synced"_s);
    EXPECT_FALSE(view.syncButton()->isEnabled());
    pane.reset();
    // The setting is shared by the whole process, so it is put back for the tests that follow,
    // once the pane is gone.
    storetest::FailingVfs::setDefault(false);
}

} // namespace
} // namespace tikora::test

// The outline counts a project's one issue as "1 Task", and an issue's or a project's name cut
// short with "…" shows whole in its tooltip; one shown whole has none.
TEST(JiraIssueOutlineNames, OneTaskIsOneAndACutNameShowsWholeInItsTooltip)
{
    // Builds an issue with only the parts the outline shows. The key serves as the id too, which
    // keeps the ids distinct.
    const auto issue = [](const QString &key, const QString &summary, const QString &project) {
        auto made = std::make_shared<JiraIssue>();
        made->id = key;
        made->key = key;
        made->fields = std::make_shared<Field>();
        made->fields->summary = summary;
        made->fields->project = std::make_shared<Project>();
        made->fields->project->name = project;
        return made;
    };
    const QString shortName = u"WEB-1: Logo"_s;
    // Names too long for the narrow outline. One holds an ampersand, which has to reach the
    // tooltip unchanged; the other two are in scripts written from right to left, where the cut
    // falls on the other side.
    const QStringList longNames{
            u"WEB-2: R&D budget review for the quarterly planning of the customer onboarding "
            u"programme"_s,
            u"WEB-3: مراجعة ميزانية البحث والتطوير للتخطيط الفصلي لبرنامج إعداد العملاء الجدد"_s,
            u"WEB-4: סקירת תקציב המחקר והפיתוח לתכנון הרבעוני של תוכנית קליטת הלקוחות החדשים"_s};
    std::vector<std::shared_ptr<JiraIssue>> issues{issue(u"WEB-1"_s, u"Logo"_s, u"Web"_s)};
    // Takes a full name apart again: "WEB-2: R&D budget…" gives the key "WEB-2" and the rest after
    // ": " as the summary. The outline has to put the same text together.
    for (const QString &name : longNames)
        issues.push_back(issue(name.section(u':', 0, 0), name.section(u": "_s, 1), u"Web"_s));
    issues.push_back(issue(u"APP-1"_s, u"Icons"_s, u"App"_s));
    JiraIssueGroups groups = JiraIssueGroups::grouped(issues, nullptr);
    // Declared before the outline and so destroyed after it: setStyle() does not take ownership of
    // the style.
    DarkStyle style;
    JiraIssueOutline outline(groups);
    outline.setStyle(&style);
    outline.reloadData();
    // 320 pixels wide, enough for "WEB-1: Logo" and too narrow for the long names. The checks on
    // the tooltips rest on that.
    outline.resize(320, 300);
    outline.show();
    // The rows have their places only once the window is shown, and hover() aims at the middle of
    // a row.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&outline));

    // The short issue and the three long ones make 1 + 3 = 4.
    EXPECT_EQ(outline.groupItem(u"Web"_s)->text(1).toStdString(), "4 Tasks");
    EXPECT_EQ(outline.groupItem(u"App"_s)->text(1).toStdString(), "1 Task");

    // Sends the tooltip event straight to the viewport, without moving a mouse or waiting for the
    // usual delay. sendEvent() returns after the event is handled, so the text can be read at
    // once.
    const auto hover = [&](const QString &key) {
        const QRect row = outline.visualItemRect(outline.issueItem(key));
        QHelpEvent event(QEvent::ToolTip, row.center(),
                         outline.viewport()->mapToGlobal(row.center()));
        QApplication::sendEvent(outline.viewport(), &event);
        return QToolTip::text().toStdString();
    };
    // Checked first, while no tooltip has been up yet, so an empty text means that this row asked
    // for none.
    EXPECT_EQ(hover(u"WEB-1"_s), "") << "shown whole";
    for (const QString &name : longNames) {
        EXPECT_EQ(hover(name.section(u':', 0, 0)), name.toStdString());
        QToolTip::hideText();
    }
}

// The Jira folder row's submission against the loopback stand-in: the work logs sent, the
// progress on the application's clock, "Synced" only when every work log was accepted, and the
// client chosen by the folder's marker, not its name.
#include "JiraFixture.h"

#include "engine/jira/JiraSubmissions.h"
#include "model/Folder.h"
#include "model/Session.h"
#include "model/Task.h"
#include "tasks/JiraFolderCellView.h"
#include "ui/Alert.h"
#include "ui/ProgressImageView.h"
#include "ui/WDDurationView.h"

#include <gtest/gtest.h>

#include <QPushButton>

using namespace Qt::StringLiterals;

namespace tikora::test {
namespace {

class JiraSubmissionRowTest : public JiraFixture
{
protected:
    void SetUp() override
    {
        JiraFixture::SetUp();
        JiraSubmissions::resetShared(cloud.get(), jira.get());
        previousRunner = Alert::setRunner([this](Alert &alert) {
            alerts << alert.messageText;
            return Alert::firstButtonReturn;
        });
        signInToCloud();
        folder = jiraFolder("JiraCloudIntegrateFolder");
        first = jiraTask("AL-1: First", "10001", folder);
        second = jiraTask("AL-2: Second", "10002", folder);
        worked(first, at(4, 9), 1800);
        worked(first, at(4, 11), 1800);
        worked(second, at(4, 13), 120);
        manager->saveChanges();
        row = std::make_unique<JiraFolderCellView>();
        row->resize(320, 33);
        row->setJiraFolder(folder);
        row->show();
    }
    void TearDown() override
    {
        row.reset();
        JiraSubmissions::resetShared();
        Alert::setRunner(previousRunner);
        JiraFixture::TearDown();
    }

    void finish()
    {
        // A submission's requests on a loaded machine take their time: this waits for them,
        // it does not time them.
        EXPECT_TRUE(waitFor(
                [&] { return !JiraSubmissions::shared().isRunning(folder->issueId()); }, 60000));
        settle();
        QCoreApplication::processEvents();
    }
    std::vector<int> sentSeconds(const QByteArray &issue) const
    {
        std::vector<int> seconds;
        for (const auto &request : server.requestsTo("/ex/jira/cloud-1/rest/api/2/issue/" + issue + "/worklog"))
            seconds.push_back(request.json().value(u"timeSpentSeconds"_s).toInt());
        return seconds;
    }
    bool allSent(Task *task) const
    {
        for (Session *session : task->sessions()) {
            if (!session->hasIntegrated())
                return false;
        }
        return true;
    }

    Folder *folder = nullptr;
    Task *first = nullptr;
    Task *second = nullptr;
    std::unique_ptr<JiraFolderCellView> row;
    QStringList alerts;
    Alert::Runner previousRunner;
};

const StandInReply created = StandInReply::json(201, R"({"id":"1"})");

TEST_F(JiraSubmissionRowTest, SubmitsEveryTaskAndShowsSyncedWhenAllWereAccepted)
{
    server.route("POST", "/ex/jira/cloud-1/rest/api/2/issue/10001/worklog", {created});
    server.route("POST", "/ex/jira/cloud-1/rest/api/2/issue/10002/worklog", {created});
    EXPECT_TRUE(row->submitImageButton()->isVisible());
    EXPECT_TRUE(row->submitImageButton()->isEnabled());
    EXPECT_EQ(row->submitImageButton()->text(), u"Submit"_s);
    EXPECT_FALSE(row->_durationView()->isVisible());

    row->submitImageButton()->click();
    EXPECT_EQ(row->submitImageButton()->text(), u"Syncing"_s);
    EXPECT_FALSE(row->submitImageButton()->isEnabled());
    EXPECT_TRUE(row->progressImagePieView()->isVisible());
    // A hundredth every 0.3 s of the application's clock, never full before the answer.
    struct Step
    {
        double seconds;
        double progress;
    };
    for (const Step step : {Step{0.29, 0.0}, Step{0.01, 0.01}, Step{0.9, 0.04}, Step{60.0, 0.99}}) {
        clock.advance(step.seconds);
        EXPECT_NEAR(JiraSubmissions::shared().entry(folder).progress, step.progress, 1e-9) << step.seconds;
    }
    EXPECT_NEAR(*row->progressImagePieView()->progress(), 0.99, 1e-9);
    // The answers come once the event loop runs.
    finish();

    EXPECT_EQ(sentSeconds("10001"), std::vector<int>{3600});
    EXPECT_EQ(sentSeconds("10002"), std::vector<int>{120});
    EXPECT_TRUE(allSent(first));
    EXPECT_TRUE(allSent(second));
    EXPECT_FALSE(row->submitImageButton()->isVisible());
    EXPECT_FALSE(row->progressImagePieView()->isVisible());
    EXPECT_TRUE(row->_durationView()->isVisible());
    EXPECT_EQ(row->toolTip(), u"Synced"_s);
    EXPECT_TRUE(waitFor([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts, QStringList{u"You've successfully synced the selected items."_s});
}

TEST_F(JiraSubmissionRowTest, ARefusedWorkLogShowsTheErrorAndKeepsItsTimeUnsent)
{
    server.route("POST", "/ex/jira/cloud-1/rest/api/2/issue/10001/worklog",
                 {StandInReply::json(404, R"({"errorMessages":["Issue Does Not Exist"]})"), created});
    server.route("POST", "/ex/jira/cloud-1/rest/api/2/issue/10002/worklog", {created});
    row->submitImageButton()->click();
    clock.advance(3.0);
    finish();
    EXPECT_FALSE(allSent(first));
    EXPECT_TRUE(row->submitImageButton()->isVisible());
    EXPECT_TRUE(row->submitImageButton()->isEnabled());
    EXPECT_EQ(row->submitImageButton()->text(), u"Submit"_s);
    EXPECT_FALSE(row->progressImagePieView()->isVisible());
    EXPECT_TRUE(row->submitImageButton()->toolTip().contains(u"Issue Does Not Exist"_s));
    EXPECT_TRUE(waitFor([&] { return !alerts.isEmpty(); }));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].contains(u"Issue Does Not Exist"_s)) << alerts[0].toStdString();

    // Nothing stays on the clock, and the next submission starts from nothing.
    clock.advance(60.0);
    EXPECT_FALSE(JiraSubmissions::shared().isRunning(folder->issueId()));
    row->submitImageButton()->click();
    EXPECT_EQ(JiraSubmissions::shared().entry(folder).progress, 0.0);
    finish();
    EXPECT_TRUE(allSent(first));
    EXPECT_TRUE(allSent(second));
    EXPECT_EQ(row->toolTip(), u"Synced"_s);
}

TEST_F(JiraSubmissionRowTest, TheMarkerChoosesTheClientWhateverTheFolderIsCalled)
{
    server.route("POST", "/ex/jira/cloud-1/rest/api/2/issue/10001/worklog", {created});
    server.route("POST", "/ex/jira/cloud-1/rest/api/2/issue/10002/worklog", {created});
    folder->setName(u"Mein Jira"_s);
    manager->saveChanges();
    row->submitImageButton()->click();
    finish();
    EXPECT_EQ(sentSeconds("10001"), std::vector<int>{3600});
    EXPECT_TRUE(allSent(second));

    // Under a minute of unsent time: nothing offered, the duration shown.
    worked(second, at(5, 9), 59);
    manager->saveChanges();
    row->setJiraFolder(folder);
    EXPECT_FALSE(row->submitImageButton()->isVisible());
    EXPECT_TRUE(row->_durationView()->isVisible());
    worked(first, at(5, 10), 60);
    manager->saveChanges();
    row->setJiraFolder(folder);
    EXPECT_TRUE(row->submitImageButton()->isVisible());
}

// A work log whose reply broke off after Jira's 2xx status line may be recorded: Jira is asked
// (the issue's work-log list) before the time counts as sent or unsent, so that it is neither
// sent twice nor lost without a word.
TEST_F(JiraSubmissionRowTest, AWorkLogWhoseReplyBrokeOffIsCheckedBeforeItCountsEitherWay)
{
    const QByteArray path = "/ex/jira/cloud-1/rest/api/2/issue/10001/worklog";
    server.route("POST", "/ex/jira/cloud-1/rest/api/2/issue/10002/worklog", {created});
    const auto worklogList = [&](bool withOurs) {
        const QString started = server.requests().empty()
                ? QString()
                : server.requestsTo(path).back().json().value(u"started"_s).toString();
        return StandInReply::json(
                200,
                QStringLiteral(
                        R"({"startAt":0,"total":2,"worklogs":[)"
                        R"({"id":"7","started":"2020-01-01T10:00:00.000+0000","timeSpentSeconds":3600})"
                        R"(%1]})")
                        .arg(withOurs
                                     ? u",{\"id\":\"8\",\"started\":\"%1\",\"timeSpentSeconds\":3600}"_s
                                               .arg(started)
                                     : QString())
                        .toUtf8());
    };
    const struct
    {
        const char *name;
        int listing; // 1: lists ours, 0: does not, -1: the check fails too
        bool sent;
        const char *alert;
    } cases[] = {{"recorded", 1, true, "successfully synced"},
                 {"not recorded", 0, false, "closed the connection"},
                 {"unknown", -1, false, "may have recorded the work log of issue 10001"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (Session *session : first->sessions())
            session->setHasIntegrated(false);
        manager->saveChanges();
        alerts.clear();
        server.route("POST", path, {StandInReply::cutAfterStatus(201, R"({"id":"8","self":"x"})")});
        // The list is asked for after the work log went out, so it can name its start.
        server.setArrivalObserver([&, listing = c.listing](const RecordedRequest &request) {
            if (request.method == "POST" && request.path() == path)
                server.route(
                        "GET", path,
                        {listing < 0 ? StandInReply::json(503, "{}") : worklogList(listing == 1)});
        });
        const auto before = server.requestsTo(path).size();
        row->setJiraFolder(folder);
        row->submitImageButton()->click();
        finish();
        server.setArrivalObserver({});
        EXPECT_EQ(server.requestsTo(path).size(), before + 2) << "the work log, then the check";
        EXPECT_EQ(allSent(first), c.sent);
        EXPECT_TRUE(waitFor([&] { return !alerts.isEmpty(); }));
        EXPECT_TRUE(alerts.join(u"\n"_s).contains(QLatin1String(c.alert)))
                << alerts.join(u"\n"_s).toStdString();
    }
}

TEST_F(JiraSubmissionRowTest, NothingToSendIsSaidAsSuchNotAsASync)
{
    for (Task *task : {first, second}) {
        for (Session *session : task->sessions())
            session->setHasIntegrated(true);
    }
    manager->saveChanges();
    row->setJiraFolder(folder);
    // A submission asked for all the same (from another row, or just as the last one ended).
    ASSERT_TRUE(JiraSubmissions::shared().submit(folder));
    finish();
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(waitFor([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].startsWith(u"Nothing to send"_s)) << alerts[0].toStdString();
}

} // namespace
} // namespace tikora::test

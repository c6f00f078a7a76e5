// The Jira Cloud client against the loopback stand-in: sign-in, the search, refresh and retry,
// work logs, and what it keeps where.
#include "JiraFixture.h"

#include "engine/jira/JiraEncoding.h"

#include <gtest/gtest.h>

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace tikora::test {
namespace {

constexpr const char *issuesJson
        = R"({"startAt":0,"maxResults":1000,"total":1,"issues":[{"id":"10001","key":"TT-1",)"
          R"("fields":{"summary":"One","project":{"key":"TT","name":"Tikora"}}}]})";

using JiraCloudClientTest = JiraFixture;

// Each step uses what the one before it stored: the token request yields AT-1, the site request
// sends it as bearer, and the search combines the site id in its path with the account id in its
// jql.
TEST_F(JiraCloudClientTest, SignsInLoadsIssuesAndKeepsTheTokensInTheSecretService)
{
    server.route("POST", "/oauth/token",
                 {StandInReply::json(200,
                                     R"({"access_token":"AT-1","refresh_token":"RT-1",)"
                                     R"("expires_in":3600,"scope":"read:jira-work"})")});
    // With two sites on offer the client takes the first, so cloud-1 is what the settings and the
    // search path must show.
    server.route("GET", "/oauth/token/accessible-resources",
                 {StandInReply::json(
                         200, R"([{"id":"cloud-1","name":"One"},{"id":"cloud-2","name":"Two"}])")});
    server.route(
            "GET", "/me",
            {StandInReply::json(
                    200,
                    R"({"nickname":"al","email":"al@example.org","account_id":"557058:abc"})")});
    server.route("GET", "/ex/jira/cloud-1/rest/api/2/search",
                 {StandInReply::json(200, issuesJson)});

    EXPECT_TRUE(await([&](auto done) { cloud->requestAccessToken(u"CODE-1"_s, done); }).success);
    const RecordedRequest token = server.requests().back();
    EXPECT_EQ(token.method, "POST");
    EXPECT_EQ(token.header("Content-Type"), "application/json");
    // The code is exchanged before any token exists, so this request has to go out without a
    // bearer header.
    EXPECT_FALSE(token.headers.contains("authorization"));
    EXPECT_EQ(token.json(),
              (QJsonObject{{u"grant_type"_s, u"authorization_code"_s},
                           {u"client_id"_s, u"test-client-id"_s},
                           {u"client_secret"_s, u"test-client-secret"_s},
                           {u"code"_s, u"CODE-1"_s},
                           {u"redirect_uri"_s, u"http://127.0.0.1:8123/callback"_s}}));

    EXPECT_TRUE(await([&](auto done) { cloud->requestCloudId(done); }).success);
    EXPECT_EQ(server.requests().back().header("Authorization"), "Bearer AT-1");
    EXPECT_TRUE(await([&](auto done) { cloud->requestMe(done); }).success);
    auto &defaults = platform::UserDefaults::standard();
    EXPECT_EQ(defaults.stringForKey(u"cloudId"_s), u"cloud-1"_s);
    EXPECT_EQ(defaults.stringForKey(u"accountId"_s), u"557058:abc"_s);
    EXPECT_TRUE(JiraCloudClient::isAuthorized());

    const JiraResult loaded = await([&](auto done) { cloud->loadIssues(1000, 0, done); });
    ASSERT_TRUE(loaded.success);
    ASSERT_TRUE(loaded.issues);
    EXPECT_EQ(loaded.issues->issues.at(0)->key, u"TT-1"_s);
    const RecordedRequest search = server.requests().back();
    EXPECT_EQ(search.path(), "/ex/jira/cloud-1/rest/api/2/search");
    EXPECT_EQ(search.queryValue("jql"), uR"(assignee="557058:abc")"_s);
    EXPECT_EQ(search.queryValue("maxResults"), u"1000"_s);
    EXPECT_EQ(search.queryValue("startAt"), u"0"_s);
    EXPECT_EQ(search.header("Authorization"), "Bearer AT-1");

    // The secrets are in the Secret Service and nowhere in the settings file.
    EXPECT_EQ(stored(JiraCloudClient::secretService, u"accessToken"_s), u"AT-1"_s);
    EXPECT_EQ(stored(JiraCloudClient::secretService, u"refreshToken"_s), u"RT-1"_s);
    EXPECT_EQ(stored(JiraCloudClient::secretService, u"clientSecret"_s), u"test-client-secret"_s);
    const QByteArray settings = settingsFile();
    EXPECT_TRUE(settings.contains("557058:abc"));
    for (const char *secret : {"AT-1", "RT-1", "test-client-secret"})
        EXPECT_FALSE(settings.contains(secret)) << secret;

    // A client of a later run finds the sign-in again.
    cloud = std::make_unique<JiraCloudClient>();
    EXPECT_TRUE(await([&](auto done) { cloud->loadIssues(1000, 0, done); }).success);
    EXPECT_EQ(server.requests().back().header("Authorization"), "Bearer AT-1");

    // Signing out deletes the secrets of the sign-in and the identifiers.
    cloud->forgetSignIn();
    settle();
    EXPECT_FALSE(stored(JiraCloudClient::secretService, u"accessToken"_s));
    EXPECT_FALSE(stored(JiraCloudClient::secretService, u"refreshToken"_s));
    EXPECT_FALSE(defaults.contains(u"cloudId"_s));
    EXPECT_FALSE(defaults.contains(u"accountId"_s));
    EXPECT_FALSE(JiraCloudClient::isAuthorized());
}

// Covers each of the three sign-in requests with replies that are refused, unreadable or of the
// wrong shape. A 200 is no success by itself: an object where a list of sites is expected fails,
// and so does a user without account_id.
TEST_F(JiraCloudClientTest, SignInFailuresStoreNothing)
{
    struct Case
    {
        const char *name;
        QByteArray path;
        StandInReply reply;
        std::function<void(JiraCloudClient::Completion)> call;
        std::optional<int> code;
    };
    const std::vector<Case> cases = {
            {"token refused", "/oauth/token",
             StandInReply::json(400, R"({"error":"invalid_grant","error_description":"Bad code"})"),
             [&](auto done) { cloud->requestAccessToken(u"BAD"_s, done); }, 400},
            {"token not JSON", "/oauth/token", StandInReply::json(200, "<html/>"),
             [&](auto done) { cloud->requestAccessToken(u"X"_s, done); }, 200},
            {"sites an object", "/oauth/token/accessible-resources",
             StandInReply::json(200, R"({"id":"c"})"),
             [&](auto done) { cloud->requestCloudId(done); }, 200},
            {"me without account", "/me",
             StandInReply::json(200, R"({"nickname":"a","email":"e"})"),
             [&](auto done) { cloud->requestMe(done); }, 200},
            {"me unauthorised", "/me",
             StandInReply::json(401, R"({"code":401,"message":"Unauthorized"})"),
             [&](auto done) { cloud->requestMe(done); }, 401},
            {"no connection", "/me", StandInReply::drop(),
             [&](auto done) { cloud->requestMe(done); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Of the paths used here the token path is the one that is posted to; the others are
        // fetched.
        server.route(c.path == "/oauth/token" ? "POST" : "GET", c.path, {c.reply});
        const JiraResult result = await(c.call);
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.code, c.code);
        EXPECT_TRUE(result.message && !result.message->isEmpty());
        EXPECT_FALSE(stored(JiraCloudClient::secretService, u"accessToken"_s));
        EXPECT_FALSE(platform::UserDefaults::standard().contains(u"cloudId"_s));
        EXPECT_FALSE(JiraCloudClient::isAuthorized());
    }
}

// One scenario of an expired token. The search and the work log go through the same test body, so
// both must follow the same rules for refresh and retry.
struct RefreshCase
{
    const char *name;
    bool worklog; // else the search
    // Used in turn, with the last one repeated: a single 401 therefore answers the first request
    // and the retry alike.
    std::vector<StandInReply> replies;
    std::vector<StandInReply> tokenReplies;
    bool succeeds;
    std::optional<int> code;
    size_t requests; // of the search or work log
};

class JiraCloudRefresh : public JiraFixture, public ::testing::WithParamInterface<RefreshCase>
{
};

// A 401 may cost one refresh and one retry, no more. The count of requests to the path is what
// exposes a client that gives up early or keeps looping.
TEST_P(JiraCloudRefresh, RefreshesOnceAndRetriesOnce)
{
    const RefreshCase &c = GetParam();
    signInToCloud();
    const QByteArray path = c.worklog ? "/ex/jira/cloud-1/rest/api/2/issue/10001/worklog"
                                      : "/ex/jira/cloud-1/rest/api/2/search";
    server.route(c.worklog ? "POST" : "GET", path, c.replies);
    server.route("POST", "/oauth/token", c.tokenReplies);

    const JiraResult result = await([&](auto done) {
        if (c.worklog)
            cloud->submitWorklog(120, u"10001"_s, u"2021-03-04T09:05:00.000+0100"_s, done);
        else
            cloud->loadIssues(1000, 0, done);
    });
    EXPECT_EQ(result.success, c.succeeds);
    EXPECT_EQ(result.code, c.code);
    const auto sent = server.requestsTo(path);
    ASSERT_EQ(sent.size(), c.requests);
    EXPECT_EQ(sent.front().header("Authorization"), "Bearer AT-1");
    const auto refreshes = server.requestsTo("/oauth/token");
    // More than one request means that a retry took place, and that needs exactly one refresh,
    // made with RT-1, before the new token can appear in the last header. Cases with one request
    // leave the number of refreshes open.
    if (c.requests > 1) {
        ASSERT_EQ(refreshes.size(), 1u);
        EXPECT_EQ(refreshes[0].json().value(u"grant_type"_s), u"refresh_token"_s);
        EXPECT_EQ(refreshes[0].json().value(u"refresh_token"_s), u"RT-1"_s);
        EXPECT_EQ(sent.back().header("Authorization"), "Bearer AT-2");
    }
    if (c.succeeds) {
        EXPECT_EQ(stored(JiraCloudClient::secretService, u"accessToken"_s), u"AT-2"_s);
        EXPECT_EQ(stored(JiraCloudClient::secretService, u"refreshToken"_s), u"RT-2"_s);
    } else if (c.code == 401 && c.requests > 1) {
        // When even the fresh token gets a 401, another refresh would not help, so the message has
        // to send the user back to the sign-in.
        EXPECT_TRUE(result.message->contains(u"sign in again"_s)) << result.message->toStdString();
    }
}

// The JSON body matters: the case with an empty 401 body expects no retry, while this reply leads
// to a refresh. The submission tests below share these three replies.
const StandInReply unauthorized
        = StandInReply::json(401, R"({"code":401,"message":"Unauthorized"})");
const StandInReply newTokens
        = StandInReply::json(200, R"({"access_token":"AT-2","refresh_token":"RT-2"})");
const StandInReply worklogCreated
        = StandInReply::json(201, R"({"id":"900","timeSpentSeconds":120})");

// The code reported is that of the step that ended the call. If the refresh is refused with 400,
// the result is 400 and not the search's 401, and the search has been sent once. If the retry gets
// a 401 again, the result is 401 after two requests. The names become part of the test names,
// where GoogleTest accepts letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
        JiraCloudClientTest, JiraCloudRefresh,
        ::testing::Values(
                RefreshCase{"search_retried",
                            false,
                            {unauthorized, StandInReply::json(200, issuesJson)},
                            {newTokens},
                            true,
                            std::nullopt,
                            2},
                RefreshCase{"search_keeps_401", false, {unauthorized}, {newTokens}, false, 401, 2},
                RefreshCase{"search_refresh_refused",
                            false,
                            {unauthorized},
                            {StandInReply::json(400, R"({"error":"invalid_grant"})")},
                            false,
                            400,
                            1},
                RefreshCase{"search_401_without_body",
                            false,
                            {StandInReply::json(401, "")},
                            {newTokens},
                            false,
                            401,
                            1},
                RefreshCase{"worklog_retried",
                            true,
                            {unauthorized, worklogCreated},
                            {newTokens},
                            true,
                            std::nullopt,
                            2},
                RefreshCase{"worklog_keeps_401", true, {unauthorized}, {newTokens}, false, 401, 2}),
        [](const auto &testInfo) { return std::string(testInfo.param.name); });

// Four tasks probe what goes into a work log. A has 20 + 30 = 50 seconds and C has 59, both under
// the limit of 60, so neither is sent; D has exactly 60 and is. B mixes sessions that count with
// sessions that do not.
TEST_F(JiraCloudClientTest, SendsOneWorkLogPerTaskOfAtLeastAMinuteAndMarksItSent)
{
    // The user reads Persian digits and the Persian calendar; Jira reads neither.
    ScopedEnvironment persian("LC_ALL", "fa_IR.UTF-8");
    // The default locale belongs to the whole process and, unlike the scoped variable above, does
    // not restore itself; the end of the test sets it back to C.
    QLocale::setDefault(QLocale(QStringLiteral("fa_IR")));
    signInToCloud();
    // A and C get a route too, so a work log sent for them by mistake would be answered normally
    // and then found among the requests.
    for (const char *issue : {"10001", "10002", "10003", "10004"})
        server.route("POST", "/ex/jira/cloud-1/rest/api/2/issue/" + QByteArray(issue) + "/worklog",
                     {worklogCreated});

    Folder *folder = jiraFolder("JiraCloudIntegrateFolder");
    // The tasks sit one level below the marked folder, so the submission has to search subfolders.
    Folder *project = makeFolder("Tikora", folder);
    Task *a = jiraTask("TT-1 A", "10001", project);
    Task *b = jiraTask("TT-2 B", "10002", project);
    Task *c = jiraTask("TT-3 C", "10003", project);
    Task *d = jiraTask("TT-4 D", "10004", project);
    const platform::Date morning = wallTime(zone, 2021, 3, 4, 9, 5);
    worked(a, morning, 20);
    worked(a, morning + 100, 30);
    // Created before the earlier session on purpose: the start must be the smallest begin, 09:05,
    // whatever the order of creation. The sum is 1800 + 3600 = 5400 seconds.
    Session *bLater = worked(b, morning + 7200, 1800);
    Session *bFirst = worked(b, morning, 3600);
    // Already sent the day before. If it were counted again, the sum would be 6000 and the start
    // would fall on 3 March.
    Session *bSent = worked(b, morning - 86400, 600);
    bSent->setHasIntegrated(true);
    Session *bRunning = makeSession(b, morning + 10000, std::nullopt);
    bRunning->setIsRunning(true);
    worked(c, morning, 59);
    worked(d, morning + 3600, 60);
    manager->saveChanges();

    const auto outcomes = submit(*cloud, folder);
    // Two work logs go out, but the submission as a whole reports once.
    EXPECT_EQ(outcomes, (std::vector<Outcome>{{true, std::nullopt}}));

    const auto bLog = server.requestsTo("/ex/jira/cloud-1/rest/api/2/issue/10002/worklog");
    ASSERT_EQ(bLog.size(), 1u);
    EXPECT_EQ(bLog[0].json(),
              (QJsonObject{{u"timeSpentSeconds"_s, 5400},
                           {u"comment"_s, u""_s},
                           {u"started"_s, u"2021-03-04T09:05:00.000+0100"_s}}));
    EXPECT_EQ(bLog[0].header("Authorization"), "Bearer AT-1");
    const auto dLog = server.requestsTo("/ex/jira/cloud-1/rest/api/2/issue/10004/worklog");
    ASSERT_EQ(dLog.size(), 1u);
    EXPECT_EQ(dLog[0].json().value(u"timeSpentSeconds"_s), 60);
    EXPECT_EQ(dLog[0].json().value(u"started"_s), u"2021-03-04T10:05:00.000+0100"_s);
    EXPECT_TRUE(server.requestsTo("/ex/jira/cloud-1/rest/api/2/issue/10001/worklog").empty());
    EXPECT_TRUE(server.requestsTo("/ex/jira/cloud-1/rest/api/2/issue/10003/worklog").empty());

    // What was sent is marked and saved; the running session goes with the next submission.
    EXPECT_FALSE(context().hasChanges());
    EXPECT_TRUE(bFirst->hasIntegrated());
    EXPECT_TRUE(bLater->hasIntegrated());
    EXPECT_FALSE(bRunning->hasIntegrated());
    // Time that was too short to send stays unmarked, so a later submission can still add it up.
    for (Task *skipped : {a, c}) {
        for (Session *session : skipped->sessions())
            EXPECT_FALSE(session->hasIntegrated());
    }
    for (Session *session : d->sessions())
        EXPECT_TRUE(session->hasIntegrated());
    QLocale::setDefault(QLocale::c());
}

// One session is submitted again for every case. That works only because each failure leaves it
// unsent; a wrong mark would leave the next case with nothing to submit.
TEST_F(JiraCloudClientTest, AFailedWorkLogLeavesItsSessionsUnsent)
{
    struct Case
    {
        const char *name;
        StandInReply reply;
        // Empty where the wording depends on the network error; then just the prefix with code 0
        // is compared.
        QString text;
    };
    const std::vector<Case> cases = {
            {"not found with a body",
             StandInReply::json(404, R"({"errorMessages":["Issue does not exist"],"errors":{}})"),
             u"404 - Issue does not exist"_s},
            {"server error without a body", StandInReply::json(500, ""),
             u"500 - The server answered with HTTP status 500."_s},
            // Jira may have taken it: asked, and not answered (no work-log list here).
            {"a body that is no work log", StandInReply::json(200, "<html>ok</html>"),
             u"200 - Jira may have recorded the work log of issue 10001, but its reply did not "
             "come through whole (The reply to the work log could not be read.). Check the "
             "issue's work log in Jira before you submit again."_s},
            {"connection dropped", StandInReply::drop(), QString()},
            {"unauthorised after a refresh", unauthorized,
             u"401 - Jira no longer accepts the sign-in. Please sign in again."_s},
    };
    signInToCloud();
    // Needed by the last case, where the client refreshes its token, tries again and still gets a
    // 401.
    server.route("POST", "/oauth/token", {newTokens});
    Folder *folder = jiraFolder("JiraCloudIntegrateFolder");
    Task *task = jiraTask("TT-1", "10001", folder);
    Session *session = worked(task, wallTime(zone, 2024, 3, 4, 9), 120);
    manager->saveChanges();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.route("POST", "/ex/jira/cloud-1/rest/api/2/issue/10001/worklog", {c.reply});
        const auto outcomes = submit(*cloud, folder);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_FALSE(outcomes[0].first);
        if (c.text.isEmpty())
            EXPECT_TRUE(outcomes[0].second->startsWith(u"0 - "_s))
                    << outcomes[0].second->toStdString();
        else
            EXPECT_EQ(outcomes[0].second, c.text);
        EXPECT_FALSE(session->hasIntegrated());
    }
}

// Both issues answer 404, so it makes no difference which task is sent first: the failure must
// cancel the other work log but leave the queued search alone.
TEST_F(JiraCloudClientTest, AFailedWorkLogCancelsOnlyTheRestOfItsSubmission)
{
    signInToCloud();
    server.route("GET", "/ex/jira/cloud-1/rest/api/2/search",
                 {StandInReply::json(200, issuesJson)});
    for (const char *issue : {"10001", "10002"})
        server.route("POST", "/ex/jira/cloud-1/rest/api/2/issue/" + QByteArray(issue) + "/worklog",
                     {StandInReply::json(404, R"({"errorMessages":["Gone"]})")});
    Folder *folder = jiraFolder("JiraCloudIntegrateFolder");
    worked(jiraTask("TT-1", "10001", folder), wallTime(zone, 2024, 3, 4, 9), 120);
    worked(jiraTask("TT-2", "10002", folder), wallTime(zone, 2024, 3, 4, 10), 120);
    manager->saveChanges();

    // The pane loads while the first work log is at the server: its load waits behind the
    // second work log.
    std::optional<JiraResult> load;
    // Starting the load on the arrival of a work log guarantees that the submission is still under
    // way at that moment. Started before or after submit, the load would not be queued among the
    // work logs.
    server.setArrivalObserver([&](const RecordedRequest &request) {
        if (request.path().endsWith("/worklog") && !load)
            cloud->loadIssues(1000, 0, [&](const JiraResult &r) { load = r; });
    });
    const auto outcomes = submit(*cloud, folder);
    ASSERT_TRUE(waitFor([&] { return load.has_value(); }));

    // A single outcome: the cancelled work log does not add a report of its own.
    EXPECT_EQ(outcomes, (std::vector<Outcome>{{false, QStringLiteral("404 - Gone")}}));
    int worklogs = 0;
    for (const auto &request : server.requests())
        worklogs += request.path().endsWith("/worklog");
    EXPECT_EQ(worklogs, 1) << "the submission's second work log is cancelled";
    EXPECT_TRUE(load->success) << "another caller's request still gets its answer";
}

TEST_F(JiraCloudClientTest, ValuesInAddressesAreEncodedAndOddIssueIdsRefused)
{
    signInToCloud();
    auto &defaults = platform::UserDefaults::standard();
    // Set after signInToCloud, which writes the same settings. As a path segment the slash,
    // question mark, equals sign and hash are percent-encoded, so the value cannot leave its place
    // in the path or begin a query.
    defaults.setValue(u"cloudId"_s, u"../c?x=1#"_s);
    // The quote tries to end the jql string and the ampersand to add a parameter. The first has to
    // arrive escaped with a backslash, the second inside the jql value, with startAt still 0.
    defaults.setValue(u"accountId"_s, QStringLiteral(R"(a" OR project = X&startAt=5)"));
    // The result is ignored, since no route is set for this path; what counts is the address that
    // was requested.
    await([&](auto done) { cloud->loadIssues(1000, 0, done); });
    ASSERT_EQ(server.requests().size(), 1u);
    const RecordedRequest search = server.requests().back();
    EXPECT_EQ(search.path(), "/ex/jira/..%2Fc%3Fx%3D1%23/rest/api/2/search");
    EXPECT_EQ(search.queryValue("jql"), uR"(assignee="a\" OR project = X&startAt=5")"_s);
    EXPECT_EQ(search.queryValue("startAt"), u"0"_s);

    // Issue ids are refused and not encoded: a slash, a question mark, a space and an empty id
    // each fail before a request is made.
    for (const QString &issueId :
         {QStringLiteral("1/../../rest/api/2/myself"), QStringLiteral("10001?x=1"),
          QStringLiteral("10 01"), QString()}) {
        const JiraResult result = await([&](auto done) {
            cloud->submitWorklog(120, issueId, u"2024-03-04T09:00:00.000+0100"_s, done);
        });
        EXPECT_FALSE(result.success);
    }
    EXPECT_EQ(server.requests().size(), 1u) << "nothing is sent for an odd issue id";
}

// Works without the fixture, so it sets the time zone itself; Berlin in March gives the +0100 in
// the expected text.
TEST(JiraWorklogStarted, IsGregorianWithLatinDigitsInEveryLocale)
{
    const ScopedEnvironment zone("TZ", "Europe/Berlin");
    const platform::Date begin = wallTime("Europe/Berlin", 2021, 3, 4, 9, 5);
    // These locales bring other digits or other calendars, such as the Buddhist year in Thailand,
    // and a formatter that follows the user's locale would let them through.
    for (const char *locale : {"en_US.UTF-8", "fa_IR.UTF-8", "ar_SA.UTF-8", "th_TH.UTF-8",
                               "ja_JP.UTF-8@calendar=japanese", "hi_IN.UTF-8"}) {
        const ScopedEnvironment user("LC_ALL", locale);
        // Cuts the name at the first dot, so fa_IR.UTF-8 becomes fa_IR. The Japanese calendar
        // suffix is cut off as well and reaches the code through LC_ALL alone.
        QLocale::setDefault(QLocale(QString::fromLatin1(locale).section(QLatin1Char('.'), 0, 0)));
        EXPECT_EQ(JiraEncoding::worklogStarted(begin), u"2021-03-04T09:05:00.000+0100"_s) << locale;
    }
    QLocale::setDefault(QLocale::c());
}

} // namespace
} // namespace tikora::test

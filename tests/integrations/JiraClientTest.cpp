// The Jira server client against the loopback stand-in: connect with basic authentication, the
// search, work logs, and the address rules.
#include "JiraFixture.h"

#include "engine/jira/JiraEncoding.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tikora::test {
namespace {

using JiraClientTest = JiraFixture;

constexpr const char *myselfJson
        = R"({"self":"x","key":"JIRAUSER10000","name":"alice","emailAddress":"alice@example.org"})";

// The value is the base64 of the UTF-8 bytes of name, colon and password: al and pw give al:pw,
// hence YWw6cHc=. The jürgen row adds two-byte letters and a colon inside the password, which is
// kept as it is.
TEST(JiraBasicAuthorization, IsBasicAndBase64OfNameColonPassword)
{
    struct Case
    {
        QString user;
        QString password;
        QByteArray expected;
    };
    const std::vector<Case> cases = {
            {u"alice"_s, u"secret"_s, "Basic YWxpY2U6c2VjcmV0"},
            {u"al"_s, u"pw"_s, "Basic YWw6cHc="},
            {u"a"_s, u"secret"_s, ""}, // either shorter than 2 characters: no value
            {u"alice"_s, u"s"_s, ""},
            {QString(), QString(), ""},
            {QStringLiteral("jürgen"), QStringLiteral("pässwörd:x"),
             "Basic asO8cmdlbjpww6Rzc3fDtnJkOng="},
    };
    for (const Case &c : cases)
        EXPECT_EQ(JiraEncoding::basicAuthorization(c.user, c.password), c.expected)
                << c.user.toStdString();
}

// Follows one sign-in through its life: connect, search, look where the secret went, disconnect.
// The search after that must fail, so no usable authorization may linger in the client.
TEST_F(JiraClientTest, ConnectsLoadsAndKeepsThePasswordInTheSecretService)
{
    server.route("GET", "/rest/api/2/myself", {StandInReply::json(200, myselfJson)});
    server.route("GET", "/rest/api/2/search",
                 {StandInReply::json(200, R"({"issues":[{"id":"1","key":"P-1"}],"total":1})")});
    // A plain http server, confirmed by the user; the trailing slash is not doubled.
    JiraClient::allowUnencrypted(server.baseUrl());
    const QString link = server.baseUrl() + QStringLiteral("/");

    ASSERT_TRUE(await([&](auto done) {
                    jira->authorize(link, u"alice@example.org"_s, u"pw-Secret-1"_s, done);
                }).success);
    const QByteArray expected
            = JiraEncoding::basicAuthorization(u"alice@example.org"_s, u"pw-Secret-1"_s);
    // await returns once both clients are idle, so the last recorded request is the connect's. A
    // doubled slash from the link would show at the start of its target.
    const RecordedRequest connect = server.requests().back();
    EXPECT_EQ(connect.target, "/rest/api/2/myself");
    EXPECT_EQ(connect.header("Authorization"), expected);
    EXPECT_EQ(connect.header("Content-Type"), "application/json");
    auto &defaults = platform::UserDefaults::standard();
    EXPECT_EQ(defaults.stringForKey(u"linkUrl"_s), server.baseUrl());
    // The user key is the reply's name, alice, and not its key field, JIRAUSER10000. The search
    // below puts this value into its jql.
    EXPECT_EQ(defaults.stringForKey(u"JiraUserKey"_s), u"alice"_s);
    EXPECT_EQ(defaults.stringForKey(u"JiraEmailAddress"_s), u"alice@example.org"_s);
    EXPECT_TRUE(defaults.boolForKey(u"isAutorized"_s));

    const JiraResult loaded = await([&](auto done) { jira->loadIssues(1000, 0, done); });
    ASSERT_TRUE(loaded.success);
    EXPECT_EQ(loaded.issues->issues.size(), 1u);
    const RecordedRequest search = server.requests().back();
    EXPECT_EQ(search.path(), "/rest/api/2/search");
    EXPECT_EQ(search.queryValue("jql"), uR"(assignee="alice")"_s);
    EXPECT_EQ(search.queryValue("maxResults"), u"1000"_s);
    EXPECT_EQ(search.queryValue("startAt"), u"0"_s);
    EXPECT_EQ(search.header("Authorization"), expected);

    EXPECT_EQ(stored(JiraClient::secretService, u"basicAuth"_s), QString::fromLatin1(expected));
    const QByteArray settings = settingsFile();
    // The stored value is the whole header. mid(6) cuts off Basic and the space, because the
    // remaining base64 text alone is enough to recover the password and must not reach the
    // settings file either.
    EXPECT_FALSE(settings.contains(expected.mid(6)));
    EXPECT_FALSE(settings.contains("pw-Secret-1"));

    // Disconnecting forgets the authorisation and the user.
    jira->forgetSignIn();
    // Secrets are deleted asynchronously; without this wait the lookup below could still find the
    // old value.
    settle();
    EXPECT_FALSE(stored(JiraClient::secretService, u"basicAuth"_s));
    EXPECT_FALSE(defaults.boolForKey(u"isAutorized"_s));
    EXPECT_FALSE(defaults.contains(u"JiraUserKey"_s));
    const JiraResult afterwards = await([&](auto done) { jira->loadIssues(1000, 0, done); });
    EXPECT_FALSE(afterwards.success);
    // Code 0 marks a failure without an HTTP status; a dropped connection reports the same code.
    EXPECT_EQ(afterwards.code, 0);
}

// The connect fails in a different way in each case, yet the end state must be the same: nothing
// stored and no authorized flag.
TEST_F(JiraClientTest, AConnectThatFailsStoresNoAuthorization)
{
    struct Case
    {
        const char *name;
        StandInReply reply;
        std::optional<int> code;
        std::optional<QString> text;
    };
    // The code is the HTTP status even when the body is at fault: a 200 reply without a user name
    // fails with code 200. Cases without a text leave the wording open and compare just success
    // and code.
    const std::vector<Case> cases = {
            {"error object",
             StandInReply::json(401, R"({"errorMessages":["Login failed"],"errors":{}})"), 401,
             QStringLiteral("Login failed")},
            {"error object with 200", StandInReply::json(200, R"({"errorMessages":["Nope"]})"), 200,
             QStringLiteral("The server's reply names no user.")},
            {"not JSON", StandInReply::json(200, "<html>login</html>"), 200, std::nullopt},
            {"forbidden without a body", StandInReply::json(403, ""), 403,
             QStringLiteral("The server answered with HTTP status 403.")},
            {"no connection", StandInReply::drop(), 0, std::nullopt},
    };
    JiraClient::allowUnencrypted(server.baseUrl());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.route("GET", "/rest/api/2/myself", {c.reply});
        const JiraResult result = await([&](auto done) {
            jira->authorize(server.baseUrl(), u"alice"_s, u"password"_s, done);
        });
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.code, c.code);
        if (c.text) {
            EXPECT_EQ(result.message, c.text);
        }
        EXPECT_FALSE(jira->hasStoredAuthorization());
        EXPECT_FALSE(stored(JiraClient::secretService, u"basicAuth"_s));
        EXPECT_FALSE(platform::UserDefaults::standard().boolForKey(u"isAutorized"_s));
    }
}

// The reply is routed before the first attempt, so that attempt fails through the client's own
// check and not for lack of an answer. The empty request list proves that no password went out.
TEST_F(JiraClientTest, PlainHttpOnlyAfterTheUserConfirmedIt)
{
    server.route("GET", "/rest/api/2/myself", {StandInReply::json(200, myselfJson)});
    const JiraResult refused = await(
            [&](auto done) { jira->authorize(server.baseUrl(), u"alice"_s, u"password"_s, done); });
    EXPECT_FALSE(refused.success);
    EXPECT_TRUE(refused.message->contains(u"unencrypted"_s));
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(JiraClient::addressProblem(server.baseUrl()),
              JiraClient::AddressProblem::UnencryptedNotConfirmed);
    // Refused are a foreign scheme, a missing scheme, credentials in the address, a query, and an
    // empty address. A path such as /jira/ is accepted, as the https address below shows.
    for (const char *invalid :
         {"ftp://127.0.0.1", "127.0.0.1:8080", "https://user:pw@jira.example.org",
          "https://jira.example.org/?q=1", ""})
        EXPECT_EQ(JiraClient::addressProblem(QString::fromLatin1(invalid)),
                  JiraClient::AddressProblem::Invalid)
                << invalid;
    EXPECT_EQ(JiraClient::addressProblem(u"https://jira.example.org/jira/"_s),
              JiraClient::AddressProblem::None);

    // The confirmation holds for that server only.
    JiraClient::allowUnencrypted(server.baseUrl());
    EXPECT_FALSE(JiraClient::isUnencryptedAllowed(u"http://127.0.0.2:1"_s));
    EXPECT_TRUE(await([&](auto done) {
                    jira->authorize(server.baseUrl(), u"alice"_s, u"password"_s, done);
                }).success);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(JiraClientTest, SubmitsWorkLogsWithTheStoredAuthorization)
{
    JiraClient::allowUnencrypted(server.baseUrl());
    server.route("GET", "/rest/api/2/myself", {StandInReply::json(200, myselfJson)});
    ASSERT_TRUE(await([&](auto done) {
                    jira->authorize(server.baseUrl(), u"alice"_s, u"pw"_s, done);
                }).success);
    // The replies are used in turn: the first submission gets the 201, the second the 404.
    server.route("POST", "/rest/api/latest/issue/10001/worklog",
                 {StandInReply::json(201, R"({"id":"1"})"),
                  StandInReply::json(404, R"({"errorMessages":["Issue Does Not Exist"]})")});

    Folder *folder = jiraFolder("JiraIntegrateFolder");
    Task *task = jiraTask("P-1", "10001", folder);
    // Neither session reaches a minute alone, but a task's unsent time is summed: 40 + 50 = 90
    // seconds in one work log, started at the earlier session's 09:00.
    Session *first = worked(task, wallTime(zone, 2024, 3, 4, 9), 40);
    Session *second = worked(task, wallTime(zone, 2024, 3, 4, 11), 50);
    // Saved before submitting, so that hasChanges below speaks for the marks the submission sets
    // and not for this setup.
    manager->saveChanges();
    EXPECT_EQ(submit(*jira, folder), (std::vector<Outcome>{{true, std::nullopt}}));
    const RecordedRequest log = server.requests().back();
    EXPECT_EQ(log.json(),
              (QJsonObject{{u"timeSpentSeconds"_s, 90},
                           {u"comment"_s, u""_s},
                           {u"started"_s, u"2024-03-04T09:00:00.000+0100"_s}}));
    EXPECT_EQ(log.header("Authorization"), JiraEncoding::basicAuthorization(u"alice"_s, u"pw"_s));
    EXPECT_TRUE(first->hasIntegrated());
    EXPECT_TRUE(second->hasIntegrated());
    EXPECT_FALSE(context().hasChanges());

    // Answered 404: not sent, the time stays for the next submission.
    Session *third = worked(task, wallTime(zone, 2024, 3, 5, 9), 600);
    manager->saveChanges();
    EXPECT_EQ(submit(*jira, folder),
              (std::vector<Outcome>{{false, QStringLiteral("404 - Issue Does Not Exist")}}));
    EXPECT_FALSE(third->hasIntegrated());

    // A task whose issue id is not a plain identifier is refused before any request.
    task->setIssueId(QStringLiteral("10001/../../myself"));
    const size_t before = server.requests().size();
    const auto outcomes = submit(*jira, folder);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(outcomes[0].first);
    EXPECT_EQ(server.requests().size(), before);
    EXPECT_FALSE(third->hasIntegrated());
}

} // namespace
} // namespace tikora::test

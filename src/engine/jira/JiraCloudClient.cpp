/*
 * Signs in to Jira Cloud with OAuth, searches for issues and posts work logs through the API
 * gateway. Endpoint works out each address from the settings, send adds the stored access token
 * and queues the request, and the reply handlers store what later requests read. In a sign-in
 * requestAccessToken comes first, because requestCloudId and requestMe send the token it stores;
 * issue searches then need the site and the account id these two leave in the settings. When a
 * search or a work log is answered with 401, the token is refreshed and the request repeated once,
 * with the refreshed flag preventing a second round.
 */
#include "engine/jira/JiraCloudClient.h"

#include "engine/AppAnalytics.h"
#include "engine/SharedInstance.h"
#include "engine/jira/JiraEncoding.h"
#include "engine/jira/JiraReplies.h"
#include "engine/jira/OperationQueue.h"
#include "engine/jira/SecretStore.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTimer>

#include <memory>

namespace {

// Registered defaults are fallbacks: a value that the user has stored takes precedence, so
// registering them repeatedly is harmless.
void registerSettings()
{
    platform::UserDefaults::standard().registerDefaults({
            {JiraCloudClient::authorizationServerKey, JiraCloudClient::defaultAuthorizationServer},
            {JiraCloudClient::apiGatewayKey, JiraCloudClient::defaultApiGateway},
            {JiraCloudClient::clientIdKey, QString()},
            {JiraCloudClient::redirectUriKey, QString()},
    });
}

// A base address from the settings, without its trailing slash. Tokens travel to it, so it must
// be https; plain http only reaches this machine.
std::optional<QString> baseAddress(const QString &key)
{
    QString base
            = platform::UserDefaults::standard().stringForKey(key).value_or(QString()).trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // A base address may have a path, but no query, fragment or user information, because endpoint
    // paths are appended to it.
    const QUrl url(base, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.hasQuery() || url.hasFragment()
        || !url.userInfo().isEmpty())
        return std::nullopt;
    // An https address passes with any host, an http address only with a loopback host; anything
    // else gives nullopt, which send later reports as an invalid address.
    if (url.scheme() == QLatin1String("https")
        || (url.scheme() == QLatin1String("http") && JiraEncoding::isLoopback(url)))
        return base;
    return std::nullopt;
}

// An absent setting and an empty one look the same to callers, which test for empty text.
QString storedString(const QString &key)
{
    return platform::UserDefaults::standard().stringForKey(key).value_or(QString());
}

} // namespace

// An endpoint holds only its kind and parameters. The address is worked out when url() is called,
// so it follows the settings of that moment. m_value carries the account id here and the issue id
// in worklog().
JiraCloudClient::Endpoint JiraCloudClient::Endpoint::issueList(const QString &accountId,
                                                               int maxResults, int startAt)
{
    Endpoint endpoint;
    endpoint.m_kind = Kind::IssueList;
    endpoint.m_value = accountId;
    endpoint.m_maxResults = maxResults;
    endpoint.m_startAt = startAt;
    return endpoint;
}

JiraCloudClient::Endpoint JiraCloudClient::Endpoint::worklog(const QString &issueId)
{
    Endpoint endpoint;
    endpoint.m_kind = Kind::Worklog;
    endpoint.m_value = issueId;
    return endpoint;
}

JiraCloudClient::Endpoint JiraCloudClient::Endpoint::accessToken()
{
    Endpoint endpoint;
    endpoint.m_kind = Kind::AccessToken;
    return endpoint;
}

JiraCloudClient::Endpoint JiraCloudClient::Endpoint::cloudId()
{
    Endpoint endpoint;
    endpoint.m_kind = Kind::CloudId;
    return endpoint;
}

JiraCloudClient::Endpoint JiraCloudClient::Endpoint::me()
{
    Endpoint endpoint;
    endpoint.m_kind = Kind::Me;
    return endpoint;
}

// Returns nullopt when the base address in the settings cannot be used; send turns that into a
// failed result, so callers pass the value on unchecked.
std::optional<QUrl> JiraCloudClient::Endpoint::url() const
{
    // Repeated here because an endpoint can be asked for its address before any client, whose
    // constructor also registers them, exists.
    registerSettings();
    // Answered before the gateway is looked at: tokens come from the authorisation server, and an
    // unusable gateway setting must not prevent that.
    if (m_kind == Kind::AccessToken) {
        const auto server = baseAddress(authorizationServerKey);
        return server ? JiraEncoding::address(*server, QStringLiteral("/oauth/token"))
                      : std::nullopt;
    }
    const auto gateway = baseAddress(apiGatewayKey);
    if (!gateway)
        return std::nullopt;
    // Only the issue list and the work log use this prefix. The cloud id and account requests do
    // without it and so work while no site is stored yet.
    const QString site
            = QLatin1String("/ex/jira/") + JiraEncoding::component(storedString(cloudIdKey));
    switch (m_kind) {
    case Kind::IssueList:
        // With maxResults 50 and startAt 100 the address ends in "&maxResults=50&startAt=100". The
        // search expression is encoded so that its own characters cannot end the jql parameter.
        return JiraEncoding::address(
                *gateway,
                site + QLatin1String("/rest/api/2/search?jql=")
                        + JiraEncoding::component(JiraEncoding::assigneeJql(m_value))
                        + QLatin1String("&maxResults=") + QString::number(m_maxResults)
                        + QLatin1String("&startAt=") + QString::number(m_startAt));
    case Kind::Worklog:
        return JiraEncoding::address(*gateway,
                                     site + QLatin1String("/rest/api/2/issue/")
                                             + JiraEncoding::component(m_value)
                                             + QLatin1String("/worklog"));
    case Kind::CloudId:
        return JiraEncoding::address(*gateway, QStringLiteral("/oauth/token/accessible-resources"));
    case Kind::Me:
        return JiraEncoding::address(*gateway, QStringLiteral("/me"));
    // Handled before the switch.
    case Kind::AccessToken:
        break;
    }
    return std::nullopt;
}

// Network manager, queue and store are children of the client and are deleted with it. The store
// is told the names of the three secrets that this client reads and writes.
JiraCloudClient::JiraCloudClient(QObject *parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)),
      m_queue(new OperationQueue(this)),
      m_secrets(new SecretStore(secretService,
                                {accessTokenSecret, refreshTokenSecret, clientSecretSecret}, this))
{
    registerSettings();
}

JiraCloudClient::~JiraCloudClient() = default;

JiraCloudClient &JiraCloudClient::shared()
{
    return sharedInstance<JiraCloudClient>();
}

// Do not use a reference from an earlier shared() after this call.
void JiraCloudClient::resetShared()
{
    sharedInstanceSlot<JiraCloudClient>().reset();
}

// Reads a setting only: it says that requestMe has succeeded since the last forgetSignIn, not that
// the stored token is still accepted.
bool JiraCloudClient::isAuthorized()
{
    return platform::UserDefaults::standard().boolForKey(authorizedKey);
}

// An empty text is passed on as no value, so that an emptied input field does not count as a
// secret in hasClientSecret and requestToken.
void JiraCloudClient::setClientSecret(const QString &secret)
{
    withSecrets([this, secret] {
        m_secrets->setValue(clientSecretSecret,
                            secret.isEmpty() ? std::nullopt : std::optional<QString>(secret));
    });
}

// Meaningful only after the secrets have loaded; use it inside withSecrets.
bool JiraCloudClient::hasClientSecret() const
{
    return m_secrets->value(clientSecretSecret).has_value();
}

// isAuthorized() is false as soon as this returns, whereas the secrets go only when the store has
// loaded. The client id, the redirect address and the server addresses stay in the settings.
void JiraCloudClient::forgetSignIn()
{
    platform::UserDefaults::standard().setValue(authorizedKey, false);
    platform::UserDefaults::standard().removeObject(cloudIdKey);
    platform::UserDefaults::standard().removeObject(accountIdKey);
    platform::UserDefaults::standard().synchronize();
    // The app's secret goes too: nothing of the account is left in the keyring.
    withSecrets([this] {
        m_secrets->remove(accessTokenSecret);
        m_secrets->remove(refreshTokenSecret);
        m_secrets->remove(clientSecretSecret);
    });
}

// Code that reads or writes a secret has to run inside this, since the store is filled only after
// loading. The work may therefore run after the calling method has returned, so it must capture
// its arguments by value.
void JiraCloudClient::withSecrets(std::function<void()> work)
{
    m_secrets->whenLoaded(std::move(work));
}

void JiraCloudClient::deliver(const Completion &completion, const Result &result)
{
    if (!completion)
        return;
    // Never inside the reply's handler: the caller may queue its next request from here.
    QTimer::singleShot(0, this, [completion, result] { completion(result); });
}

// failTo hears only of a request refused for want of an address; once it is queued, the handler
// gets the outcome. Callers pass authorized as false for the token request alone, which carries
// its credentials in the body.
void JiraCloudClient::send(const std::optional<QUrl> &url, const QByteArray &method,
                           std::optional<QByteArray> body, bool authorized,
                           NetworkOperation::Handler handler, quint64 group,
                           const Completion &failTo)
{
    if (!url) {
        deliver(failTo, JiraReplies::invalidAddress());
        return;
    }
    NetworkRequest request;
    request.url = *url;
    request.method = method;
    request.body = std::move(body);
    request.headers.append(
            qMakePair(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")));
    if (authorized) {
        // Taken now: a request that waits keeps the token it was built with.
        const QByteArray bearer
                = "Bearer " + m_secrets->value(accessTokenSecret).value_or(QString()).toUtf8();
        request.headers.append(qMakePair(QByteArrayLiteral("Authorization"), bearer));
    }
    auto operation = std::make_shared<NetworkOperation>(m_network, request, std::move(handler));
    // The group is set before the operation is queued, so that cancelling the group can include
    // it.
    operation->setGroup(group);
    m_queue->addOperation(std::move(operation));
}

// A field missing from the reply leaves the stored token untouched. OAuth lets a server omit the
// refresh token when it renews an access token, and the old one then stays in use.
void JiraCloudClient::storeTokens(const JiraAuthResponse &response)
{
    if (response.access_token)
        m_secrets->setValue(accessTokenSecret, *response.access_token);
    if (response.refresh_token)
        m_secrets->setValue(refreshTokenSecret, *response.refresh_token);
}

// Shared by both grants: the caller supplies the fields of its grant, and the client id, client
// secret and, for a refresh, the refresh token are added once the secrets have loaded. The lambda
// is mutable because it completes its own copy of the body.
void JiraCloudClient::requestToken(QVariantMap body, bool isRefresh, Completion completion)
{
    withSecrets([this, body = std::move(body), isRefresh, completion]() mutable {
        const QString clientId = storedString(clientIdKey);
        const auto clientSecret = m_secrets->value(clientSecretSecret);
        // Without the registration's id and secret no request is made. The absent code shows that
        // the message comes from here and not from a server.
        if (clientId.isEmpty() || !clientSecret) {
            deliver(completion,
                    Result::failed(tr("Enter the client id and secret of the "
                                      "application's Jira Cloud registration first."),
                                   std::nullopt));
            return;
        }
        body.insert(QStringLiteral("client_id"), clientId);
        body.insert(QStringLiteral("client_secret"), *clientSecret);
        if (isRefresh) {
            const auto refreshToken = m_secrets->value(refreshTokenSecret);
            // A missing refresh token is sent as JSON null, so it is the server that refuses the
            // request, and the caller gets that refusal as an ordinary failure.
            body.insert(QStringLiteral("refresh_token"),
                        refreshToken ? QVariant(*refreshToken) : QVariant::fromValue(nullptr));
        }
        const QByteArray json
                = QJsonDocument(QJsonObject::fromVariantMap(body)).toJson(QJsonDocument::Compact);
        send(
                Endpoint::accessToken().url(), "POST", json, false,
                [this, isRefresh, completion](const NetworkReply &reply) {
                    // Collects a failed reply and an undecodable body in one variable, so that
                    // both are handled in one place below. The body is dereferenced only when
                    // failure() has found nothing wrong.
                    auto failed = JiraReplies::failure(reply);
                    std::optional<JiraAuthResponse> response;
                    if (!failed) {
                        JiraDecodingError error;
                        response = JiraRecords::decodeAuthResponse(*reply.body, &error);
                        if (!response)
                            failed = Result::failed(error.localizedDescription(), reply.statusCode);
                    }
                    if (failed) {
                        // Only refreshes that were answered are counted; a broken connection says
                        // nothing about the sign-in.
                        if (isRefresh && !reply.transportError)
                            AppAnalytics::trackEvent(
                                    QStringLiteral("Error refresh jira cloud"),
                                    {{QStringLiteral("class"), QStringLiteral("JiraCloudClient")},
                                     {QStringLiteral("error"), QString()}});
                        deliver(completion, *failed);
                        return;
                    }
                    // The tokens must be stored before success is reported, because the completion
                    // may repeat a request at once and send reads the token from the store.
                    storeTokens(*response);
                    deliver(completion, Result::succeeded());
                },
                0, completion);
    });
}

// Exchanges the code from the browser sign-in for tokens. OAuth requires the same redirect address
// here as in the request that produced the code, so the setting must not change between the two.
void JiraCloudClient::requestAccessToken(const QString &code, Completion completion)
{
    requestToken({{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                  {QStringLiteral("code"), code},
                  {QStringLiteral("redirect_uri"), storedString(redirectUriKey)}},
                 false, std::move(completion));
}

void JiraCloudClient::refreshAccessToken(Completion completion)
{
    requestToken({{QStringLiteral("grant_type"), QStringLiteral("refresh_token")}}, true,
                 std::move(completion));
}

void JiraCloudClient::requestCloudId(Completion completion)
{
    // The token is read from the store while the request is built, so the secrets must have loaded
    // before send is called.
    withSecrets([this, completion] {
        send(
                Endpoint::cloudId().url(), "GET", std::nullopt, true,
                [this, completion](const NetworkReply &reply) {
                    if (auto failed = JiraReplies::failure(reply)) {
                        deliver(completion, *failed);
                        return;
                    }
                    JiraDecodingError error;
                    const auto sites = JiraRecords::decodeSites(*reply.body, &error);
                    if (!sites) {
                        deliver(completion,
                                Result::failed(error.localizedDescription(), reply.statusCode));
                        return;
                    }
                    // Of several sites the first in the reply is used. An empty list removes the
                    // stored id and still counts as success, so success alone does not mean that a
                    // site is known.
                    if (sites->empty())
                        platform::UserDefaults::standard().removeObject(cloudIdKey);
                    else
                        platform::UserDefaults::standard().setValue(cloudIdKey, sites->front().id);
                    platform::UserDefaults::standard().synchronize();
                    deliver(completion, Result::succeeded());
                },
                0, completion);
    });
}

// Completes a sign-in: the authorised flag is set only here, together with the account id that the
// issue search needs. After a failure both settings keep their previous values.
void JiraCloudClient::requestMe(Completion completion)
{
    withSecrets([this, completion] {
        send(
                Endpoint::me().url(), "GET", std::nullopt, true,
                [this, completion](const NetworkReply &reply) {
                    if (auto failed = JiraReplies::failure(reply)) {
                        deliver(completion, *failed);
                        return;
                    }
                    JiraDecodingError error;
                    const auto me = JiraRecords::decodeMe(*reply.body, &error);
                    if (!me) {
                        deliver(completion,
                                Result::failed(error.localizedDescription(), reply.statusCode));
                        return;
                    }
                    platform::UserDefaults::standard().setValue(accountIdKey, me->account_id);
                    platform::UserDefaults::standard().setValue(authorizedKey, true);
                    platform::UserDefaults::standard().synchronize();
                    deliver(completion, Result::succeeded());
                },
                0, completion);
    });
}

void JiraCloudClient::loadIssues(int maxResults, int startAt, Completion completion)
{
    withSecrets([this, maxResults, startAt, completion] {
        // Starts with refreshed false, which allows one token refresh.
        loadIssuesOnce(maxResults, startAt, false, completion);
    });
}

// Sends the search and, after a first 401, refreshes the token and calls itself with refreshed
// set. A sequence of 401, successful refresh and 401 thus ends in the request to sign in again,
// and not in a loop.
void JiraCloudClient::loadIssuesOnce(int maxResults, int startAt, bool refreshed,
                                     Completion completion)
{
    const QString accountId = storedString(accountIdKey);
    // The account id is written by requestMe, so without it there is nobody to search for and no
    // request is sent.
    if (accountId.isEmpty()) {
        deliver(completion, Result::failed(tr("Not signed in to Jira Cloud."), 0));
        return;
    }
    send(
            Endpoint::issueList(accountId, maxResults, startAt).url(), "GET", std::nullopt, true,
            [this, maxResults, startAt, refreshed, completion](const NetworkReply &reply) {
                // Only a complete 401 reply leads to a refresh. One with a transport error or
                // without a body goes on to issueListResult like the other outcomes.
                if (reply.statusCode == 401 && !reply.transportError && reply.body) {
                    if (refreshed) {
                        deliver(completion, JiraReplies::signInAgain(reply.statusCode));
                        return;
                    }
                    refreshAccessToken(
                            [this, maxResults, startAt, completion](const Result &result) {
                                if (result.success)
                                    loadIssuesOnce(maxResults, startAt, true, completion);
                                else if (completion)
                                    completion(JiraReplies::isSignInRefused(result)
                                                       ? JiraReplies::signInAgain(*result.code)
                                                       : result);
                            });
                    return;
                }
                deliver(completion, JiraReplies::issueListResult(reply));
            },
            0, completion);
}

// The group number is taken at once, while the folder is used only in a later turn of the event
// loop and after the secrets have loaded. As it is held as a plain pointer, it must live until
// then.
void JiraCloudClient::submitWorklogs(Folder *folder, WorklogsCompletion completion)
{
    const quint64 group = m_queue->newGroup();
    QTimer::singleShot(0, this, [this, folder, group, completion] {
        withSecrets([this, folder, group, completion] {
            JiraWorklogSubmission::run(
                    folder, group,
                    [this](double seconds, const QString &issueId, const QString &started,
                           quint64 worklogGroup, const JiraWorklogSubmission::WorklogDone &done) {
                        // Each work log starts with its own refreshed flag, so an expired token
                        // can be renewed for one of them regardless of what happened to another.
                        submitWorklogOnce(seconds, issueId, started, worklogGroup, false, done);
                    },
                    completion);
        });
    });
}

void JiraCloudClient::submitWorklog(double timeSpentSeconds, const QString &issueId,
                                    const QString &started, Completion completion)
{
    withSecrets([this, timeSpentSeconds, issueId, started, completion] {
        // Group 0 stands for a work log sent alone, whose failure cancels nothing.
        submitWorklogOnce(timeSpentSeconds, issueId, started, 0, false, completion);
    });
}

void JiraCloudClient::submitWorklogOnce(double seconds, const QString &issueId,
                                        const QString &started, quint64 group, bool refreshed,
                                        Completion completion)
{
    // Matters above all for the repeat after a refresh: meanwhile another work log of the group
    // may have failed, and sending this one would continue a cancelled submission. The completion
    // is not called in this case.
    if (group != 0 && m_queue->isGroupCancelled(group))
        return;
    // Cancels the rest of this work log's own submission, nothing else.
    auto fail = [this, group, completion](const Result &result) {
        if (group != 0)
            m_queue->cancelGroup(group);
        deliver(completion, result);
    };
    // The id becomes part of the address, so anything else is refused before a request is built.
    // The message is limited to the first 80 characters of the id.
    if (!JiraEncoding::isPlainIdentifier(issueId)) {
        fail(Result::failed(tr("“%1” is not a Jira issue id.").arg(issueId.left(80)),
                            std::nullopt));
        return;
    }
    const QJsonObject body{{QStringLiteral("timeSpentSeconds"), seconds},
                           {QStringLiteral("comment"), QString()},
                           {QStringLiteral("started"), started}};
    send(
            Endpoint::worklog(issueId).url(), "POST",
            QJsonDocument(body).toJson(QJsonDocument::Compact), true,
            [this, seconds, issueId, started, group, refreshed, completion,
             fail](const NetworkReply &reply) {
                // A 401 means that the server refused the request, so repeating the POST cannot
                // record the time twice. Unlike in loadIssuesOnce, the reply needs no body for
                // this.
                if (reply.statusCode == 401 && !reply.transportError) {
                    if (refreshed) {
                        fail(JiraReplies::signInAgain(reply.statusCode));
                        return;
                    }
                    // The refresh runs outside the work log's group, so cancelling the group does
                    // not cancel it. Everything is captured by value because this handler has
                    // returned by the time the result arrives.
                    refreshAccessToken([=, this](const Result &result) {
                        if (result.success)
                            submitWorklogOnce(seconds, issueId, started, group, true, completion);
                        else
                            fail(JiraReplies::isSignInRefused(result)
                                         ? JiraReplies::signInAgain(*result.code)
                                         : result);
                    });
                    return;
                }
                // Refers to the reply and the captured values by reference, so it must be called
                // before this handler returns.
                const auto confirm = [&] {
                    confirmWorklog(issueId, started, seconds, reply, group, completion, fail);
                };
                JiraReplies::settleWorklog(reply, confirm, fail,
                                           [&] { deliver(completion, Result::succeeded()); });
            },
            group, fail);
}

// Reads the issue's work logs in place of sending the entry again, because after a broken reply
// the server may already hold it and a repeat could count the time twice. The check gets the same
// issue, start and duration that were posted.
void JiraCloudClient::confirmWorklog(const QString &issueId, const QString &started, double seconds,
                                     const NetworkReply &broken, quint64 group,
                                     Completion completion, Completion fail)
{
    auto check = JiraReplies::worklogCheck(
            issueId, started, seconds, broken,
            [this, completion] { deliver(completion, Result::succeeded()); }, fail);
    // Stays in the work log's group, and a 401 here goes to the check's own handler without a
    // token refresh. If no address can be built, the prepared unknown result is reported, since
    // that failure does not tell whether the entry was stored.
    send(Endpoint::worklog(issueId).url(), "GET", std::nullopt, true, std::move(check.onReply),
         group, [fail, unknown = check.unknown](const Result &) { fail(unknown); });
}

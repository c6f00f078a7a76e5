/*
 * Connects to a self-hosted Jira server, searches for issues and posts work logs. Calls that need
 * the network wait for the secret store to load and then go through send, which takes the server's
 * address from the settings, checks it and queues a NetworkOperation. Reply handlers turn the
 * reply into a Result and hand it to deliver, which calls the completion from the event loop.
 * Loading and submitting depend on the user and authorisation value that a successful authorize
 * has stored. Work logs sent together share a group number, so that a failure can cancel the rest
 * of them.
 */
#include "engine/jira/JiraClient.h"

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

QString trJiraClient(const char *text)
{
    return QCoreApplication::translate("JiraClient", text);
}

// Reduces an address to scheme, host and port in lower case, the form in which confirmed servers
// are stored and looked up. Two addresses that differ only in path or in the case of the host
// therefore count as the same server, while another port makes another one.
QString origin(const QUrl &url)
{
    return url
            .adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment
                      | QUrl::RemoveUserInfo)
            .toString()
            .toLower();
}

// Expects a problem other than None: whatever is not UnencryptedNotConfirmed gets the text for an
// invalid address. The code is absent because no server has answered.
JiraResult addressFailure(JiraClient::AddressProblem problem)
{
    if (problem == JiraClient::AddressProblem::UnencryptedNotConfirmed)
        return JiraResult::failed(
                trJiraClient("The server's address starts with http: the password would travel "
                             "unencrypted. Use its https address, or confirm that it may be sent "
                             "unencrypted."),
                std::nullopt);
    return JiraResult::failed(trJiraClient("The server's address is not a valid https address."),
                              std::nullopt);
}

} // namespace

// The network manager, the queue and the store are children of the client, so Qt deletes them with
// it and the raw pointers need no cleanup.
JiraClient::JiraClient(QObject *parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)),
      m_queue(new OperationQueue(this)),
      m_secrets(new SecretStore(secretService, {basicAuthSecret}, this))
{ }

JiraClient::~JiraClient() = default;

JiraClient &JiraClient::shared()
{
    return sharedInstance<JiraClient>();
}

// A reference obtained from an earlier shared() must not be used after this.
void JiraClient::resetShared()
{
    sharedInstanceSlot<JiraClient>().reset();
}

QString JiraClient::normalizedLink(const QString &link)
{
    QString trimmed = link.trimmed();
    while (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return trimmed;
}

JiraClient::AddressProblem JiraClient::addressProblem(const QString &link)
{
    // Strict mode refuses a malformed address where QUrl's tolerant mode would repair it. A query
    // or fragment is refused because the REST path is appended to this address. QUrl keeps the
    // scheme in lower case, so the comparisons below also match "HTTPS".
    const QUrl url(normalizedLink(link), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.hasQuery() || url.hasFragment()
        || !url.userInfo().isEmpty())
        return AddressProblem::Invalid;
    if (url.scheme() == QLatin1String("https"))
        return AddressProblem::None;
    if (url.scheme() != QLatin1String("http"))
        return AddressProblem::Invalid;
    // Reached only by a well-formed http address, so the user is asked to confirm only something
    // that could be used.
    return isUnencryptedAllowed(link) ? AddressProblem::None
                                      : AddressProblem::UnencryptedNotConfirmed;
}

// The confirmation is kept by origin, so it covers every path on that scheme, host and port. Other
// schemes and invalid addresses are ignored without notice, and confirming a server twice stores
// it once.
void JiraClient::allowUnencrypted(const QString &link)
{
    const QUrl url(normalizedLink(link), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty())
        return;
    QVariantList servers = platform::UserDefaults::standard().arrayForKey(unencryptedServersKey);
    if (!servers.contains(origin(url))) {
        servers.append(origin(url));
        platform::UserDefaults::standard().setValue(unencryptedServersKey, servers);
        platform::UserDefaults::standard().synchronize();
    }
}

// False for an https address too, since allowUnencrypted records http origins only. It tells
// whether a server was confirmed, not whether it may be used; addressProblem answers that.
bool JiraClient::isUnencryptedAllowed(const QString &link)
{
    const QUrl url(normalizedLink(link), QUrl::StrictMode);
    return url.isValid()
            && platform::UserDefaults::standard()
                       .arrayForKey(unencryptedServersKey)
                       .contains(origin(url));
}

// The settings change at once, while the secret is removed only when the store has loaded. The
// server's address stays in the settings.
void JiraClient::forgetSignIn()
{
    platform::UserDefaults::standard().setValue(authorizedKey, false);
    platform::UserDefaults::standard().removeObject(userKeyKey);
    platform::UserDefaults::standard().removeObject(emailAddressKey);
    platform::UserDefaults::standard().synchronize();
    m_userName.clear();
    m_password.clear();
    m_secrets->whenLoaded([this] { m_secrets->remove(basicAuthSecret); });
}

bool JiraClient::hasStoredAuthorization() const
{
    return m_secrets->value(basicAuthSecret).has_value();
}

void JiraClient::deliver(const Completion &completion, const Result &result)
{
    // An empty std::function would throw when called, and the public calls have empty completions
    // by default.
    if (!completion)
        return;
    // Completion and result are copied because the references end with this call. With the client
    // as context, Qt drops the call if the client is destroyed first.
    QTimer::singleShot(0, this, [completion, result] { completion(result); });
}

// failTo is used only when the request is refused here, before it is queued; from then on the
// outcome goes to the handler. A caller has to pass both to hear of every outcome.
void JiraClient::send(const QString &pathAndQuery, const QByteArray &method,
                      std::optional<QByteArray> body, const QByteArray &authorization,
                      NetworkOperation::Handler handler, quint64 group, const Completion &failTo)
{
    // The address is read and checked for each request, because the setting or the list of
    // confirmed servers may have changed since the sign-in.
    const QString link
            = platform::UserDefaults::standard().stringForKey(linkKey).value_or(QString());
    if (const auto problem = addressProblem(link); problem != AddressProblem::None) {
        deliver(failTo, addressFailure(problem));
        return;
    }
    const auto url = JiraEncoding::address(normalizedLink(link), pathAndQuery);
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
    request.headers.append(qMakePair(QByteArrayLiteral("Authorization"), authorization));
    auto operation = std::make_shared<NetworkOperation>(m_network, request, std::move(handler));
    // Set before the operation joins the queue, so that it is never queued without its group.
    operation->setGroup(group);
    m_queue->addOperation(std::move(operation));
}

void JiraClient::authorize(const QString &link, const QString &userName, const QString &password,
                           Completion completion)
{
    // Refused before anything is stored or sent.
    if (const auto problem = addressProblem(link); problem != AddressProblem::None) {
        deliver(completion, addressFailure(problem));
        return;
    }
    // The address must be stored before the request is made, because send takes it from the
    // settings and not from an argument.
    m_userName = userName;
    m_password = password;
    platform::UserDefaults::standard().setValue(linkKey, normalizedLink(link));
    platform::UserDefaults::standard().setValue(userKeyKey, userName);
    platform::UserDefaults::standard().synchronize();
    // The value is built from the arguments and passed along, as the store receives it only after
    // the server has accepted it.
    m_secrets->whenLoaded([this, completion,
                           authorization = JiraEncoding::basicAuthorization(userName, password)] {
        send(
                QStringLiteral("/rest/api/2/myself"), "GET", std::nullopt, authorization,
                [this, completion](const NetworkReply &reply) {
                    // Failures have to be ruled out first: the decoding below dereferences the
                    // body, so it relies on failure() reporting a reply that has none.
                    if (auto failed = JiraReplies::failure(reply)) {
                        deliver(completion, *failed);
                        return;
                    }
                    JiraDecodingError error;
                    const auto myself = JiraRecords::decodeAuthResponse(*reply.body, &error);
                    if (!myself) {
                        deliver(completion,
                                Result::failed(error.localizedDescription(), reply.statusCode));
                        return;
                    }
                    // Without a user name no search can be made: the connection is of no use.
                    if (!myself->name || myself->name->isEmpty()) {
                        deliver(completion,
                                Result::failed(trJiraClient("The server's reply names no user."),
                                               reply.statusCode));
                        return;
                    }
                    platform::UserDefaults::standard().setValue(authorizedKey, true);
                    // Basic authorisation is Base64 text and so plain ASCII, which is why the
                    // Latin-1 conversions here and in the later requests lose nothing.
                    m_secrets->setValue(basicAuthSecret,
                                        QString::fromLatin1(JiraEncoding::basicAuthorization(
                                                m_userName, m_password)));
                    // A reply without an e-mail address removes the stored one, which could belong
                    // to the account used before.
                    if (myself->emailAddress)
                        platform::UserDefaults::standard().setValue(emailAddressKey,
                                                                    *myself->emailAddress);
                    else
                        platform::UserDefaults::standard().removeObject(emailAddressKey);
                    // The name given by the server replaces the one typed in, and loadIssues
                    // builds its search from it.
                    platform::UserDefaults::standard().setValue(userKeyKey, *myself->name);
                    platform::UserDefaults::standard().synchronize();
                    deliver(completion, Result::succeeded());
                },
                0, completion);
    });
}

// Loads one page of results: maxResults 50 with startAt 100 skips the first 100 issues and asks
// for at most 50 more. A missing authorisation or user ends the call with code 0 and no message.
void JiraClient::loadIssues(int maxResults, int startAt, Completion completion)
{
    m_secrets->whenLoaded([this, maxResults, startAt, completion] {
        const auto authorization = m_secrets->value(basicAuthSecret);
        const auto userKey = platform::UserDefaults::standard().stringForKey(userKeyKey);
        if (!authorization || !userKey) {
            deliver(completion, Result::failed(std::nullopt, 0));
            return;
        }
        // The search expression is encoded as one component, so that characters of the user's name
        // cannot end the jql parameter or begin another.
        const QString query = QLatin1String("/rest/api/2/search?jql=")
                + JiraEncoding::component(JiraEncoding::assigneeJql(*userKey))
                + QLatin1String("&maxResults=") + QString::number(maxResults)
                + QLatin1String("&startAt=") + QString::number(startAt);
        send(
                query, "GET", std::nullopt, authorization->toLatin1(),
                [this, completion](const NetworkReply &reply) {
                    deliver(completion, JiraReplies::issueListResult(reply));
                },
                0, completion);
    });
}

// The group is taken at once, but the work starts in a later turn of the event loop and after the
// secrets have loaded. The folder is held as a plain pointer, so it must stay alive until then.
void JiraClient::submitWorklogs(Folder *folder, WorklogsCompletion completion)
{
    const quint64 group = m_queue->newGroup();
    QTimer::singleShot(0, this, [this, folder, group, completion] {
        m_secrets->whenLoaded([this, folder, group, completion] {
            JiraWorklogSubmission::run(
                    folder, group,
                    [this](double seconds, const QString &issueId, const QString &started,
                           quint64 worklogGroup, const JiraWorklogSubmission::WorklogDone &done) {
                        submitWorklogInGroup(seconds, issueId, started, worklogGroup, done);
                    },
                    completion);
        });
    });
}

void JiraClient::submitWorklog(double timeSpentSeconds, const QString &issueId,
                               const QString &started, Completion completion)
{
    m_secrets->whenLoaded([this, timeSpentSeconds, issueId, started, completion] {
        // Group 0 means that a failure of this single work log cancels nothing else.
        submitWorklogInGroup(timeSpentSeconds, issueId, started, 0, completion);
    });
}

void JiraClient::submitWorklogInGroup(double seconds, const QString &issueId,
                                      const QString &started, quint64 group, Completion completion)
{
    // Cancels the rest of this work log's own submission, nothing else.
    auto fail = [this, group, completion](const Result &result) {
        if (group != 0)
            m_queue->cancelGroup(group);
        deliver(completion, result);
    };
    const auto authorization = m_secrets->value(basicAuthSecret);
    if (!authorization) {
        fail(Result::failed(trJiraClient("Not connected to the Jira server."), 0));
        return;
    }
    // The id becomes part of the request's path, so anything but a plain identifier is refused
    // before a request is built. The message quotes at most 80 characters of it.
    if (!JiraEncoding::isPlainIdentifier(issueId)) {
        fail(Result::failed(trJiraClient("“%1” is not a Jira issue id.").arg(issueId.left(80)),
                            std::nullopt));
        return;
    }
    const QJsonObject body{{QStringLiteral("timeSpentSeconds"), seconds},
                           {QStringLiteral("comment"), QString()},
                           {QStringLiteral("started"), started}};
    send(
            QLatin1String("/rest/api/latest/issue/") + JiraEncoding::component(issueId)
                    + QLatin1String("/worklog"),
            "POST", QJsonDocument(body).toJson(QJsonDocument::Compact), authorization->toLatin1(),
            [this, issueId, started, seconds, group, completion, fail](const NetworkReply &reply) {
                // Captures by reference, the reply included, so it may be called only while this
                // handler runs.
                const auto confirm = [&] {
                    confirmWorklog(issueId, started, seconds, reply, group, completion, fail);
                };
                JiraReplies::settleWorklog(reply, confirm, fail,
                                           [&] { deliver(completion, Result::succeeded()); });
            },
            group, fail);
}

// Asks for the issue's work logs and does not post again, since a second POST could record the
// same time twice. Issue, start and duration are what the check has to recognise the entry by.
void JiraClient::confirmWorklog(const QString &issueId, const QString &started, double seconds,
                                const NetworkReply &broken, quint64 group, Completion completion,
                                Completion fail)
{
    const auto authorization = m_secrets->value(basicAuthSecret);
    auto check = JiraReplies::worklogCheck(
            issueId, started, seconds, broken,
            [this, completion] { deliver(completion, Result::succeeded()); }, fail);
    send(QLatin1String("/rest/api/latest/issue/") + JiraEncoding::component(issueId)
                 + QLatin1String("/worklog"),
         "GET", std::nullopt, authorization.value_or(QString()).toLatin1(),
         std::move(check.onReply), group,
         [fail, unknown = check.unknown](const Result &) { fail(unknown); });
}

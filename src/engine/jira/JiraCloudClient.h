#pragma once

#include "engine/jira/JiraResult.h"
#include "engine/jira/JiraWorklogSubmission.h"
#include "engine/jira/NetworkOperation.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class Folder;
class OperationQueue;
class QNetworkAccessManager;
class SecretStore;

// The link to Jira Cloud: OAuth 2.0 tokens from the authorisation server (authorisation-code and
// refresh grants), the accessible sites, the signed-in account and the assigned issues from the
// API gateway, and work logs for the tasks of the Jira Cloud folder. Requests run one at a time
// on the client's own queue; every outcome reaches its completion on the main thread, later.
//
// The access and refresh tokens and the OAuth client secret live in the Secret Service
// (SecretStore), never in the settings file. The client id, the redirect address and the base
// addresses of the two services are settings; there are no built-in credentials.
//
// A search or a work log answered 401 asks for one token refresh and is sent once more; a second
// 401 ends in a failure that asks the user to sign in again.
class JiraCloudClient : public QObject
{
    Q_OBJECT
public:
    using Result = JiraResult;
    using Completion = std::function<void(const Result &)>;
    using WorklogsCompletion = JiraWorklogSubmission::Completion;

    // Settings.
    static inline const QString authorizationServerKey
            = QStringLiteral("jiraCloudAuthorizationURL");
    static inline const QString apiGatewayKey = QStringLiteral("jiraCloudAPIURL");
    static inline const QString clientIdKey = QStringLiteral("jiraCloudClientId");
    static inline const QString redirectUriKey = QStringLiteral("jiraCloudRedirectURI");
    static inline const QString defaultAuthorizationServer
            = QStringLiteral("https://auth.atlassian.com");
    static inline const QString defaultApiGateway = QStringLiteral("https://api.atlassian.com");
    // The sign-in state in the settings (nothing secret).
    static inline const QString cloudIdKey = QStringLiteral("cloudId");
    static inline const QString accountIdKey = QStringLiteral("accountId");
    static inline const QString authorizedKey = QStringLiteral("jiraCloudAuthorized");
    // The secrets, in the Secret Service.
    static inline const QString secretService = QStringLiteral("com.tikora.macos.jira-cloud");
    static inline const QString accessTokenSecret = QStringLiteral("accessToken");
    static inline const QString refreshTokenSecret = QStringLiteral("refreshToken");
    static inline const QString clientSecretSecret = QStringLiteral("clientSecret");

    // The service addresses.
    class Endpoint
    {
    public:
        static Endpoint issueList(const QString &accountId, int maxResults, int startAt);
        static Endpoint worklog(const QString &issueId);
        static Endpoint accessToken();
        static Endpoint cloudId();
        static Endpoint me();
        // Nothing when no valid address can be made (a base address that is not https outside
        // this machine, for one).
        std::optional<QUrl> url() const;

    private:
        enum class Kind { IssueList, Worklog, AccessToken, CloudId, Me } m_kind = Kind::Me;
        QString m_value;
        int m_maxResults = 0;
        int m_startAt = 0;
    };

    explicit JiraCloudClient(QObject *parent = nullptr);
    ~JiraCloudClient() override;

    // The client of the application, made on first use.
    static JiraCloudClient &shared();
    // Drops the shared client, so the next shared() starts afresh. For tests.
    static void resetShared();

    void requestAccessToken(const QString &code, Completion completion = {});
    void refreshAccessToken(Completion completion = {});
    void requestCloudId(Completion completion = {});
    void requestMe(Completion completion = {});
    void loadIssues(int maxResults, int startAt, Completion completion = {});
    void submitWorklogs(Folder *folder, WorklogsCompletion completion);
    void submitWorklog(double timeSpentSeconds, const QString &issueId, const QString &started,
                       Completion completion = {});

    // The OAuth client secret of the application's registration, entered once by the user.
    void setClientSecret(const QString &secret);
    bool hasClientSecret() const;
    // Signs out: the tokens, the OAuth client secret, the site and the account are forgotten and
    // the account no longer counts as connected.
    void forgetSignIn();
    // The account counts as connected ("jiraCloudAuthorized").
    static bool isAuthorized();

    SecretStore &secrets() const { return *m_secrets; }
    OperationQueue &queue() const { return *m_queue; }

private:
    void withSecrets(std::function<void()> work);
    void send(const std::optional<QUrl> &url, const QByteArray &method,
              std::optional<QByteArray> body, bool authorized, NetworkOperation::Handler handler,
              quint64 group, const Completion &failTo);
    void deliver(const Completion &completion, const Result &result);
    void requestToken(QVariantMap body, bool isRefresh, Completion completion);
    void loadIssuesOnce(int maxResults, int startAt, bool refreshed, Completion completion);
    void submitWorklogOnce(double seconds, const QString &issueId, const QString &started,
                           quint64 group, bool refreshed, Completion completion);
    void storeTokens(const JiraAuthResponse &response);
    // After a work log's reply broke off behind a 2xx status: whether Jira holds it now.
    void confirmWorklog(const QString &issueId, const QString &started, double seconds,
                        const NetworkReply &broken, quint64 group, Completion completion,
                        Completion fail);

    QNetworkAccessManager *m_network;
    OperationQueue *m_queue;
    SecretStore *m_secrets;
};

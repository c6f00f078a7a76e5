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

// The link to a self-hosted Jira server (REST API version 2, HTTP basic authentication):
// connect with an address, user name and password, load the issues assigned to that user, and
// send the unsent time of the Jira folder's tasks as work logs. Requests run one at a time on
// the client's own queue; outcomes reach their completions on the main thread.
//
// The basic-authorisation value (which holds the password) lives in the Secret Service; the
// settings keep the address, the user and whether the server is connected. A server address must
// be https; plain http is used only for a server the user has confirmed (allowUnencrypted), as
// the password then travels readable.
class JiraClient : public QObject
{
    Q_OBJECT
public:
    using Result = JiraResult;
    using Completion = std::function<void(const Result &)>;
    using WorklogsCompletion = JiraWorklogSubmission::Completion;

    static inline const QString linkKey = QStringLiteral("linkUrl");
    static inline const QString userKeyKey = QStringLiteral("JiraUserKey");
    static inline const QString authorizedKey = QStringLiteral("isAutorized");
    static inline const QString emailAddressKey = QStringLiteral("JiraEmailAddress");
    // The servers the user allowed to be reached over plain http (their origins).
    static inline const QString unencryptedServersKey = QStringLiteral("JiraUnencryptedServers");
    static inline const QString secretService = QStringLiteral("com.tikora.macos.jira-server");
    static inline const QString basicAuthSecret = QStringLiteral("basicAuth");

    // Why an address is refused.
    enum class AddressProblem { None, Invalid, UnencryptedNotConfirmed };

    explicit JiraClient(QObject *parent = nullptr);
    ~JiraClient() override;

    static JiraClient &shared();
    // Drops the shared client, so the next shared() starts afresh. For tests.
    static void resetShared();

    void authorize(const QString &link, const QString &userName, const QString &password,
                   Completion completion = {});
    void loadIssues(int maxResults, int startAt, Completion completion = {});
    void submitWorklogs(Folder *folder, WorklogsCompletion completion);
    void submitWorklog(double timeSpentSeconds, const QString &issueId, const QString &started,
                       Completion completion = {});

    // The address as it is used: trimmed, without trailing slashes.
    static QString normalizedLink(const QString &link);
    static AddressProblem addressProblem(const QString &link);
    // Records the user's confirmation that the password may travel unencrypted to this http
    // server.
    static void allowUnencrypted(const QString &link);
    static bool isUnencryptedAllowed(const QString &link);

    // Disconnects: the stored authorisation, the user and its e-mail address are forgotten.
    void forgetSignIn();
    // Whether a stored authorisation exists (the secrets must have been loaded: whenLoaded).
    bool hasStoredAuthorization() const;

    SecretStore &secrets() const { return *m_secrets; }
    OperationQueue &queue() const { return *m_queue; }

private:
    void deliver(const Completion &completion, const Result &result);
    void send(const QString &pathAndQuery, const QByteArray &method, std::optional<QByteArray> body,
              const QByteArray &authorization, NetworkOperation::Handler handler, quint64 group,
              const Completion &failTo);
    void submitWorklogInGroup(double seconds, const QString &issueId, const QString &started,
                              quint64 group, Completion completion);
    // After a work log's reply broke off behind a 2xx status: whether Jira holds it now.
    void confirmWorklog(const QString &issueId, const QString &started, double seconds,
                        const NetworkReply &broken, quint64 group, Completion completion,
                        Completion fail);

    QNetworkAccessManager *m_network;
    OperationQueue *m_queue;
    SecretStore *m_secrets;
    QString m_userName;
    QString m_password;
};

#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QTcpSocket;
class QTimer;

// The Jira Cloud sign-in in the user's own browser (OAuth 2.0 authorisation code for a native
// application, RFC 8252): the authorisation page opens in the browser, and Jira sends the browser
// back to a loopback address of ours, http://127.0.0.1:PORT/callback, which listens only while a
// sign-in is under way. The `state` of each sign-in is random and checked: a request to the
// loopback address with another state, another path or no code is answered and ignored.
//
// The redirect address is a setting ("jiraCloudRedirectURI"): the user's OAuth app must list it
// as its callback URL.
//
// The listener holds a few connections at a time, drops one that sends no complete request in
// a few seconds, and closes by itself when no answer came within the sign-in's time (timedOut).
class JiraSignIn : public QObject
{
    Q_OBJECT
public:
    static inline const QString defaultRedirect = QStringLiteral("http://127.0.0.1:47615/callback");
    static inline const QString scope
            = QStringLiteral("offline_access read:jira-work write:jira-work read:jira-user read:me");

    // The redirect address in use: the setting, or the default one when none is set.
    static QString redirectAddress();
    // Why a redirect address cannot be listened on; empty when it can (http, host 127.0.0.1, a
    // port, no user info, query or fragment).
    static QString redirectProblem(const QString &redirect);

    // The authorisation page with its seven query items, in order.
    static QUrl authorizationUrl(const QString &authorizationServer, const QString &apiGateway,
                                 const QString &clientId, const QString &redirect,
                                 const QString &state);
    // The code of a request that reached the loopback address ("/callback?code=...&state=...",
    // as the request line carries it): only when its path is the redirect's path and its state
    // is `state`; the first "code" item with a non-empty value.
    static std::optional<QString> codeFromRedirect(const QByteArray &requestTarget,
                                                   const QUrl &redirect, const QString &state);
    // A fresh random state: 32 characters of letters, digits, "-" and "_".
    static QString makeState();

    // Opens an address in the user's browser; tests put a scripted browser in its place.
    using BrowserOpener = std::function<bool(const QUrl &)>;
    static BrowserOpener setBrowserOpener(BrowserOpener opener);

    // Connections served at once; more are closed as they come.
    static constexpr int maxConnections = 4;
    static constexpr int defaultSignInTimeoutMs = 5 * 60 * 1000;
    static constexpr int defaultIdleConnectionMs = 10 * 1000;
    // How long a sign-in waits for the browser, and a connection for its request; returns the
    // previous values. Tests set short ones.
    static std::pair<int, int> setTimeouts(int signInMs, int idleConnectionMs);

    explicit JiraSignIn(QObject *parent = nullptr);
    ~JiraSignIn() override;

    // Listens on the redirect address and opens the authorisation page. False, with `error()`
    // set, when that cannot be done. Where no browser opens, the sign-in still waits for the
    // user to open pageUrl() by hand (browserOpened() is false).
    bool start();
    // Stops listening; no signal follows.
    void cancel();
    bool isRunning() const { return m_server.isListening(); }
    bool browserOpened() const { return m_browserOpened; }
    QString error() const { return m_error; }
    QString state() const { return m_state; }
    QUrl pageUrl() const { return m_pageUrl; }
    // Connections open now.
    int connectionCount() const;

signals:
    // The code of the redirect; the loopback address is closed by then.
    void codeReceived(const QString &code);
    // Jira answered without a code (the user declined, for one); the loopback address is closed.
    void declined(const QString &reason);
    // No answer came in time; the loopback address is closed.
    void timedOut();

private:
    void readFrom(QTcpSocket *socket);
    static void reply(QTcpSocket *socket, int status, const QString &text);

    void accept();

    QTcpServer m_server;
    QTimer *m_timeout = nullptr;
    std::vector<QPointer<QTcpSocket>> m_sockets;
    QUrl m_redirect;
    QString m_state;
    QUrl m_pageUrl;
    QString m_error;
    bool m_browserOpened = false;
};

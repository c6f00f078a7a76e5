/*
 * Runs one OAuth sign-in at a time: start() checks the settings, listens on the loopback redirect
 * address, makes a fresh state and opens the authorisation page. Connections from the browser go
 * through accept() to readFrom(), which collects the request, matches it against m_redirect and
 * m_state and answers with a small page. A code, a refusal by Jira or the timeout ends the
 * sign-in: cancel() closes the listener first, and only then does the signal go out. The listening
 * server doubles as the running flag, so no separate one has to be kept in step.
 */
#include "engine/jira/JiraSignIn.h"

#include "engine/jira/JiraCloudClient.h"
#include "engine/jira/JiraEncoding.h"
#include "platform/UserDefaults.h"

#include <QDesktopServices>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>

namespace {

JiraSignIn::BrowserOpener &browserOpener()
{
    // Empty until setBrowserOpener() fills it, and start() then uses QDesktopServices. As a static
    // inside the function it is built on first use, whatever the order of other statics.
    static JiraSignIn::BrowserOpener opener;
    return opener;
}

// A request line and headers larger than this are not a browser's redirect.
constexpr qsizetype maximumRequestSize = 16 * 1024;

// Shared by all instances. start() reads this value and accept() the next one, so a change does
// not touch timers that already run.
int g_signInTimeoutMs = JiraSignIn::defaultSignInTimeoutMs;
int g_idleConnectionMs = JiraSignIn::defaultIdleConnectionMs;

// The authorisation page is where the user types the Atlassian password: https only (plain
// http reaches this machine alone).
bool isSecurePage(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty()
            && (url.scheme() == QLatin1String("https")
                || (url.scheme() == QLatin1String("http") && JiraEncoding::isLoopback(url)));
}

} // namespace

QString JiraSignIn::redirectAddress()
{
    const auto stored
            = platform::UserDefaults::standard().stringForKey(JiraCloudClient::redirectUriKey);
    // A setting of blanks alone counts as unset.
    return stored && !stored->trimmed().isEmpty() ? stored->trimmed() : defaultRedirect;
}

QString JiraSignIn::redirectProblem(const QString &redirect)
{
    const QUrl url(redirect, QUrl::StrictMode);
    // QUrl::port() is -1 where no port is written, so such an address is refused. The host is
    // compared as text, so "localhost" fails too: start() binds the IPv4 loopback address. A path
    // is required because codeFromRedirect() compares it.
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host() != QLatin1String("127.0.0.1")
        || url.port() <= 0 || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()
        || url.path().isEmpty())
        return tr("The redirect address must look like http://127.0.0.1:PORT/callback.");
    return {};
}

QUrl JiraSignIn::authorizationUrl(const QString &authorizationServer, const QString &apiGateway,
                                  const QString &clientId, const QString &redirect,
                                  const QString &state)
{
    QUrl url(authorizationServer);
    QString path = url.path();
    // Trailing slashes go first so that none is doubled: "/oauth/" gives "/oauth/authorize", and
    // "/" or an empty path gives "/authorize".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QLatin1String("/authorize"));
    QUrlQuery query;
    query.setQueryItems({
            {QStringLiteral("audience"), QUrl(apiGateway).host()},
            {QStringLiteral("client_id"), clientId},
            {QStringLiteral("scope"), scope},
            {QStringLiteral("redirect_uri"), redirect},
            {QStringLiteral("state"), state},
            {QStringLiteral("response_type"), QStringLiteral("code")},
            {QStringLiteral("prompt"), QStringLiteral("consent")},
    });
    // Every value encoded whole (an "&" or "=" of a value must not end it); ":" and "/" may
    // stay as they are in a query.
    QStringList items;
    // A value "a&b" becomes "a%26b", and the blanks between scopes become "%20", while
    // "read:jira-work" keeps its colon.
    for (const auto &[name, value] : query.queryItems()) {
        items << name + QLatin1Char('=')
                        + QString::fromLatin1(QUrl::toPercentEncoding(value, ":/"));
    }
    url.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

std::optional<QString> JiraSignIn::codeFromRedirect(const QByteArray &requestTarget,
                                                    const QUrl &redirect, const QString &state)
{
    // Only an origin-form target ("/path?query"): an absolute address in the request line could
    // name another host.
    if (!requestTarget.startsWith('/') || state.isEmpty())
        return std::nullopt;
    const qsizetype mark = requestTarget.indexOf('?');
    const QByteArray path = mark < 0 ? requestTarget : requestTarget.left(mark);
    // For "/callback?code=abc&state=xyz" the mark is at 9, the path is "/callback" and the query
    // is what follows. The path is decoded before the comparison because QUrl::path() is decoded
    // as well. Without a "?" there can be no code.
    if (QUrl::fromPercentEncoding(path) != redirect.path() || mark < 0)
        return std::nullopt;
    const QUrlQuery query(QString::fromUtf8(requestTarget.mid(mark + 1)));
    std::optional<QString> code;
    std::optional<QString> sentState;
    // The first item of each name counts, even an empty one: "code=&code=abc" yields no code.
    for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (name == QLatin1String("code") && !code)
            code = value;
        else if (name == QLatin1String("state") && !sentState)
            sentState = value;
    }
    // The state ties the request to the sign-in this object started: without the check, any page
    // open in the browser could send a code of its own to the loopback address.
    if (!sentState || *sentState != state || !code || code->isEmpty())
        return std::nullopt;
    return code;
}

QString JiraSignIn::makeState()
{
    static constexpr char alphabet[]
            = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    QString state;
    // The system generator is the cryptographically secure one, which matters because the state
    // must not be guessable. 32 characters out of 64 carry 32 x 6 = 192 bits.
    auto *random = QRandomGenerator::system();
    for (int i = 0; i < 32; ++i)
        state += QLatin1Char(alphabet[random->bounded(64)]);
    return state;
}

JiraSignIn::BrowserOpener JiraSignIn::setBrowserOpener(BrowserOpener opener)
{
    // Returns the previous opener so that a caller can put it back; an empty one restores the
    // desktop's browser.
    return std::exchange(browserOpener(), std::move(opener));
}

std::pair<int, int> JiraSignIn::setTimeouts(int signInMs, int idleConnectionMs)
{
    return {std::exchange(g_signInTimeoutMs, signInMs),
            std::exchange(g_idleConnectionMs, idleConnectionMs)};
}

JiraSignIn::JiraSignIn(QObject *parent) : QObject(parent), m_timeout(new QTimer(this))
{
    m_timeout->setSingleShot(true);
    connect(m_timeout, &QTimer::timeout, this, [this] {
        if (!isRunning())
            return;
        // Closing before the signal lets a slot see isRunning() as false and call start() again at
        // once.
        cancel();
        emit timedOut();
    });
    connect(&m_server, &QTcpServer::newConnection, this, &JiraSignIn::accept);
}

JiraSignIn::~JiraSignIn()
{
    cancel();
}

int JiraSignIn::connectionCount() const
{
    // A QPointer turns null when its socket is deleted, and a socket that is closing after its
    // reply is no longer counted.
    return int(std::count_if(
            m_sockets.begin(), m_sockets.end(), [](const QPointer<QTcpSocket> &socket) {
                return socket && socket->state() == QAbstractSocket::ConnectedState;
            }));
}

void JiraSignIn::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Closed connections leave the list before the limit is checked; otherwise four finished
        // requests would block a fifth. Sockets still writing a reply leave it too and finish by
        // themselves.
        std::erase_if(m_sockets, [](const QPointer<QTcpSocket> &open) {
            return !open || open->state() != QAbstractSocket::ConnectedState;
        });
        if (int(m_sockets.size()) >= maxConnections) {
            // A browser needs one or two; more are not the sign-in.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_sockets.emplace_back(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // One that sends no whole request in time is dropped.
        auto *idle = new QTimer(socket);
        // Runs once from the moment of connection and is not restarted by incoming data, so a
        // request that trickles in cannot hold its place for long. The timer is a child of the
        // socket and goes with it.
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        idle->start(g_idleConnectionMs);
    }
}

bool JiraSignIn::start()
{
    // A second start() replaces the sign-in under way. The settings are checked before listening,
    // so a refused start leaves nothing open.
    cancel();
    m_error.clear();
    const QString redirect = redirectAddress();
    if (const QString problem = redirectProblem(redirect); !problem.isEmpty()) {
        m_error = problem;
        return false;
    }
    auto &defaults = platform::UserDefaults::standard();
    const QString clientId
            = defaults.stringForKey(JiraCloudClient::clientIdKey).value_or(QString()).trimmed();
    if (clientId.isEmpty()) {
        m_error = tr("Enter the client ID of your Jira Cloud OAuth app first.");
        return false;
    }
    const QUrl authorizationServer(defaults.stringForKey(JiraCloudClient::authorizationServerKey)
                                           .value_or(JiraCloudClient::defaultAuthorizationServer)
                                           .trimmed(),
                                   QUrl::StrictMode);
    if (!isSecurePage(authorizationServer)) {
        m_error = tr("The Jira Cloud sign-in page must be an https address.");
        return false;
    }
    m_redirect = QUrl(redirect);
    // Bound to the loopback interface only, so other machines cannot reach it. It must listen
    // before the browser opens, since Jira may redirect at once when the user is already signed
    // in.
    if (!m_server.listen(QHostAddress::LocalHost, quint16(m_redirect.port()))) {
        m_error = tr("Tikora cannot receive the sign-in at %1: %2")
                          .arg(redirect, m_server.errorString());
        return false;
    }
    // The token request names the same redirect address.
    defaults.setValue(JiraCloudClient::redirectUriKey, redirect);
    m_state = makeState();
    m_pageUrl = authorizationUrl(
            defaults.stringForKey(JiraCloudClient::authorizationServerKey)
                    .value_or(JiraCloudClient::defaultAuthorizationServer),
            defaults.stringForKey(JiraCloudClient::apiGatewayKey)
                    .value_or(JiraCloudClient::defaultApiGateway),
            clientId, redirect, m_state);
    m_timeout->start(g_signInTimeoutMs);
    // Without a browser the user can still open the page by hand: the listener waits.
    m_browserOpened
            = browserOpener() ? browserOpener()(m_pageUrl) : QDesktopServices::openUrl(m_pageUrl);
    return true;
}

void JiraSignIn::cancel()
{
    m_timeout->stop();
    m_server.close();
    // The list is emptied before the loop because abort() emits signals while it runs. Calling
    // this with no sign-in under way does no harm.
    for (const QPointer<QTcpSocket> &socket : std::exchange(m_sockets, {})) {
        // A reply being written goes out first.
        if (socket && socket->bytesToWrite() == 0) {
            socket->abort();
            socket->deleteLater();
        }
    }
}

void JiraSignIn::readFrom(QTcpSocket *socket)
{
    // TCP may deliver one request in several pieces, so what came so far is kept as a property of
    // the socket until the blank line that ends the headers arrives.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    // Checked before the end of the headers is looked for, so a complete request of more than
    // 16384 bytes is dropped as well, without a reply.
    if (buffer.size() > maximumRequestSize) {
        socket->abort();
        return;
    }
    if (!buffer.contains("\r\n\r\n")) {
        socket->setProperty("buffer", buffer);
        return;
    }
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    // A valid line has three parts, such as "GET /callback?code=abc&state=xyz HTTP/1.1". The
    // listener is closed once a sign-in has ended, so a request that was still under way cannot
    // deliver a second code.
    if (requestLine.size() != 3 || requestLine[0] != "GET" || !m_server.isListening()) {
        reply(socket, 400, tr("This is not the Jira sign-in that Tikora is waiting for."));
        return;
    }
    const QByteArray &target = requestLine[1];
    if (const auto code = codeFromRedirect(target, m_redirect, m_state)) {
        // The order matters: reply() queues the page, so cancel() finds bytes to write and spares
        // this socket. The other way round the browser would show a broken connection.
        reply(socket, 200, tr("You are signed in to Jira Cloud. You can close this page and go "
                              "back to Tikora."));
        cancel();
        emit codeReceived(*code);
        return;
    }
    // Jira's own answer without a code (right path and state, an "error" item): the sign-in ends.
    const qsizetype mark = target.indexOf('?');
    if (mark > 0 && QUrl::fromPercentEncoding(target.left(mark)) == m_redirect.path()) {
        const QUrlQuery query(QString::fromUtf8(target.mid(mark + 1)));
        // The state is required here too, so that a stray request with an "error" item cannot end
        // the sign-in.
        if (query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) == m_state
            && query.hasQueryItem(QStringLiteral("error"))) {
            const QString reason
                    = query.queryItemValue(QStringLiteral("error_description"), QUrl::FullyDecoded);
            reply(socket, 200, tr("Jira Cloud did not grant access. You can close this page."));
            cancel();
            // The description is optional in OAuth, the error code is not: "error=access_denied"
            // alone reports "access_denied".
            emit declined(reason.isEmpty() ? query.queryItemValue(QStringLiteral("error"),
                                                                  QUrl::FullyDecoded)
                                           : reason);
            return;
        }
    }
    // Anything else, such as a browser asking for "/favicon.ico", is answered while the sign-in
    // goes on waiting.
    reply(socket, 400, tr("This is not the Jira sign-in that Tikora is waiting for."));
}

void JiraSignIn::reply(QTcpSocket *socket, int status, const QString &text)
{
    // Escaped because translated text may hold "<" or "&". The body is turned into UTF-8 before
    // its length is taken, as Content-Length counts bytes: "é" is two.
    const QByteArray body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Tikora</title>"
                            "</head><body><p>"
            + text.toHtmlEscaped().toUtf8() + "</p></body></html>";
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status)
            + (status == 200 ? " OK" : " Bad Request") + "\r\n";
    head += "Content-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n";
    head += "Connection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    socket->write(head + body);
    // Closes only after the queued bytes are written; abort() would discard them.
    socket->disconnectFromHost();
}

#include "engine/jira/NetworkOperation.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

NetworkLimits &currentLimits()
{
    static NetworkLimits limits;
    return limits;
}

QString trNetwork(const char *text)
{
    return QCoreApplication::translate("NetworkOperation", text);
}

// What went wrong below HTTP, in words that name the cause.
QString transportErrorText(const QNetworkReply &reply)
{
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
        return trNetwork("The server refused the connection.");
    case QNetworkReply::HostNotFoundError:
        return trNetwork("The server's name could not be found.");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return trNetwork("The request timed out: the server did not answer in time.");
    case QNetworkReply::RemoteHostClosedError:
        return trNetwork("The server closed the connection before its reply was complete.");
    case QNetworkReply::SslHandshakeFailedError:
        return trNetwork("No secure (TLS) connection could be made to the server: %1")
                .arg(reply.errorString());
    default:
        return trNetwork("The connection to the server failed: %1").arg(reply.errorString());
    }
}

// Errors of the transfer itself, as opposed to an HTTP status the server chose to answer.
bool isTransportError(QNetworkReply::NetworkError error)
{
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
            || error == QNetworkReply::ProtocolFailure
            || error == QNetworkReply::UnknownNetworkError;
}

// Whether the body fell short of the length the server announced for it. Qt's transfer may end
// such a reply as complete: when it sees the closed connection only after it has stopped waiting
// for the rest, it takes the close for the end of the body. A decompressed body is not measured
// by the announced length, nor a chunked one (its chunks end it, whatever length a server or a
// proxy sent beside them, and Qt reads it so), nor does a reply that carries no body have one.
bool bodyFellShort(const QNetworkReply &reply, const QByteArray &method, qsizetype received)
{
    const QVariant announced = reply.header(QNetworkRequest::ContentLengthHeader);
    if (!announced.isValid() || reply.hasRawHeader("Transfer-Encoding"))
        return false;
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity")
        return false;
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status == 204 || status == 304 || method == "HEAD")
        return false;
    return received < announced.toLongLong();
}

} // namespace

NetworkLimits NetworkOperation::setLimits(NetworkLimits limits)
{
    return std::exchange(currentLimits(), limits);
}

NetworkLimits NetworkOperation::limits()
{
    return currentLimits();
}

NetworkOperation::NetworkOperation(QNetworkAccessManager *network, NetworkRequest request,
                                   Handler handler)
    : m_network(network), m_request(std::move(request)), m_handler(std::move(handler)),
      m_limits(currentLimits())
{ }

NetworkOperation::~NetworkOperation()
{
    if (QNetworkReply *reply = m_reply) {
        reply->disconnect();
        reply->abort();
        reply->deleteLater();
    }
}

void NetworkOperation::main()
{
    if (!m_network) {
        NetworkReply reply;
        reply.transportError = trNetwork("The connection is closed.");
        if (auto handler = std::move(m_handler)) {
            m_handler = nullptr;
            handler(reply);
        }
        finish();
        return;
    }
    QNetworkRequest request(m_request.url);
    request.setTransferTimeout(m_request.timeoutMs);
    // Credentials ride on every request: a redirect must not carry them to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    for (const auto &[name, value] : m_request.headers)
        request.setRawHeader(name, value);
    if (m_request.body)
        m_reply = m_network->sendCustomRequest(request, m_request.method, *m_request.body);
    else
        m_reply = m_network->sendCustomRequest(request, m_request.method);
    QObject::connect(m_reply, &QNetworkReply::finished, m_reply, [this] { replyFinished(); });
    // The body is taken as it comes, so that no more than the limit is ever held.
    QObject::connect(m_reply, &QNetworkReply::readyRead, m_reply, [this] {
        if (m_reply)
            readBody(*m_reply);
    });
    QObject::connect(m_reply, &QNetworkReply::metaDataChanged, m_reply, [this] {
        const QVariant length
                = m_reply ? m_reply->header(QNetworkRequest::ContentLengthHeader) : QVariant();
        if (length.isValid() && length.toLongLong() > m_limits.maxBodyBytes)
            refuse(trNetwork("The server's reply is larger than %1 MB; Tikora does not read it.")
                           .arg(double(m_limits.maxBodyBytes) / (1024 * 1024), 0, 'f', 1));
    });
    m_totalTimer = std::make_unique<QTimer>();
    m_totalTimer->setSingleShot(true);
    QObject::connect(m_totalTimer.get(), &QTimer::timeout, m_reply, [this] {
        const int seconds = std::max(1, m_limits.totalTimeoutMs / 1000);
        refuse(seconds == 1 ? QCoreApplication::translate(
                       "NetworkOperation", "The server did not finish its reply within 1 second.")
                            : QCoreApplication::translate("NetworkOperation",
                                                          "The server did not finish its reply "
                                                          "within %1 seconds.")
                                      .arg(seconds));
    });
    m_totalTimer->start(m_limits.totalTimeoutMs);
}

void NetworkOperation::readBody(QNetworkReply &networkReply)
{
    if (m_refusal)
        return;
    const qint64 room = m_limits.maxBodyBytes - m_body.size();
    m_body += networkReply.read(std::max<qint64>(0, room) + 1);
    if (m_body.size() > m_limits.maxBodyBytes) {
        m_body.clear();
        refuse(trNetwork("The server's reply is larger than %1 MB; Tikora does not read it.")
                       .arg(double(m_limits.maxBodyBytes) / (1024 * 1024), 0, 'f', 1));
    }
}

void NetworkOperation::refuse(const QString &why)
{
    if (m_refusal)
        return;
    m_refusal = why;
    m_body.clear();
    // Ends the transfer on the next turn (never inside the reply's own signal, which abort()
    // would re-enter); finished() follows and hands the refusal over.
    if (QNetworkReply *reply = m_reply)
        QTimer::singleShot(0, reply, [reply] { reply->abort(); });
}

void NetworkOperation::replyFinished()
{
    QNetworkReply *networkReply = m_reply;
    m_reply = nullptr;
    if (!networkReply)
        return;
    networkReply->deleteLater();
    m_totalTimer.reset();

    NetworkReply reply;
    const QVariant status = networkReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    reply.statusCode = status.isValid() ? status.toInt() : 0;
    if (!m_refusal && networkReply->isOpen())
        readBody(*networkReply);
    if (m_refusal) {
        reply.transportError = m_refusal;
    } else {
        const bool cutShort = bodyFellShort(*networkReply, m_request.method, m_body.size());
        if (!m_body.isEmpty())
            reply.body = std::move(m_body);
        // An HTTP error status is a reply, not a transport failure: the client judges it. A
        // transfer that broke after the status line is one, whatever the status said.
        const auto error = networkReply->error();
        if (error != QNetworkReply::NoError && (reply.statusCode == 0 || isTransportError(error)))
            reply.transportError = transportErrorText(*networkReply);
        else if (cutShort)
            reply.transportError = trNetwork(
                    "The server closed the connection before its reply was complete.");
    }
    m_body.clear();
    if (auto handler = std::move(m_handler)) {
        m_handler = nullptr;
        handler(reply);
    }
    finish();
}

/*
 * Runs one HTTP request as an operation: the start builds and sends it, and the finished signal of
 * the Qt reply leads to the handler and then to the end of the operation. When the network manager
 * is gone, the handler gets an error at once, within the start itself. Both paths empty the stored
 * handler before calling it, so it runs at most once.
 */
#include "integrations/NetworkOperation.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

NetworkOperation::NetworkOperation(QNetworkAccessManager *network, NetworkRequest request,
                                   Handler handler)
    : m_network(network), m_request(std::move(request)), m_handler(std::move(handler))
{ }

NetworkOperation::~NetworkOperation()
{
    // abort() emits finished synchronously; disconnecting first keeps replyFinished() from running
    // on an object that is being destroyed.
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
        reply.transportError
                = QCoreApplication::translate("NetworkOperation", "The connection is closed.");
        // A moved-from std::function is left in an unspecified state, so it is cleared explicitly;
        // hasHandler() then answers false while the handler runs.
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
}

void NetworkOperation::replyFinished()
{
    QNetworkReply *networkReply = m_reply;
    m_reply = nullptr;
    if (!networkReply)
        return;
    // This runs inside the reply's own signal, so the deletion waits for the event loop and the
    // reply stays readable below.
    networkReply->deleteLater();

    NetworkReply reply;
    const QVariant status = networkReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    reply.statusCode = status.isValid() ? status.toInt() : 0;
    const QByteArray body = networkReply->isOpen() ? networkReply->readAll() : QByteArray();
    if (!body.isEmpty())
        reply.body = body;
    // An HTTP error status is a reply, not a transport failure: the client judges it.
    if (networkReply->error() != QNetworkReply::NoError && reply.statusCode == 0) {
        const auto error = networkReply->error();
        // Qt reports an expired transfer timeout as OperationCanceledError, so both codes give the
        // time-out text.
        if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
            reply.transportError
                    = QCoreApplication::translate("NetworkOperation", "The request timed out.");
        else
            reply.transportError = networkReply->errorString();
    }
    if (auto handler = std::move(m_handler)) {
        m_handler = nullptr;
        handler(reply);
    }
    finish();
}

#pragma once

#include "integrations/AsynchronousOperation.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// One HTTP request as a client builds it.
struct NetworkRequest
{
    static constexpr int defaultTimeoutMs = 60 * 1000;

    QUrl url;
    QByteArray method = "GET";
    QList<QPair<QByteArray, QByteArray>> headers;
    std::optional<QByteArray> body;
    // The time the transfer may stand still before it is given up.
    int timeoutMs = defaultTimeoutMs;
};

// What came back for a request, as the transport reported it; nothing is interpreted here.
struct NetworkReply
{
    // The body; none when the reply had no bytes.
    std::optional<QByteArray> body;
    // The HTTP status, 0 when there was no HTTP reply.
    int statusCode = 0;
    // Set when the request failed below HTTP (no connection, a time-out, a broken transfer).
    std::optional<QString> transportError;
};

// Sends one request through a QNetworkAccessManager and hands the reply to its handler, once,
// on the main thread; then finishes. Cancelling it while it runs does not stop the request: the
// reply is still handed over.
class NetworkOperation : public AsynchronousOperation
{
public:
    using Handler = std::function<void(const NetworkReply &)>;

    NetworkOperation(QNetworkAccessManager *network, NetworkRequest request, Handler handler);
    ~NetworkOperation() override;

    const NetworkRequest &request() const { return m_request; }
    bool hasHandler() const { return bool(m_handler); }

protected:
    void main() override;

private:
    void replyFinished();

    QPointer<QNetworkAccessManager> m_network;
    NetworkRequest m_request;
    Handler m_handler;
    QPointer<QNetworkReply> m_reply;
};

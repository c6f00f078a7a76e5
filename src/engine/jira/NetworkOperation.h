#pragma once

#include "engine/jira/AsynchronousOperation.h"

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
class QTimer;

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

// What any one reply may take, whatever the server does: the bytes of its body and the time of
// the whole transfer (a server that trickles a byte now and then never stands still long enough
// for the idle time-out).
struct NetworkLimits
{
    static constexpr qint64 defaultMaxBodyBytes = 16 * 1024 * 1024;
    static constexpr int defaultTotalTimeoutMs = 150 * 1000;

    qint64 maxBodyBytes = defaultMaxBodyBytes;
    int totalTimeoutMs = defaultTotalTimeoutMs;
};

// What came back for a request, as the transport reported it; nothing is interpreted here.
struct NetworkReply
{
    // The body; none when the reply had no bytes.
    std::optional<QByteArray> body;
    // The HTTP status, 0 when there was no HTTP reply.
    int statusCode = 0;
    // Set when the request failed below HTTP (no connection, a time-out, a broken transfer, a
    // reply over the limits); also after a status line, when the body was cut off.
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

    // The limits every operation started from now on keeps to; returns the previous ones. Tests
    // set small ones.
    static NetworkLimits setLimits(NetworkLimits limits);
    static NetworkLimits limits();

protected:
    void main() override;

private:
    void replyFinished();
    void readBody(QNetworkReply &networkReply);
    void refuse(const QString &why);

    QPointer<QNetworkAccessManager> m_network;
    NetworkRequest m_request;
    Handler m_handler;
    QPointer<QNetworkReply> m_reply;
    NetworkLimits m_limits;
    QByteArray m_body;
    std::optional<QString> m_refusal;
    std::unique_ptr<QTimer> m_totalTimer;
};

#include "JiraStandIn.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QUrlQuery>

namespace tikora::test {

QString RecordedRequest::queryValue(const QByteArray &name) const
{
    const QUrlQuery parsed(QString::fromLatin1(query()));
    return parsed.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
}

QJsonObject RecordedRequest::json() const
{
    return QJsonDocument::fromJson(body).object();
}

JiraStandIn::JiraStandIn()
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            m_buffers[socket];
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_buffers.erase(socket);
                socket->deleteLater();
            });
        }
    });
}

JiraStandIn::~JiraStandIn()
{
    for (auto &[socket, buffer] : m_buffers) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

QString JiraStandIn::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void JiraStandIn::route(const QByteArray &method, const QByteArray &path,
                        std::vector<StandInReply> replies)
{
    m_routes[method + ' ' + path] = std::deque<StandInReply>(replies.begin(), replies.end());
}

std::vector<RecordedRequest> JiraStandIn::requestsTo(const QByteArray &path) const
{
    std::vector<RecordedRequest> found;
    for (const auto &request : m_requests) {
        if (request.path() == path)
            found.push_back(request);
    }
    return found;
}

void JiraStandIn::readFrom(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        RecordedRequest request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        m_requests.push_back(request);
        if (m_arrival)
            m_arrival(request);
        answer(socket, request);
        if (!m_buffers.contains(socket))
            return;
    }
}

void JiraStandIn::answer(QTcpSocket *socket, const RecordedRequest &request)
{
    StandInReply reply = StandInReply::json(404, R"({"errorMessages":["No such route"]})");
    const auto it = m_routes.find(request.method + ' ' + request.path());
    if (it != m_routes.end() && !it->second.empty()) {
        reply = it->second.front();
        if (it->second.size() > 1)
            it->second.pop_front();
    }
    if (reply.kind == StandInReply::Hang)
        return;
    if (reply.kind == StandInReply::Drop) {
        m_buffers.erase(socket);
        socket->abort();
        socket->deleteLater();
        return;
    }
    QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
    response += "Content-Type: application/json\r\n";
    response += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    response += "Connection: keep-alive\r\n\r\n";
    response += reply.body;
    socket->write(response);
}

} // namespace tikora::test

/*
 * Serves canned HTTP replies on a loopback port and records the requests it gets, so that tests
 * can drive a real client against it. Bytes from each socket collect in a buffer of their own
 * until a request is complete; the request is then recorded, announced to the arrival hook and
 * answered from the queue for its method and path. A socket's entry in the buffer map also marks
 * it as still being served, so code that gives up a socket removes the entry first. Besides plain
 * replies it can stay silent, drop or cut the connection, or send a body without end.
 */
#include "JiraStandIn.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace tikora::test {

QString RecordedRequest::queryValue(const QByteArray &name) const
{
    // Of a repeated item the first value is returned, and a missing item gives an empty string.
    // Decoding is percent-decoding only: a plus sign stays a plus sign.
    const QUrlQuery parsed(QString::fromLatin1(query()));
    return parsed.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
}

QJsonObject RecordedRequest::json() const
{
    // A body that is not a JSON object gives an empty object, not an error.
    return QJsonDocument::fromJson(body).object();
}

JiraStandIn::JiraStandIn()
{
    // Port 0 lets the system pick a free port, which baseUrl() then reports, so several instances
    // can run side by side.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, hence the loop.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // Indexing creates the empty buffer, and with it the mark that the socket is being
            // served.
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
        // Must come before abort(), which emits disconnected at once: the handler would erase the
        // entry from the map this loop is walking.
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
    // Replaces whatever was queued for the same method and path.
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
    // One read may hold part of a request or several requests, so the loop goes on until what is
    // left is incomplete; that remainder waits for the next read.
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
            // Names are stored in lower case so that the lookup of content-length works however
            // the client spells it. Lines without a name before the colon are skipped.
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        // The 4 is the blank line's CR LF CR LF. With headers ending at 100 and a length of 20,
        // nothing happens until 124 bytes are there.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        m_requests.push_back(request);
        if (m_arrival)
            m_arrival(request);
        answer(socket, request);
        // answer() may have erased the entry, which leaves the buffer reference dangling, so this
        // check has to come before the next pass.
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
        // The last reply stays in the queue and repeats: a route given 401 and then 200 answers
        // 401 once and 200 from then on.
        if (it->second.size() > 1)
            it->second.pop_front();
    }
    // The connection stays open with nothing written, so the client is left waiting.
    if (reply.kind == StandInReply::Hang)
        return;
    if (reply.kind == StandInReply::Drop) {
        m_buffers.erase(socket);
        socket->abort();
        socket->deleteLater();
        return;
    }
    QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
    response += "Content-Type: " + reply.contentType + "\r\n";
    if (reply.kind == StandInReply::Endless || reply.kind == StandInReply::Trickle) {
        // No length: the body ends when the connection does, which it never does by itself.
        response += "Connection: close\r\n\r\n";
        socket->write(response);
        stream(socket, reply.kind);
        return;
    }
    response += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    response += "Connection: keep-alive\r\n\r\n";
    if (reply.kind == StandInReply::CutAfterStatus) {
        // The header promises the full length but only half the body follows, 5 bytes of 10 for
        // instance, so the client sees the connection close too early.
        socket->write(response + reply.body.left(reply.body.size() / 2));
        socket->flush();
        m_buffers.erase(socket);
        socket->disconnectFromHost();
        return;
    }
    response += reply.body;
    socket->write(response);
}

void JiraStandIn::stream(QTcpSocket *socket, StandInReply::Kind kind)
{
    QPointer<QTcpSocket> guarded(socket);
    if (kind == StandInReply::Endless) {
        // Refilled whenever the client has taken what was written, up to 256 MB.
        const QByteArray chunk(64 * 1024, 'x');
        auto sent = std::make_shared<qint64>(0);
        auto refill = [guarded, chunk, sent] {
            QTcpSocket *open = guarded.data();
            // The next chunk waits until the previous one has left the socket's buffer, which
            // keeps memory use at about one 64 KB chunk however slowly the client reads.
            if (!open || *sent >= 256LL * 1024 * 1024 || open->bytesToWrite() > 0)
                return;
            open->write(chunk);
            *sent += chunk.size();
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, refill);
        refill();
        return;
    }
    // The timer is a child of the socket and goes away with it. One byte every 50 ms, 2000 at
    // most, keeps the body trickling for about 100 seconds; after that the connection stays open
    // in silence.
    auto *timer = new QTimer(socket);
    auto count = std::make_shared<int>(0);
    connect(timer, &QTimer::timeout, socket, [guarded, timer, count] {
        QTcpSocket *open = guarded.data();
        if (!open || ++*count > 2000) {
            timer->stop();
            return;
        }
        open->write("x");
    });
    timer->start(50);
}

} // namespace tikora::test

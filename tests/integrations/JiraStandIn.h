#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <deque>
#include <functional>
#include <map>
#include <vector>

class QTcpSocket;

namespace tikora::test {

// One request as the stand-in received it.
struct RecordedRequest
{
    QByteArray method;
    QByteArray target;                    // the path and the query as sent, still encoded
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray path() const
    {
        return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
    }
    QByteArray query() const
    {
        return target.indexOf('?') < 0 ? QByteArray() : target.mid(target.indexOf('?') + 1);
    }
    // One query value, percent-decoded.
    QString queryValue(const QByteArray &name) const;
    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    QJsonObject json() const;
};

// What the stand-in answers: a status and a body, or a dropped connection, or nothing at all;
// or a hostile or broken transfer: a body without end (sent as fast as the client reads it,
// at most 256 MB), a byte every 50 ms (at most 2,000), or the status line and the first bytes of
// `body` with the connection cut before the rest.
struct StandInReply
{
    int status = 200;
    QByteArray body;
    enum Kind { Answer, Drop, Hang, Endless, Trickle, CutAfterStatus } kind = Answer;
    QByteArray contentType = "application/json";

    static StandInReply json(int status, const QByteArray &body) { return {status, body, Answer}; }
    static StandInReply html(int status, const QByteArray &body)
    {
        return {status, body, Answer, "text/html; charset=utf-8"};
    }
    static StandInReply drop() { return {0, {}, Drop}; }
    static StandInReply hang() { return {0, {}, Hang}; }
    static StandInReply endless(int status = 200) { return {status, {}, Endless}; }
    static StandInReply trickle(int status = 200) { return {status, {}, Trickle}; }
    static StandInReply cutAfterStatus(int status, const QByteArray &body)
    {
        return {status, body, CutAfterStatus};
    }
};

// A Jira of the test's own: an HTTP/1.1 server on 127.0.0.1 (never another address) that
// answers each route (method and path) with the replies set for it, in turn, the last one
// repeating, and records every request it receives. Unknown routes get 404.
class JiraStandIn : public QObject
{
    Q_OBJECT
public:
    JiraStandIn();
    ~JiraStandIn() override;

    // "http://127.0.0.1:<port>".
    QString baseUrl() const;

    void route(const QByteArray &method, const QByteArray &path, std::vector<StandInReply> replies);

    const std::vector<RecordedRequest> &requests() const { return m_requests; }
    std::vector<RecordedRequest> requestsTo(const QByteArray &path) const;
    // Called as each request arrives, before it is answered.
    void setArrivalObserver(std::function<void(const RecordedRequest &)> observer)
    {
        m_arrival = std::move(observer);
    }

private:
    void readFrom(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const RecordedRequest &request);
    void stream(QTcpSocket *socket, StandInReply::Kind kind);

    QTcpServer m_server;
    std::map<QTcpSocket *, QByteArray> m_buffers;
    std::map<QByteArray, std::deque<StandInReply>> m_routes;
    std::vector<RecordedRequest> m_requests;
    std::function<void(const RecordedRequest &)> m_arrival;
};

} // namespace tikora::test

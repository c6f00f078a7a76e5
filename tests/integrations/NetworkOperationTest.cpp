// The serial queue of network operations against a loopback server: one request in flight,
// replies handled in order, and the cancel rules.
#include "JiraStandIn.h"

#include "engine/jira/NetworkOperation.h"
#include "engine/jira/OperationQueue.h"
#include "support/PrivateBus.h"
#include "support/ScopedHook.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringList>
#include <QTimer>

#include <cstring>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

using tikora::test::JiraStandIn;
using tikora::test::ScopedHook;
using tikora::test::StandInReply;
using tikora::test::waitFor;

class NetworkOperations : public ::testing::Test
{
protected:
    std::shared_ptr<NetworkOperation> operation(const QByteArray &path,
                                                std::function<void(const NetworkReply &)> handler,
                                                int timeoutMs = NetworkRequest::defaultTimeoutMs)
    {
        NetworkRequest request;
        request.url = QUrl(server.baseUrl() + QString::fromLatin1(path));
        request.timeoutMs = timeoutMs;
        return std::make_shared<NetworkOperation>(&network, request, std::move(handler));
    }

    // An operation whose handler writes "handled <path>" to the log.
    std::shared_ptr<NetworkOperation> logged(const QByteArray &path)
    {
        return operation(path, [this, path](const NetworkReply &) {
            log << QStringLiteral("handled ") + QString::fromLatin1(path);
        });
    }

    void SetUp() override
    {
        for (const char *path : {"/a", "/b", "/c", "/d"})
            server.route("GET", path, {StandInReply::json(200, R"({"ok":true})")});
        server.setArrivalObserver([this](const tikora::test::RecordedRequest &request) {
            log << QStringLiteral("sent ") + QString::fromLatin1(request.path());
        });
    }

    JiraStandIn server;
    QNetworkAccessManager network;
    OperationQueue queue;
    QStringList log;
};

TEST_F(NetworkOperations, RunOneAtATimeAndHandleEachReplyBeforeTheNextRequest)
{
    queue.addOperation(logged("/a"));
    // A handler that queues more work sees it start only after its own operation.
    queue.addOperation(operation("/b", [this](const NetworkReply &reply) {
        log << QStringLiteral("handled /b %1").arg(reply.statusCode);
        queue.addOperation(logged("/d"));
        EXPECT_TRUE(server.requestsTo("/d").empty());
    }));
    queue.addOperation(logged("/c"));
    EXPECT_EQ(queue.operationCount(), 3);
    EXPECT_TRUE(log.isEmpty()) << "nothing starts inside addOperation";

    ASSERT_TRUE(waitFor([&] { return queue.isIdle() && log.size() == 8; }));
    EXPECT_EQ(log,
              QStringList({u"sent /a"_s, u"handled /a"_s, u"sent /b"_s, u"handled /b 200"_s,
                           u"sent /c"_s, u"handled /c"_s, u"sent /d"_s, u"handled /d"_s}));
}

TEST_F(NetworkOperations, CancellingLetsTheRunningRequestAnswerAndDropsTheWaitingOnes)
{
    auto first = logged("/a");
    auto second = logged("/b");
    auto third = logged("/c");
    // Cancelled while the first request is at the server.
    server.setArrivalObserver([&](const tikora::test::RecordedRequest &request) {
        log << QStringLiteral("sent ") + QString::fromLatin1(request.path());
        if (request.path() == "/a") {
            EXPECT_TRUE(first->isExecuting());
            queue.cancelAllOperations();
        }
    });
    queue.addOperation(first);
    queue.addOperation(second);
    queue.addOperation(third);

    ASSERT_TRUE(waitFor([&] { return log.size() == 2 && queue.isIdle(); }));
    EXPECT_TRUE(first->isCancelled());
    EXPECT_EQ(log, QStringList({u"sent /a"_s, u"handled /a"_s}));
    EXPECT_TRUE(second->isFinished());
    EXPECT_TRUE(third->isFinished());

    // The queue goes on with what is added afterwards.
    queue.addOperation(logged("/d"));
    ASSERT_TRUE(waitFor([&] { return queue.isIdle() && log.size() == 4; }));
    EXPECT_EQ(log.mid(2), QStringList({u"sent /d"_s, u"handled /d"_s}));
}

TEST_F(NetworkOperations, CancellingAGroupLeavesEveryOtherOperation)
{
    const quint64 submission = queue.newGroup();
    auto grouped = [&](const QByteArray &path) {
        auto op = logged(path);
        op->setGroup(submission);
        return op;
    };
    queue.addOperation(grouped("/a"));
    queue.addOperation(grouped("/b"));
    queue.addOperation(logged("/c"));
    queue.cancelGroup(submission);
    queue.addOperation(grouped("/d")); // added after: cancelled as well
    ASSERT_TRUE(waitFor([&] { return queue.isIdle(); }));
    EXPECT_EQ(log, QStringList({u"sent /c"_s, u"handled /c"_s}));
}

TEST_F(NetworkOperations, ReportReplies)
{
    // An HTTP error status is a reply to judge, not a transport failure.
    server.route("GET", "/missing", {StandInReply::json(404, R"({"errorMessages":["x"]})")});
    server.route("GET", "/empty", {StandInReply::json(204, "")});
    server.route("GET", "/dropped", {StandInReply::drop()});
    server.route("GET", "/silent", {StandInReply::hang()});
    std::map<QByteArray, NetworkReply> replies;
    for (const QByteArray path : {"/missing", "/empty", "/dropped"})
        queue.addOperation(
                operation(path, [&, path](const NetworkReply &r) { replies[path] = r; }));
    queue.addOperation(operation(
            "/silent", [&](const NetworkReply &r) { replies["/silent"] = r; }, 300));
    ASSERT_TRUE(waitFor([&] { return replies.size() == 4; }));

    EXPECT_EQ(replies["/missing"].statusCode, 404);
    EXPECT_FALSE(replies["/missing"].transportError);
    EXPECT_EQ(replies["/missing"].body.value_or(""), R"({"errorMessages":["x"]})");
    EXPECT_EQ(replies["/empty"].statusCode, 204);
    EXPECT_FALSE(replies["/empty"].body);
    EXPECT_FALSE(replies["/empty"].transportError);
    EXPECT_EQ(replies["/dropped"].statusCode, 0);
    EXPECT_TRUE(replies["/dropped"].transportError);
    EXPECT_EQ(replies["/silent"].statusCode, 0);
    EXPECT_TRUE(replies["/silent"].transportError.value_or(QString()).contains(u"timed out"_s));
}

// A server can send more, or for longer, than any real reply: each reply is held to a size and
// a total time, whatever the idle time-out sees, and a transfer cut after its status line is a
// transport failure even though the status said 2xx.
TEST_F(NetworkOperations, BoundRepliesInSizeAndTimeAndReportACutTransfer)
{
    const ScopedHook limits(&NetworkOperation::setLimits, {64 * 1024, 5000});
    server.route("GET", "/endless", {StandInReply::endless()});
    server.route("GET", "/trickle", {StandInReply::trickle()});
    server.route("GET", "/announced", {StandInReply::json(200, QByteArray(100 * 1024, ' '))});
    server.route("GET", "/cut",
                 {StandInReply::cutAfterStatus(201, R"({"id":"10001","self":"x"})")});
    server.route("GET", "/fits", {StandInReply::json(200, QByteArray(60 * 1024, ' ') + "{}")});
    const struct
    {
        QByteArray path;
        int status;
        const char *error; // a part of the transport error; none: no error
    } cases[] = {{"/announced", 200, "larger than"},
                 {"/trickle", 200, "did not finish its reply within 5 seconds."},
                 {"/cut", 201, "closed the connection"},
                 {"/fits", 200, nullptr},
                 // Last: the stand-in serves on this thread, and under a loaded machine its
                 // stream could still be running into the next operation's time.
                 {"/endless", 200, "larger than"}};
    std::map<QByteArray, NetworkReply> replies;
    for (const auto &c : cases)
        queue.addOperation(operation(
                c.path, [&, path = c.path](const NetworkReply &r) { replies[path] = r; }));
    ASSERT_TRUE(waitFor([&] { return replies.size() == std::size(cases); }, 20000));
    for (const auto &c : cases) {
        const NetworkReply &reply = replies[c.path];
        EXPECT_EQ(reply.statusCode, c.status) << c.path.constData();
        if (!c.error) {
            EXPECT_FALSE(reply.transportError) << c.path.constData();
            EXPECT_EQ(reply.body.value_or("").size(), 60 * 1024 + 2);
            continue;
        }
        EXPECT_TRUE(reply.transportError.value_or(QString()).contains(QLatin1String(c.error)))
                << c.path.constData() << ": "
                << reply.transportError.value_or(u"none"_s).toStdString();
        EXPECT_LE(reply.body.value_or("").size(), 64 * 1024) << "never more than the limit";
    }
}

TEST_F(NetworkOperations, FinishIsIdempotentAndACancelledOperationNeverRuns)
{
    int handled = 0;
    auto op = operation("/a", [&](const NetworkReply &) { ++handled; });
    op->cancel();
    op->start();
    EXPECT_TRUE(op->isFinished());
    EXPECT_FALSE(op->isExecuting());
    op->finish();
    EXPECT_TRUE(op->isFinished());
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 0);
    EXPECT_TRUE(server.requests().empty());
}

// A reply as Qt's transfer hands it over when it took a closed connection for the end of the
// body: finished without an error, the bytes that came before the close, and the length the
// server announced in its headers.
class EndedReply : public QNetworkReply
{
public:
    struct Shape
    {
        int status = 200;
        QByteArray body;
        qint64 announced = -1; // none
        QByteArray encoding;
        QByteArray transferEncoding;
    };

    EndedReply(const QNetworkRequest &request, const Shape &shape, QObject *parent)
        : QNetworkReply(parent), m_body(shape.body)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::CustomOperation);
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, shape.status);
        if (shape.announced >= 0)
            setHeader(QNetworkRequest::ContentLengthHeader, shape.announced);
        if (!shape.encoding.isEmpty())
            setRawHeader("Content-Encoding", shape.encoding);
        if (!shape.transferEncoding.isEmpty())
            setRawHeader("Transfer-Encoding", shape.transferEncoding);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        QTimer::singleShot(0, this, [this] {
            emit metaDataChanged();
            emit readyRead();
            setFinished(true);
            emit finished();
        });
    }

    void abort() override { }
    qint64 bytesAvailable() const override { return m_body.size() - m_read; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = std::min(maxSize, qint64(m_body.size()) - m_read);
        std::memcpy(data, m_body.constData() + m_read, size_t(count));
        m_read += count;
        return count;
    }

private:
    QByteArray m_body;
    qint64 m_read = 0;
};

class EndedReplies : public QNetworkAccessManager
{
public:
    EndedReply::Shape shape;

protected:
    QNetworkReply *createRequest(Operation, const QNetworkRequest &request, QIODevice *) override
    {
        return new EndedReply(request, shape, this);
    }
};

// Whether Qt reports a connection closed in the middle of a body as an error or as the body's
// end depends on when its thread sees the close: a body short of its announced length is cut
// either way. Bodies that the announced length does not measure are taken as they come.
TEST(NetworkOperationEnd, ABodyShortOfItsAnnouncedLengthIsACutTransferWhateverQtSaid)
{
    const QByteArray half = R"({"id":"10)";
    const struct
    {
        const char *name;
        QByteArray method;
        EndedReply::Shape shape;
        bool cut;
    } cases[] = {
            {"cut after the status line", "POST", {201, half, 22, {}, {}}, true},
            {"cut before any byte of the body", "GET", {200, {}, 22, {}, {}}, true},
            {"one byte short", "GET", {200, R"({"id":"10001","x":"y")", 22, {}, {}}, true},
            {"whole", "GET", {200, R"({"id":"10001","x":"y"})", 22, {}, {}}, false},
            {"no length announced", "GET", {200, half, -1, {}, {}}, false},
            {"decompressed: the length was the compressed one",
             "GET",
             {200, half, 400, "gzip", {}},
             false},
            {"chunked: the chunks, not a length sent beside them, end the body",
             "GET",
             {200, half, 22, {}, "chunked"},
             false},
            {"no body by its status: no content", "GET", {204, {}, 22, {}, {}}, false},
            {"no body by its status: not modified", "GET", {304, {}, 22, {}, {}}, false},
            {"no body by its method", "HEAD", {200, {}, 22, {}, {}}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EndedReplies network;
        network.shape = c.shape;
        NetworkRequest request;
        request.url = QUrl(u"http://127.0.0.1:9/rest/api/2/issue/10001/worklog"_s);
        request.method = c.method;
        std::optional<NetworkReply> reply;
        OperationQueue queue;
        queue.addOperation(std::make_shared<NetworkOperation>(
                &network, request, [&](const NetworkReply &r) { reply = r; }));
        ASSERT_TRUE(waitFor([&] { return reply.has_value(); }, 20000));
        EXPECT_EQ(reply->statusCode, c.shape.status);
        if (c.cut) {
            EXPECT_EQ(reply->transportError.value_or(QString()).toStdString(),
                      "The server closed the connection before its reply was complete.");
        } else {
            EXPECT_FALSE(reply->transportError) << reply->transportError->toStdString();
            EXPECT_EQ(reply->body.value_or(QByteArray()), c.shape.body);
        }
    }
}

} // namespace

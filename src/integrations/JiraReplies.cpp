/*
 * Turns raw network replies into Jira results. A reply goes through one shared check first: a
 * transport error, a status outside 200 to 299 or a missing body becomes a failed result, while an
 * empty return means the body may be read. The issue list runs that check before decoding, and two
 * small helpers build failures that need no reply.
 */
#include "integrations/JiraReplies.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString trJiraReplies(const char *text)
{
    return QCoreApplication::translate("JiraReplies", text);
}

// Jira's and the authorisation server's error texts: "errorMessages", "error_description",
// "message" or "error".
std::optional<QString> serviceErrorText(const std::optional<QByteArray> &body)
{
    if (!body)
        return std::nullopt;
    // A body that is not JSON, or whose top level is not an object, gives an empty object here, so
    // the lookups below find nothing and the caller falls back to the status text.
    const QJsonObject object = QJsonDocument::fromJson(*body).object();
    const QJsonArray messages = object.value(QLatin1String("errorMessages")).toArray();
    if (!messages.isEmpty() && messages.first().isString())
        return messages.first().toString();
    // The order decides when several keys are present: an "error" of "invalid_grant" beside an
    // "error_description" of "Token expired" gives "Token expired".
    for (const char *key : {"error_description", "message", "error"}) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isString() && !value.toString().isEmpty())
            return value.toString().left(500);
    }
    return std::nullopt;
}

} // namespace

namespace JiraReplies {

std::optional<JiraResult> failure(const NetworkReply &reply)
{
    if (reply.transportError)
        return JiraResult::failed(reply.transportError, reply.statusCode);
    if (reply.statusCode < 200 || reply.statusCode > 299) {
        const QString text = serviceErrorText(reply.body)
                                     .value_or(trJiraReplies("The server answered with HTTP status %1.")
                                                       .arg(reply.statusCode));
        return JiraResult::failed(text, reply.statusCode);
    }
    // issueListResult() dereferences the body after this check, so a 204 without bytes has to end
    // as a failure here.
    if (!reply.body)
        return JiraResult::failed(std::nullopt, reply.statusCode);
    return std::nullopt;
}

JiraResult signInAgain(int status)
{
    return JiraResult::failed(trJiraReplies("Jira no longer accepts the sign-in. Please sign in again."),
                              status);
}

JiraResult invalidAddress()
{
    return JiraResult::failed(trJiraReplies("No valid address can be made for this request."), std::nullopt);
}

bool isJsonObject(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    return error.error == QJsonParseError::NoError && document.isObject();
}

JiraResult issueListResult(const NetworkReply &reply)
{
    if (auto failed = failure(reply))
        return *failed;
    JiraDecodingError error;
    auto list = JiraRecords::decodeIssueList(*reply.body, &error);
    if (!list)
        return JiraResult::failed(error.localizedDescription(), reply.statusCode);
    return JiraResult::succeeded(std::move(list));
}

} // namespace JiraReplies

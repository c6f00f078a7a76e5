/*
 * Judges the replies to Jira requests and turns them into results or callbacks. failure() is the
 * common first step: when it returns nothing, the body is present and may be dereferenced, which
 * the search and work-log paths rely on. Work logs take a longer way, because a reply lost after
 * Jira stored the entry must not lead to a second one. settleWorklog picks out such replies, and
 * worklogCheck builds the handler that looks for the entry in Jira's own list.
 */
#include "engine/jira/JiraReplies.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace {

// The longest text of a server's that an error takes over.
constexpr qsizetype maxServiceTextLength = 300;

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
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return std::nullopt;
    // A document that is not an object gives an empty one here, so the lookups below find nothing.
    const QJsonObject object = document.object();
    const QJsonArray messages = object.value(QLatin1String("errorMessages")).toArray();
    // Only the first message is used. If it is blank or not a string, the single-text keys get
    // their turn.
    if (!messages.isEmpty() && messages.first().isString()
        && !messages.first().toString().trimmed().isEmpty())
        return messages.first().toString().trimmed().left(maxServiceTextLength);
    // The order matters: in OAuth replies "error" is a bare code such as invalid_grant, so the
    // readable texts are tried before it.
    for (const char *key : {"error_description", "message", "error"}) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isString() && !value.toString().trimmed().isEmpty())
            return value.toString().trimmed().left(maxServiceTextLength);
    }
    return std::nullopt;
}

// The words of a body that is not JSON (a proxy's or a server's error page): its markup
// dropped, its white space folded, cut short.
std::optional<QString> plainBodyText(const std::optional<QByteArray> &body)
{
    if (!body)
        return std::nullopt;
    // JSON without a message of its own says nothing a person could read.
    QJsonParseError parseError;
    QJsonDocument::fromJson(*body, &parseError);
    if (parseError.error == QJsonParseError::NoError)
        return std::nullopt;
    // Cut before the patterns run, which bounds their work on a huge page.
    QString text = QString::fromUtf8(body->left(64 * 1024));
    // Matches these elements with their content, up to the closing tag of the same name. It has to
    // run before the tags are stripped, or script and style code would be left as text.
    static const QRegularExpression hidden(
            QStringLiteral("<(script|style|head)\\b.*?</\\1\\s*>"),
            QRegularExpression::CaseInsensitiveOption
                    | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    text.remove(hidden);
    // A space takes the place of each tag, so that words of neighbouring cells or paragraphs do
    // not run together; simplified() folds the extra ones.
    text.replace(tag, QStringLiteral(" "));
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    // Entities are decoded after the tags are gone, or an escaped "<" would be taken for the start
    // of a tag.
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    // Has to come last: "&amp;lt;" then ends as the text "&lt;", and is not decoded a second time
    // to "<".
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    text = text.simplified();
    if (text.isEmpty())
        return std::nullopt;
    if (text.size() > maxServiceTextLength)
        text = text.left(maxServiceTextLength) + QChar(0x2026);
    return text;
}

// A work log's "started" as an instant: the local time and its "+hhmm" offset.
std::optional<qint64> startedInstant(const QString &started)
{
    // 23 characters of date and time with milliseconds, then 5 of offset.
    if (started.size() < 28)
        return std::nullopt;
    const QDateTime parsed
            = QDateTime::fromString(started.left(23), QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (!parsed.isValid())
        return std::nullopt;
    // The clock reading is taken as UTC for the moment, so this machine's time zone and summer
    // time stay out of the sum.
    const QDateTime local(parsed.date(), parsed.time(), Qt::UTC);
    const QString offset = started.mid(23, 5);
    bool okHours = false, okMinutes = false;
    const int hours = offset.mid(1, 2).toInt(&okHours);
    const int minutes = offset.mid(3, 2).toInt(&okMinutes);
    if (!okHours || !okMinutes
        || (offset.at(0) != QLatin1Char('+') && offset.at(0) != QLatin1Char('-')))
        return std::nullopt;
    const qint64 shift = (hours * 60 + minutes) * 60 * 1000LL;
    // An offset ahead of UTC is subtracted: 10:00:00.000+0200 has a shift of 7,200,000 ms and
    // gives 08:00 UTC.
    return local.toMSecsSinceEpoch() - (offset.at(0) == QLatin1Char('+') ? shift : -shift);
}

} // namespace

namespace JiraReplies {

std::optional<JiraResult> failure(const NetworkReply &reply)
{
    // Comes first, so a reply that broke off fails even when its status line said 2xx.
    if (reply.transportError)
        return JiraResult::failed(reply.transportError, reply.statusCode);
    if (reply.statusCode < 200 || reply.statusCode > 299) {
        if (const auto text = serviceErrorText(reply.body))
            return JiraResult::failed(*text, reply.statusCode);
        // The server's text is inserted after the status, so a percent marker in it is not filled
        // in. A 502 page saying Bad Gateway ends in "HTTP status 502: Bad Gateway".
        if (const auto text = plainBodyText(reply.body))
            return JiraResult::failed(trJiraReplies("The server answered with HTTP status %1: %2")
                                              .arg(reply.statusCode)
                                              .arg(*text),
                                      reply.statusCode);
        return JiraResult::failed(
                trJiraReplies("The server answered with HTTP status %1.").arg(reply.statusCode),
                reply.statusCode);
    }
    // Only an absent body fails here; one that is present but has no bytes is left to the decoder.
    if (!reply.body)
        return JiraResult::failed(trJiraReplies("The server's reply was empty."), reply.statusCode);
    return std::nullopt;
}

bool isSignInRefused(const JiraResult &refresh)
{
    // 400 belongs here because OAuth token endpoints answer an expired or revoked refresh token
    // with it. A 503, or a failure without a code, leaves the sign-in standing.
    return !refresh.success && refresh.code
            && (*refresh.code == 400 || *refresh.code == 401 || *refresh.code == 403);
}

std::optional<bool> holdsWorklog(const QByteArray &body, const QString &started, double seconds)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue list = document.object().value(QLatin1String("worklogs"));
    if (!list.isArray())
        return std::nullopt;
    // Without a readable start time nothing can be compared, so the answer is "unknown" and not
    // "no".
    const auto sent = startedInstant(started);
    if (!sent)
        return std::nullopt;
    for (const QJsonValue &entry : list.toArray()) {
        const QJsonObject worklog = entry.toObject();
        // Both sides are compared as instants, so the same moment written with another offset
        // still matches. An entry with no readable start is passed over.
        const auto at = startedInstant(worklog.value(QLatin1String("started")).toString());
        // Jira keeps whole seconds.
        const double spent = worklog.value(QLatin1String("timeSpentSeconds")).toDouble(-10);
        // One second of difference allows for rounding: 89.6 sent rounds to 90 and matches a
        // stored 89, but not 88. A missing duration reads as -10, which is too far from zero or
        // any positive duration to match.
        if (at && *at == *sent && std::abs(std::llround(spent) - std::llround(seconds)) <= 1)
            return true;
    }
    return false;
}

bool isUnconfirmedWorklog(const NetworkReply &reply)
{
    // Without a 2xx status there is no sign that Jira accepted the work log, so this is left to
    // failure().
    if (reply.statusCode < 200 || reply.statusCode > 299)
        return false;
    return reply.transportError || !reply.body || !isJsonObject(*reply.body);
}

void settleWorklog(const NetworkReply &reply, const std::function<void()> &confirm,
                   const std::function<void(const JiraResult &)> &fail,
                   const std::function<void()> &recorded)
{
    // Has to be asked before failure(), which would report a broken 2xx reply as an ordinary
    // failure and invite a second submission. Exactly one of the three callbacks is called.
    if (isUnconfirmedWorklog(reply))
        confirm();
    else if (std::optional<JiraResult> failed = failure(reply))
        fail(*failed);
    else
        recorded();
}

JiraResult signInAgain(int status)
{
    JiraResult result = JiraResult::failed(
            trJiraReplies("Jira no longer accepts the sign-in. Please sign in again."), status);
    result.needsSignIn = true;
    return result;
}

JiraResult invalidAddress()
{
    // No status is given, as no request was sent; isSignInRefused therefore does not take this for
    // a refusal.
    return JiraResult::failed(trJiraReplies("No valid address can be made for this request."),
                              std::nullopt);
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
    // The body is present here because failure() returned nothing.
    auto list = JiraRecords::decodeIssueList(*reply.body, &error);
    if (!list)
        return JiraResult::failed(error.localizedDescription(), reply.statusCode);
    return JiraResult::succeeded(std::move(list));
}

WorklogCheck worklogCheck(const QString &issueId, const QString &started, double seconds,
                          const NetworkReply &broken, std::function<void()> recorded,
                          std::function<void(const JiraResult &)> fail)
{
    const QString cause = broken.transportError.value_or(
            trJiraReplies("The reply to the work log could not be read."));
    const JiraResult unknown = JiraResult::failed(
            trJiraReplies("Jira may have recorded the work log of issue %1, but its reply did "
                          "not come through whole (%2). Check the issue's work log in Jira "
                          "before you submit again.")
                    .arg(issueId, cause),
            broken.statusCode);
    // The handler may run after this call has returned, so it captures copies and takes only the
    // status and cause from the broken reply, not a reference to it.
    const int status = broken.statusCode;
    auto onReply = [started, seconds, cause, status, unknown, recorded = std::move(recorded),
                    fail = std::move(fail)](const NetworkReply &reply) {
        // The test runs first, so the body is dereferenced only when it is there. A failed list
        // request counts as unknown, like an unreadable list.
        const auto held
                = failure(reply) ? std::nullopt : holdsWorklog(*reply.body, started, seconds);
        // Three outcomes: unknown warns the user, found counts as recorded, and not found reports
        // the first failure, after which submitting again makes no duplicate.
        if (!held)
            fail(unknown);
        else if (*held)
            recorded();
        else
            fail(JiraResult::failed(cause, status));
    };
    return {unknown, std::move(onReply)};
}

} // namespace JiraReplies

#pragma once

#include "engine/jira/JiraResult.h"
#include "engine/jira/NetworkOperation.h"

#include <functional>
#include <optional>

// The rules both Jira clients read replies by: a reply succeeds only with a 2xx status and a
// body that decodes.
namespace JiraReplies {

// The failure a reply stands for before its body is read: a transport error, an HTTP status
// outside 2xx (with the service's own error text where it sends one), or no body. Nothing when
// the body is there to be decoded.
std::optional<JiraResult> failure(const NetworkReply &reply);

// The failure of a reply whose status is 401 once a refreshed sign-in was refused too.
JiraResult signInAgain(int status);

// The failure of a request that could not be made because its address is not valid.
JiraResult invalidAddress();

// The outcome of a search's reply: its failure, or the issue list its body decodes to (a body
// that does not decode is a failure naming the key at fault).
JiraResult issueListResult(const NetworkReply &reply);

// Whether the body is a JSON object (a work log's reply).
bool isJsonObject(const QByteArray &body);

// Whether a refused token refresh means the stored sign-in is no longer good (as opposed to a
// server or transport failure that may pass).
bool isSignInRefused(const JiraResult &refresh);

// Whether the work-log list `body` (GET .../worklog) holds a work log of `seconds` that started
// at `started` (as sent, "yyyy-MM-dd'T'HH:mm:ss.SSSZ"); none when the body cannot be read.
std::optional<bool> holdsWorklog(const QByteArray &body, const QString &started, double seconds);

// Asking Jira whether a work log whose reply broke off (`broken`) was recorded after all: the
// handler for the reply to GET .../worklog calls `recorded` when the list holds the work log,
// and `fail` otherwise (with the broken reply's own cause when the list is read and lacks it,
// or with `unknown`, which tells the user to check in Jira, when the list cannot be read). The
// client sends the request and passes `unknown` to `fail` when the request itself fails.
struct WorklogCheck
{
    JiraResult unknown;
    std::function<void(const NetworkReply &)> onReply;
};
WorklogCheck worklogCheck(const QString &issueId, const QString &started, double seconds,
                          const NetworkReply &broken, std::function<void()> recorded,
                          std::function<void(const JiraResult &)> fail);

// Whether a reply to a work log may mean that Jira recorded it although its reply was lost: a
// 2xx status line whose body broke off or cannot be read.
bool isUnconfirmedWorklog(const NetworkReply &reply);

// Where a work log's reply (POST .../worklog) leads once the client has dealt with its own
// sign-in: a yes whose reply broke off to `confirm` (asking Jira before the work log could be
// sent twice), a failure to `fail`, anything else to `recorded`.
void settleWorklog(const NetworkReply &reply, const std::function<void()> &confirm,
                   const std::function<void(const JiraResult &)> &fail,
                   const std::function<void()> &recorded);

} // namespace JiraReplies

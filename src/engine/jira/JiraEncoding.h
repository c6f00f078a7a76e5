#pragma once

#include "platform/Date.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// How values of the user, of a store or of a reply go into Jira requests: every value in a path
// or a query is percent-encoded, so none can change where a request goes or what it asks.
namespace JiraEncoding {

// `value` percent-encoded for one path segment or one query value (only unreserved characters
// stay as they are).
QString component(const QString &value);

// A JQL string literal of `value`: in double quotes, with quotes and backslashes escaped, so a
// value can never become JQL of its own.
QString jqlString(const QString &value);

// The JQL of the issues assigned to `user`.
QString assigneeJql(const QString &user);

// Whether `issueId` can stand in a request address as it is: Jira's issue ids and keys are
// letters, digits, "-" and "_".
bool isPlainIdentifier(const QString &issueId);

// `base` (an address without a trailing slash) followed by `pathAndQuery`, already encoded.
// Nothing when the result is not a valid http or https address.
std::optional<QUrl> address(const QString &base, const QString &pathAndQuery);

// The "started" time of a work log: "yyyy-MM-dd'T'HH:mm:ss.SSSZ" in the user's time zone,
// written with the POSIX locale and the Gregorian calendar whatever the user's locale, as Jira
// reads it ("2021-03-04T09:05:00.000+0100").
QString worklogStarted(platform::Date begin);

// The HTTP basic authorisation value of a user name and password ("Basic " and the Base64 of
// "name:password" in UTF-8); empty when either is shorter than 2 characters.
QByteArray basicAuthorization(const QString &userName, const QString &password);

// Whether `url` points at this machine (127.0.0.0/8, ::1 or "localhost").
bool isLoopback(const QUrl &url);

} // namespace JiraEncoding

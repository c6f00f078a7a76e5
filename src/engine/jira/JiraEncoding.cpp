/*
 * Builds the text pieces and addresses of Jira requests from plain values and holds no state
 * between calls. Values are escaped or checked one at a time, and address() then parses the joined
 * text. address() accepts plain http for any host, so telling this machine from others takes a
 * separate isLoopback() call.
 */
#include "engine/jira/JiraEncoding.h"

#include "platform/DateFormatter.h"
#include "platform/Locale.h"
#include "platform/TimeZone.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace JiraEncoding {

QString component(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString jqlString(const QString &value)
{
    QString escaped = value;
    // Backslashes go first: doubling them after the quotes would also double the one put before
    // each quote, and that quote would then end the literal. So a"b becomes "a\"b".
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString assigneeJql(const QString &user)
{
    return QLatin1String("assignee=") + jqlString(user);
}

bool isPlainIdentifier(const QString &issueId)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,255}$"));
    return plain.match(issueId).hasMatch();
}

std::optional<QUrl> address(const QString &base, const QString &pathAndQuery)
{
    // StrictMode makes malformed input invalid, where the default mode would try to repair it.
    const QUrl url(base + pathAndQuery, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))
        return std::nullopt;
    return url;
}

QString worklogStarted(platform::Date begin)
{
    // en_US_POSIX: Latin digits and the Gregorian calendar, whatever the user has chosen.
    const platform::DateFormatter formatter(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.SSSZ"),
                                            platform::TimeZone::current(), platform::Locale());
    return formatter.format(begin);
}

QByteArray basicAuthorization(const QString &userName, const QString &password)
{
    // For example, "ab" and "cd" give "Basic YWI6Y2Q=".
    if (userName.size() < 2 || password.size() < 2)
        return {};
    return "Basic " + (userName + QLatin1Char(':') + password).toUtf8().toBase64();
}

bool isLoopback(const QUrl &url)
{
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // QHostAddress parses literal addresses only and looks no name up, so any other host name
    // gives a null address and false.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace JiraEncoding

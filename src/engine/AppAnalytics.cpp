/*
 * Copies the text properties into one variant map and gives it to the first service, then the
 * second; an unexpected error is an ordinary event that takes the same path.
 */
#include "engine/AppAnalytics.h"

#include "engine/AnalyticsService.h"

#include <QVariantMap>

void AppAnalytics::trackEvent(const QString &name, const Properties &properties)
{
    QVariantMap values;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        values.insert(it.key(), it.value());
    // Each service stamps the event itself, so the two recorded times can differ slightly.
    AnalyticsService::first().trackEvent(name, values);
    AnalyticsService::second().trackEvent(name, values);
}

void AppAnalytics::trackUnexpectedError(const QString &className, const QString &method,
                                        const QString &error)
{
    trackEvent(QStringLiteral("Unexpected error"),
               {{QStringLiteral("class"), className},
                {QStringLiteral("method"), method},
                {QStringLiteral("error"), error}});
}

#pragma once

#include <QMap>
#include <QString>

// The one entry point for usage events: every event goes to both analytics services, the first
// with its properties, the second with the same values as parameters. Events stay on this
// machine (AnalyticsService). Main thread.
//
// Unexpected conditions are reported as the event "Unexpected error" with the properties
// "class", "method" and "error" (a short text).
class AppAnalytics
{
public:
    using Properties = QMap<QString, QString>;

    static void trackEvent(const QString &name, const Properties &properties = {});
    static void trackUnexpectedError(const QString &className, const QString &method,
                                     const QString &error);
};

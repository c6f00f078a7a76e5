#pragma once

#include "platform/JsonLinesFile.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

// A usage-analytics service that keeps its events on this machine: each event is one line of
// JSON in a file of the application's data folder. Nothing is sent anywhere and no key or
// secret is involved. Events that come before start() are held (a few hundred at most) and
// written when it starts; a service that never starts writes nothing.
//
// The application runs two of them, as it always has: the first records events with their
// properties, the second with the same values as parameters.
class AnalyticsService
{
public:
    static constexpr int maxHeldEvents = 256;

    // `fileName` is the file's name in the data folder; `valuesKey` names the values in each line
    // ("properties" or "parameters").
    AnalyticsService(QString fileName, QString valuesKey);

    static AnalyticsService &first();  // "usage-events.jsonl", with the crash reporter
    static AnalyticsService &second(); // "usage-parameters.jsonl"

    // Begins writing to `directory` (the application's data folder), first what was held.
    void start(const QString &directory);
    void stop();
    bool isStarted() const { return m_file != nullptr; }
    QString filePath() const;

    void trackEvent(const QString &name, const QVariantMap &values);

private:
    struct Event
    {
        QString time;
        QString name;
        QVariantMap values;
    };
    void write(const Event &event);

    QString m_fileName;
    QString m_valuesKey;
    std::unique_ptr<platform::JsonLinesFile> m_file;
    QList<Event> m_held;
};

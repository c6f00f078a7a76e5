/*
 * Stamps usage events with the time and appends them as JSON lines to a file that is open between
 * start() and stop(). Whether m_file is set decides the path of an event: with a file it is
 * written at once, without one it waits in m_held until start() writes the queue in order.
 */
#include "engine/AnalyticsService.h"

#include "platform/Clock.h"

#include <QDir>
#include <QJsonObject>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcAnalytics, "tikora.app.analytics")

} // namespace

AnalyticsService::AnalyticsService(QString fileName, QString valuesKey)
    : m_fileName(std::move(fileName)), m_valuesKey(std::move(valuesKey))
{ }

AnalyticsService &AnalyticsService::first()
{
    static AnalyticsService service(QStringLiteral("usage-events.jsonl"),
                                    QStringLiteral("properties"));
    return service;
}

AnalyticsService &AnalyticsService::second()
{
    static AnalyticsService service(QStringLiteral("usage-parameters.jsonl"),
                                    QStringLiteral("parameters"));
    return service;
}

void AnalyticsService::start(const QString &directory)
{
    m_file = std::make_unique<platform::JsonLinesFile>(QDir(directory).filePath(m_fileName));
    // The queue is emptied before writing, so a second start does not write the same events again.
    const QList<Event> held = std::exchange(m_held, {});
    for (const Event &event : held)
        write(event);
}

void AnalyticsService::stop()
{
    // Events tracked from here on are held again until the next start.
    m_file.reset();
}

QString AnalyticsService::filePath() const
{
    return m_file ? m_file->path() : QString();
}

void AnalyticsService::trackEvent(const QString &name, const QVariantMap &values)
{
    // The time is taken here, not when the line is written, so a held event keeps the moment it
    // happened.
    Event event{platform::Clock::current().now().toQDateTime().toUTC().toString(Qt::ISODateWithMs),
                name, values};
    if (m_file) {
        write(event);
    } else if (m_held.size() < maxHeldEvents) {
        // When the queue is full the new event is dropped and the earliest ones are kept.
        m_held.append(std::move(event));
    }
}

// Needs an open file: m_file is used without a check. A failed append is logged and the event is
// not tried again.
void AnalyticsService::write(const Event &event)
{
    QJsonObject line{{QStringLiteral("time"), event.time}, {QStringLiteral("event"), event.name}};
    line.insert(m_valuesKey, QJsonObject::fromVariantMap(event.values));
    if (!m_file->append(line))
        qCWarning(lcAnalytics).noquote() << "cannot write" << m_file->path();
}

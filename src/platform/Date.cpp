#include "platform/Date.h"

#include "platform/Clock.h"

#include <QTimeZone>

#include <cmath>

namespace platform {

Date Date::now()
{
    return Clock::current().now();
}

Date Date::fromQDateTime(const QDateTime &dateTime)
{
    return Date(static_cast<double>(dateTime.toMSecsSinceEpoch()) / 1000.0);
}

QDateTime Date::toQDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(m_seconds * 1000.0)),
                                          QTimeZone::utc());
}

QDateTime Date::toLocalQDateTime() const
{
    return toQDateTime().toLocalTime();
}

QString Date::debugString() const
{
    return toQDateTime().toString(Qt::ISODateWithMs);
}

} // namespace platform

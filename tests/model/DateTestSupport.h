#pragma once

#include "platform/Clock.h"
#include "platform/Date.h"
#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QTimeZone>

#include <ostream>

namespace platform {
// Readable dates in failure messages.
inline void PrintTo(const Date &date, std::ostream *out)
{
    *out << date.debugString().toStdString();
}

// "now - 90" in test tables: a date moved by seconds.
inline Date operator+(Date date, double seconds)
{
    return date.addingTimeInterval(seconds);
}

inline Date operator-(Date date, double seconds)
{
    return date.addingTimeInterval(-seconds);
}
} // namespace platform

namespace tikora::test {

// The instant of a wall-clock time in a named zone, computed by Qt's own time-zone code so that
// expectations do not come from the code under test.
inline platform::Date wallTime(const char *zone, int year, int month, int day, int hour = 0,
                               int minute = 0, int second = 0, int msec = 0)
{
    const QDateTime dateTime(QDate(year, month, day), QTime(hour, minute, second, msec),
                             QTimeZone(QByteArray(zone)));
    return platform::Date::fromQDateTime(dateTime);
}

// Berlin, whose daylight-saving changes the calendar tests cross.
inline constexpr char berlinZone[] = "Europe/Berlin";

// A wall-clock time in Berlin.
inline platform::Date berlinTime(int year, int month, int day, int hour = 0, int minute = 0,
                                 int second = 0)
{
    return wallTime(berlinZone, year, month, day, hour, minute, second);
}

// A user in one zone and locale, for the lifetime of the object.
class UserSetting
{
public:
    UserSetting(const char *zone, const char *locale)
        : m_zone("TZ", zone), m_locale("LC_ALL", locale)
    { }

private:
    ScopedEnvironment m_zone;
    ScopedEnvironment m_locale;
};

} // namespace tikora::test

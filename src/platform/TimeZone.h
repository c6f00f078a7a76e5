#pragma once

#include "platform/Date.h"

#include <QString>

namespace platform {

// A time zone named by its IANA identifier ("Europe/Berlin", "UTC"). A small value that calendars
// and formatters are built with; the rules themselves come from ICU's time-zone data.
class TimeZone
{
public:
    TimeZone() = default; // UTC
    explicit TimeZone(const QString &id) : m_id(id) { }

    // The user's zone at the moment of the call: TZ when set, else the system's zone
    // (/etc/localtime). Looked up again whenever TZ changes, so a changed TZ takes effect at once.
    static TimeZone current();
    // Makes the next current() on every thread look the system's zone up again (after
    // /etc/localtime changed).
    static void forgetDetectedZone();
    static TimeZone utc() { return TimeZone(); }

    const QString &id() const { return m_id; }
    // False for an identifier that ICU does not know; such a zone behaves like UTC.
    bool isKnown() const;
    // The zone's offset from UTC at `date`, daylight saving included.
    int secondsFromGmt(Date date) const;

    friend bool operator==(const TimeZone &, const TimeZone &) = default;

private:
    QString m_id = QStringLiteral("UTC");
};

} // namespace platform

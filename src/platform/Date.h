#pragma once

#include <QDateTime>
#include <QMetaType>

#include <compare>
#include <limits>

namespace platform {

// A point in time: seconds since the Unix epoch (UTC), as a double.
// Calendar work (days, weeks, time zones) happens elsewhere; a Date is only an instant.
class Date
{
public:
    // Seconds between the Unix epoch and 2001-01-01 00:00:00 UTC, the reference date of
    // property lists and keyed archives.
    static constexpr double referenceDateOffset = 978307200.0;

    constexpr Date() = default;
    constexpr explicit Date(double secondsSince1970) : m_seconds(secondsSince1970) { }

    static Date now(); // through platform::Clock, never the system clock directly
    static constexpr Date fromSecondsSince1970(double s) { return Date(s); }
    static constexpr Date fromSecondsSinceReferenceDate(double s)
    {
        return Date(s + referenceDateOffset);
    }
    static Date fromQDateTime(const QDateTime &dateTime);
    static constexpr Date distantPast() { return Date(-62135769600.0); }  // 0001-01-01
    static constexpr Date distantFuture() { return Date(64092211200.0); } // 4001-01-01

    constexpr double secondsSince1970() const { return m_seconds; }
    constexpr double secondsSinceReferenceDate() const { return m_seconds - referenceDateOffset; }
    // Millisecond precision, the finest QDateTime keeps.
    QDateTime toQDateTime() const;
    QDateTime toLocalQDateTime() const;

    constexpr double timeIntervalSince(Date other) const { return m_seconds - other.m_seconds; }
    constexpr Date addingTimeInterval(double seconds) const { return Date(m_seconds + seconds); }

    constexpr auto operator<=>(const Date &) const = default;
    constexpr bool operator==(const Date &) const = default;

    // ISO 8601 in UTC with milliseconds, for logs and test messages.
    QString debugString() const;

private:
    double m_seconds = 0.0;
};

constexpr double operator-(Date a, Date b)
{
    return a.timeIntervalSince(b);
}

} // namespace platform

Q_DECLARE_METATYPE(platform::Date)

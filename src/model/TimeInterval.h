#pragma once

#include <QString>

#include <cstdint>

// Durations in seconds (doubles) as the windows show them: whole hours, minutes and seconds,
// each printed with at least two digits; hours are not wrapped at 24, and negative durations keep
// their sign in every field (floor and a remainder that follows the dividend).
//
// Durations that have no printable value follow one rule everywhere here: not a number prints as
// the zero duration, and a duration whose hour count lies beyond the 64-bit range (infinities
// included) prints as the nearest end of that range, 9223372036854775807:59:59 or
// -9223372036854775808:00:00.
namespace TimeInterval {

std::int64_t hoursComponent(double seconds);
std::int64_t minutesComponent(double seconds);
std::int64_t secondsComponent(double seconds);

QString durationString(double seconds);      // "25:01:01"
QString shortDurationString(double seconds); // "25:01"
QString timerDurationString(double seconds); // short + ":" + seconds, the same text as the long one
QString secondsString(double seconds);       // "01"

QString decimalHoursString(double seconds); // "1.50"
double decimalMinutes(double seconds);      // 90.0, rounded to hundredths, halves away from zero

} // namespace TimeInterval

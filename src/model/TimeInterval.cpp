#include "model/TimeInterval.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace TimeInterval {

namespace {

using Limits = std::numeric_limits<std::int64_t>;

// 2^63 as a double: the first hour count past the 64-bit range (INT64_MAX itself is not a
// double, and converting anything at or beyond 2^63 is undefined behaviour).
constexpr double hourLimit = 9223372036854775808.0;

// The hours, minutes and seconds of a duration, by floor and signed remainder. A duration with
// no printable value never reaches a conversion: not a number reads as zero, and a duration
// whose hour count lies beyond the 64-bit range (infinities included) reads as the nearest end
// of that range: the largest duration, 9223372036854775807:59:59, or the most negative one,
// -9223372036854775808:00:00.
struct Components
{
    std::int64_t hours = 0;
    std::int64_t minutes = 0;
    std::int64_t seconds = 0;
};

Components components(double t)
{
    if (std::isnan(t))
        return {};
    const double hours = std::floor(t / 3600.0);
    if (hours >= hourLimit)
        return {Limits::max(), 59, 59};
    if (hours < -hourLimit)
        return {Limits::min(), 0, 0};
    // t is finite here, so both remainders lie strictly between -60 and 60.
    return {static_cast<std::int64_t>(hours),
            static_cast<std::int64_t>(std::fmod(std::floor(t / 60.0), 60.0)),
            static_cast<std::int64_t>(std::fmod(std::floor(t), 60.0))};
}

// The decimal forms follow the same rule: not a number is zero, and a duration beyond the
// printable range is the nearest end of it.
double printable(double t)
{
    if (std::isnan(t))
        return 0.0;
    constexpr double largest = hourLimit * 3600.0;
    return std::clamp(t, -largest, largest);
}

QString twoDigits(std::int64_t value)
{
    return QString::asprintf("%02lld", static_cast<long long>(value));
}

} // namespace

std::int64_t hoursComponent(double seconds)
{
    return components(seconds).hours;
}

std::int64_t minutesComponent(double seconds)
{
    return components(seconds).minutes;
}

std::int64_t secondsComponent(double seconds)
{
    return components(seconds).seconds;
}

QString durationString(double seconds)
{
    const Components c = components(seconds);
    return twoDigits(c.hours) + u':' + twoDigits(c.minutes) + u':' + twoDigits(c.seconds);
}

QString shortDurationString(double seconds)
{
    const Components c = components(seconds);
    return twoDigits(c.hours) + u':' + twoDigits(c.minutes);
}

QString timerDurationString(double seconds)
{
    return shortDurationString(seconds) + u':' + secondsString(seconds);
}

QString secondsString(double seconds)
{
    return twoDigits(components(seconds).seconds);
}

QString decimalHoursString(double seconds)
{
    return QString::asprintf("%.2f", printable(seconds) / 60.0 / 60.0);
}

double decimalMinutes(double seconds)
{
    return std::round(printable(seconds) / 60.0 * 100.0) / 100.0;
}

} // namespace TimeInterval

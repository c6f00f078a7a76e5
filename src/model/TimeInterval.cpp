#include "model/TimeInterval.h"

#include <cmath>

namespace TimeInterval {

namespace {

QString twoDigits(std::int64_t value)
{
    return QString::asprintf("%02lld", static_cast<long long>(value));
}

} // namespace

std::int64_t hoursComponent(double seconds)
{
    return static_cast<std::int64_t>(std::floor(seconds / 3600.0));
}

std::int64_t minutesComponent(double seconds)
{
    return static_cast<std::int64_t>(std::fmod(std::floor(seconds / 60.0), 60.0));
}

std::int64_t secondsComponent(double seconds)
{
    return static_cast<std::int64_t>(std::fmod(std::floor(seconds), 60.0));
}

QString durationString(double seconds)
{
    return twoDigits(hoursComponent(seconds)) + u':' + twoDigits(minutesComponent(seconds)) + u':'
            + twoDigits(secondsComponent(seconds));
}

QString shortDurationString(double seconds)
{
    return twoDigits(hoursComponent(seconds)) + u':' + twoDigits(minutesComponent(seconds));
}

QString timerDurationString(double seconds)
{
    return shortDurationString(seconds) + u':' + secondsString(seconds);
}

QString secondsString(double seconds)
{
    return twoDigits(secondsComponent(seconds));
}

QString decimalHoursString(double seconds)
{
    return QString::asprintf("%.2f", seconds / 60.0 / 60.0);
}

double decimalMinutes(double seconds)
{
    return std::round(seconds / 60.0 * 100.0) / 100.0;
}

} // namespace TimeInterval

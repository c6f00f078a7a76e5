#pragma once

#include "platform/Date.h"
#include "platform/DateFormatter.h"

#include <QString>

// Dates and times as the windows show them, in the user's zone and locale.
class DateUtil
{
public:
    DateUtil() = delete;

    static QString timeString(platform::Date date);       // short time, no date
    static QString longDateString(platform::Date date);   // long date, no time
    static QString mediumDateString(platform::Date date); // medium date, no time
    static QString dateTimeString(platform::Date date, platform::DateFormatter::Style dateStyle,
                                  platform::DateFormatter::Style timeStyle);

    // Whether the user's locale writes times on a 24-hour clock: its short time of now shows
    // neither the AM nor the PM symbol.
    static bool uses24HourClock();
};

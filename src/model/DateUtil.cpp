/*
 * Turns a moment into display text with a style formatter from DateHelper, in the zone and locale
 * current at the call. The named strings go through dateTimeString with one of the two styles set
 * to None.
 */
#include "model/DateUtil.h"

#include "model/DateHelper.h"

using platform::Date;
using platform::DateFormatter;
using platform::Locale;
using platform::TimeZone;
using Style = platform::DateFormatter::Style;

QString DateUtil::timeString(Date date)
{
    return dateTimeString(date, Style::None, Style::Short);
}

QString DateUtil::longDateString(Date date)
{
    return dateTimeString(date, Style::Long, Style::None);
}

QString DateUtil::mediumDateString(Date date)
{
    return dateTimeString(date, Style::Medium, Style::None);
}

QString DateUtil::dateTimeString(Date date, Style dateStyle, Style timeStyle)
{
    return DateHelper::cachedStyleFormatter(dateStyle, timeStyle, false, TimeZone::current(),
                                            Locale::current())
            .format(date);
}

bool DateUtil::uses24HourClock()
{
    const DateFormatter &formatter = DateHelper::cachedStyleFormatter(
            Style::None, Style::Short, false, TimeZone::current(), Locale::current());
    const QString text = formatter.format(Date::now());
    // Now may fall on either side of noon, so both symbols are tested: "3:05 PM" lacks the AM
    // symbol and is caught by the second test.
    if (text.contains(formatter.amSymbol()))
        return false;
    return !text.contains(formatter.pmSymbol());
}

/*
 * Builds the text of chart labels from plain numbers. Date labels take the value as seconds since
 * 1970, pick a form by valueFormat and pass through one of two local helpers, one that asks the
 * locale for a pattern and one that uses a pattern as it stands. Duration labels go to
 * TimeInterval, so axes and bar totals share one notation.
 */
#include "engine/reports/ChartValueFormatters.h"

#include "engine/reports/ChartData.h"

#include "model/DateHelper.h"
#include "model/TimeInterval.h"

using platform::Date;

namespace {

// The date by the locale's best pattern for `skeleton`.
QString bySkeleton(Date date, const QString &skeleton)
{
    const platform::Locale locale = platform::Locale::current();
    const QString pattern = platform::DateFormatter::patternFromSkeleton(skeleton, locale);
    return DateHelper::cachedFormatter(pattern, platform::TimeZone::current(), locale).format(date);
}

// Skips the skeleton lookup, so the locale cannot reorder or extend the pattern: "dd" for the
// fifth stays "05".
QString byPattern(Date date, const QString &pattern)
{
    return DateHelper::cachedFormatter(pattern, platform::TimeZone::current(),
                                       platform::Locale::current())
            .format(date);
}

} // namespace

QString TimestampAxisValueFormatter::stringForValue(double value) const
{
    const Date date(value);
    const QChar lineFeed(QLatin1Char('\n'));
    QString text;
    switch (valueFormat) {
    case TimestampAxisValueFormat::weekdays:
        text = DateHelper::styledString(date, DateStyleType::weekday) + lineFeed
                + bySkeleton(date, QStringLiteral("MMdd"));
        break;
    case TimestampAxisValueFormat::days:
        text = byPattern(date, QStringLiteral("dd"));
        break;
    case TimestampAxisValueFormat::daysWithMonth:
        text = bySkeleton(date, QStringLiteral("MMdd"));
        break;
    case TimestampAxisValueFormat::months:
        text = bySkeleton(date, QStringLiteral("MMM"));
        break;
    case TimestampAxisValueFormat::specialDaysWithMonths:
        text = bySkeleton(date, QStringLiteral("dd")) + lineFeed
                + bySkeleton(date, QStringLiteral("MMM"));
        break;
    }
    // Upper-casing comes last so that it covers both halves of a two-line label. A valueFormat
    // outside the enumerators matches no case and gives an empty label.
    return text.toUpper();
}

QString TimeIntervalAxisValueFormatter::stringForValue(double value) const
{
    return TimeInterval::shortDurationString(value);
}

QString StackedTimeIntervalValueFormatter::stringForValue(double value, const BarChartEntry *entry,
                                                          int) const
{
    // Segments of 3600 and 1800 in a bar whose total is 5400 both read as 5400.
    return TimeInterval::shortDurationString(entry ? entry->total : value);
}

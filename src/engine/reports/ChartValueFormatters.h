#pragma once

#include <QString>

struct BarChartEntry;

// Turns a value of an axis into its label.
class AxisValueFormatter
{
public:
    virtual ~AxisValueFormatter() = default;
    virtual QString stringForValue(double value) const = 0;
};

// Turns a value drawn at a bar into its text; `entry` is the bar it belongs to, when it is one.
class ValueFormatter
{
public:
    virtual ~ValueFormatter() = default;
    virtual QString stringForValue(double value, const BarChartEntry *entry,
                                   int dataSetIndex) const = 0;
};

// The forms of the date axis's labels (the raw values are the stored ones).
enum class TimestampAxisValueFormat : int {
    weekdays = 0,              // "MONDAY" above "03/15"
    days = 1,                  // "05"
    daysWithMonth = 2,         // "03/15"
    months = 3,                // "MAR"
    specialDaysWithMonths = 4, // "01" above "MAR"
};

// Date-axis labels from seconds since 1970, in the local time zone and the current locale,
// upper-cased. Month and day forms follow the locale's own order and separators (its best
// pattern for the skeletons "MMdd", "MMM" and "dd"); the plain day is always two digits.
class TimestampAxisValueFormatter : public AxisValueFormatter
{
public:
    explicit TimestampAxisValueFormatter(TimestampAxisValueFormat format) : valueFormat(format) { }
    QString stringForValue(double value) const override;

    TimestampAxisValueFormat valueFormat;
};

// Duration-axis labels: whole hours and minutes, "25:00" for 90000 s.
class TimeIntervalAxisValueFormatter : public AxisValueFormatter
{
public:
    QString stringForValue(double value) const override;
};

// The total written above a stacked bar: any value of the bar reads as the bar's total, in hours
// and minutes; a value of no bar reads as itself.
class StackedTimeIntervalValueFormatter : public ValueFormatter
{
public:
    QString stringForValue(double value, const BarChartEntry *entry,
                           int dataSetIndex) const override;
};

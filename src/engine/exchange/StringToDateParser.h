#pragma once

#include "platform/Date.h"
#include "platform/DateFormatter.h"
#include "platform/Locale.h"
#include "platform/TimeZone.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>

// Reads the date, time-of-day and duration cells of an imported CSV file. Files come from other
// trackers and spreadsheets, so a date is tried against a fixed list of Unicode (TR35) patterns,
// strictly (lenient parsing off, the whole text read); the last pattern that worked is tried
// first next time, so a file with uniform dates costs one parse per cell.
//
// A time or duration is a number of hours ("1.5", "1,5", "2") or a time of day ("01:30",
// "1:30:00 pm"), read as the seconds since midnight of its own fields.
//
// One parser per importer, on the main thread.
class StringToDateParser
{
public:
    static const QStringList dateFormats; // tried in this order
    static const QStringList timeFormats;

    StringToDateParser();
    ~StringToDateParser();
    StringToDateParser(const StringToDateParser &) = delete;
    StringToDateParser &operator=(const StringToDateParser &) = delete;

    std::optional<platform::Date> dateFromString(const QString &text,
                                                 const platform::TimeZone &timeZone,
                                                 const platform::Locale &locale);
    std::optional<double> timeIntervalFromString(const QString &text,
                                                 const platform::TimeZone &timeZone,
                                                 const platform::Locale &locale);

    // The date pattern that last read a date; absent until one has.
    const std::optional<QString> &lastUsedDateFormat() const { return _lastUsedDateFormat; }

private:
    // Strict formatters by pattern, for one time zone and locale; rebuilt when either changes.
    class FormatterSet
    {
    public:
        void configure(const platform::TimeZone &timeZone, const platform::Locale &locale);
        const platform::DateFormatter &formatter(const QString &pattern);

    private:
        platform::TimeZone m_timeZone;
        platform::Locale m_locale;
        std::map<QString, std::unique_ptr<platform::DateFormatter>> m_formatters;
    };

    std::optional<QString> _lastUsedDateFormat;
    FormatterSet _dateFormatter;
    FormatterSet _timeFormatter;
};

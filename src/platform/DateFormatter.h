#pragma once

#include "platform/Date.h"
#include "platform/Locale.h"
#include "platform/TimeZone.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace platform {

// Writes and reads dates as text with a Unicode (TR35) date pattern ("yyyy-MM-dd'T'HH:mmZ",
// "EEE, d MMM yyyy") or with the locale's date and time styles, in one time zone and locale
// (ICU's SimpleDateFormat). Parsing is lenient; a text parses only when the whole of it is read.
//
// Not copyable; one instance must not be used by two threads at once.
class DateFormatter
{
public:
    // The raw values are those the styles are stored with.
    enum class Style { None = 0, Short = 1, Medium = 2, Long = 3, Full = 4 };
    enum class SymbolWidth { Wide, Abbreviated, Narrow }; // "Monday", "Mon", "M"

    DateFormatter(const QString &pattern, const TimeZone &timeZone, const Locale &locale);
    // With `relative`, a date on the day before yesterday to the day after tomorrow (as far as
    // the locale names such days) shows that name ("Yesterday") in place of the date; "today"
    // is read from platform::Clock. Parsing reads the written-out date only, not the day names.
    DateFormatter(Style dateStyle, Style timeStyle, bool relative, const TimeZone &timeZone,
                  const Locale &locale);
    ~DateFormatter();
    DateFormatter(const DateFormatter &) = delete;
    DateFormatter &operator=(const DateFormatter &) = delete;

    QString format(Date date) const;
    std::optional<Date> parse(const QString &text) const;

    bool isLenient() const;
    void setLenient(bool lenient);

    // The pattern in use; for style formatters the locale's pattern for the styles.
    QString pattern() const;
    TimeZone timeZone() const;
    Locale locale() const;
    Style dateStyle() const;
    Style timeStyle() const;
    bool doesRelativeDateFormatting() const;

    // The locale's weekday names in format context, Sunday first (seven names).
    QStringList weekdaySymbols(SymbolWidth width) const;
    // The locale's day-period names ("AM", "PM"; "vorm.", "nachm." in German).
    QString amSymbol() const;
    QString pmSymbol() const;
    // The locale's month names in format context, January first.
    QStringList monthSymbols(SymbolWidth width) const;

    // The locale's best pattern for a skeleton of the fields wanted ("yMMMd" gives "MMM d, y" in
    // en_US and "d. MMM y" in de_DE).
    static QString patternFromSkeleton(const QString &skeleton, const Locale &locale);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform

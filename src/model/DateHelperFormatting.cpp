// DateHelper: formatting and parsing through the process-wide formatter cache.
#include "model/DateHelper.h"

#include "model/DateFormatterCache.h"

#include <QRegularExpression>

#include <cmath>
#include <memory>

using platform::Date;
using platform::DateFormatter;
using platform::Locale;
using platform::TimeZone;

namespace {

using Width = DateFormatter::SymbolWidth;

// The name at `number - 1` of a locale's list of weekday or month names; empty outside the list.
QString nameAt(const QStringList &names, std::optional<int> number)
{
    // Calendar numbers count from 1 and list indexes from 0, so month 3 reads index 2. The range
    // test is needed because QStringList::at() requires a valid index; a missing number, 0 or one
    // past the end gives an empty string.
    if (!number || *number < 1 || *number > names.size())
        return QString();
    return names.at(*number - 1);
}

// The .NET JSON form: an optional backslash, "/Date(", the milliseconds, an optional offset of a
// sign and four digits, ")", an optional backslash, "/".
const QRegularExpression &dotNetExpression()
{
    // Group 1 holds the milliseconds, the only group dateFromDotNetString reads; groups 2 to 4
    // hold the offset and its two halves. The pattern has no anchors, so the form is also found
    // inside longer text. As a static local it is built once, on the first call.
    static const QRegularExpression expression(
            QStringLiteral(R"(\\?/Date\((\d+)(([+-]\d{2})(\d{2}))?\)\\?/)"));
    return expression;
}

QString dotNetString(Date date)
{
    // Milliseconds, then the offset of the local zone now, in whole hours, as the reader expects
    // it ("+0100"); the reader matches the offset but does not apply it.
    const double milliseconds = std::trunc(date.secondsSince1970() * 1000.0);
    // Integer division drops part of an hour toward zero. -18000 s gives -5; the sign is written
    // apart from the absolute value, which is padded to two digits, making "-0500".
    const int hours = TimeZone::current().secondsFromGmt(Date::now()) / 3600;
    const QString offset = (hours < 0 ? u'-' : u'+')
            + QStringLiteral("%1").arg(std::abs(hours), 2, 10, QLatin1Char('0'))
            + QStringLiteral("00");
    // Format 'f' with no decimals keeps large values out of exponent notation, which the
    // digits-only group of the reader would not match. A date 1.5 s after the start of 1970 is
    // written as 1500.
    return QStringLiteral("/Date(") + QString::number(milliseconds, 'f', 0) + offset
            + QStringLiteral(")/");
}

std::optional<Date> dateFromDotNetString(const QString &text)
{
    const QRegularExpressionMatch match = dotNetExpression().match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    // A run of digits too large for a double ends in the empty result instead of an infinite date.
    const double milliseconds = match.captured(1).toDouble(&ok);
    if (!ok || !std::isfinite(milliseconds))
        return std::nullopt;
    // "/Date(1500+0100)/" and "/Date(1500)/" both become Date(1.5), since the offset plays no part
    // in the value.
    return Date(milliseconds / 1000.0);
}

} // namespace

const DateFormatter &DateHelper::cachedFormatter(const QString &pattern, const TimeZone &timeZone,
                                                 const Locale &locale)
{
    return DateFormatterCache::shared().formatter(pattern, timeZone, locale);
}

const DateFormatter &DateHelper::cachedStyleFormatter(DateFormatter::Style dateStyle,
                                                      DateFormatter::Style timeStyle, bool relative,
                                                      const TimeZone &timeZone,
                                                      const Locale &locale)
{
    return DateFormatterCache::shared().styleFormatter(dateStyle, timeStyle, relative, timeZone,
                                                       locale);
}

const platform::NumberFormatter &DateHelper::ordinalFormatter()
{
    // One per locale, so that the ordinal follows the current locale like every other format.
    static std::map<QString, std::unique_ptr<platform::NumberFormatter>> formatters;
    const Locale locale = Locale::current();
    auto &formatter = formatters[locale.name()];
    // operator[] adds an empty entry for a locale name met for the first time, and it is filled
    // here. Entries are never removed and the map holds pointers, so a reference returned earlier
    // stays valid when other locales are added.
    if (!formatter) {
        formatter = std::make_unique<platform::NumberFormatter>(
                platform::NumberFormatter::Style::Ordinal, locale);
    }
    return *formatter;
}

QString DateHelper::styledString(Date date, DateStyleType style)
{
    using Style = DateFormatter::Style;
    const auto styled = [&](Style both) {
        return styleFormattedString(date, both, both, false, TimeZone::current(),
                                    Locale::current());
    };
    // Used for its lists of names only; the date itself is never formatted with this pattern.
    const auto names = [&]() -> const DateFormatter & {
        return cachedFormatter(DateFormatType::standard.pattern(), TimeZone::current(),
                               Locale::current());
    };
    const auto weekday = [&] { return componentValue(date, DateComponentType::weekday); };
    const auto month = [&] { return componentValue(date, DateComponentType::month); };

    switch (style) {
    case DateStyleType::short_:
        return styled(Style::Short);
    case DateStyleType::medium:
        return styled(Style::Medium);
    case DateStyleType::long_:
        return styled(Style::Long);
    case DateStyleType::full:
        return styled(Style::Full);
    case DateStyleType::ordinalDay:
        // A date whose day cannot be read yields the ordinal of 0, whereas the name cases below
        // yield an empty string.
        return ordinalFormatter().format(componentValue(date, DateComponentType::day).value_or(0));
    case DateStyleType::weekday:
        return nameAt(names().weekdaySymbols(Width::Wide), weekday());
    case DateStyleType::shortWeekday:
        return nameAt(names().weekdaySymbols(Width::Abbreviated), weekday());
    case DateStyleType::veryShortWeekday:
        return nameAt(names().weekdaySymbols(Width::Narrow), weekday());
    case DateStyleType::month:
        return nameAt(names().monthSymbols(Width::Wide), month());
    case DateStyleType::shortMonth:
        return nameAt(names().monthSymbols(Width::Abbreviated), month());
    case DateStyleType::veryShortMonth:
        return nameAt(names().monthSymbols(Width::Narrow), month());
    }
    return QString();
}

QString DateHelper::styleFormattedString(Date date, DateFormatter::Style dateStyle,
                                         DateFormatter::Style timeStyle, bool relative,
                                         const TimeZone &timeZone, const Locale &locale)
{
    return cachedStyleFormatter(dateStyle, timeStyle, relative, timeZone, locale).format(date);
}

TimeZone DateHelper::timeZone(TimeZoneType type)
{
    return type == TimeZoneType::utc ? TimeZone::utc() : TimeZone::current();
}

QString DateHelper::formattedString(Date date, const DateFormatType &format,
                                    TimeZoneType timeZoneType, const Locale &locale)
{
    // The .NET form is built by hand and ignores both the zone and the locale arguments.
    if (format.kind() == DateFormatType::Kind::dotNet)
        return dotNetString(date);
    return cachedFormatter(format.pattern(), timeZone(timeZoneType), locale).format(date);
}

std::optional<Date> DateHelper::initFromString(const QString &text, const DateFormatType &format,
                                               TimeZoneType timeZoneType, const Locale &locale)
{
    using Kind = DateFormatType::Kind;
    if (text.isEmpty())
        return std::nullopt;
    if (format.kind() == Kind::dotNet)
        return dateFromDotNetString(text);
    QString input = text;
    // RSS dates may end in the military "Z" for UTC, which the pattern's zone field reads as GMT.
    if ((format.kind() == Kind::rss || format.kind() == Kind::altRSS) && input.endsWith(u'Z')) {
        // "12:11:00 Z" becomes "12:11:00 GMT". Only a final capital Z is replaced, and the change
        // is made on a copy.
        input.chop(1);
        input.append(QStringLiteral("GMT"));
    }
    // Pattern, zone and locale are chosen as in formattedString, so a caller that passes the same
    // arguments reads text with the settings it was written with.
    return cachedFormatter(format.pattern(), timeZone(timeZoneType), locale).parse(input);
}

/*
 * Turns the text of a cell into a date or into a number of seconds by trying lists of patterns in
 * order until one reads it. Both readers first configure a FormatterSet, which builds its strict
 * formatters on demand and keeps them while time zone and locale stay the same. The date reader
 * also remembers the pattern that worked, so earlier cells influence which pattern is tried first.
 * The duration reader tries a decimal number of hours, then the time patterns, then a whole number
 * of hours. Text that nothing reads gives nullopt.
 */
#include "engine/exchange/StringToDateParser.h"

#include "platform/Calendar.h"

#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

constexpr double secondsPerHour = 3600.0;

// A number with a decimal point as the C library reads it under the C locale, whatever the
// process's numeric locale: the whole text must be read. Infinite or not-a-number results (an
// overflowing exponent, "nan.") are no number of hours.
std::optional<double> cDouble(const QString &text)
{
    // Created once and kept for the life of the process, so each call costs only the conversion.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty() || !cLocale)
        return std::nullopt;
    char *end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, cLocale);
    // strtod stops at the first character it cannot use, so "1.5h" ends before the "h" and is
    // refused here.
    if (end != bytes.constData() + bytes.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// An optional sign and decimal digits, nothing else.
std::optional<qint64> wholeInteger(const QString &text)
{
    // The digits are checked by hand because toLongLong alone also accepts surrounding white
    // space. Empty text and a lone sign both end with start equal to the size and are refused.
    qsizetype start = (text.startsWith(u'+') || text.startsWith(u'-')) ? 1 : 0;
    if (start == text.size())
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    }
    // Digits beyond the range of qint64 leave ok false, so an overflow gives nullopt and not a
    // wrong number.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

// Order matters: the first pattern that reads a text wins, so moving or inserting one can change
// how an ambiguous cell is read.
const QStringList StringToDateParser::dateFormats = {
        QStringLiteral("dd.MM.yy"),
        QStringLiteral("yyyy-MM-dd'T'HH:mm:ssZZZZZ"),
        QStringLiteral("yyyy'-'MM'-'dd'T'HH':'mm':'ss'Z'"),
        QStringLiteral("yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'SSS'Z'"),
        QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.SSSZ"),
        QStringLiteral("yyyy-MM-dd"),
        QStringLiteral("yyyy-MM-dd HH:mm:ss"),
        QStringLiteral("yyyy-MM-dd HH:mm"),
        QStringLiteral("h:mm:ss a"),
        QStringLiteral("h:mm a"),
        QStringLiteral("MM/dd/yyyy"),
        QStringLiteral("dd.MM.yyyy"),
        QStringLiteral("dd.MM.yyyy HH:mm:ss"),
        QStringLiteral("dd.MM.yyyy HH:mm"),
        QStringLiteral("MMMM d, yyyy"),
        QStringLiteral("MMMM d, yyyy LT"),
        QStringLiteral("dddd, MMMM D, yyyy LT"),
        QStringLiteral("yyyyyy-MM-dd"),
        QStringLiteral("yyyy-MM-dd"),
        QStringLiteral("GGGG-[W]WW-E"),
        QStringLiteral("GGGG-[W]WW"),
        QStringLiteral("yyyy-ddd"),
        QStringLiteral("HH:mm:ss.SSSS"),
        QStringLiteral("HH:mm:ss"),
        QStringLiteral("HH:mm"),
        QStringLiteral("HH"),
};

const QStringList StringToDateParser::timeFormats = {
        QStringLiteral("HH:mm:ss.SSSS"), QStringLiteral("HH:mm:ss a"), QStringLiteral("HH:mm:ss"),
        QStringLiteral("HH:mm a"),       QStringLiteral("HH:mm"),
};

void StringToDateParser::FormatterSet::configure(const platform::TimeZone &timeZone,
                                                 const platform::Locale &locale)
{
    // Formatters are built for one zone and locale, so a change of either must empty the map; an
    // unchanged pair keeps it.
    if (timeZone == m_timeZone && locale == m_locale)
        return;
    m_timeZone = timeZone;
    m_locale = locale;
    m_formatters.clear();
}

// The reference stays valid while further patterns are added, as the map owns each formatter
// through a pointer, but not after a configure call that changes the zone or locale.
const platform::DateFormatter &StringToDateParser::FormatterSet::formatter(const QString &pattern)
{
    auto found = m_formatters.find(pattern);
    if (found == m_formatters.end()) {
        auto formatter = std::make_unique<platform::DateFormatter>(pattern, m_timeZone, m_locale);
        formatter->setLenient(false);
        found = m_formatters.emplace(pattern, std::move(formatter)).first;
    }
    return *found->second;
}

StringToDateParser::StringToDateParser() = default;
StringToDateParser::~StringToDateParser() = default;

std::optional<platform::Date> StringToDateParser::dateFromString(const QString &text,
                                                                 const platform::TimeZone &timeZone,
                                                                 const platform::Locale &locale)
{
    _dateFormatter.configure(timeZone, locale);
    // Only the pattern is remembered, not its formatter, so it survives a change of zone or
    // locale. A cell that it cannot read falls through to the whole list, and a cell that nothing
    // reads leaves it as it was.
    if (_lastUsedDateFormat) {
        if (auto date = _dateFormatter.formatter(*_lastUsedDateFormat).parse(text))
            return date;
    }
    for (const QString &pattern : dateFormats) {
        if (auto date = _dateFormatter.formatter(pattern).parse(text)) {
            _lastUsedDateFormat = pattern;
            return date;
        }
    }
    return std::nullopt;
}

std::optional<double> StringToDateParser::timeIntervalFromString(const QString &text,
                                                                 const platform::TimeZone &timeZone,
                                                                 const platform::Locale &locale)
{
    // Both "1,5" and "1.5" arrive below as "1.5", which gives 1.5 * 3600 = 5400 seconds. A text
    // such as "01:30:15.2500" has a point too, but is no number and goes on to the patterns.
    const QString prepared = text.toLower().replace(u',', u'.');

    // A number with a decimal point is hours, never hours and minutes.
    if (prepared.contains(u'.')) {
        if (const std::optional<double> hours = cDouble(prepared))
            return *hours * secondsPerHour;
    }

    _timeFormatter.configure(timeZone, locale);
    for (const QString &pattern : timeFormats) {
        const std::optional<platform::Date> date
                = _timeFormatter.formatter(pattern).parse(prepared);
        if (!date)
            continue;
        // The time of day from the fields read, in the zone they were read in: no reference day
        // (whose date the parse chose) and no daylight-saving shift enters the result.
        using Unit = platform::Calendar::Unit;
        const platform::Calendar calendar(timeZone, locale);
        const platform::Calendar::Components fields
                = calendar.components(Unit::Hour | Unit::Minute | Unit::Second, *date);
        if (!fields.hour || !fields.minute || !fields.second)
            return std::nullopt;
        // The fields hold whole seconds only, so the fraction comes from the instant itself. floor
        // keeps it positive before 1970 too: -1.75 gives -1.75 - (-2) = 0.25.
        const double seconds = date->secondsSince1970();
        const double fraction = seconds - std::floor(seconds);
        // "01:30" gives 1 * 3600 + 30 * 60 = 5400.
        return *fields.hour * secondsPerHour + *fields.minute * 60.0 + *fields.second + fraction;
    }

    if (prepared.isEmpty())
        return std::nullopt;
    // Reached only when no time pattern read the text: "2" gives 2 * 3600 = 7200.
    if (const std::optional<qint64> hours = wholeInteger(prepared))
        return static_cast<double>(*hours) * secondsPerHour;
    return std::nullopt;
}

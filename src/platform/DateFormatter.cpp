#include "platform/DateFormatter.h"

#include "platform/IcuSupport.h"

#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <map>

namespace platform {

using icu_support::fromUnicode;
using icu_support::toUnicode;

namespace {

icu::DateFormat::EStyle toIcuStyle(DateFormatter::Style style)
{
    switch (style) {
    case DateFormatter::Style::None:
        return icu::DateFormat::kNone;
    case DateFormatter::Style::Short:
        return icu::DateFormat::kShort;
    case DateFormatter::Style::Medium:
        return icu::DateFormat::kMedium;
    case DateFormatter::Style::Long:
        return icu::DateFormat::kLong;
    case DateFormatter::Style::Full:
        return icu::DateFormat::kFull;
    }
    return icu::DateFormat::kNone;
}

UDateFormatStyle toUDateFormatStyle(DateFormatter::Style style)
{
    return static_cast<UDateFormatStyle>(toIcuStyle(style));
}

icu::DateFormatSymbols::DtWidthType toIcuWidth(DateFormatter::SymbolWidth width)
{
    switch (width) {
    case DateFormatter::SymbolWidth::Wide:
        return icu::DateFormatSymbols::WIDE;
    case DateFormatter::SymbolWidth::Abbreviated:
        return icu::DateFormatSymbols::ABBREVIATED;
    case DateFormatter::SymbolWidth::Narrow:
        return icu::DateFormatSymbols::NARROW;
    }
    return icu::DateFormatSymbols::WIDE;
}

// A pattern formatter; an empty pattern stands in for one ICU refuses, so that a bad pattern
// writes nothing and reads nothing instead of failing later.
std::unique_ptr<icu::SimpleDateFormat> createPatternFormat(const icu::UnicodeString &pattern,
                                                           const icu::Locale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_SUCCESS(status))
        return format;
    status = U_ZERO_ERROR;
    return std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(), locale, status);
}

std::unique_ptr<icu::SimpleDateFormat> createStyleFormat(DateFormatter::Style dateStyle,
                                                         DateFormatter::Style timeStyle,
                                                         const icu::Locale &locale)
{
    using Style = DateFormatter::Style;
    if (dateStyle == Style::None && timeStyle == Style::None)
        return createPatternFormat(icu::UnicodeString(), locale);
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(
            toIcuStyle(dateStyle), toIcuStyle(timeStyle), locale));
    if (auto *simple = dynamic_cast<icu::SimpleDateFormat *>(format.get())) {
        format.release();
        return std::unique_ptr<icu::SimpleDateFormat>(simple);
    }
    return createPatternFormat(icu::UnicodeString(), locale);
}

icu::UnicodeString quotedLiteral(const icu::UnicodeString &text)
{
    icu::UnicodeString quoted(text);
    quoted.findAndReplace(u"'", u"''");
    return icu::UnicodeString(u"'") + quoted + icu::UnicodeString(u"'");
}

} // namespace

struct DateFormatter::Private
{
    TimeZone timeZone;
    Locale locale;
    Style dateStyle = Style::None;
    Style timeStyle = Style::None;
    bool relative = false;
    std::unique_ptr<icu::SimpleDateFormat> format;

    // Relative formatting: the formatters that write a named day, by day offset, made on use.
    std::unique_ptr<icu::RelativeDateTimeFormatter> dayNames;
    std::map<int, std::unique_ptr<icu::SimpleDateFormat>> namedDayFormats;

    void adoptZone(icu::SimpleDateFormat &target) const
    {
        target.adoptTimeZone(icu::TimeZone::createTimeZone(toUnicode(timeZone.id())));
    }

    std::optional<int> dayOffsetFromToday(Date date) const;
    icu::SimpleDateFormat *namedDayFormat(int dayOffset);
};

std::optional<int> DateFormatter::Private::dayOffsetFromToday(Date date) const
{
    std::unique_ptr<icu::Calendar> calendar(format->getCalendar()->clone());
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(icu_support::toUDate(date), status);
    const int32_t day = calendar->get(UCAL_JULIAN_DAY, status);
    calendar->setTime(icu_support::toUDate(Date::now()), status);
    const int32_t today = calendar->get(UCAL_JULIAN_DAY, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return day - today;
}

icu::SimpleDateFormat *DateFormatter::Private::namedDayFormat(int dayOffset)
{
    static constexpr UDateDirection directions[]
            = {UDAT_DIRECTION_LAST_2, UDAT_DIRECTION_LAST, UDAT_DIRECTION_THIS, UDAT_DIRECTION_NEXT,
               UDAT_DIRECTION_NEXT_2};
    if (dayOffset < -2 || dayOffset > 2)
        return nullptr;
    if (auto found = namedDayFormats.find(dayOffset); found != namedDayFormats.end())
        return found->second.get();

    const icu::Locale icuLocale = icu_support::toIcuLocale(locale.name());
    UErrorCode status = U_ZERO_ERROR;
    if (!dayNames) {
        dayNames = std::make_unique<icu::RelativeDateTimeFormatter>(
                icuLocale, nullptr, UDAT_STYLE_LONG,
                UDISPCTX_CAPITALIZATION_FOR_BEGINNING_OF_SENTENCE, status);
    }
    icu::UnicodeString name;
    dayNames->format(directions[dayOffset + 2], UDAT_ABSOLUTE_DAY, name, status);
    std::unique_ptr<icu::SimpleDateFormat> named;
    if (U_SUCCESS(status) && !name.isEmpty()) {
        // The day's name in place of the date, joined to the time as the locale joins a date
        // and a time ("{1}, {0}").
        icu::UnicodeString pattern = quotedLiteral(name);
        if (timeStyle != Style::None) {
            std::unique_ptr<icu::DateTimePatternGenerator> generator(
                    icu::DateTimePatternGenerator::createInstance(icuLocale, status));
            icu::UnicodeString timePattern;
            createStyleFormat(Style::None, timeStyle, icuLocale)->toPattern(timePattern);
            if (U_SUCCESS(status)) {
                icu::UnicodeString joined
                        = generator->getDateTimeFormat(toUDateFormatStyle(dateStyle), status);
                joined.findAndReplace(u"{1}", pattern);
                joined.findAndReplace(u"{0}", timePattern);
                pattern = joined;
            }
        }
        named = createPatternFormat(pattern, icuLocale);
        adoptZone(*named);
    }
    return namedDayFormats.emplace(dayOffset, std::move(named)).first->second.get();
}

DateFormatter::DateFormatter(const QString &pattern, const TimeZone &timeZone, const Locale &locale)
    : d(std::make_unique<Private>())
{
    d->timeZone = timeZone;
    d->locale = locale;
    d->format = createPatternFormat(toUnicode(pattern), icu_support::toIcuLocale(locale.name()));
    d->adoptZone(*d->format);
}

DateFormatter::DateFormatter(Style dateStyle, Style timeStyle, bool relative,
                             const TimeZone &timeZone, const Locale &locale)
    : d(std::make_unique<Private>())
{
    d->timeZone = timeZone;
    d->locale = locale;
    d->dateStyle = dateStyle;
    d->timeStyle = timeStyle;
    d->relative = relative;
    d->format = createStyleFormat(dateStyle, timeStyle, icu_support::toIcuLocale(locale.name()));
    d->adoptZone(*d->format);
}

DateFormatter::~DateFormatter() = default;

QString DateFormatter::format(Date date) const
{
    const icu::SimpleDateFormat *format = d->format.get();
    if (d->relative && d->dateStyle != Style::None) {
        if (const std::optional<int> offset = d->dayOffsetFromToday(date)) {
            if (icu::SimpleDateFormat *named = d->namedDayFormat(*offset))
                format = named;
        }
    }
    icu::UnicodeString text;
    format->format(icu_support::toUDate(date), text);
    return fromUnicode(text);
}

std::optional<Date> DateFormatter::parse(const QString &text) const
{
    if (text.isEmpty())
        return std::nullopt;
    const icu::UnicodeString input = toUnicode(text);
    icu::ParsePosition position(0);
    const UDate millis = d->format->parse(input, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
        return std::nullopt;
    return icu_support::fromUDate(millis);
}

bool DateFormatter::isLenient() const
{
    return d->format->isLenient();
}

void DateFormatter::setLenient(bool lenient)
{
    d->format->setLenient(lenient);
}

QString DateFormatter::pattern() const
{
    icu::UnicodeString pattern;
    d->format->toPattern(pattern);
    return fromUnicode(pattern);
}

TimeZone DateFormatter::timeZone() const
{
    return d->timeZone;
}

Locale DateFormatter::locale() const
{
    return d->locale;
}

DateFormatter::Style DateFormatter::dateStyle() const
{
    return d->dateStyle;
}

DateFormatter::Style DateFormatter::timeStyle() const
{
    return d->timeStyle;
}

bool DateFormatter::doesRelativeDateFormatting() const
{
    return d->relative;
}

QStringList DateFormatter::weekdaySymbols(SymbolWidth width) const
{
    int32_t count = 0;
    const icu::UnicodeString *names = d->format->getDateFormatSymbols()->getWeekdays(
            count, icu::DateFormatSymbols::FORMAT, toIcuWidth(width));
    QStringList result;
    // ICU's list is indexed by weekday number: index 0 is empty, 1 is Sunday.
    for (int32_t i = UCAL_SUNDAY; i < count; ++i)
        result.append(fromUnicode(names[i]));
    return result;
}

QString DateFormatter::amSymbol() const
{
    int32_t count = 0;
    const icu::UnicodeString *names = d->format->getDateFormatSymbols()->getAmPmStrings(count);
    return count > 0 ? fromUnicode(names[0]) : QString();
}

QString DateFormatter::pmSymbol() const
{
    int32_t count = 0;
    const icu::UnicodeString *names = d->format->getDateFormatSymbols()->getAmPmStrings(count);
    return count > 1 ? fromUnicode(names[1]) : QString();
}

QStringList DateFormatter::monthSymbols(SymbolWidth width) const
{
    int32_t count = 0;
    const icu::UnicodeString *names = d->format->getDateFormatSymbols()->getMonths(
            count, icu::DateFormatSymbols::FORMAT, toIcuWidth(width));
    QStringList result;
    for (int32_t i = 0; i < count; ++i)
        result.append(fromUnicode(names[i]));
    return result;
}

QString DateFormatter::patternFromSkeleton(const QString &skeleton, const Locale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(icu_support::toIcuLocale(locale.name()),
                                                          status));
    if (U_FAILURE(status))
        return QString();
    const icu::UnicodeString pattern = generator->getBestPattern(toUnicode(skeleton), status);
    return U_SUCCESS(status) ? fromUnicode(pattern) : QString();
}

} // namespace platform

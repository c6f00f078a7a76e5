/*
 * Spells integers as ordinals through an ICU rule-based formatter built once in the constructor,
 * or as plain digits if ICU could not build it.
 */
#include "platform/NumberFormatter.h"

#include "platform/IcuSupport.h"

#include <unicode/rbnf.h>

namespace platform {

struct NumberFormatter::Private
{
    Style style = Style::Ordinal;
    Locale locale;
    std::unique_ptr<icu::NumberFormat> format;
};

NumberFormatter::NumberFormatter(Style style, const Locale &locale) : d(std::make_unique<Private>())
{
    d->style = style;
    d->locale = locale;
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::RuleBasedNumberFormat>(
            icu::URBNF_ORDINAL, icu_support::toIcuLocale(locale.name()), status);
    // A failed status leaves d->format null, the state format() tests for.
    if (U_SUCCESS(status))
        d->format = std::move(format);
}

NumberFormatter::~NumberFormatter() = default;

QString NumberFormatter::format(qint64 value) const
{
    if (!d->format)
        return QString::number(value);
    icu::UnicodeString text;
    // ICU overloads format() by number type; the cast picks the 64-bit integer one even where
    // qint64 and int64_t are distinct types.
    d->format->format(static_cast<int64_t>(value), text);
    return icu_support::fromUnicode(text);
}

NumberFormatter::Style NumberFormatter::style() const
{
    return d->style;
}

Locale NumberFormatter::locale() const
{
    return d->locale;
}

} // namespace platform

#include "platform/CurrencyFormatter.h"

#include "platform/IcuSupport.h"

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/ucurr.h>
#include <unicode/uenum.h>

namespace platform {

using icu_support::fromUnicode;
using icu_support::toIcuLocale;
using icu_support::toUnicode;

struct CurrencyFormatter::Private
{
    std::unique_ptr<icu::NumberFormat> format;
};

namespace {

QString symbolOf(const Locale &locale, icu::DecimalFormatSymbols::ENumberFormatSymbol symbol)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::DecimalFormatSymbols symbols(toIcuLocale(locale.name()), status);
    return U_SUCCESS(status) ? fromUnicode(symbols.getSymbol(symbol)) : QString();
}

std::optional<QString> currencyDisplayName(const QString &code, const Locale &locale,
                                           UCurrNameStyle style)
{
    if (code.size() != 3)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    UBool isChoiceFormat = false;
    int32_t length = 0;
    const std::u16string isoCode = code.toUpper().toStdU16String();
    const UChar *name = ucurr_getName(isoCode.c_str(), locale.name().toLatin1().constData(), style,
                                      &isChoiceFormat, &length, &status);
    if (U_FAILURE(status) || !name || length == 0)
        return std::nullopt;
    return QString(reinterpret_cast<const QChar *>(name), length);
}

} // namespace

CurrencyFormatter::CurrencyFormatter(const Locale &locale, const Options &options)
    : d(std::make_unique<Private>())
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale = toIcuLocale(locale.name());
    std::unique_ptr<icu::NumberFormat> format(
            icu::NumberFormat::createCurrencyInstance(icuLocale, status));
    auto *decimal = dynamic_cast<icu::DecimalFormat *>(format.get());
    if (U_FAILURE(status) || !decimal)
        return;
    decimal->setGroupingUsed(true);
    if (options.currencyCode.size() == 3) {
        const std::u16string code = options.currencyCode.toUpper().toStdU16String();
        decimal->setCurrency(code.c_str(), status);
        if (U_FAILURE(status))
            return;
    }
    // A symbol set on the symbols after the currency stays in force: ICU marks it as custom.
    icu::DecimalFormatSymbols symbols(*decimal->getDecimalFormatSymbols());
    if (!options.currencySymbol.isEmpty())
        symbols.setSymbol(icu::DecimalFormatSymbols::kCurrencySymbol,
                          toUnicode(options.currencySymbol));
    if (!options.decimalSeparator.isEmpty())
        symbols.setSymbol(icu::DecimalFormatSymbols::kMonetarySeparatorSymbol,
                          toUnicode(options.decimalSeparator));
    decimal->setDecimalFormatSymbols(symbols);
    d->format = std::move(format);
}

CurrencyFormatter::~CurrencyFormatter() = default;

QString CurrencyFormatter::format(double amount) const
{
    if (!d->format)
        return QString();
    icu::UnicodeString text;
    d->format->format(amount, text);
    return fromUnicode(text);
}

QString CurrencyFormatter::monetaryGroupingSeparator(const Locale &locale)
{
    return symbolOf(locale, icu::DecimalFormatSymbols::kMonetaryGroupingSeparatorSymbol);
}

QString CurrencyFormatter::monetaryDecimalSeparator(const Locale &locale)
{
    return symbolOf(locale, icu::DecimalFormatSymbols::kMonetarySeparatorSymbol);
}

QStringList CurrencyFormatter::commonIsoCurrencyCodes()
{
    UErrorCode status = U_ZERO_ERROR;
    UEnumeration *codes = ucurr_openISOCurrencies(UCURR_COMMON | UCURR_NON_DEPRECATED, &status);
    QStringList result;
    if (U_FAILURE(status))
        return result;
    int32_t length = 0;
    while (const char *code = uenum_next(codes, &length, &status)) {
        if (U_FAILURE(status))
            break;
        result.append(QString::fromLatin1(code, length));
    }
    uenum_close(codes);
    return result;
}

std::optional<QString> CurrencyFormatter::currencyName(const QString &code, const Locale &locale)
{
    return currencyDisplayName(code, locale, UCURR_LONG_NAME);
}

std::optional<QString> CurrencyFormatter::currencySymbol(const QString &code, const Locale &locale)
{
    return currencyDisplayName(code, locale, UCURR_SYMBOL_NAME);
}

} // namespace platform

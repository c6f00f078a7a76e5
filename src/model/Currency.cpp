#include "model/Currency.h"

#include "model/CurrencySetting.h"
#include "platform/CurrencyFormatter.h"

using platform::CurrencyFormatter;
using platform::Locale;

QString Currency::description() const
{
    return QStringLiteral("\nCurrencyCode : ") + currencyCode.value_or(QString())
            + QStringLiteral("\ncurrencyName: ") + currencyName.value_or(QString())
            + QStringLiteral("\ncurrencySymbol: ") + currencySymbol.value_or(QString())
            + QStringLiteral("\n----------------------------");
}

QList<Currency> Currency::allCurrencies()
{
    const Locale locale = Locale::current(Locale::Category::Monetary);
    QList<Currency> currencies;
    for (const QString &code : CurrencyFormatter::commonIsoCurrencyCodes()) {
        Currency currency;
        currency.currencyCode = code;
        currency.currencyName = CurrencyFormatter::currencyName(code, locale);
        // The symbol as a locale named by the code itself writes it. No locale has such a name,
        // so that is the root locale's symbol ("€", "US$"), never the user's locale's variant;
        // ask the root locale directly so that ICU does not fall back to the default locale.
        currency.currencySymbol
                = CurrencyFormatter::currencySymbol(code, Locale(QStringLiteral("root")));
        currencies.append(currency);
    }
    return currencies;
}

namespace Float {

QString currencyString(float amount)
{
    const CurrencySetting setting = CurrencySetting::current();
    const Locale locale = Locale::current(Locale::Category::Monetary);

    CurrencyFormatter::Options options;
    options.currencySymbol = setting.symbol;
    options.currencyCode = setting.code;
    // "." as the decimal separator would make 1234.5 read "1.234.50" where "." groups
    // thousands; there the locale's own separator stays.
    if (CurrencyFormatter::monetaryGroupingSeparator(locale) != QStringLiteral("."))
        options.decimalSeparator = QStringLiteral(".");
    return CurrencyFormatter(locale, options).format(static_cast<double>(amount));
}

} // namespace Float

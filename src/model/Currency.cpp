#include "model/Currency.h"

#include "model/CurrencySetting.h"
#include "platform/CurrencyFormatter.h"

#include <memory>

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

    // Making the formatter costs many times what writing an amount with it does, and amounts
    // are written every second (the reports window's totals) and for every row drawn: the last
    // one made serves while the locale and the currency stay the same.
    struct Made
    {
        Locale locale;
        CurrencySetting setting;
        std::unique_ptr<CurrencyFormatter> formatter;
    };
    thread_local Made made;
    if (!made.formatter || !(made.locale == locale) || made.setting.symbol != setting.symbol
        || made.setting.code != setting.code) {
        CurrencyFormatter::Options options;
        options.currencySymbol = setting.symbol;
        options.currencyCode = setting.code;
        // "." as the decimal separator would make 1234.5 read "1.234.50" where "." groups
        // thousands; there the locale's own separator stays.
        if (CurrencyFormatter::monetaryGroupingSeparator(locale) != QStringLiteral("."))
            options.decimalSeparator = QStringLiteral(".");
        made = {locale, setting, std::make_unique<CurrencyFormatter>(locale, options)};
    }
    return made.formatter->format(static_cast<double>(amount));
}

} // namespace Float

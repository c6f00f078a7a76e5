#pragma once

#include "platform/Locale.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace platform {

// Writes amounts of money with a locale's currency pattern and grouping (ICU), in a currency
// given by its ISO code, optionally with a symbol and a decimal separator of the caller's own.
//
// Not copyable; one instance must not be used by two threads at once.
class CurrencyFormatter
{
public:
    struct Options
    {
        QString currencyCode;     // ISO 4217, e.g. "EUR"
        QString currencySymbol;   // shown in place of the locale's symbol when not empty
        QString decimalSeparator; // replaces the locale's when not empty
    };

    CurrencyFormatter(const Locale &locale, const Options &options);
    ~CurrencyFormatter();
    CurrencyFormatter(const CurrencyFormatter &) = delete;
    CurrencyFormatter &operator=(const CurrencyFormatter &) = delete;

    // The amount, or an empty string when it cannot be written.
    QString format(double amount) const;

    // The locale's own separators for money.
    static QString monetaryGroupingSeparator(const Locale &locale);
    static QString monetaryDecimalSeparator(const Locale &locale);

    // The ISO codes of the currencies in common use today, in ICU's order.
    static QStringList commonIsoCurrencyCodes();
    // The currency's name ("Euro") or symbol ("€") as `locale` writes it; nothing when the
    // locale has no data for it.
    static std::optional<QString> currencyName(const QString &code, const Locale &locale);
    static std::optional<QString> currencySymbol(const QString &code, const Locale &locale);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform

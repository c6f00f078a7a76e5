#pragma once

#include <QList>
#include <QString>

#include <optional>

// One selectable currency: its ISO code, its name in the user's locale and its symbol.
class Currency
{
public:
    std::optional<QString> currencyCode;
    std::optional<QString> currencyName;
    std::optional<QString> currencySymbol;

    QString description() const;

    // One entry per ISO code in common use, in the platform's order.
    static QList<Currency> allCurrencies();
};

namespace Float {

// The amount in the currency chosen in the preferences ("Prefs.currentCurrency" symbol,
// "Prefs.selectedLocaleCode" ISO code) with the user's locale's currency pattern and grouping,
// and "." as the decimal separator unless the locale groups thousands with "."; "" when the
// amount cannot be written.
QString currencyString(float amount);

} // namespace Float

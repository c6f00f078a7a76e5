#pragma once

#include <QString>

#include <functional>

// The currency chosen in the preferences: the symbol stored under "Prefs.currentCurrency" and the
// ISO code under "Prefs.selectedLocaleCode". The preferences store lives above the model, so the
// model only declares what it reads: the application installs a reader at launch that makes sure
// its first-run defaults are in place, and a test installs whatever it needs in a line.
struct CurrencySetting
{
    // Where the user defaults keep the two.
    static inline const QString symbolKey = QStringLiteral("Prefs.currentCurrency");
    static inline const QString codeKey = QStringLiteral("Prefs.selectedLocaleCode");

    QString symbol;
    QString code;

    using Reader = std::function<CurrencySetting()>;

    // The installed reader's setting; without one, fromUserDefaults().
    static CurrencySetting current();
    // The two keys of the standard user defaults; "$" and "USD" where nothing is stored.
    static CurrencySetting fromUserDefaults();
    // Installs `reader` (an empty one goes back to the user defaults); returns the previous one.
    static Reader install(Reader reader);
};

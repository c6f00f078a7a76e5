/*
 * Checks money formatting, the currency list and date and time formatting against fixed ICU
 * locales. Each test pins LC_ALL through a ScopedEnvironment, and the date test pins TZ as well,
 * so the results do not follow the machine's own settings. The chosen currency reaches
 * Float::currencyString through two keys in the standard user defaults, or through a reader
 * installed in CurrencySetting. Those defaults are shared between the tests, so the one that needs
 * the keys absent removes them first.
 */
#include "model/Currency.h"
#include "model/CurrencySetting.h"
#include "model/DateUtil.h"
#include "platform/UserDefaults.h"
#include "support/ScopedHook.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using tikora::test::ScopedEnvironment;
using tikora::test::ScopedHook;

namespace {

// Writes both keys and leaves them set, so the last pair written stays in force until other code
// writes or removes it.
void chooseCurrency(const QString &symbol, const QString &code)
{
    platform::UserDefaults::standard().setValue(QStringLiteral("Prefs.currentCurrency"), symbol);
    platform::UserDefaults::standard().setValue(QStringLiteral("Prefs.selectedLocaleCode"), code);
}

} // namespace

TEST(CurrencyString, UsesTheChosenCurrencyAndTheLocalesPattern)
{
    struct Case
    {
        const char *locale, *symbol, *code;
        float amount;
        const char *expected;
    };
    // ICU writes the space of fr_FR and de_DE patterns as U+202F / U+00A0.
    const Case cases[] = {
            {"en_US.UTF-8", "$", "USD", 1234.5f, "$1,234.50"},
            {"en_US.UTF-8", "€", "EUR", 1234.5f, "€1,234.50"},
            {"en_US.UTF-8", "$", "USD", -3.0f, "-$3.00"},
            // "." groups thousands in German: the locale's "," stays the decimal separator.
            {"de_DE.UTF-8", "€", "EUR", 1234.5f, "1.234,50\u00a0€"},
            // French groups with a narrow space, so "." replaces the decimal comma.
            {"fr_FR.UTF-8", "€", "EUR", 1234.5f, "1\u202f234.50\u00a0€"},
            {"fr_FR.UTF-8", "Fr.", "CHF", 0.0f, "0.00\u00a0Fr."},
    };
    for (const Case &c : cases) {
        ScopedEnvironment locale("LC_ALL", c.locale);
        chooseCurrency(QString::fromUtf8(c.symbol), QString::fromLatin1(c.code));
        EXPECT_EQ(Float::currencyString(c.amount), QString::fromUtf8(c.expected))
                << c.locale << " " << c.code;
    }
}

TEST(CurrencyString, FallsBackToDollarsWhenNothingIsChosen)
{
    ScopedEnvironment locale("LC_ALL", "en_US.UTF-8");
    // Clears what chooseCurrency may have left behind; with the keys still set, the dollar default
    // would not be what is tested.
    platform::UserDefaults::standard().removeObject(QStringLiteral("Prefs.currentCurrency"));
    platform::UserDefaults::standard().removeObject(QStringLiteral("Prefs.selectedLocaleCode"));
    // 12.345f is stored as about 12.3450003, just above the midpoint, so it rounds to 12.35 in
    // half-up and in half-even mode.
    EXPECT_EQ(Float::currencyString(12.345f), QStringLiteral("$12.35"));

    // The application's reader, once installed, is the one asked.
    const ScopedHook currency(&CurrencySetting::install, [] {
        return CurrencySetting{QStringLiteral("€"), QStringLiteral("EUR")};
    });
    // Both keys are still absent here, so the euro sign has to come from the installed reader.
    EXPECT_EQ(Float::currencyString(12.345f), QStringLiteral("€12.35"));
}

TEST(Currency, AllCurrenciesListsCommonCodesWithNamesAndRootSymbols)
{
    ScopedEnvironment locale("LC_ALL", "de_DE.UTF-8");
    const QList<Currency> all = Currency::allCurrencies();
    ASSERT_GT(all.size(), 100);
    // A miss gives a default-constructed Currency, whose code has no value; the DEM check relies
    // on that.
    auto find = [&](const char *code) {
        for (const Currency &c : all)
            if (c.currencyCode == QString::fromLatin1(code))
                return c;
        return Currency();
    };
    const Currency euro = find("EUR");
    EXPECT_EQ(euro.currencyName, QStringLiteral("Euro"));
    EXPECT_EQ(euro.currencySymbol, QStringLiteral("€"));
    const Currency dollar = find("USD");
    EXPECT_EQ(dollar.currencyName, QStringLiteral("US-Dollar"));
    EXPECT_EQ(dollar.currencySymbol, QStringLiteral("US$"));
    EXPECT_FALSE(find("DEM").currencyCode.has_value()); // withdrawn currencies are not offered
    EXPECT_EQ(euro.description(),
              QStringLiteral("\nCurrencyCode : EUR\ncurrencyName: Euro"
                             "\ncurrencySymbol: €\n----------------------------"));
}

TEST(DateUtil, Uses24HourClockFollowsTheLocale)
{
    ScopedEnvironment zone("TZ", "Europe/Berlin");
    const std::pair<const char *, bool> cases[] = {
            {"en_US.UTF-8", false}, {"de_DE.UTF-8", true}, {"en_GB.UTF-8", true},
            {"ko_KR.UTF-8", false}, {"fr_FR.UTF-8", true},
    };
    for (const auto &[name, expected] : cases) {
        ScopedEnvironment locale("LC_ALL", name);
        EXPECT_EQ(DateUtil::uses24HourClock(), expected) << name;
    }
    ScopedEnvironment locale("LC_ALL", "en_US.UTF-8");
    // The instant is 22:30:15 UTC, so the pinned zone matters: at UTC+2 it would already be 00:30
    // on March 6, and the time and both dates would differ.
    const platform::Date date(1709677815); // 2024-03-05 23:30:15 in Berlin
    EXPECT_EQ(DateUtil::timeString(date), QStringLiteral("11:30\u202fPM"));
    EXPECT_EQ(DateUtil::mediumDateString(date), QStringLiteral("Mar 5, 2024"));
    EXPECT_EQ(DateUtil::longDateString(date), QStringLiteral("March 5, 2024"));
}

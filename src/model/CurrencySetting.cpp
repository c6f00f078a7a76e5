/*
 * Looks the currency up through one replaceable reader held in a function-local static, which is
 * built at first use, so installing works at any point of start-up. The caller gets the previous
 * reader back and can reinstall it later.
 */
#include "model/CurrencySetting.h"

#include "platform/UserDefaults.h"

#include <utility>

namespace {

CurrencySetting::Reader &installedCurrencyReader()
{
    static CurrencySetting::Reader reader;
    return reader;
}

} // namespace

CurrencySetting CurrencySetting::current()
{
    const Reader &reader = installedCurrencyReader();
    return reader ? reader() : fromUserDefaults();
}

CurrencySetting CurrencySetting::fromUserDefaults()
{
    const platform::UserDefaults &defaults = platform::UserDefaults::standard();
    return {defaults.stringForKey(symbolKey).value_or(QStringLiteral("$")),
            defaults.stringForKey(codeKey).value_or(QStringLiteral("USD"))};
}

CurrencySetting::Reader CurrencySetting::install(Reader reader)
{
    return std::exchange(installedCurrencyReader(), std::move(reader));
}

#include "app/ModelBindings.h"

#include "app/PrefsManager.h"
#include "app/WDTimer.h"
#include "model/CurrencySetting.h"
#include "model/CurrentSessionSource.h"

void ModelBindings::install()
{
    // The timer comes into being on first read, and stops the program when that is before the
    // shared data provider is set.
    CurrentSessionSource::install([] { return WDTimer::shared().currentSession(); });
    CurrencySetting::install([] {
        PrefsManager::shared(); // the first-run defaults are in place
        return CurrencySetting::fromUserDefaults();
    });
}

void ModelBindings::uninstall()
{
    CurrentSessionSource::install({});
    CurrencySetting::install({});
}

#include "engine/timer/ModelBindings.h"

#include "engine/PrefsManager.h"
#include "engine/timer/WDTimer.h"
#include "model/CurrencySetting.h"
#include "model/CurrentSessionSource.h"
#include "model/TimerControl.h"

void ModelBindings::install()
{
    // The timer comes into being on first read, and stops the program when that is before the
    // shared data provider is set.
    CurrentSessionSource::install([] { return WDTimer::shared().currentSession(); });
    TimerControl::install({[](platform::Date at, bool byAutotracking) {
                               WDTimer::shared().pauseSession(at, byAutotracking);
                           },
                           [] { WDTimer::shared().clear(); }, [] { WDTimer::shared().setIdle(); },
                           [] { return WDTimer::shared().keepState(); }});
    TimerControl::installCurrentTask([] { return WDTimer::shared().currentTask(); });
    CurrencySetting::install([] {
        PrefsManager::shared(); // the first-run defaults are in place
        return CurrencySetting::fromUserDefaults();
    });
}

void ModelBindings::uninstall()
{
    CurrentSessionSource::install({});
    TimerControl::install({});
    TimerControl::installCurrentTask({});
    CurrencySetting::install({});
}

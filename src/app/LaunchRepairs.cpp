/*
 * Ends the timer's leftover session first, because deleteBrokenSessions would otherwise remove it
 * for having no end.
 */
#include "app/LaunchRepairs.h"

#include "app/WDTimer.h"
#include "model/DataProvider.h"

void LaunchRepairs::run(DataProvider &provider)
{
    WDTimer::endSessionLeftRunning(provider);
    provider.deleteBrokenSessions();
    provider.repairReversedSessions();
    provider.repairConfirmedDurations();
}

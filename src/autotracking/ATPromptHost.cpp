#include "autotracking/ATPromptHost.h"

#include "autotracking/ATIntentWindowController.h"
#include "autotracking/ATTaskSelectionWindowController.h"
#include "engine/autotracking/AutoTrackingMonitor.h"

ATPromptHost &ATPromptHost::shared()
{
    static ATPromptHost host;
    return host;
}

void ATPromptHost::installPrompts(AutoTrackingMonitor &monitor)
{
    monitor.setIntentPromptFactory([] { return std::make_shared<ATIntentWindowController>(); });
    monitor.setTaskSelectionPromptFactory(
            [] { return std::make_shared<ATTaskSelectionWindowController>(); });
}

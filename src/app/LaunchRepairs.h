#pragma once

class DataProvider;

// The repairs the application runs at launch, right after the shared data provider has its
// store manager and before the timer restores its state (WDTimer::restoreState), in this order:
// 1. the session the timer was running when the program ended without pausing it (a crash, a
//    power loss, a kill) is ended where it was last seen alive, so that it comes back paused;
// 2. DataProvider::deleteBrokenSessions (every other session without an end goes);
// 3. DataProvider::repairReversedSessions;
// 4. DataProvider::repairConfirmedDurations.
// After an import or a restore only steps 2 to 4 run (the importer calls them itself).
class LaunchRepairs
{
public:
    static void run(DataProvider &provider);
};

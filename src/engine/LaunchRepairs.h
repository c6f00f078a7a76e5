#pragma once

class DataProvider;

// The repairs the application runs at launch, right after the shared data provider has its
// store manager and before the timer restores its state (WDTimer::restoreState), in this order:
// 1. endSessionsLeftRunning;
// 2. DataProvider::deleteBrokenSessions (sessions without a task or a begin);
// 3. DataProvider::repairReversedSessions;
// 4. DataProvider::repairConfirmedDurations.
// After an import or a restore only steps 2 to 4 run (the importer calls them itself).
class LaunchRepairs
{
public:
    static void run(DataProvider &provider);

    // Every session that the program left without an end when it last ended without pausing (a
    // crash, a power loss, a kill) is ended where it was last seen alive: the store's rescue
    // mark (RescueMark) for the session that ran, else what earlier versions kept in the
    // settings, else its begin; never before its begin nor after now. It is confirmed, and kept
    // or dropped by the drop threshold like any other ended session; none is deleted for having
    // no end. The session that ran becomes the timer's stored current session, so that it comes
    // back paused, even where the settings were lost or damaged. Saves. Returns how many
    // sessions it ended.
    static int endSessionsLeftRunning(DataProvider &provider);
};

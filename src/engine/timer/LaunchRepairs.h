#pragma once

class DataProvider;

// The repairs the application runs at launch, right after the shared data provider has its
// store manager and before the timer restores its state (WDTimer::restoreState), in this order:
// 1. endSessionsLeftRunning;
// 2. DataProvider::deleteBrokenSessions (sessions without a task or a begin);
// 3. DataProvider::repairReversedSessions;
// 4. DataProvider::repairConfirmedDurations.
// After an import or a restore only steps 2 to 4 run (the importer calls them itself).
//
// The application's launch splits them: before the timer restores, endSessionLeftRunning ends the
// one session the timer ran (found by its reference, without a look at the others); once the
// tray item is up, runAfterLaunch does the rest, which looks at every session.
class LaunchRepairs
{
public:
    static void run(DataProvider &provider);
    // Step 1 for the session the rescue mark (or the settings) name alone. Saves.
    static void endSessionLeftRunning(DataProvider &provider);
    // Step 1 for any other session left without an end (the timer's running one aside), then
    // steps 2 to 4.
    static void runAfterLaunch(DataProvider &provider);

    // Every session that the program left without an end when it last ended without pausing (a
    // crash, a power loss, a kill) is ended where it was last seen alive: the store's rescue
    // mark (RescueMark) for the session that ran, else what earlier versions kept in the
    // settings, else its begin; never before its begin nor after now. It is confirmed, and kept
    // or dropped by the drop threshold like any other ended session; none is deleted for having
    // no end. The session that ran becomes the timer's stored current session, so that it comes
    // back paused, even where the settings were lost or damaged. Saves. Returns how many
    // sessions it ended.
    static int endSessionsLeftRunning(DataProvider &provider);

private:
    enum class Scope {
        all, // every session without an end; the timer's references follow the one that ran
        theOneThatRan,       // the session that ran alone, found by its reference
        allButTheOneThatRan, // the others, after the timer restored: it and its mark are left alone
    };
    static int endSessionsLeftRunning(DataProvider &provider, Scope scope);
};

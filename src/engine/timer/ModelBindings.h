#pragma once

// What the model reads from the application above it, installed at launch right after the
// shared data provider is set: the timer's current session, which live durations add, the
// timer's actions and current task, which archiving and deleting data make it let go of, and the
// currency chosen in the preferences, which amounts are written in.
class ModelBindings
{
public:
    static void install();
    // Takes them back out (tests).
    static void uninstall();
};

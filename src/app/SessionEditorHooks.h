#pragma once

class TimerWindowController;

// Gives the timer window the session editors: the task lists' "New Session" (a new session of
// the row's task, now to now, beside the row) and the timer panel's notes of the current session
// (below its notes button).
void installSessionEditors(TimerWindowController &controller);

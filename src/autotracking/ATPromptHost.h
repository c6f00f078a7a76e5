#pragma once

#include <functional>

class AutoTrackingMonitor;
class Task;

// What the auto-tracking prompts ask of the application while they are up: the status item is
// disabled during the modal run and enabled again on every way out, and a task's rules window
// opens from the rules answer. The application installs both at launch; without them the
// prompts still answer, the rules answer then only cancels.
struct ATPromptHost
{
    std::function<void(bool enabled)> setStatusBarItemEnabled;
    std::function<void(Task *task)> showRulesWindow;

    static ATPromptHost &shared();
    // Makes `monitor` ask its questions with the prompt windows.
    static void installPrompts(AutoTrackingMonitor &monitor);
};

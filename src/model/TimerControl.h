#pragma once

#include "platform/Date.h"

#include <functional>

class Task;

// What the model asks of the timer, which lives above it: archiving the node that holds the
// running session, and deleting all data, first make the timer let go of it. The application
// installs the timer's actions at launch; while nothing is installed they do nothing, and a test
// installs what it needs to watch.
class TimerControl
{
public:
    struct Actions
    {
        // Stops the running session at the given time.
        std::function<void(platform::Date at, bool byAutotracking)> pauseSession;
        // Lets the current session go without stopping it.
        std::function<void()> clear;
        // Leaves the timer without a current task.
        std::function<void()> setIdle;
        // Takes the timer's task, session and state; the answer puts the timer back on them
        // (once a rollback has brought them back into the context).
        std::function<std::function<void()>()> keepState;
    };

    static void pauseSession(platform::Date at, bool byAutotracking);
    static void clear();
    static void setIdle();
    // What keepState answers; one that does nothing while nothing is installed.
    static std::function<void()> keepState();
    // Installs `actions` (empty ones uninstall); returns the previous ones.
    static Actions install(Actions actions);

    // The task the timer is on, which a save that deletes it must take from the timer; none
    // while nothing is installed.
    using TaskReader = std::function<Task *()>;
    static Task *currentTask();
    static TaskReader installCurrentTask(TaskReader reader);
};

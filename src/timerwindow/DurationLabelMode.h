#pragma once

#include <optional>

// What the status item's labels show, stored as its raw value in the preference
// "statusBarLabelMode". The main value goes into the current-duration label; three modes add a
// second value in the total label.
enum class DurationLabelMode : int {
    currentSession = 0,              // the current session
    totalToday = 1,                  // today's total
    currentSessionAndTotalToday = 2, // the current session, then today's total
    currentSessionAndTaskToday = 3,  // the current session, then the task's today
    taskToday = 4,                   // the task's today
    taskTodayAndTotalToday = 5,      // the task's today, then today's total
    folderToday = 6,                 // the running task's folder's today
};

// The mode of a raw value; nothing above 6 or below 0.
constexpr std::optional<DurationLabelMode> durationLabelMode(int rawValue)
{
    if (rawValue < 0 || rawValue > 6)
        return std::nullopt;
    return DurationLabelMode(rawValue);
}

// The modes that show a second value in the total label.
constexpr bool showsTotalLabel(DurationLabelMode mode)
{
    return mode == DurationLabelMode::currentSessionAndTotalToday
            || mode == DurationLabelMode::currentSessionAndTaskToday
            || mode == DurationLabelMode::taskTodayAndTotalToday;
}

// The modes whose main value is the current session (a rounding is animated in them).
constexpr bool mainValueIsCurrentSession(DurationLabelMode mode)
{
    return mode == DurationLabelMode::currentSession
            || mode == DurationLabelMode::currentSessionAndTotalToday
            || mode == DurationLabelMode::currentSessionAndTaskToday;
}

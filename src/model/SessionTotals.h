#pragma once

#include "platform/Date.h"

#include <cstdint>
#include <span>

class Session;
class Task;

// The totals of stored sessions: which sessions count, how a session that crosses a bound is cut
// and how money is computed. A model query, so that a task's time of today and the reports (whose
// ReportHelper hands these on) follow the same rules.
class SessionTotals
{
public:
    struct Totals
    {
        double duration = 0.0; // seconds
        double amount = 0.0;   // money in the user's currency
    };

    // The sessions' seconds inside [from, to] (a running one counts until now) and the money
    // they earn; only sessions in `billableState` earn (0 = any state), and only with a rate.
    static Totals durationAndAmount(std::span<Session *const> sessions, platform::Date from,
                                    platform::Date to, std::int16_t billableState);

    // The totals of the finished sessions that begin and end inside [from, to], of the included
    // tasks (or of every task but the excluded ones), leaving out archived tasks unless asked,
    // and only those in `billableState` (0 = any). Fetched through the shared data provider.
    // Tasks are matched by object identifier, so a task of an edit form's child context stands
    // for the same task of the main context.
    static Totals completedSessionsTotals(platform::Date from, platform::Date to,
                                          std::span<const Task *const> includedTasks,
                                          std::span<const Task *const> excludedTasks,
                                          bool includeArchived, std::int16_t billableState);
};

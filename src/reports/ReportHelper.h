#pragma once

#include "model/SessionTotals.h"

#include <cstdint>
#include <span>

class Session;
class Task;

// Report figures from stored sessions. The rules for which sessions count, how a session that
// crosses a bound is cut and how money is computed are the model's (SessionTotals), so that they
// are the same everywhere.
class ReportHelper
{
public:
    using Totals = SessionTotals::Totals;

    // The sessions' seconds inside [from, to] (a running one counts until now) and the money
    // they earn; only sessions in `billableState` earn (0 = any state), and only with a rate.
    static Totals durationAndAmount(std::span<Session *const> sessions, platform::Date from,
                                    platform::Date to, std::int16_t billableState);

    // The totals of the finished sessions that begin and end inside [from, to], of the included
    // tasks (or of every task but the excluded ones, matched by object identifier), leaving out
    // archived tasks unless asked, and only those in `billableState` (0 = any).
    static Totals completedSessionsTotals(platform::Date from, platform::Date to,
                                          std::span<const Task *const> includedTasks,
                                          std::span<const Task *const> excludedTasks,
                                          bool includeArchived, std::int16_t billableState);

    // Today's tracked time in whole seconds, as the tray item shows it: the running session's
    // share of today plus today's share of every finished session that touches today, of tasks
    // that are not archived, in any billing state. A session that crossed midnight keeps its
    // share of today after it is paused, just as it counted while it ran. Read from the store at
    // each call.
    static double todayTotalDuration();
};

#pragma once

#include "engine/reports/ReportChartGranularity.h"
#include "engine/reports/ReportScope.h"

#include "model/SessionSet.h"
#include "model/SessionTotals.h"

#include <cstdint>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class Node;
class Session;
class Task;

// Report figures from stored sessions: clipped durations and amounts, the totals of a range,
// today's tracked time, the sessions that meet a period and the day or month buckets of the
// chart (the per-node totals of a scope are ReportSummary's).
// The rules for which sessions count, how a session that crosses a bound is cut and how money is
// computed are the model's (SessionTotals), so that they are the same everywhere.
//
// Everything here reads the main context's object graph through the store's index of sessions
// by begin, and runs on the main thread. Work that runs on another thread starts from a
// ReportSnapshot taken here.
class ReportHelper
{
public:
    using Totals = SessionTotals::Totals;
    using NodeTable = std::unordered_map<Node *, double>;

    // The sessions' seconds inside [from, to] (a running one counts until now) and the money
    // they earn; only sessions in `billableState` earn (0 = any state), and only with a rate.
    static Totals durationAndAmount(std::span<Session *const> sessions, platform::Date from,
                                    platform::Date to, std::int16_t billableState);

    // The totals of the finished sessions inside [from, to] (a session that crosses a bound
    // with its share inside), of the included tasks (or of every task but the excluded ones,
    // matched by object identifier), leaving out archived tasks unless asked, and only those in
    // `billableState` (0 = any).
    static Totals completedSessionsTotals(platform::Date from, platform::Date to,
                                          std::span<const Task *const> includedTasks,
                                          std::span<const Task *const> excludedTasks,
                                          bool includeArchived, std::int16_t billableState);
    // The same for a scope's bounds and filters.
    static Totals completedSessionsTotals(const ReportScope &scope);

    // Today's tracked time in whole seconds, as the tray item shows it: the running session's
    // share of today plus today's share of every finished session that touches today, of tasks
    // that are not archived, in any billing state. A session that crossed midnight keeps its
    // share of today after it is paused, just as it counted while it ran. Read from the store at
    // each call.
    static double todayTotalDuration();

    // The timer's session while it runs, as the reports count it apart from the finished ones:
    // begun, without an end, not deleted, of the shared provider's context; none otherwise. The
    // store's index of sessions by begin knows it only by its begin.
    static Session *runningSession();

    // The sessions that meet [from, to] (its last second included), by begin, that pass the
    // filters: only of `includedTasks` when given, else not of `excludedTasks`; without archived
    // tasks (and task-less sessions) unless asked; only in `billableState` unless 0. A running
    // session counts from its begin until now, also when it began before `from`.
    static std::vector<Session *> sessionsMeeting(platform::Date from, platform::Date to,
                                                  std::span<const Task *const> includedTasks,
                                                  std::span<const Task *const> excludedTasks,
                                                  bool includeArchived,
                                                  std::int16_t billableState);

    // The tasks with a session in [from, to] (running ones too) in `billableState` (0 = any).
    static std::unordered_set<Task *> tasksWithSessions(platform::Date from, platform::Date to,
                                                        std::int16_t billableState);

    // One bucket: the task groups of [from, to], sorted by the tasks' place in the tree; groups
    // of 60 s or less left out when asked (the bucket's totals keep them).
    static SessionSet sessionSet(platform::Date from, platform::Date to,
                                 std::span<const Task *const> includedTasks,
                                 std::span<const Task *const> excludedTasks, bool includeArchived,
                                 bool dropShortGroups, std::int16_t billableState);
    // The scope cut into days or months (the first bucket starts at the scope's start, the last
    // ends at its end), in time order.
    static std::vector<SessionSet> sessionSets(const ReportScope &scope,
                                               ReportChartGranularity granularity,
                                               bool dropShortGroups);
};

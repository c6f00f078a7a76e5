#pragma once

#include "engine/reports/ReportChartGranularity.h"

#include "model/SessionSet.h"
#include "platform/Date.h"

#include <QString>

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

class ReportScope;
class Session;
class Task;

// The sessions of a report period and the bounds of its buckets as plain values, taken on the
// main thread, from which the buckets (SessionSet) are computed on any thread: the chart computes
// them away from the main thread, where the store's objects must not be read. Sessions and tasks
// are carried as pointers only, for the main thread to use when the result comes back.
class ReportSnapshot
{
public:
    // Main thread: the scope's sessions (its filters applied) and its days or months.
    static ReportSnapshot take(const ReportScope &scope, ReportChartGranularity granularity);
    // Main thread: the sessions of [from, to] that pass the filters, as one bucket.
    static ReportSnapshot take(platform::Date from, platform::Date to,
                               std::span<const Task *const> includedTasks,
                               std::span<const Task *const> excludedTasks, bool includeArchived,
                               std::int16_t billableState);

    // Any thread: one SessionSet per bucket, in time order. A bucket holds one group per task
    // with sessions in it (their seconds inside the bucket and the money they earn), sorted by
    // the tasks' place in the tree; with `dropShortGroups` groups of 60 s or less are left out,
    // while the bucket's totals keep them.
    std::vector<SessionSet> sessionSets(bool dropShortGroups) const;

    std::size_t sessionCount() const { return m_sessions.size(); }
    std::size_t bucketCount() const { return m_buckets.size(); }

private:
    struct Entry
    {
        Session *session;
        Task *task;
        double begin; // seconds since 1970
        double end;   // now for a running session
        float rate;
        bool hasRate;
        std::int16_t billableState;
    };
    struct Bucket
    {
        platform::Date from;
        platform::Date to; // its last second
    };

    static std::vector<Bucket> bucketsOf(platform::Date from, platform::Date to,
                                         ReportChartGranularity granularity);
    void addSessions(platform::Date from, platform::Date to,
                     std::span<const Task *const> includedTasks,
                     std::span<const Task *const> excludedTasks, bool includeArchived);

    std::vector<Entry> m_sessions; // by begin
    std::vector<Bucket> m_buckets;
    std::unordered_map<const Task *, int> m_ranks; // by the tasks' hierarchy keys
    std::int16_t m_billableState = 0;
};

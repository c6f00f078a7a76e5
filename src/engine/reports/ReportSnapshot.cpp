#include "engine/reports/ReportSnapshot.h"

#include "engine/reports/ReportHelper.h"
#include "engine/reports/ReportScope.h"

#include "platform/Calendar.h"
#include "model/Session.h"
#include "model/SessionTotals.h"
#include "model/Task.h"
#include "model/TreeOrder.h"

#include <algorithm>
#include <optional>

using platform::Date;

namespace {

// Groups of a minute or less are too small to draw.
constexpr double shortGroupSeconds = 60.0;

// The day's last second (23:59:59), or that of the month's last day.
Date lastSecond(const platform::Calendar &calendar, Date date, bool wholeMonth)
{
    using Unit = platform::Calendar::Unit;
    platform::Calendar::Components c
            = calendar.components(Unit::Year | Unit::Month | Unit::Day, date);
    if (wholeMonth && c.month) {
        // Day 0 of the next month is the month's last day.
        c.month = *c.month + 1;
        c.day = 0;
    }
    c.hour = 23;
    c.minute = 59;
    c.second = 59;
    return calendar.date(c).value_or(date);
}

std::vector<const Task *> snapshotTaskList(const ReportScope::TaskSet &tasks)
{
    return {tasks.begin(), tasks.end()};
}

} // namespace

std::vector<ReportSnapshot::Bucket> ReportSnapshot::bucketsOf(Date from, Date to,
                                                              ReportChartGranularity granularity)
{
    // The bounds depend on the range, the zone and the calendar alone, and a chart loads the
    // same scope again on every change of the store: the last cut is kept (main thread only).
    struct Cut
    {
        Date from, to;
        ReportChartGranularity granularity;
        platform::TimeZone zone;
        platform::Locale locale;
        std::vector<Bucket> buckets;
    };
    static std::optional<Cut> last;
    const platform::Calendar calendar = platform::Calendar::current();
    if (last && last->from == from && last->to == to && last->granularity == granularity
        && last->zone == calendar.timeZone() && last->locale == calendar.locale())
        return last->buckets;

    // The first bucket starts where the range starts, every later one at 00:00:00; the last
    // ends where the range ends.
    std::vector<Bucket> buckets;
    Date cursor = from;
    while (cursor < to) {
        const Date end = std::clamp(
                lastSecond(calendar, cursor, granularity == ReportChartGranularity::monthly),
                cursor, to);
        buckets.push_back({cursor, end});
        cursor = end.addingTimeInterval(1.0);
    }
    last = Cut{from, to, granularity, calendar.timeZone(), calendar.locale(), buckets};
    return buckets;
}

ReportSnapshot ReportSnapshot::take(const ReportScope &scope, ReportChartGranularity granularity)
{
    ReportSnapshot snapshot;
    snapshot.m_billableState = scope.billableState();
    // Read once: a floating scope could move on at midnight while the buckets are cut.
    const Date from = scope.from(), to = scope.to();
    snapshot.m_buckets = bucketsOf(from, to, granularity);
    const std::vector<const Task *> included = snapshotTaskList(scope.includingTasks());
    const std::vector<const Task *> excluded = snapshotTaskList(scope.excludingTasks());
    snapshot.addSessions(from, to, included, excluded, scope.includingArchived());
    return snapshot;
}

ReportSnapshot ReportSnapshot::take(Date from, Date to, std::span<const Task *const> includedTasks,
                                    std::span<const Task *const> excludedTasks,
                                    bool includeArchived, std::int16_t billableState)
{
    ReportSnapshot snapshot;
    snapshot.m_billableState = billableState;
    snapshot.m_buckets.push_back({from, to});
    snapshot.addSessions(from, to, includedTasks, excludedTasks, includeArchived);
    return snapshot;
}

void ReportSnapshot::addSessions(Date from, Date to, std::span<const Task *const> includedTasks,
                                 std::span<const Task *const> excludedTasks, bool includeArchived)
{
    const std::vector<Session *> sessions = ReportHelper::sessionsMeeting(
            from, to, includedTasks, excludedTasks, includeArchived, m_billableState);
    const double now = Date::now().secondsSince1970();
    m_sessions.reserve(sessions.size());
    for (Session *session : sessions) {
        Task *task = session->task();
        const std::optional<float> rate = session->hourlyRate();
        const double begin = session->begin() ? session->begin()->secondsSince1970() : now;
        const double end = session->end() ? session->end()->secondsSince1970() : now;
        m_sessions.push_back({session, task, begin, end, rate.value_or(0.0f), rate.has_value(),
                              session->billableState()});
        if (task && !m_ranks.contains(task))
            m_ranks.emplace(task, 0);
    }
    // Each task's place in the tree as the task list shows it, as a number to sort by.
    std::vector<std::pair<QString, const Task *>> keys;
    keys.reserve(m_ranks.size());
    for (const auto &[task, rank] : m_ranks)
        keys.emplace_back(treeOrderKey(*task), task);
    std::sort(keys.begin(), keys.end());
    for (std::size_t i = 0; i < keys.size(); ++i)
        m_ranks[keys[i].second] = int(i);
}

std::vector<SessionSet> ReportSnapshot::sessionSets(bool dropShortGroups) const
{
    const std::size_t bucketCount = m_buckets.size();
    std::vector<SessionSet> sets(bucketCount);
    for (std::size_t i = 0; i < bucketCount; ++i)
        sets[i].date = m_buckets[i].from;

    // Which sessions meet each bucket, in begin order: a session meets every bucket from the one
    // holding its begin to the one holding its end.
    std::vector<std::vector<std::uint32_t>> members(bucketCount);
    for (std::uint32_t index = 0; index < m_sessions.size(); ++index) {
        const Entry &entry = m_sessions[index];
        if (!entry.task)
            continue;
        const double last = std::max(entry.begin, entry.end); // a reversed session is a point
        auto bucket = std::partition_point(m_buckets.begin(), m_buckets.end(),
                                           [&](const Bucket &b) {
                                               return b.to.secondsSince1970() + 1.0 <= entry.begin;
                                           });
        for (; bucket != m_buckets.end() && bucket->from.secondsSince1970() <= last; ++bucket)
            members[std::size_t(bucket - m_buckets.begin())].push_back(index);
    }

    std::unordered_map<const Task *, std::size_t> groupIndex;
    std::vector<float> amounts;
    for (std::size_t i = 0; i < bucketCount; ++i) {
        SessionSet &set = sets[i];
        const Bucket &bucket = m_buckets[i];
        std::vector<std::shared_ptr<SessionGroup>> groups;
        groupIndex.clear();
        amounts.clear();
        for (const std::uint32_t index : members[i]) {
            const Entry &entry = m_sessions[index];
            auto [slot, added] = groupIndex.try_emplace(entry.task, groups.size());
            if (added) {
                groups.push_back(std::make_shared<SessionGroup>());
                groups.back()->task = entry.task;
                amounts.push_back(0.0f);
            }
            SessionGroup &group = *groups[slot->second];
            group.sessions.push_back(entry.session);
            ++set.sessionCount;
            const double seconds
                    = SessionTotals::secondsInRange(Date(entry.begin), Date(entry.end),
                                                    bucket.from, bucket.to)
                              .value_or(0.0);
            group.duration += seconds;
            if (entry.hasRate && (m_billableState == 0 || m_billableState == entry.billableState))
                amounts[slot->second] += SessionTotals::amountFor(seconds, entry.rate);
        }
        float setAmount = 0.0f;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            groups[g]->rate = double(amounts[g]);
            set.duration += groups[g]->duration;
            setAmount += amounts[g];
        }
        set.rate = double(setAmount);
        if (dropShortGroups)
            std::erase_if(groups, [](const std::shared_ptr<SessionGroup> &group) {
                return group->duration <= shortGroupSeconds;
            });
        // Tasks of one folder stand together, each folder's tasks in tree order.
        std::sort(groups.begin(), groups.end(),
                  [this](const std::shared_ptr<SessionGroup> &a,
                         const std::shared_ptr<SessionGroup> &b) {
                      return m_ranks.at(a->task) < m_ranks.at(b->task);
                  });
        set.groups = std::move(groups);
    }
    return sets;
}

/*
 * Answers report queries over stored sessions, in part by handing them on. Range totals go to
 * SessionTotals and buckets come from a ReportSnapshot, while today's total and the list of
 * sessions that meet a range are fetched here. tasksWithSessions() builds on sessionsMeeting(),
 * which asks runningSession() for the session that has no end yet. That session is handled apart
 * from the fetched ones, because it could otherwise be missed or counted twice.
 */
#include "engine/reports/ReportHelper.h"

#include "engine/reports/ReportSnapshot.h"

#include "model/CurrentSessionSource.h"
#include "model/DataProvider.h"
#include "model/DateHelper.h"
#include "model/Session.h"
#include "model/SessionTaskFilter.h"
#include "model/Task.h"
#include "platform/store/Context.h"

#include <algorithm>
#include <cmath>

using platform::Date;

namespace {

// Copies the pointers into contiguous storage, which a span needs and a hash set does not offer.
// Their order is unspecified.
std::vector<const Task *> taskList(const ReportScope::TaskSet &tasks)
{
    return {tasks.begin(), tasks.end()};
}

} // namespace

ReportHelper::Totals ReportHelper::durationAndAmount(std::span<Session *const> sessions, Date from,
                                                     Date to, std::int16_t billableState)
{
    return SessionTotals::durationAndAmount(sessions, from, to, billableState);
}

ReportHelper::Totals
ReportHelper::completedSessionsTotals(Date from, Date to,
                                      std::span<const Task *const> includedTasks,
                                      std::span<const Task *const> excludedTasks,
                                      bool includeArchived, std::int16_t billableState)
{
    return SessionTotals::completedSessionsTotals(from, to, includedTasks, excludedTasks,
                                                  includeArchived, billableState);
}

ReportHelper::Totals ReportHelper::completedSessionsTotals(const ReportScope &scope)
{
    // The spans passed on below do not own their elements, so both vectors must stay alive as
    // named locals until the call returns.
    const std::vector<const Task *> included = taskList(scope.includingTasks());
    const std::vector<const Task *> excluded = taskList(scope.excludingTasks());
    return completedSessionsTotals(scope.from(), scope.to(), included, excluded,
                                   scope.includingArchived(), scope.billableState());
}

double ReportHelper::todayTotalDuration()
{
    const Date now = Date::now();
    const Date dayStart = DateHelper::dateForType(now, DateForType::startOfDay);
    // The next midnight: the end of the day's last second.
    const Date dayEnd = DateHelper::dateForType(now, DateForType::endOfDay).addingTimeInterval(1.0);
    // Cuts a session to today: one from 23:30 yesterday to 00:45 today adds 2700 seconds, not
    // 4500.
    const auto shareOfToday = [&](Date begin, Date end) {
        return SessionTotals::wholeSeconds(begin, end, dayStart, dayEnd);
    };

    double total = 0.0;
    const Session *running = CurrentSessionSource::currentSession();
    // A current session that is not running is treated as none. Otherwise the predicate below
    // would leave it out although its time had not been added here.
    if (running && !running->isRunning())
        running = nullptr;
    if (running)
        total += running->durationToday();

    DataProvider *provider = DataProvider::shared();
    if (!provider)
        return total;
    platform::store::FetchRequest<Session> request;
    // Every session whose span meets today, also one that began yesterday.
    request.range = platform::store::KeyRange::overlappingDates("begin", dayStart, dayEnd);
    // The running session was added above, so it is left out here to avoid counting it twice. The
    // test for an end also makes the dereference of end() in the loop valid.
    request.predicate = [&](const Session &session) {
        const Task *task = session.task();
        return session.end() && &session != running && task && !task->archived();
    };
    for (const Session *session : provider->context().fetch(request))
        total += shareOfToday(*session->begin(), *session->end());
    return total;
}

Session *ReportHelper::runningSession()
{
    DataProvider *provider = DataProvider::shared();
    Session *running = CurrentSessionSource::currentSession();
    // The null tests come first because the later ones dereference both pointers.
    // sessionsMeeting() dereferences begin() of the result without a test of its own and relies on
    // the check made here.
    if (!provider || !running || !running->isRunning() || running->end() || !running->begin()
        || running->isDeleted() || running->context() != &provider->context())
        return nullptr;
    return running;
}

std::vector<Session *> ReportHelper::sessionsMeeting(Date from, Date to,
                                                     std::span<const Task *const> includedTasks,
                                                     std::span<const Task *const> excludedTasks,
                                                     bool includeArchived,
                                                     std::int16_t billableState)
{
    DataProvider *provider = DataProvider::shared();
    if (!provider)
        return {};
    const SessionTaskFilter filter(includedTasks, excludedTasks, includeArchived, billableState);
    // `to` is the last second inside the range, so the exclusive end lies one second later. With
    // `to` at 23:59:59, a session begun at 23:59:59.5 still counts, and one begun exactly at
    // midnight fails the strict comparison in the predicate.
    const Date rangeEnd = to.addingTimeInterval(1.0);
    platform::store::FetchRequest<Session> request;
    // The begin index keeps each finished session's span, so this walks only the sessions that
    // meet the range, in begin order.
    request.range = platform::store::KeyRange::overlappingDates("begin", from, rangeEnd);
    request.predicate = [&](const Session &session) {
        return *session.begin() < rangeEnd && filter.accepts(session);
    };
    std::vector<Session *> sessions = provider->context().fetch(request);

    // The index knows a running session only by its begin: one that began before the range
    // reaches into it until now.
    Session *running = runningSession();
    // A running session that began at or after `from` is found by its begin in the fetch, so the
    // strict comparison keeps it from being listed twice. The test against now leaves it out of a
    // range that still lies in the future.
    if (running && *running->begin() < from && Date::now() >= from && filter.accepts(*running))
        sessions.insert(sessions.begin(), running);
    return sessions;
}

std::unordered_set<Task *> ReportHelper::tasksWithSessions(Date from, Date to,
                                                           std::int16_t billableState)
{
    std::unordered_set<Task *> tasks;
    // Empty task lists and the archived flag switch off the task filter, which also lets sessions
    // without a task through; hence the null test.
    for (const Session *session : sessionsMeeting(from, to, {}, {}, true, billableState))
        if (Task *task = session->task())
            tasks.insert(task);
    return tasks;
}

SessionSet ReportHelper::sessionSet(Date from, Date to, std::span<const Task *const> includedTasks,
                                    std::span<const Task *const> excludedTasks,
                                    bool includeArchived, bool dropShortGroups,
                                    std::int16_t billableState)
{
    std::vector<SessionSet> sets = ReportSnapshot::take(from, to, includedTasks, excludedTasks,
                                                        includeArchived, billableState)
                                           .sessionSets(dropShortGroups);
    // Relies on the snapshot giving at least one bucket, as front() needs a non-empty vector. The
    // element is not itself a local variable, so without the move it would be copied.
    return std::move(sets.front());
}

std::vector<SessionSet> ReportHelper::sessionSets(const ReportScope &scope,
                                                  ReportChartGranularity granularity,
                                                  bool dropShortGroups)
{
    return ReportSnapshot::take(scope, granularity).sessionSets(dropShortGroups);
}

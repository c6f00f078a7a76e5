#include "engine/sessions/SessionDayParts.h"

#include "engine/reports/ReportHelper.h"
#include "engine/reports/ReportScope.h"

#include "model/DateHelper.h"
#include "model/Session.h"

#include <algorithm>
#include <unordered_set>

using platform::Date;

namespace {

// A day lasts 23 to 25 hours: 30 hours after a day's start always lies on the next day.
constexpr double dayHop = 30.0 * 3600.0;

} // namespace

SessionDaySnapshot SessionDaySnapshot::take(const ReportScope &scope)
{
    SessionDaySnapshot snapshot;
    // Read once: a floating scope could move on at midnight while the days are cut.
    const Date from = scope.from(), to = scope.to();
    const Date first = DateHelper::startOfDay(from);
    const Date last = DateHelper::startOfDay(to);
    for (Date day = first; day <= last;
         day = DateHelper::startOfDay(day.addingTimeInterval(dayHop)))
        snapshot.m_dayStarts.push_back(day.secondsSince1970());
    snapshot.m_dayStarts.push_back(DateHelper::startOfDay(last.addingTimeInterval(dayHop)).secondsSince1970());

    std::vector<const Task *> included(scope.includingTasks().begin(),
                                       scope.includingTasks().end());
    std::vector<const Task *> excluded(scope.excludingTasks().begin(),
                                       scope.excludingTasks().end());
    std::vector<Session *> sessions
            = ReportHelper::sessionsMeeting(first, to, included, excluded,
                                            scope.includingArchived(), scope.billableState());
    // The running session is found both through the index and as the timer's: once is enough.
    std::unordered_set<const Session *> seen;
    const double now = Date::now().secondsSince1970();
    const double windowStart = snapshot.m_dayStarts.front();
    snapshot.m_sessions.reserve(sessions.size());
    for (Session *session : sessions) {
        if (!seen.insert(session).second)
            continue;
        const double begin = session->begin() ? session->begin()->secondsSince1970() : now;
        const double end = session->end() ? session->end()->secondsSince1970() : now;
        double timeOfDay = 0.0;
        if (begin >= windowStart) {
            const auto day = std::upper_bound(snapshot.m_dayStarts.begin(),
                                              snapshot.m_dayStarts.end(), begin);
            timeOfDay = begin - *(day - 1);
        } else {
            timeOfDay = begin - DateHelper::startOfDay(Date(begin)).secondsSince1970();
        }
        snapshot.m_sessions.push_back({session, begin, end, timeOfDay});
    }
    std::stable_sort(snapshot.m_sessions.begin(), snapshot.m_sessions.end(),
                     [](const Entry &a, const Entry &b) { return a.begin > b.begin; });
    return snapshot;
}

std::vector<SessionDayGroup> SessionDaySnapshot::groups() const
{
    const std::size_t days = dayCount();
    if (days == 0)
        return {};
    // The day holding an instant: the last day starting at or before it (-1: before the first).
    const auto dayOf = [this](double t) {
        return int(std::upper_bound(m_dayStarts.begin(), m_dayStarts.end(), t)
                   - m_dayStarts.begin())
                - 1;
    };
    // The day holding the last instant before `t`, for an end: half-open days.
    const auto dayBefore = [this](double t) {
        return int(std::lower_bound(m_dayStarts.begin(), m_dayStarts.end(), t)
                   - m_dayStarts.begin())
                - 1;
    };

    std::vector<SessionDayGroup> byDay(days);
    for (const Entry &entry : m_sessions) {
        const int firstDay = dayOf(entry.begin);
        int lastDay;
        if (entry.end > entry.begin)
            lastDay = dayBefore(entry.end);
        else if (dayOf(entry.end) == firstDay)
            lastDay = firstDay; // an empty span, or an end earlier the same day: one part
        else
            continue; // an end on an earlier day than the begin: nothing to show
        const int from = std::max(firstDay, 0);
        const int to = std::min(lastDay, int(days) - 1);
        for (int day = from; day <= to; ++day) {
            const double start = m_dayStarts[std::size_t(day)];
            const double next = m_dayStarts[std::size_t(day) + 1];
            // The begin's time of day on this day (a shorter day keeps it inside the day).
            const double date = std::min(start + entry.timeOfDay, next - 1.0);
            byDay[std::size_t(day)].push_back(
                    {entry.session, day == firstDay ? Date(entry.begin) : Date(date), Date(start),
                     Date(next)});
        }
    }
    std::vector<SessionDayGroup> groups;
    for (std::size_t day = days; day-- > 0;)
        if (!byDay[day].empty())
            groups.push_back(std::move(byDay[day]));
    return groups;
}

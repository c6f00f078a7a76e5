/*
 * Supplies duration and money figures for reports. The two functions that return Totals hand their
 * arguments unchanged to SessionTotals, while todayTotalDuration() adds its figure up itself, from
 * the running session and a store query. No state is kept here, so each call works from what the
 * model holds at that moment.
 */
#include "reports/ReportHelper.h"

#include "model/CurrentSessionSource.h"
#include "model/DataProvider.h"
#include "model/DateHelper.h"
#include "model/Session.h"
#include "model/Task.h"
#include "platform/store/Context.h"

#include <algorithm>
#include <cmath>

using platform::Date;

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

double ReportHelper::todayTotalDuration()
{
    const Date now = Date::now();
    const Date dayStart = DateHelper::dateForType(now, DateForType::startOfDay);
    // The next midnight: the end of the day's last second.
    const Date dayEnd = DateHelper::dateForType(now, DateForType::endOfDay).addingTimeInterval(1.0);
    // Cuts a span to today and drops the fraction of a second: 23:50 yesterday to 00:20 today
    // gives 1200 s. A span wholly outside today gives 0, not a negative share.
    const auto shareOfToday = [&](Date begin, Date end) {
        const Date from = std::max(begin, dayStart);
        const Date to = std::min(end, dayEnd);
        return to > from ? std::floor(to - from) : 0.0;
    };

    double total = 0.0;
    const Session *running = CurrentSessionSource::currentSession();
    // A current session that is not running is left to the query below, which counts it if it has
    // ended.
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
    // Leaving out `running` keeps it from counting twice, and requiring an end makes dereferencing
    // session->end() below valid.
    request.predicate = [&](const Session &session) {
        const Task *task = session.task();
        return session.end() && &session != running && task && !task->archived();
    };
    for (const Session *session : provider->context().fetch(request))
        total += shareOfToday(*session->begin(), *session->end());
    return total;
}

#include "model/SessionTotals.h"

#include "model/DataProvider.h"
#include "model/Session.h"
#include "model/SessionTaskFilter.h"
#include "model/Task.h"
#include "platform/store/Context.h"

#include <cmath>

using platform::Date;
using platform::store::FetchRequest;
using platform::store::KeyRange;

SessionTotals::Totals SessionTotals::durationAndAmount(std::span<Session *const> sessions,
                                                       Date from, Date to,
                                                       std::int16_t billableState)
{
    double duration = 0.0;
    float amount = 0.0f;
    const Date now = Date::now();
    for (const Session *session : sessions) {
        const Date begin = session->begin().value_or(now);
        const Date end = session->end().value_or(now);
        if ((begin < from && end < from) || (begin > to && end > to))
            continue;
        const Date clippedBegin = begin < from ? from : begin;
        const Date clippedEnd = end > to ? to : end;
        const double seconds = clippedEnd - clippedBegin;
        duration += seconds;

        const std::optional<float> rate = session->hourlyRate();
        if (!rate || (billableState != 0 && billableState != session->billableState()))
            continue;
        // Whole hours, minutes and seconds, each priced in single precision; fractions of a
        // second earn nothing.
        const float r = *rate;
        const double hours = std::floor(seconds / 3600.0);
        const double minutes = std::fmod(std::floor(seconds / 60.0), 60.0);
        const double secs = std::fmod(std::floor(seconds), 60.0);
        const float hoursPart = hours > 0 ? r * static_cast<float>(hours) : 0.0f;
        const float minutesPart = (r * static_cast<float>(minutes)) / 60.0f;
        const float secondsPart = (r * static_cast<float>(secs)) / 3600.0f;
        amount += hoursPart + (secondsPart + minutesPart);
    }
    return {duration, static_cast<double>(amount)};
}

SessionTotals::Totals
SessionTotals::completedSessionsTotals(Date from, Date to,
                                       std::span<const Task *const> includedTasks,
                                       std::span<const Task *const> excludedTasks,
                                       bool includeArchived, std::int16_t billableState)
{
    DataProvider *provider = DataProvider::shared();
    if (!provider)
        return {};
    const SessionTaskFilter filter(includedTasks, excludedTasks, includeArchived, billableState);
    FetchRequest<Session> request;
    // Only sessions that begin inside the range can count: the begin index narrows the fetch.
    request.range = KeyRange::dates("begin", from, to);
    request.predicate = [&](const Session &session) {
        const std::optional<Date> end = session.end();
        return end && *end >= from && *end <= to && filter.accepts(session);
    };
    const std::vector<Session *> sessions = provider->context().fetch(request);
    return durationAndAmount(sessions, from, to, billableState);
}

/*
 * Finds the finished sessions that meet a range, cuts each to the range and adds up their seconds
 * and money. completedSessionsTotals fetches and filters, then hands the sessions to
 * durationAndAmount, which takes each one's share from secondsInRange and prices it with
 * amountFor. The cutting itself is done in wholeSeconds.
 */
#include "model/SessionTotals.h"

#include "model/DataProvider.h"
#include "model/Session.h"
#include "model/SessionTaskFilter.h"
#include "model/Task.h"
#include "platform/store/Context.h"

#include <algorithm>
#include <cmath>

using platform::Date;
using platform::store::FetchRequest;
using platform::store::KeyRange;

double SessionTotals::wholeSeconds(Date begin, Date end, Date partBegin, Date partEnd)
{
    // Both bounds are floored as offsets from the span's begin, so neighbouring parts share the
    // same floored cut. A span of 10.2 s cut at 4.5 s gives 4 - 0 = 4 and 10 - 4 = 6, together 10;
    // flooring the lengths 4.5 and 5.7 separately would give only 9.
    const double from = std::max(begin, partBegin) - begin;
    const double to = std::min(end, partEnd) - begin;
    return std::max(0.0, std::floor(to) - std::floor(from));
}

std::optional<double> SessionTotals::secondsInRange(Date begin, Date end, Date from, Date to)
{
    // The range's last second belongs to it: the range ends where the next one begins.
    const Date rangeEnd = to.addingTimeInterval(1.0);
    // The two tests differ on purpose of the half-open range: a span ending exactly at the start
    // still counts, with 0 s, while one beginning exactly at rangeEnd belongs to the next range.
    if (end < from || begin >= rangeEnd)
        return std::nullopt;
    return wholeSeconds(begin, end, from, rangeEnd);
}

float SessionTotals::amountFor(double seconds, float rate)
{
    const double hours = std::floor(seconds / 3600.0);
    const double minutes = std::fmod(std::floor(seconds / 60.0), 60.0);
    const double secs = std::fmod(std::floor(seconds), 60.0);
    // For 3725 s at a rate of 36 this gives 36 for 1 hour, 1.2 for 2 minutes and 0.05 for 5
    // seconds, 37.25 in all.
    const float hoursPart = hours > 0 ? rate * static_cast<float>(hours) : 0.0f;
    const float minutesPart = (rate * static_cast<float>(minutes)) / 60.0f;
    const float secondsPart = (rate * static_cast<float>(secs)) / 3600.0f;
    return hoursPart + (secondsPart + minutesPart);
}

SessionTotals::Totals SessionTotals::durationAndAmount(std::span<Session *const> sessions,
                                                       Date from, Date to,
                                                       std::int16_t billableState)
{
    double duration = 0.0;
    float amount = 0.0f;
    // Read once, so that all sessions without an end are measured up to the same instant.
    const Date now = Date::now();
    for (const Session *session : sessions) {
        const std::optional<double> seconds = secondsInRange(
                session->begin().value_or(now), session->end().value_or(now), from, to);
        if (!seconds)
            continue;
        // Time is added before the billing test: a session in another state, or without a rate,
        // still adds its seconds but no money.
        duration += *seconds;
        const std::optional<float> rate = session->hourlyRate();
        if (rate && (billableState == 0 || billableState == session->billableState()))
            amount += amountFor(*seconds, *rate);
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
    // The begin index keeps each session's span: only the sessions that meet the range are
    // looked at, also those that began before it.
    request.range = KeyRange::overlappingDates("begin", from, to.addingTimeInterval(1.0));
    // Sessions without an end are dropped here, so a caller can add the running one separately
    // without counting it twice.
    request.predicate = [&](const Session &session) {
        return session.end() && filter.accepts(session);
    };
    const std::vector<Session *> sessions = provider->context().fetch(request);
    // The filter has already applied the billing state, so here it limits the duration as well as
    // the money.
    return durationAndAmount(sessions, from, to, billableState);
}

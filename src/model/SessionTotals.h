#pragma once

#include "platform/Date.h"

#include <cstdint>
#include <optional>
#include <span>

class Session;
class Task;

// The totals of stored sessions: which sessions count, how a session that crosses a bound is cut
// and how money is computed. A model query, so that a task's time of today and the reports (whose
// ReportHelper hands these on) follow the same rules.
//
// A range [from, to] is a closed range of whole seconds (a day is 00:00:00 to 23:59:59), so `to`
// stands for its whole last second: sessions are clipped to [from, to + 1 s). A session from
// 23:00 to 01:00 counts 3600 s on each of its days, and the days add up to its length.
class SessionTotals
{
public:
    struct Totals
    {
        double duration = 0.0; // seconds
        double amount = 0.0;   // money in the user's currency
    };

    // The one rule by which every total of sessions drops fractions of a second: the whole
    // seconds of the span [begin, end] that lie in [partBegin, partEnd), counted on the span's
    // own clock: floor(min(end, partEnd) - begin) - floor(max(begin, partBegin) - begin), 0 when
    // not positive. Cut this way, the parts of a session always add up to its whole seconds
    // (floor(end - begin)), and a sum of sessions is the sum of the figures its rows show.
    static double wholeSeconds(platform::Date begin, platform::Date end, platform::Date partBegin,
                               platform::Date partEnd);

    // The whole seconds (as above) of the span [begin, end] inside the range [from, to]; none
    // when the span does not meet the range (it ends before `from` or begins after the range's
    // last second). A span that only touches `from` counts with 0 s, and so does a reversed one
    // (end before begin).
    static std::optional<double> secondsInRange(platform::Date begin, platform::Date end,
                                                platform::Date from, platform::Date to);

    // The money `seconds` earn at `rate` per hour: whole hours, minutes and seconds, each priced
    // in single precision; fractions of a second earn nothing.
    static float amountFor(double seconds, float rate);

    // The sessions' seconds inside [from, to] (a running one counts until now) and the money
    // they earn; only sessions in `billableState` earn (0 = any state), and only with a rate.
    static Totals durationAndAmount(std::span<Session *const> sessions, platform::Date from,
                                    platform::Date to, std::int16_t billableState);

    // The totals of the finished sessions inside [from, to], a session that crosses a bound
    // with its share inside, of the included tasks (or of every task but the excluded ones),
    // leaving out archived tasks unless asked, and only those in `billableState` (0 = any).
    // Fetched through the shared data provider. Tasks are matched by object identifier, so a
    // task of an edit form's child context stands for the same task of the main context.
    static Totals completedSessionsTotals(platform::Date from, platform::Date to,
                                          std::span<const Task *const> includedTasks,
                                          std::span<const Task *const> excludedTasks,
                                          bool includeArchived, std::int16_t billableState);
};

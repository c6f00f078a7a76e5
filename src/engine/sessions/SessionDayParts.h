#pragma once

#include "platform/Date.h"

#include <cstdint>
#include <vector>

class ReportScope;
class Session;

// One row of the session list: a session and the day under which this part of it shows. `date`
// lies on that day: the session's begin moved forward by whole days (its time of day kept), so
// a session that crosses midnight gives one part per day it touches.
struct SessionDayPart
{
    Session *session = nullptr;
    platform::Date date;
    // The day's first instant and the next day's: the part holds the session's seconds in
    // [dayStart, nextDayStart).
    platform::Date dayStart;
    platform::Date nextDayStart;

    bool operator==(const SessionDayPart &other) const
    {
        return session == other.session && dayStart == other.dayStart;
    }
};

// The parts of one calendar day, never empty, in the order of their sessions' begin, latest
// first (the continuation of a session that began on an earlier day after that day's own).
using SessionDayGroup = std::vector<SessionDayPart>;

// The sessions of a scope and the days of its period as plain values, taken on the main thread;
// the cut into day parts and the grouping by day then run on any thread (the store's objects are
// carried as pointers only, for the main thread to use when the result comes back).
//
// Days are half-open: a day runs from its 00:00:00 up to, not including, the next day's
// 00:00:00, so the parts of a session add up to the session, and a session that ends exactly at
// midnight has no part on the next day.
class SessionDaySnapshot
{
public:
    // Main thread: the scope's sessions (its filters applied, the running one included while
    // it reaches into the period) and the days from the first day of the scope to its last.
    static SessionDaySnapshot take(const ReportScope &scope);

    // Any thread: the day groups, newest day first.
    std::vector<SessionDayGroup> groups() const;

    std::size_t sessionCount() const { return m_sessions.size(); }
    std::size_t dayCount() const { return m_dayStarts.empty() ? 0 : m_dayStarts.size() - 1; }

private:
    struct Entry
    {
        Session *session;
        double begin;      // now for a session without begin
        double end;        // now while it runs
        double timeOfDay;  // seconds from the start of the begin's day to the begin
    };

    std::vector<Entry> m_sessions;  // latest begin first
    std::vector<double> m_dayStarts; // every day's 00:00:00 and the one after the last day
};

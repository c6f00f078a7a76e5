/*
 * Describes a tracked session to the store and derives its durations, day and folder from the
 * stored dates and the task link. The derived values are computed anew on each call, with the
 * current time standing in for a missing end, so those of a running session grow between calls.
 * The running flag is kept in memory only, outside the store's description.
 */
#include "model/Session.h"

#include "model/DateHelper.h"
#include "model/Folder.h"
#include "model/SessionTotals.h"
#include "model/Task.h"
#include "platform/store/EntityDescription.h"

#include <algorithm>
#include <cmath>

using platform::Date;
using platform::store::EntityBuilder;

const platform::store::EntityDescription &Session::entity()
{
    // The order of the chain matters: indexed() and endsIntervalOf() follow the attribute they
    // qualify, here begin and end.
    static const platform::store::EntityDescription description
            = EntityBuilder<Session>("Session")
                      .attribute("begin", &Session::m_begin)
                      .indexed()
                      .attribute("end", &Session::m_end)
                      .endsIntervalOf("begin")
                      .attribute("originalEnd", &Session::m_originalEnd)
                      .attribute("confirmedDuration", &Session::m_confirmedDuration)
                      .attribute("notes", &Session::m_notes)
                      .attribute("roundingTo", &Session::m_roundingTo)
                      .attribute("roundingMethod", &Session::m_roundingMethod)
                      .attribute("autotracked", &Session::m_autotracked)
                      .attribute("billableState", &Session::m_billableState)
                      .attribute("billableHasPaid", &Session::m_billableHasPaid)
                      .attribute("billedDate", &Session::m_billedDate)
                      .attribute("billedSectionDate", &Session::m_billedSectionDate)
                      .attribute("hourlyRate", &Session::m_hourlyRate)
                      .attribute("hasIntegrated", &Session::m_hasIntegrated)
                      .attribute("revenue", &Session::m_revenue)
                      .toOne("task", &Session::m_task, "sessions")
                      .build();
    return description;
}

std::vector<std::string> Session::keyPathsForValuesAffectingValueForKey(std::string_view key) const
{
    // These are stored keys, so the passing of time in a running session is not a change to any of
    // them.
    if (key == "effectiveDuration")
        return {"confirmedDuration", "begin", "end"};
    return {};
}

Task *Session::task() const
{
    return m_task.get();
}

void Session::setTask(Task *task)
{
    setToOne(m_task, task);
}

void Session::setIsRunning(bool on)
{
    // Setting the same value again announces nothing. The assignment happens inside the callback
    // so that the change is reported around it.
    if (m_isRunning != on)
        changeValueForKey("isRunning", [&] { m_isRunning = on; });
}

Folder *Session::folder() const
{
    const Task *owner = task();
    return owner ? owner->parent() : nullptr;
}

double Session::effectiveDuration() const
{
    if (!m_begin)
        return 0.0;
    const Date endPoint = m_end ? *m_end : Date::now();
    // Rounds down before cutting off at 0: 12.9 seconds give 12, and an end half a second before
    // begin gives -1, then 0.
    return std::max(0.0, std::floor(endPoint - *m_begin));
}

double Session::durationToday() const
{
    // The time is read once, so the day's borders and an open end agree even when midnight passes
    // during the call.
    const Date now = Date::now();
    const Date dayStart = DateHelper::dateForType(now, DateForType::startOfDay);
    // The next midnight: the day's last second counts too.
    const Date nextDay
            = DateHelper::dateForType(now, DateForType::endOfDay).addingTimeInterval(1.0);
    // A session from 23:30 yesterday to 00:45 today counts 2700 seconds. With neither begin nor
    // end, both become the same moment and the stretch is empty.
    return SessionTotals::wholeSeconds(m_begin.value_or(now), m_end.value_or(now), dayStart,
                                       nextDay);
}

QString Session::dayString() const
{
    // Zone and locale are passed on each call, so the day follows the current settings. A session
    // that crosses midnight belongs to the day it began.
    return DateHelper::cachedFormatter(QStringLiteral("yyyy-MM-dd"), platform::TimeZone::current(),
                                       platform::Locale::current())
            .format(m_begin.value_or(Date::now()));
}

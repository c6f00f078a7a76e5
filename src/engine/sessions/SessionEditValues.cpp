/*
 * Keeps a form's values apart from the session they were copied from: each setter stores a value
 * only when it differs and then emits changed(), so setting an equal one stays silent.
 */
#include "engine/sessions/SessionEditValues.h"

#include "model/Session.h"

#include <cmath>

SessionEditValues::SessionEditValues(const Session &session)
    : m_task(session.task()), m_begin(session.begin().value_or(platform::Date::now())),
      m_end(session.end().value_or(platform::Date::now())), m_notes(session.notes())
{ }

void SessionEditValues::setTask(Task *task)
{
    if (m_task == task)
        return;
    m_task = task;
    emit changed();
}

void SessionEditValues::setBegin(platform::Date begin)
{
    if (m_begin == begin)
        return;
    m_begin = begin;
    emit changed();
}

void SessionEditValues::setEnd(platform::Date end)
{
    if (m_end == end)
        return;
    m_end = end;
    emit changed();
}

void SessionEditValues::setNotes(const QString &notes)
{
    if (m_notes == notes)
        return;
    m_notes = notes;
    emit changed();
}

double SessionEditValues::duration() const
{
    // Floored before the sign test: 90.7 s gives 90, 0.4 s gives 0, and an end 5 s before the
    // begin gives 0 as well.
    const double seconds = std::floor(m_end.timeIntervalSince(m_begin));
    return seconds > 0.0 ? seconds : 0.0;
}

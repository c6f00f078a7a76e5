#pragma once

#include "platform/Date.h"

#include <QObject>
#include <QString>

class Session;
class Task;

// The working copy of the session editor's form: the chosen task (an object of the editor's
// child context), begin, end and notes. `changed` follows every set that changes a value; the
// duration follows begin and end.
class SessionEditValues : public QObject
{
    Q_OBJECT
public:
    // The session's task, begin and end (now when absent: a running or a new session) and notes.
    explicit SessionEditValues(const Session &session);

    Task *task() const { return m_task; }
    void setTask(Task *task);
    platform::Date begin() const { return m_begin; }
    void setBegin(platform::Date begin);
    platform::Date end() const { return m_end; }
    void setEnd(platform::Date end);
    QString notes() const { return m_notes; }
    void setNotes(const QString &notes);
    // Whole seconds from begin to end; 0 when that is not positive.
    double duration() const;

signals:
    void changed();

private:
    Task *m_task = nullptr;
    platform::Date m_begin;
    platform::Date m_end;
    QString m_notes;
};

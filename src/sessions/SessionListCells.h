#pragma once

#include "engine/sessions/SessionDayParts.h"

#include <QColor>
#include <QString>

#include <optional>

class Session;
class Task;

// The display values of the session list's cells, computed from a row's day part each time they
// are read (the running session's grow with the clock). The list's item delegate paints them;
// nothing here is a widget, so a list of a year of sessions makes no view per row.
//
// A part's time is its session's seconds on the part's day, the day taken as half-open
// [00:00:00, next 00:00:00): the parts of a session add up to the session, and a part's money is
// what its time earns.

// The task column: the task's name, its folder path and colour.
class SessionMainCell
{
public:
    explicit SessionMainCell(const SessionDayPart *part) : m_part(part) { }
    Session *session() const;
    QString taskName() const;
    // The folders above the task, top first; empty at the root level.
    QStringList folderPath() const;
    bool isArchived() const;
    // The colour marker's colour: the task's, or the tertiary label colour when archived.
    QColor markerColor() const;

private:
    const SessionDayPart *m_part;
};

// The from–to column: "22:00 → --:--".
class SessionFromToCell
{
public:
    explicit SessionFromToCell(const SessionDayPart *part) : m_part(part) { }
    // The begin in the short time style, or "--:--" when the session began on an earlier day.
    QString beginText() const;
    // The end likewise ("--:--" when it ends on a later day), "Now" while the session runs.
    QString endText() const;
    // Tagged text: "<regular>begin</regular> <dimmed>→ end</dimmed>"; empty without session.
    QString fromToStringValue() const;

private:
    const SessionDayPart *m_part;
};

// The notes column.
class SessionNotesCell
{
public:
    explicit SessionNotesCell(const SessionDayPart *part) : m_part(part) { }
    QString notes() const;

private:
    const SessionDayPart *m_part;
};

// The billing column: the part's money with the rate icon tinted by the billing state.
class SessionBillingCell
{
public:
    explicit SessionBillingCell(const SessionDayPart *part) : m_part(part) { }
    // Empty without session or hourly rate.
    QString rateStringValue() const;
    std::optional<float> amount() const;
    bool billableIconIsHidden() const;
    // The icon's tint (none: untinted) and opacity by the billing state: paid green, billed
    // orange, not billed white at 0.24.
    std::optional<QColor> iconTint() const;
    double iconAlpha() const;

private:
    const SessionDayPart *m_part;
};

// The duration column: the part's time and, under it, the rest of the session on other days.
class SessionDurationCell
{
public:
    explicit SessionDurationCell(const SessionDayPart *part) : m_part(part) { }
    double partSeconds() const;
    QString durationStringValue() const;
    // "+ 02:00:00" for a finished session with time on other days; empty otherwise.
    QString durationAdditionalStringValue() const;
    bool autoTrackingIconIsHidden() const;

private:
    const SessionDayPart *m_part;
};

// The seconds of a day part, whole seconds (a running session counts until now).
double sessionDayPartSeconds(const SessionDayPart &part);

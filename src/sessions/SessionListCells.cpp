/*
 * Turns one day's part of a session into the texts, colours and numbers that the cells of a
 * session list show. The methods keep no results: each reads the session again through `m_part`,
 * so a running session gives new values as the clock moves. Billing and duration both rest on
 * sessionDayPartSeconds, which keeps a row's amount in step with its time. A cell without a part
 * or session answers with an empty or neutral value.
 */
#include "sessions/SessionListCells.h"

#include "model/Currency.h"
#include "model/DateUtil.h"
#include "model/Folder.h"
#include "model/Session.h"
#include "model/SessionTotals.h"
#include "model/Task.h"
#include "model/TimeInterval.h"
#include "ui/Palette.h"

#include <QCoreApplication>

#include <cmath>

using platform::Date;

namespace {

// Folds a missing part and a part without a session into one null, so a non-null result also
// proves that `m_part` can be dereferenced.
Session *sessionOf(const SessionDayPart *part)
{
    return part ? part->session : nullptr;
}

Date beginOf(const Session &session)
{
    const std::optional<Date> begin = session.begin();
    return begin ? *begin : Date::now();
}

// While the session runs, a stored end is ignored and the current time stands in for it.
Date endOf(const Session &session)
{
    const std::optional<Date> end = session.isRunning() ? std::nullopt : session.end();
    return end ? *end : Date::now();
}

QString localized(const char *text)
{
    return QCoreApplication::translate("SessionList", text);
}

} // namespace

// Seconds of the session that fall within the part's day. A session that only touches a day
// boundary counts nothing there: one from 22:00 to 00:00 gives 0 for the day starting at that
// 00:00.
double sessionDayPartSeconds(const SessionDayPart &part)
{
    if (!part.session)
        return 0.0;
    const Date begin = beginOf(*part.session);
    const Date end = endOf(*part.session);
    if (end <= part.dayStart || begin >= part.nextDayStart)
        return 0.0;
    return SessionTotals::wholeSeconds(begin, end, part.dayStart, part.nextDayStart);
}

// --- Task --------------------------------------------------------------------------------------

Session *SessionMainCell::session() const
{
    return sessionOf(m_part);
}

QString SessionMainCell::taskName() const
{
    const Session *session = sessionOf(m_part);
    const Task *task = session ? session->task() : nullptr;
    return task ? task->name() : QString();
}

// Walks from the task's own folder up to the root and prepends each name, so the outermost folder
// comes first: a task in B, itself inside A, gives A, B.
QStringList SessionMainCell::folderPath() const
{
    const Session *session = sessionOf(m_part);
    const Task *task = session ? session->task() : nullptr;
    QStringList path;
    for (Folder *folder = task ? task->parent() : nullptr; folder; folder = folder->parent())
        path.prepend(folder->name());
    return path;
}

bool SessionMainCell::isArchived() const
{
    const Session *session = sessionOf(m_part);
    const Task *task = session ? session->task() : nullptr;
    return task && task->archived();
}

// Being archived wins over the task's own colour, and a session without a task gets the same muted
// colour.
QColor SessionMainCell::markerColor() const
{
    const Session *session = sessionOf(m_part);
    const Task *task = session ? session->task() : nullptr;
    if (!task || task->archived())
        return Palette::paletteTertiaryLabel();
    return task->color();
}

// --- From – to ---------------------------------------------------------------------------------

QString SessionFromToCell::beginText() const
{
    const Session *session = sessionOf(m_part);
    if (!session)
        return {};
    const Date begin = beginOf(*session);
    // Dashes mean that the session began on an earlier day. The comparison is strict, so a begin
    // exactly at the day's start still shows its time.
    return begin < m_part->dayStart ? QStringLiteral("--:--") : DateUtil::timeString(begin);
}

QString SessionFromToCell::endText() const
{
    const Session *session = sessionOf(m_part);
    if (!session)
        return {};
    // This check must come before the dereference of the end below, which needs a value.
    if (session->isRunning() || !session->end())
        return localized("Now");
    const Date end = *session->end();
    // An end exactly at the next day's start still prints as a time; only a later one becomes
    // dashes.
    return end > m_part->nextDayStart ? QStringLiteral("--:--") : DateUtil::timeString(end);
}

// The result carries style tags around its two halves, so it is not plain text to print as it
// stands.
QString SessionFromToCell::fromToStringValue() const
{
    if (!sessionOf(m_part))
        return {};
    return QStringLiteral("<regular>") + beginText() + QStringLiteral("</regular> <dimmed>→ ")
            + endText() + QStringLiteral("</dimmed>");
}

// --- Notes -------------------------------------------------------------------------------------

QString SessionNotesCell::notes() const
{
    const Session *session = sessionOf(m_part);
    return session ? session->notes() : QString();
}

// --- Billing -----------------------------------------------------------------------------------

std::optional<float> SessionBillingCell::amount() const
{
    const Session *session = sessionOf(m_part);
    if (!session || !session->hourlyRate())
        return std::nullopt;
    // The amount covers this day's seconds only, so a session across midnight splits its money
    // between its rows.
    return SessionTotals::amountFor(sessionDayPartSeconds(*m_part), *session->hourlyRate());
}

// Gives the earned amount, not the hourly rate. A rate of zero still produces text, as only a
// missing rate leaves it empty.
QString SessionBillingCell::rateStringValue() const
{
    const std::optional<float> value = amount();
    return value ? Float::currencyString(*value) : QString();
}

// Visibility depends on the rate alone, not on the billing state, so a visible icon can have no
// tint from iconTint().
bool SessionBillingCell::billableIconIsHidden() const
{
    const Session *session = sessionOf(m_part);
    return !session || !session->hourlyRate();
}

std::optional<QColor> SessionBillingCell::iconTint() const
{
    const Session *session = sessionOf(m_part);
    switch (session ? session->billableState() : 0) {
    case Session::paid:
        return Palette::paletteGreen37B403();
    case Session::billed:
        return Palette::paletteOrangeFF7601();
    case Session::billable:
        return QColor(Qt::white);
    default:
        return std::nullopt;
    }
}

// Pairs with the white tint of the billable state, which is drawn faintly; the other states keep
// full strength.
double SessionBillingCell::iconAlpha() const
{
    const Session *session = sessionOf(m_part);
    return session && session->billableState() == Session::billable ? 0.24 : 1.0;
}

// --- Duration ----------------------------------------------------------------------------------

double SessionDurationCell::partSeconds() const
{
    return m_part ? sessionDayPartSeconds(*m_part) : 0.0;
}

QString SessionDurationCell::durationStringValue() const
{
    if (!sessionOf(m_part))
        return {};
    return TimeInterval::durationString(partSeconds());
}

// The time that the session has outside this day. With an effective duration of 9000 seconds and
// 3600 of them here, the text shows 5400 after the plus sign. A running session has no such text.
QString SessionDurationCell::durationAdditionalStringValue() const
{
    const Session *session = sessionOf(m_part);
    if (!session || session->isRunning() || !session->end())
        return {};
    const double rest = session->effectiveDuration() - partSeconds();
    // Drops fractions of a second, so 3600.4 against 3600 does not show an extra of zero.
    if (rest < 1.0)
        return {};
    return QStringLiteral("+ ") + TimeInterval::durationString(rest);
}

bool SessionDurationCell::autoTrackingIconIsHidden() const
{
    const Session *session = sessionOf(m_part);
    return !session || !session->autotracked();
}

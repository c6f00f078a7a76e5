#pragma once

#include "platform/Date.h"

#include <QString>
#include <QVariantMap>

#include <QtGlobal>

#include <optional>

class Session;

// A plain copy of a session, detached from the store: a record of a backup or an import, and
// the copy of a dropped session that its undo brings back.
class SessionVO
{
public:
    static constexpr qint16 billableStateCount = 4; // not billable, billable, billed, paid

    // Every date at the moment of construction, or at `now`.
    SessionVO();
    explicit SessionVO(platform::Date now);

    platform::Date begin;
    platform::Date end;
    std::optional<QString> notes;
    platform::Date originalEnd;
    qint64 roundingTo = 0;
    qint64 roundingMethod = 0;
    bool autotracked = false;
    platform::Date billedDate;
    qint16 billableState = 0;
    bool billableHasPaid = false;
    platform::Date billedSectionDate;
    std::optional<float> hourlyRate;

    // Dates the session lacks (a running one has no end yet) become the moment of copying, or
    // `now` (one reading of the clock for all the sessions of a task: it costs more than the
    // rest of a copy).
    static SessionVO initFromSession(const Session &session);
    static SessionVO initFromSession(const Session &session, platform::Date now);
    // Every key is optional: a missing one, or one of another kind, keeps the default (dates:
    // the moment of reading, or `now`). A billing state outside its table reads as not billable, a rate
    // of 0 or less as no rate. Never fails.
    static SessionVO initFromDictionary(const QVariantMap &dictionary);
    static SessionVO initFromDictionary(const QVariantMap &dictionary, platform::Date now);

    // False, with `error` naming the record's key (`keyPath` says where the record sits), when a
    // date is there but not a finite date: read, it would silently become the moment of reading.
    static bool checkRecord(const QVariantMap &dictionary, QString *error,
                            const QString &keyPath = QString());

    // The record: "begin", "end", "originalEnd", "roundingTo", "roundingMethod", "autotracked",
    // "billedDate", "billableState", "billableHasPaid", "billedSectionDate", "hourlyRate" (0 for
    // none) and "notes" when there are notes.
    QVariantMap dictionary() const;

    bool operator==(const SessionVO &) const = default;
};

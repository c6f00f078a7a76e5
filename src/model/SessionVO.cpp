/*
 * Copies sessions out of the store into plain values and converts those values to and from
 * dictionary records. Both readers start from an object whose dates are all one instant and then
 * overwrite what the source provides, so a gap keeps a usable default. Reading never fails; a
 * caller that must reject bad dates runs checkRecord first, as TaskVO does.
 */
#include "model/SessionVO.h"

#include "model/RecordReader.h"
#include "model/Session.h"

using platform::Date;

SessionVO::SessionVO() : SessionVO(Date::now()) { }

SessionVO::SessionVO(Date now)
    : begin(now), end(now), originalEnd(now), billedDate(now), billedSectionDate(now)
{ }

SessionVO SessionVO::initFromSession(const Session &session)
{
    return initFromSession(session, Date::now());
}

SessionVO SessionVO::initFromSession(const Session &session, Date now)
{
    SessionVO vo(now);
    vo.begin = session.begin().value_or(now);
    vo.end = session.end().value_or(now);
    // A null string means no notes and leaves the optional empty; an empty string that is not null
    // is kept as notes and written by dictionary().
    if (!session.notes().isNull())
        vo.notes = session.notes();
    vo.originalEnd = session.originalEnd().value_or(now);
    vo.roundingTo = session.roundingTo();
    vo.roundingMethod = session.roundingMethod();
    vo.autotracked = session.autotracked();
    vo.billedDate = session.billedDate().value_or(now);
    const qint16 state = session.billableState();
    // States 0 to 3 are kept; anything else, such as -1 or 4, becomes 0, the same result as
    // reading such a state from a record.
    vo.billableState = state >= 0 && state < billableStateCount ? state : qint16(0);
    vo.billableHasPaid = session.billableHasPaid();
    vo.billedSectionDate = session.billedSectionDate().value_or(now);
    vo.hourlyRate = session.hourlyRate();
    return vo;
}

SessionVO SessionVO::initFromDictionary(const QVariantMap &dictionary)
{
    return initFromDictionary(dictionary, Date::now());
}

SessionVO SessionVO::initFromDictionary(const QVariantMap &dictionary, Date now)
{
    const RecordReader reader(dictionary);
    SessionVO vo(now);
    // Each fallback is the member's present value, which the constructor set to now. A record with
    // neither begin nor end therefore becomes a session of zero length.
    vo.begin = reader.date(QStringLiteral("begin")).value_or(vo.begin);
    vo.end = reader.date(QStringLiteral("end")).value_or(vo.end);
    vo.notes = reader.string(QStringLiteral("notes"));
    vo.originalEnd = reader.date(QStringLiteral("originalEnd")).value_or(vo.originalEnd);
    vo.roundingTo = reader.integer(QStringLiteral("roundingTo")).value_or(vo.roundingTo);
    vo.roundingMethod
            = reader.integer(QStringLiteral("roundingMethod")).value_or(vo.roundingMethod);
    vo.autotracked = reader.boolean(QStringLiteral("autotracked")).value_or(vo.autotracked);
    vo.billedDate = reader.date(QStringLiteral("billedDate")).value_or(vo.billedDate);
    // The upper bound passed is the last valid state, 3, so the narrowing to qint16 cannot lose
    // anything.
    vo.billableState
            = qint16(reader.index(QStringLiteral("billableState"), 0, billableStateCount - 1)
                             .value_or(vo.billableState));
    vo.billableHasPaid
            = reader.boolean(QStringLiteral("billableHasPaid")).value_or(vo.billableHasPaid);
    vo.billedSectionDate
            = reader.date(QStringLiteral("billedSectionDate")).value_or(vo.billedSectionDate);
    // An empty optional compares as less than any number, so a missing rate fails this test just
    // as 0 or a negative one does.
    if (const std::optional<float> rate = reader.real(QStringLiteral("hourlyRate")); rate > 0.0f)
        vo.hourlyRate = rate;
    return vo;
}

bool SessionVO::checkRecord(const QVariantMap &dictionary, QString *error,
                            const QString &keyPath)
{
    const RecordReader reader(dictionary, keyPath);
    // Only dates are checked, since the other fields have harmless defaults. The first bad one
    // ends the check, so error describes a single problem, and it may be null when the caller
    // wants only the answer.
    for (const char *key : {"begin", "end", "originalEnd", "billedDate", "billedSectionDate"}) {
        if (const std::optional<QString> problem = reader.badDate(QString::fromLatin1(key))) {
            if (error)
                *error = *problem;
            return false;
        }
    }
    return true;
}

QVariantMap SessionVO::dictionary() const
{
    // A missing rate is written as 0, which initFromDictionary reads back as no rate. A stored
    // rate of exactly 0 therefore also returns as none.
    QVariantMap record{
            {QStringLiteral("begin"), QVariant::fromValue(begin)},
            {QStringLiteral("end"), QVariant::fromValue(end)},
            {QStringLiteral("originalEnd"), QVariant::fromValue(originalEnd)},
            {QStringLiteral("roundingTo"), roundingTo},
            {QStringLiteral("roundingMethod"), roundingMethod},
            {QStringLiteral("autotracked"), autotracked},
            {QStringLiteral("billedDate"), QVariant::fromValue(billedDate)},
            {QStringLiteral("billableState"), billableState},
            {QStringLiteral("billableHasPaid"), billableHasPaid},
            {QStringLiteral("billedSectionDate"), QVariant::fromValue(billedSectionDate)},
            {QStringLiteral("hourlyRate"), hourlyRate.value_or(0.0f)},
    };
    // Leaving the key out keeps "no notes" distinct from empty notes when the record is read
    // again.
    if (notes)
        record.insert(QStringLiteral("notes"), *notes);
    return record;
}

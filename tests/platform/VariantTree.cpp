/*
 * Builds sample QVariant trees for tests and compares two trees node by node, stopping at the
 * first difference. sameTree starts the recursion with an empty path; lists and maps add their
 * index or key to it on the way down, and a mismatch reports that path with both values in
 * QDebug's form. A wrong rate in the third session of a sampleBackupTree is thus reported at
 * .sessions[2].rate.
 */
#include "VariantTree.h"

#include "platform/Date.h"

#include <QDebug>
#include <QUrl>

#include <cstring>

namespace tikora::test {

namespace {

QString describe(const QVariant &value)
{
    QString text;
    // The temporary stream ends with this statement, so its output is complete in text before the
    // return.
    QDebug(&text) << value;
    return text;
}

testing::AssertionResult mismatch(const QString &path, const QVariant &expected,
                                  const QVariant &actual)
{
    return testing::AssertionFailure()
            << "at " << qPrintable(path.isEmpty() ? QStringLiteral("root") : path) << ": expected "
            << qPrintable(describe(expected)) << ", got " << qPrintable(describe(actual));
}

testing::AssertionResult compare(const QVariant &expected, const QVariant &actual,
                                 const QString &path)
{
    // QVariant's == converts between numeric types, so an int 1 would equal a double 1.0. Checking
    // the types first keeps them apart and lets the switch below pick one branch for both sides.
    if (expected.typeId() != actual.typeId())
        return mismatch(path, expected, actual);
    switch (expected.typeId()) {
    case QMetaType::UnknownType:
        return testing::AssertionSuccess();
    case QMetaType::QVariantList: {
        const QVariantList e = expected.toList();
        const QVariantList a = actual.toList();
        if (e.size() != a.size())
            return mismatch(path, expected, actual);
        for (qsizetype i = 0; i < e.size(); ++i) {
            auto result = compare(e[i], a[i], path + QStringLiteral("[%1]").arg(i));
            if (!result)
                return result;
        }
        return testing::AssertionSuccess();
    }
    case QMetaType::QVariantMap: {
        const QVariantMap e = expected.toMap();
        const QVariantMap a = actual.toMap();
        // QMap keeps its keys sorted, so the order of insertion does not matter. This check also
        // tells a missing key from a nil value: value() below gives an invalid QVariant for an
        // absent key, which would pass as nil.
        if (e.keys() != a.keys())
            return mismatch(path, expected, actual);
        for (auto it = e.cbegin(); it != e.cend(); ++it) {
            auto result = compare(it.value(), a.value(it.key()), path + u'.' + it.key());
            if (!result)
                return result;
        }
        return testing::AssertionSuccess();
    }
    case QMetaType::Double: {
        const double e = expected.toDouble();
        const double a = actual.toDouble();
        // Compares bits rather than using ==: a NaN matches a NaN of the same bits, while 0.0 and
        // -0.0 differ.
        return std::memcmp(&e, &a, sizeof e) == 0 ? testing::AssertionSuccess()
                                                  : mismatch(path, expected, actual);
    }
    default:
        return expected == actual ? testing::AssertionSuccess() : mismatch(path, expected, actual);
    }
}

} // namespace

testing::AssertionResult sameTree(const QVariant &expected, const QVariant &actual)
{
    return compare(expected, actual, QString());
}

QVariant sampleBackupTree(int sessions)
{
    QVariantList list;
    const double start = 731374215.25; // 2024-03-05 23:30:15.25 UTC, from 2001-01-01
    for (int i = 0; i < sessions; ++i) {
        // Sessions begin an hour apart and last 1800.5 seconds, so they do not overlap; quarter
        // and half seconds are exact in a double.
        const auto begin = platform::Date::fromSecondsSinceReferenceDate(start + i * 3600.0);
        // The remainders vary the values: session 4 is billable (4 % 3 is 1) and has a nil parent,
        // session 5 has parent 4. The cast to qlonglong comes before the multiplication, which
        // would overflow a 32-bit int from i = 2148.
        QVariantMap session{
                {QStringLiteral("begin"), QVariant::fromValue(begin)},
                {QStringLiteral("end"), QVariant::fromValue(begin.addingTimeInterval(1800.5))},
                {QStringLiteral("note"), QStringLiteral("Session %1: review — ü").arg(i)},
                {QStringLiteral("project"), QStringLiteral("Project %1").arg(i % 7)},
                {QStringLiteral("billable"), i % 3 != 0},
                {QStringLiteral("rate"), 95.5},
                {QStringLiteral("identifier"), qlonglong(i) * 1000003},
                {QStringLiteral("uri"),
                 QUrl(QStringLiteral(
                              "x-coredata://6A2B5C3D-0000-4000-8000-123456789ABC/Session/p%1")
                              .arg(i + 1))},
                {QStringLiteral("tags"),
                 QVariantList{QStringLiteral("client"), QStringLiteral("tag %1").arg(i % 5)}},
                {QStringLiteral("parent"), i % 4 == 0 ? QVariant() : QVariant(qlonglong(i - 1))},
        };
        list.append(session);
    }
    return QVariantMap{{QStringLiteral("version"), qlonglong(3)},
                       {QStringLiteral("sessions"), list}};
}

QVariant dateValue(double secondsSince1970)
{
    return QVariant::fromValue(platform::Date(secondsSince1970));
}

} // namespace tikora::test

/*
 * Turns the loosely typed values of a record into exact types, going by the type each value is
 * stored as. The static functions hold the conversion rules; the methods that take a key look the
 * value up and add limits. A missing key gives an invalid QVariant, which the plain readers answer
 * with an empty optional. badDate, badString and dictionaries also tell a missing value from a
 * wrong one and word an error with the full path of the key.
 */
#include "model/RecordReader.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMetaType>

#include <cmath>
#include <limits>
#include <utility>

using platform::Date;

RecordReader::RecordReader(const QVariantMap &record, QString keyPath)
    : m_record(record), m_keyPath(std::move(keyPath))
{ }

std::optional<double> RecordReader::realValue(const QVariant &value)
{
    double number = 0.0;
    // Switching on the stored type keeps texts out: QVariant's own conversion would turn "12" into
    // 12.
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        number = value.toBool() ? 1.0 : 0.0;
        break;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::Long:
    case QMetaType::LongLong:
        // A double holds whole numbers exactly up to 2^53; larger ones may be rounded. Where each
        // digit counts, integerValue is the one to use.
        number = double(value.toLongLong());
        break;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        number = double(value.toULongLong());
        break;
    case QMetaType::Float:
    case QMetaType::Double:
        number = value.toDouble();
        break;
    default:
        return std::nullopt;
    }
    // Infinity and NaN are refused here, so the range test in real() deals with finite numbers
    // only.
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<qint64> RecordReader::integerValue(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong number = value.toULongLong();
        // The upper half of the unsigned range would turn negative in the cast.
        if (number > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(number);
    }
    case QMetaType::Float:
    case QMetaType::Double: {
        // A whole real is an integer as well; a fraction is not.
        const double number = value.toDouble();
        // The limit lies just below 2^63, about 9.22e18, because converting a double outside the
        // target's range is undefined. So 3.0 gives 3, while 3.5 and 1e19 give nothing.
        if (!std::isfinite(number) || number != std::trunc(number) || std::fabs(number) >= 9.2e18)
            return std::nullopt;
        return qint64(number);
    }
    default:
        return std::nullopt;
    }
}

std::optional<bool> RecordReader::booleanValue(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool();
    // Numbers count only when they are exactly 0 or 1, and 1.0 qualifies as a whole real. A 2 is
    // no answer rather than true.
    const std::optional<qint64> number = integerValue(value);
    if (number && (*number == 0 || *number == 1))
        return *number == 1;
    return std::nullopt;
}

std::optional<qint64> RecordReader::integer(const QString &key) const
{
    return integerValue(m_record.value(key));
}

std::optional<qint64> RecordReader::index(const QString &key, qint64 first, qint64 last) const
{
    const std::optional<qint64> number = integer(key);
    // Both ends belong to the range: for 0 to 18, 18 is returned and 19 is not. Nothing is
    // clamped, so the caller chooses the fallback.
    if (!number || *number < first || *number > last)
        return std::nullopt;
    return number;
}

std::optional<bool> RecordReader::boolean(const QString &key) const
{
    return booleanValue(m_record.value(key));
}

std::optional<float> RecordReader::real(const QString &key) const
{
    const std::optional<double> number = realValue(m_record.value(key));
    // Checked before narrowing, since a double beyond the float range has no defined conversion:
    // 1e39 is refused. Values inside the range may lose digits.
    if (!number || std::fabs(*number) > double(std::numeric_limits<float>::max()))
        return std::nullopt;
    return float(*number);
}

std::optional<QString> RecordReader::string(const QString &key) const
{
    const QVariant value = m_record.value(key);
    // An empty text is still a text and is returned; only another type yields nothing.
    if (value.metaType().id() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<Date> RecordReader::date(const QString &key) const
{
    const QVariant value = m_record.value(key);
    std::optional<Date> date;
    // Accepts the platform's own date type or a valid QDateTime. A date written as text is not
    // parsed.
    if (value.metaType() == QMetaType::fromType<Date>())
        date = value.value<Date>();
    else if (value.metaType().id() == QMetaType::QDateTime && value.toDateTime().isValid())
        date = Date::fromQDateTime(value.toDateTime());
    // Also drops a date whose seconds are infinite or NaN, which would spoil later comparisons and
    // sums.
    if (!date || !std::isfinite(date->secondsSince1970()))
        return std::nullopt;
    return date;
}

std::optional<QString> RecordReader::badDate(const QString &key) const
{
    const QVariant value = m_record.value(key);
    // A missing or null value is no error, as the key may be optional. Asking date() itself keeps
    // this check in step with what reading accepts.
    if (!value.isValid() || value.isNull() || date(key))
        return std::nullopt;
    return errorText(keyPath(key),
                     QCoreApplication::translate("RecordReader", "is not a valid date"));
}

std::optional<QString> RecordReader::badString(const QString &key) const
{
    const QVariant value = m_record.value(key);
    // A number under a text key is reported here, whereas string() would silently give nothing.
    if (!value.isValid() || value.isNull() || value.metaType().id() == QMetaType::QString)
        return std::nullopt;
    return errorText(keyPath(key), QCoreApplication::translate("RecordReader", "is not a text"));
}

std::optional<QVariantMap> RecordReader::dictionary(const QString &key) const
{
    const QVariant value = m_record.value(key);
    if (value.metaType().id() == QMetaType::QVariantMap)
        return value.toMap();
    // A hash is accepted as well and copied into a map, so callers handle one type.
    if (value.metaType().id() == QMetaType::QVariantHash) {
        QVariantMap map;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.begin(); it != hash.end(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }
    return std::nullopt;
}

std::optional<std::vector<QVariantMap>> RecordReader::dictionaries(const QString &key,
                                                                   QString *error) const
{
    const QVariant value = m_record.value(key);
    // A missing list is an empty list, not an error. A value that is present but not a list fails,
    // even a null one.
    if (!value.isValid())
        return std::vector<QVariantMap>();
    const auto fail = [&](const QString &path) {
        if (error)
            *error = errorText(
                    path, QCoreApplication::translate("RecordReader", "is not a list of records"));
        return std::nullopt;
    };
    if (value.metaType().id() != QMetaType::QVariantList)
        return fail(keyPath(key));
    const QVariantList list = value.toList();
    std::vector<QVariantMap> result;
    result.reserve(std::size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i) {
        // Wrapping the element in a record of one entry lets dictionary() apply its rules for maps
        // and hashes to it. The first element that fails ends the reading, and the records
        // gathered so far are dropped.
        const RecordReader element({{QStringLiteral("entry"), list[i]}});
        std::optional<QVariantMap> map = element.dictionary(QStringLiteral("entry"));
        if (!map)
            return fail(elementPath(keyPath(key), i));
        result.push_back(std::move(*map));
    }
    return result;
}

QString RecordReader::keyPath(const QString &key) const
{
    // Paths grow as readers nest: under "children[2]", the key "name" becomes "children[2].name".
    // At the top level the key stands alone, without a leading dot.
    return m_keyPath.isEmpty() ? key : m_keyPath + u'.' + key;
}

QString RecordReader::elementPath(const QString &listPath, qsizetype index)
{
    // The index counts from zero.
    return listPath + u'[' + QString::number(index) + u']';
}

QString RecordReader::errorText(const QString &path, const QString &problem)
{
    // `problem` is the end of a sentence, such as "is not a text". Both texts go in with one arg
    // call, so a "%2" inside a key is not taken for a placeholder.
    return QCoreApplication::translate("RecordReader", "The value under “%1” %2.")
            .arg(path, problem);
}

#pragma once

#include "platform/Date.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <vector>

// Reads the values of one record of a backup or an import: a dictionary that comes from a file,
// so every value may be missing, of another kind or out of range. Each read gives the value only
// when it has the kind asked for; the caller keeps its default otherwise.
//
// Numbers follow the keyed archive, which keeps integers, booleans and reals alike as numbers:
// an integer may arrive as a boolean or a whole real, a boolean as 0 or 1. Reals and dates that
// are not finite count as missing, since they would poison every sum and sort they reach.
//
// The reader knows where its record sits in the file (keyPath), so that an error can name the
// key it is about.
class RecordReader
{
public:
    explicit RecordReader(const QVariantMap &record, QString keyPath = QString());

    const QVariantMap &record() const { return m_record; }
    bool contains(const QString &key) const { return m_record.contains(key); }
    QVariant value(const QString &key) const { return m_record.value(key); }

    std::optional<qint64> integer(const QString &key) const;
    // An integer inside [first, last]; a number outside counts as missing, so that a damaged
    // record never indexes past a table.
    std::optional<qint64> index(const QString &key, qint64 first, qint64 last) const;
    std::optional<bool> boolean(const QString &key) const;
    std::optional<float> real(const QString &key) const;
    std::optional<QString> string(const QString &key) const;
    std::optional<platform::Date> date(const QString &key) const;
    std::optional<QVariantMap> dictionary(const QString &key) const;

    // The dictionaries of a list under `key`, empty when the key is missing or nil. A value that
    // is not a list of dictionaries is an error that names the key: none, with `error` set.
    std::optional<std::vector<QVariantMap>> dictionaries(const QString &key, QString *error) const;

    // A value under `key` that is there (not missing, not nil) but is not what the record needs:
    // the error text that names it, else none. A date must be a finite date, a string a string.
    std::optional<QString> badDate(const QString &key) const;
    std::optional<QString> badString(const QString &key) const;
    // Where a key of this record sits in the file: "children[2].sessions".
    QString keyPath(const QString &key) const;
    static QString elementPath(const QString &listPath, qsizetype index);
    // "The value under “<path>” <problem>", the text of an error about one key.
    static QString errorText(const QString &path, const QString &problem);

    // The kinds of single values, for readers of values outside a record.
    static std::optional<qint64> integerValue(const QVariant &value);
    static std::optional<bool> booleanValue(const QVariant &value);
    static std::optional<double> realValue(const QVariant &value);

private:
    QVariantMap m_record;
    QString m_keyPath;
};

#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace platform {

// A dictionary kept in a property-list file, read and written through libplist.
//
// Values are the property-list types, held in a QVariant as: bool, qint64, double, QString,
// QByteArray, platform::Date, QVariantList and QVariantMap (string keys), nested freely;
// canonicalValue() brings other Qt types into this form or refuses them.
//
// Files are written as binary property lists: libplist's XML writer keeps dates only to the
// whole second, the binary form keeps every value exactly (`plistutil -i <file>` shows one as
// XML). Reading accepts both forms, so a file edited by hand as XML is read as well.
class PropertyListFile
{
public:
    enum class ReadStatus { Missing, Loaded, Unreadable, Corrupt };
    struct ReadResult
    {
        ReadStatus status = ReadStatus::Missing;
        QVariantMap values;
        QString error; // why the file could not be used
    };

    explicit PropertyListFile(QString path) : m_path(std::move(path)) { }

    const QString &path() const { return m_path; }

    ReadResult read() const;

    // Replaces the file durably and atomically: the dictionary goes to a temporary file in the
    // same folder, which is flushed to disk and renamed over the old file, and the folder is
    // flushed too. Whatever happens meanwhile (a crash, a full disk), the file afterwards holds
    // either the old or the new dictionary, never a mix. Creates the folder when missing.
    bool write(const QVariantMap &values, QString *error = nullptr) const;

    // Renames the file to "<path>.corrupt-<UTC time>" (made unique when that name exists), so
    // that a broken file is kept for inspection and no longer read. Returns the new path, or an
    // empty string when the rename failed.
    QString moveAside(QString *error = nullptr) const;

    // The value in the form above, or nothing when it cannot be kept in a property list
    // (an unsupported type, an invalid value, a string or key containing a NUL character, an
    // unsigned integer beyond the signed 64-bit range).
    static std::optional<QVariant> canonicalValue(const QVariant &value);
    // Equality of canonical values that also compares types: 1 and true differ, as do 1 and 1.0.
    static bool sameValue(const QVariant &a, const QVariant &b);

    static QByteArray serialize(const QVariantMap &values);
    static std::optional<QVariantMap> parse(const QByteArray &bytes);

private:
    QString m_path;
};

} // namespace platform

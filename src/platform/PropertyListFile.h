#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace platform {

// A dictionary kept in a property-list file.
//
// Values are the property-list types, held in a QVariant as: bool, qint64, double, QString,
// QByteArray, platform::Date, QVariantList and QVariantMap (string keys), nested up to the depth
// keyed archives allow; canonicalValue() brings other Qt types into this form or refuses them.
//
// Files are written as binary property lists by the project's own writer, in time linear in their
// size; the binary form keeps every value exactly (`plistutil -i <file>` shows one as XML).
// Reading accepts binary and XML, so a file edited by hand as XML is read as well. Whatever the
// file holds, reading it neither crashes, hangs nor takes memory beyond a small multiple of its
// size: PlistGuard inspects the bytes before libplist parses them.
class PropertyListFile
{
public:
    enum class ReadStatus {
        Missing,
        Loaded,
        Unreadable, // the system refused to read it (permissions, I/O): its contents are unknown
        Corrupt,    // its contents are no dictionary of values, or it is no regular file
    };
    struct ReadResult
    {
        ReadStatus status = ReadStatus::Missing;
        QVariantMap values;
        QString error;       // why the file could not be used
        int systemError = 0; // the errno value, when Unreadable
    };

    explicit PropertyListFile(QString path) : m_path(std::move(path)) { }

    const QString &path() const { return m_path; }

    ReadResult read() const;

    // Replaces the file durably and atomically: the dictionary goes to a temporary file in the
    // same folder, which is flushed to disk and renamed over the old file, and the folder is
    // flushed too. Whatever happens meanwhile (a crash, a full disk), the file afterwards holds
    // either the old or the new dictionary, never a mix. Creates the folder when missing.
    // Without `durable` nothing is flushed to disk: still atomic, and whole after the program
    // ends in any way, but a power cut soon after may leave the older file.
    bool write(const QVariantMap &values, QString *error = nullptr, bool durable = true) const;
    // The same with the dictionary already serialized. Touches nothing but the file: a thread
    // other than the owner's may call it on its own copy.
    bool writeBytes(const QByteArray &bytes, QString *error = nullptr, bool durable = true) const;

    // Renames the file to "<path>.corrupt-<UTC time>" (made unique when that name exists), so
    // that a broken file is kept for inspection and no longer read. Returns the new path, or an
    // empty string when the rename failed.
    QString moveAside(QString *error = nullptr) const;

    // The value in the form above, or nothing when it cannot be kept in a property list
    // (an unsupported type, an invalid value, a string or key containing a NUL character, an
    // unsigned integer beyond the signed 64-bit range, nesting deeper than a file may hold).
    static std::optional<QVariant> canonicalValue(const QVariant &value);
    // Equality of canonical values that also compares types: 1 and true differ, as do 1 and 1.0.
    static bool sameValue(const QVariant &a, const QVariant &b);

    // The binary property list of the dictionary; empty when a value cannot be kept in one.
    static QByteArray serialize(const QVariantMap &values);
    // The dictionary in binary or XML property-list bytes; nothing, with the reason in `error`,
    // for anything else. Values of types that have no place here are dropped from the top level
    // with a warning.
    static std::optional<QVariantMap> parse(const QByteArray &bytes, QString *error = nullptr);

private:
    QString m_path;
};

} // namespace platform

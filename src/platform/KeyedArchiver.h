#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>

namespace platform {

// Writes a tree of values as a keyed archive: a binary property list in NSKeyedArchiver's layout
// (see KeyedArchiveFormat.h), so the archive reads wherever that layout is understood.
//
// Values and what they become:
//   invalid QVariant (or nullptr)   nil: "$null" at the root, an NSNull object inside a collection
//                                   (collections cannot hold nil where these archives are read)
//   QVariantList, QStringList       NSMutableArray (NS.objects)
//   QVariantMap, QVariantHash       NSMutableDictionary (NS.keys, NS.objects; string keys)
//   QString                         string, stored inline; equal strings are stored once
//   bool                            boolean, inline
//   integer types                   integer, inline (unsigned values above INT64_MAX are refused)
//   double, float                   real, inline
//   platform::Date, QDateTime       NSDate (NS.time: seconds since 2001-01-01 UTC)
//   QByteArray                      data, inline
//   QUrl                            NSURL (NS.base $null, NS.relative the encoded URL text; QUrl
//                                   keeps host names in lower case, store UUIDs included)
class KeyedArchiver
{
public:
    // Returns the archive, or an empty array with *error set when the tree holds a value of
    // another type or a string with a NUL character (libplist, which reads archives, ends
    // strings there), or nests deeper than keyedarchive::maxDepth.
    static QByteArray archivedData(const QVariant &root, QString *error = nullptr);
};

// Writes the same archive as KeyedArchiver, byte for byte, without the whole tree of values in
// memory at once: containers are opened and closed around their members, which come one at a
// time (a list of thousands of records, each built, written and dropped in turn).
//
//   stream.beginArray(); stream.value(record); ...; stream.end(); stream.finish(&error);
//
// In a dictionary each member is a key() followed by its value (a value() or a begin…end); keys
// come in the order the dictionary's entries should have (a QVariantMap's is by key). The
// first problem (a value KeyedArchiver refuses, a value without its place, nesting deeper than
// keyedarchive::maxDepth) fails the stream: later calls are ignored and finish() reports it.
class KeyedArchiveStream
{
public:
    KeyedArchiveStream();
    ~KeyedArchiveStream();
    KeyedArchiveStream(const KeyedArchiveStream &) = delete;
    KeyedArchiveStream &operator=(const KeyedArchiveStream &) = delete;

    // A hint of the archive's size: its bytes, its property-list objects and its archived
    // objects (entries of $objects). A large archive is then written without growing (and
    // copying) its buffers on the way; the stream still grows past the hint.
    void reserve(qsizetype bytes, std::size_t plistObjects, std::size_t archiveObjects);

    void beginArray();
    void beginDictionary();
    void key(const QString &key);
    void value(const QVariant &value);
    void end();

    // The archive, once the root value is complete; an empty array with *error set otherwise.
    QByteArray finish(QString *error = nullptr);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace platform

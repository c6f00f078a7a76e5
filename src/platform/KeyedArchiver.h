#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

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

} // namespace platform

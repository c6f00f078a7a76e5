#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QLatin1StringView>
#include <QStringView>

#include <span>
#include <vector>

namespace platform {

// Writes a binary property list ("bplist00"), the file format of keyed archives. Objects are
// added bottom-up, a container referring to objects added before it; equal scalars (strings,
// numbers, booleans, data, UIDs) are stored once, as Core Foundation's writer does.
//
// Written here rather than through libplist: libplist 2.2's writer keeps its objects in a hash
// table of fixed size, so it slows down quadratically with the number of objects (seconds for
// a backup of 10,000 sessions). This one is linear.
class BinaryPlistWriter
{
public:
    using Ref = quint32;

    // Strings are stored as ASCII when they are, as UTF-16 otherwise; an unpaired surrogate,
    // which no reader accepts, becomes U+FFFD.
    Ref addString(QStringView text);
    Ref addString(QLatin1StringView text);
    Ref addInteger(qint64 value);
    Ref addReal(double value);
    // A date as its seconds since 2001-01-01 00:00:00 UTC, the form the format stores.
    Ref addDate(double secondsSinceReferenceDate);
    Ref addBoolean(bool value);
    Ref addData(QByteArrayView bytes);
    Ref addUid(quint64 value);
    Ref addArray(std::span<const Ref> elements);
    Ref addDictionary(std::span<const Ref> keys, std::span<const Ref> values);

    // The whole property list with `top` as its top object.
    QByteArray finish(Ref top) const;

private:
    struct Object
    {
        qsizetype offset = 0; // header and payload in m_bytes
        qsizetype length = 0;
        size_t refsBegin = 0; // references, for arrays and dictionaries, in m_refs
        size_t refCount = 0;
    };

    void appendMarker(int kind, quint64 count);
    void appendSizedInteger(int kind, quint64 value, int size);
    Ref addScalar(qsizetype start);
    Ref addObject(qsizetype start, size_t refsBegin, size_t refCount);

    QByteArray m_bytes;
    std::vector<Object> m_objects;
    std::vector<Ref> m_refs;
    QHash<QByteArray, Ref> m_scalars; // encoded bytes -> object
};

} // namespace platform

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QLatin1StringView>
#include <QStringView>

#include <span>
#include <string_view>
#include <unordered_set>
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

    BinaryPlistWriter() = default;
    // The table of scalars refers back to its writer.
    BinaryPlistWriter(const BinaryPlistWriter &) = delete;
    BinaryPlistWriter &operator=(const BinaryPlistWriter &) = delete;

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
    // Scalars stored so far, found by their encoded bytes in m_bytes (no copy of the bytes).
    struct ScalarHash
    {
        const BinaryPlistWriter *writer;
        std::size_t operator()(Ref ref) const
        {
            return std::hash<std::string_view>()(writer->encoded(ref));
        }
    };
    struct ScalarEqual
    {
        const BinaryPlistWriter *writer;
        bool operator()(Ref a, Ref b) const { return writer->encoded(a) == writer->encoded(b); }
    };
    std::string_view encoded(Ref ref) const
    {
        const Object &object = m_objects[ref];
        return {m_bytes.constData() + object.offset, std::size_t(object.length)};
    }
    std::unordered_set<Ref, ScalarHash, ScalarEqual> m_scalars{0, ScalarHash{this},
                                                               ScalarEqual{this}};
};

} // namespace platform

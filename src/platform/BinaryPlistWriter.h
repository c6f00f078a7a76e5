#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QStringView>

#include <algorithm>
#include <cstdlib>
#include <span>
#include <string_view>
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

    BinaryPlistWriter();

    // Room for a list of about `bytes` bytes and `objects` objects, made once: a large list
    // then grows without copying itself (or touching fresh memory twice) on the way. Only a
    // hint; the writer still grows past it.
    void reserve(qsizetype bytes, std::size_t objects);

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

    // The whole property list with `top` as its top object; the writer is spent afterwards.
    // Empty when the list would pass 4 GiB, more than its object table can address here.
    QByteArray finish(Ref top);

private:
    char *grow(qsizetype count);
    void appendMarker(int kind, quint64 count);
    void appendSizedInteger(int kind, quint64 value, int size);
    void appendRefs(std::span<const Ref> refs);
    Ref addScalar(qsizetype start);
    Ref addObject(qsizetype start);
    std::string_view encoded(Ref ref) const;
    std::size_t scalarHash(Ref ref) const;
    void growScalarTable();

    // The list as it will be written: the header, then every object in order. References in
    // containers take four bytes until finish() knows how many bytes they need.
    QByteArray m_bytes;
    // Where each object starts in m_bytes; an object ends where the next one starts. Kept in
    // memory of malloc's own, which finish() shrinks from the end as it writes the offset table
    // backwards, so that a large list does not hold its offsets twice.
    class Offsets
    {
    public:
        Offsets() = default;
        ~Offsets() { std::free(m_data); }
        Offsets(const Offsets &) = delete;
        Offsets &operator=(const Offsets &) = delete;

        std::size_t size() const { return m_size; }
        quint32 operator[](std::size_t i) const { return m_data[i]; }
        quint32 &operator[](std::size_t i) { return m_data[i]; }
        void reserve(std::size_t count);
        void push_back(quint32 offset)
        {
            if (m_size == m_capacity)
                reserve(std::max<std::size_t>(64, 2 * m_capacity));
            m_data[m_size++] = offset;
        }
        void pop_back() { --m_size; }
        // Keeps the first `count` entries and gives the memory of the rest back.
        void shrink(std::size_t count);

    private:
        quint32 *m_data = nullptr;
        std::size_t m_size = 0;
        std::size_t m_capacity = 0;
    };
    Offsets m_offsets;
    bool m_tooLarge = false;
    // Scalars stored so far, found by their bytes in m_bytes: an open-addressed table of object
    // numbers plus one (0: empty slot), at most half full.
    std::vector<Ref> m_scalarTable;
    std::size_t m_scalarCount = 0;
    // UIDs, the most numerous scalars of a keyed archive, by value: object number plus one.
    std::vector<Ref> m_uids;
};

} // namespace platform

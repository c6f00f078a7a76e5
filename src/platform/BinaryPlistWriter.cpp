#include "platform/BinaryPlistWriter.h"

#include "platform/BigEndian.h"

#include <QString>

#include <algorithm>
#include <utility>

#include <cstring>
#include <functional>
#include <limits>
#include <new>

namespace platform {

namespace {

enum Kind : int {
    IntegerKind = 0x1,
    RealKind = 0x2,
    DateKind = 0x3,
    DataKind = 0x4,
    AsciiStringKind = 0x5,
    Utf16StringKind = 0x6,
    UidKind = 0x8,
    ArrayKind = 0xa,
    DictionaryKind = 0xd,
};

// The smallest of 1, 2, 4 or 8 bytes that holds the value.
int byteSize(quint64 value)
{
    if (value <= 0xff)
        return 1;
    if (value <= 0xffff)
        return 2;
    if (value <= 0xffffffff)
        return 4;
    return 8;
}

int log2Size(int size)
{
    return size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3;
}

void appendBigEndian(QByteArray &out, quint64 value, int size)
{
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xff));
}

constexpr char header[] = "bplist00";
constexpr qsizetype headerSize = sizeof header - 1;
constexpr qsizetype smallListBytes = 512;
constexpr int inlineRefSize = 4;
// UIDs up to this value are found by value; larger ones (none in practice) through the table.
constexpr quint64 uidsByValue = quint64(1) << 26;

void putBigEndian(char *out, quint64 value, int size)
{
    for (int i = 0; i < size; ++i)
        out[i] = char((value >> ((size - 1 - i) * 8)) & 0xff);
}

bool isAscii(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

// Room for `count` more bytes at the end of m_bytes. The buffer doubles when full, so a large
// list costs few reallocations (each of which may copy it) and no call per byte.
char *BinaryPlistWriter::grow(qsizetype count)
{
    const qsizetype at = m_bytes.size();
    if (at + count > m_bytes.capacity())
        m_bytes.reserve(std::max(at + count, 2 * m_bytes.capacity()));
    m_bytes.resize(at + count);
    return m_bytes.data() + at;
}

void BinaryPlistWriter::appendSizedInteger(int kind, quint64 value, int size)
{
    char *out = grow(1 + size);
    out[0] = char((kind << 4) | log2Size(size));
    putBigEndian(out + 1, value, size);
}

// A count below 15 lives in the marker; a larger one follows it as an integer object.
void BinaryPlistWriter::appendMarker(int kind, quint64 count)
{
    if (count < 15) {
        *grow(1) = char((kind << 4) | int(count));
        return;
    }
    *grow(1) = char((kind << 4) | 0xf);
    appendSizedInteger(IntegerKind, count, byteSize(count));
}

BinaryPlistWriter::BinaryPlistWriter()
    : m_bytes(header, headerSize)
{
    // Most lists are small (a settings value, an object's reference): room for one in one
    // allocation, from the allocator's small sizes. A large one reserves its size up front.
    m_bytes.reserve(smallListBytes);
}

void BinaryPlistWriter::reserve(qsizetype bytes, std::size_t objects)
{
    // The offset table (at most four bytes an object) and the trailer go at the end.
    const qsizetype total = bytes + qsizetype(objects) * 4 + 32;
    if (total > m_bytes.capacity())
        m_bytes.reserve(total);
    m_offsets.reserve(objects);
    m_uids.reserve(std::min<std::size_t>(objects, uidsByValue));
}

void BinaryPlistWriter::Offsets::reserve(std::size_t count)
{
    if (count <= m_capacity)
        return;
    // realloc: a large table grows by moving its pages, not by copying them.
    auto *data = static_cast<quint32 *>(std::realloc(m_data, count * sizeof(quint32)));
    if (!data)
        throw std::bad_alloc();
    m_data = data;
    m_capacity = count;
}

void BinaryPlistWriter::Offsets::shrink(std::size_t count)
{
    m_size = std::min(m_size, count);
    if (count == 0) {
        std::free(std::exchange(m_data, nullptr));
        m_capacity = 0;
        return;
    }
    // Shrinking in place gives the pages past the end back to the system.
    if (auto *data = static_cast<quint32 *>(std::realloc(m_data, count * sizeof(quint32)))) {
        m_data = data;
        m_capacity = count;
    }
}

BinaryPlistWriter::Ref BinaryPlistWriter::addObject(qsizetype start)
{
    if (quint64(start) > std::numeric_limits<quint32>::max()
        || m_offsets.size() >= std::numeric_limits<Ref>::max())
        m_tooLarge = true;
    m_offsets.push_back(quint32(start));
    return Ref(m_offsets.size() - 1);
}

std::string_view BinaryPlistWriter::encoded(Ref ref) const
{
    const std::size_t begin = m_offsets[ref];
    const std::size_t end = ref + 1 < m_offsets.size() ? m_offsets[ref + 1] : std::size_t(m_bytes.size());
    return {m_bytes.constData() + begin, end - begin};
}

std::size_t BinaryPlistWriter::scalarHash(Ref ref) const
{
    return std::hash<std::string_view>()(encoded(ref));
}

void BinaryPlistWriter::growScalarTable()
{
    std::vector<Ref> table(std::max<std::size_t>(64, m_scalarTable.size() * 2), 0);
    const std::size_t mask = table.size() - 1;
    for (Ref entry : m_scalarTable) {
        if (!entry)
            continue;
        std::size_t slot = scalarHash(entry - 1) & mask;
        while (table[slot])
            slot = (slot + 1) & mask;
        table[slot] = entry;
    }
    m_scalarTable = std::move(table);
}

// The bytes from `start` to the end of m_bytes encode a scalar; reuse an equal one if any.
BinaryPlistWriter::Ref BinaryPlistWriter::addScalar(qsizetype start)
{
    const Ref candidate = addObject(start);
    if ((m_scalarCount + 1) * 2 > m_scalarTable.size())
        growScalarTable();
    const std::string_view bytes = encoded(candidate);
    const std::size_t mask = m_scalarTable.size() - 1;
    for (std::size_t slot = std::hash<std::string_view>()(bytes) & mask;;
         slot = (slot + 1) & mask) {
        const Ref entry = m_scalarTable[slot];
        if (!entry) {
            m_scalarTable[slot] = candidate + 1;
            ++m_scalarCount;
            return candidate;
        }
        if (encoded(entry - 1) == bytes) {
            m_offsets.pop_back();
            m_bytes.truncate(start);
            return entry - 1;
        }
    }
}

BinaryPlistWriter::Ref BinaryPlistWriter::addString(QStringView text)
{
    const qsizetype start = m_bytes.size();
    if (isAscii(text)) {
        appendMarker(AsciiStringKind, quint64(text.size()));
        char *out = grow(text.size());
        for (QChar c : text)
            *out++ = char(c.unicode());
        return addScalar(start);
    }
    appendMarker(Utf16StringKind, quint64(text.size()));
    char *out = grow(2 * text.size()); // one unit per unit of the text
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t unit = text[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            putBigEndian(out, unit, 2);
            out += 2;
            unit = text[++i].unicode();
        } else if (QChar::isSurrogate(unit)) {
            unit = QChar::ReplacementCharacter;
        }
        putBigEndian(out, unit, 2);
        out += 2;
    }
    return addScalar(start);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addString(QLatin1StringView text)
{
    for (char c : text) {
        if (uchar(c) >= 0x80)
            return addString(QString(text));
    }
    const qsizetype start = m_bytes.size();
    appendMarker(AsciiStringKind, quint64(text.size()));
    if (!text.isEmpty())
        std::memcpy(grow(text.size()), text.data(), std::size_t(text.size()));
    return addScalar(start);
}

// Non-negative values take the fewest bytes; negative ones take 8, the only signed width.
BinaryPlistWriter::Ref BinaryPlistWriter::addInteger(qint64 value)
{
    const qsizetype start = m_bytes.size();
    appendSizedInteger(IntegerKind, quint64(value), value < 0 ? 8 : byteSize(quint64(value)));
    return addScalar(start);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addReal(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const qsizetype start = m_bytes.size();
    appendSizedInteger(RealKind, bits, 8);
    return addScalar(start);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addDate(double secondsSinceReferenceDate)
{
    quint64 bits = 0;
    std::memcpy(&bits, &secondsSinceReferenceDate, sizeof bits);
    const qsizetype start = m_bytes.size();
    appendSizedInteger(DateKind, bits, 8);
    return addScalar(start);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addBoolean(bool value)
{
    const qsizetype start = m_bytes.size();
    *grow(1) = value ? char(0x09) : char(0x08);
    return addScalar(start);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addData(QByteArrayView bytes)
{
    const qsizetype start = m_bytes.size();
    appendMarker(DataKind, quint64(bytes.size()));
    if (!bytes.isEmpty())
        std::memcpy(grow(bytes.size()), bytes.data(), std::size_t(bytes.size()));
    return addScalar(start);
}

// A UID's marker holds its byte count minus one.
BinaryPlistWriter::Ref BinaryPlistWriter::addUid(quint64 value)
{
    if (value < uidsByValue && value < m_uids.size() && m_uids[value])
        return m_uids[value] - 1;
    const qsizetype start = m_bytes.size();
    const int size = byteSize(value);
    char *out = grow(1 + size);
    out[0] = char((UidKind << 4) | (size - 1));
    putBigEndian(out + 1, value, size);
    if (value >= uidsByValue)
        return addScalar(start);
    if (value >= m_uids.size()) {
        const std::size_t wanted = std::max<std::size_t>(value + 1, m_uids.size() * 3 / 2);
        // Within reserved room the table grows by what it needs, without touching the rest.
        m_uids.resize(wanted <= m_uids.capacity() ? value + 1 : wanted, 0);
    }
    const Ref ref = addObject(start);
    m_uids[value] = ref + 1;
    return ref;
}

void BinaryPlistWriter::appendRefs(std::span<const Ref> refs)
{
    char *out = grow(qsizetype(refs.size()) * inlineRefSize);
    for (Ref ref : refs) {
        putBigEndian(out, ref, inlineRefSize);
        out += inlineRefSize;
    }
}

BinaryPlistWriter::Ref BinaryPlistWriter::addArray(std::span<const Ref> elements)
{
    const qsizetype start = m_bytes.size();
    appendMarker(ArrayKind, elements.size());
    appendRefs(elements);
    return addObject(start);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addDictionary(std::span<const Ref> keys,
                                                        std::span<const Ref> values)
{
    Q_ASSERT(keys.size() == values.size());
    const qsizetype start = m_bytes.size();
    appendMarker(DictionaryKind, keys.size());
    appendRefs(keys);
    appendRefs(values);
    return addObject(start);
}

QByteArray BinaryPlistWriter::finish(Ref top)
{
    m_scalarTable = {};
    m_uids = {};
    if (m_tooLarge)
        return {};
    const std::size_t count = m_offsets.size();
    // Readers take a reference width as too narrow unless it could count one past the objects
    // (2^(8 * width) > count), and likewise an offset width unless it could hold the offset
    // table's own position: both are sized by that stricter rule.
    const int refSize = byteSize(count);
    if (refSize < inlineRefSize) {
        // Fewer objects than four-byte references need: the containers' references shrink.
        // (Few objects, so a copy costs little.)
        QByteArray out(header, headerSize);
        out.reserve(m_bytes.size());
        for (std::size_t i = 0; i < count; ++i) {
            const qsizetype begin = m_offsets[i];
            const qsizetype end = i + 1 < count ? qsizetype(m_offsets[i + 1]) : m_bytes.size();
            m_offsets[i] = quint32(out.size());
            const int marker = quint8(m_bytes[begin]);
            const int kind = marker >> 4;
            if (kind != ArrayKind && kind != DictionaryKind) {
                out.append(m_bytes.constData() + begin, end - begin);
                continue;
            }
            qsizetype at = begin + 1;
            if ((marker & 0xf) == 0xf)
                at += 1 + (qsizetype(1) << (quint8(m_bytes[begin + 1]) & 0xf));
            out.append(m_bytes.constData() + begin, at - begin);
            for (; at < end; at += inlineRefSize)
                appendBigEndian(out, readBigEndian(reinterpret_cast<const uchar *>(m_bytes.constData()) + at, inlineRefSize),
                                refSize);
        }
        m_bytes = std::move(out);
    }
    const auto tableOffset = quint64(m_bytes.size());
    const int offsetSize = byteSize(tableOffset);
    m_bytes.reserve(m_bytes.size() + qsizetype(count) * offsetSize + 32);
    char *table = grow(qsizetype(count) * offsetSize);
    // From the last entry back, handing back the offsets' memory a stretch at a time.
    constexpr std::size_t stretch = std::size_t(1) << 20;
    for (std::size_t i = count; i-- > 0;) {
        putBigEndian(table + i * std::size_t(offsetSize), m_offsets[i], offsetSize);
        if (i % stretch == 0)
            m_offsets.shrink(i);
    }
    m_offsets.shrink(0);
    // Trailer: five unused bytes, the sort version, the two sizes, then three 8-byte numbers.
    m_bytes.append(6, '\0');
    m_bytes.append(char(offsetSize));
    m_bytes.append(char(refSize));
    appendBigEndian(m_bytes, count, 8);
    appendBigEndian(m_bytes, top, 8);
    appendBigEndian(m_bytes, tableOffset, 8);
    return std::exchange(m_bytes, QByteArray());
}

} // namespace platform

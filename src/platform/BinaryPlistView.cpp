/*
 * Decodes binary property list objects on demand, going from an object's number through the offset
 * table to its marker, count and contents. The trailer supplies the widths and positions that
 * every such step depends on. Typed readers first obtain an object's layout and then fetch its
 * contents. With no source set, bytes come straight from m_data and the layout is taken unchecked;
 * with a source, problemInObject runs before each layout is used. Bytes from a source last until
 * its next call, so each method finishes with one piece before asking for another.
 */
#include "platform/BinaryPlistView.h"

#include "platform/BigEndian.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {
namespace binaryplistview {

constexpr qsizetype headerSize = 8; // "bplist00"
constexpr qsizetype trailerSize = 32;

// UTF-16 (big-endian) to text as libplist has always read it, so that a file reads the same
// whichever reader reads it: a surrogate without its partner is dropped, as is a high surrogate
// followed by another high one.
QString fromUtf16BigEndian(const uchar *units, quint64 count)
{
    QString text;
    // No unit yields more than one character, so `count` characters are enough room; the surplus
    // is cut off at the end.
    text.resize(qsizetype(count));
    QChar *out = text.data();
    qsizetype written = 0;
    char16_t pendingHigh = 0;
    bool havePending = false;
    for (quint64 i = 0; i < count; ++i) {
        const auto unit = char16_t((units[2 * i] << 8) | units[2 * i + 1]);
        if (QChar::isHighSurrogate(unit)) {
            if (!havePending) {
                pendingHigh = unit;
                havePending = true;
            } else {
                // The second high surrogate clears the first and is not kept either. In D83D D83D
                // DE00 the low unit then finds no partner, and nothing of the three is written.
                havePending = false;
            }
        } else if (QChar::isLowSurrogate(unit)) {
            if (havePending) {
                out[written++] = QChar(pendingHigh);
                out[written++] = QChar(unit);
                havePending = false;
            }
        } else {
            out[written++] = QChar(unit);
        }
    }
    text.truncate(written);
    return text;
}

} // namespace binaryplistview
} // namespace

BinaryPlistView::Node BinaryPlistView::References::operator[](std::size_t i) const
{
    // Only the in-place constructor sets m_at, so null means that the reference comes from the
    // source. A default list has neither pointer and must not be indexed; its size of zero keeps
    // loops away from it.
    if (m_at)
        return Node{readBigEndian(m_at + i * std::size_t(m_size), m_size)};
    const uchar *reference = m_source->bytes(m_offset + i * quint64(m_size), quint64(m_size));
    return reference ? Node{readBigEndian(reference, m_size)} : Node{};
}

BinaryPlistView::BinaryPlistView(QByteArrayView bytes)
    : BinaryPlistView(reinterpret_cast<const uchar *>(bytes.data()), nullptr,
                      reinterpret_cast<const uchar *>(bytes.data()) + bytes.size()
                              - binaryplistview::trailerSize)
{ }

BinaryPlistView::BinaryPlistView(const uchar *data, Source *source, const uchar *trailer)
    : m_data(data), m_source(source)
{
    // The layout is fixed: a one-byte offset width at 6, a one-byte reference width at 7, then
    // three eight-byte numbers. Nothing is validated here, so the trailer must already have been
    // checked.
    m_offsetSize = trailer[6];
    m_refSize = trailer[7];
    m_objectCount = readBigEndian(trailer + 8, 8);
    m_topObject = readBigEndian(trailer + 16, 8);
    m_tableOffset = readBigEndian(trailer + 24, 8);
}

std::optional<BinaryPlistView> BinaryPlistView::checked(Source &source)
{
    using binaryplistview::headerSize;
    using binaryplistview::trailerSize;
    const quint64 size = source.size();
    // The minimum is 41 bytes: the header, one byte of object and the trailer. It also keeps the
    // subtraction that finds the trailer from wrapping around.
    if (size < quint64(headerSize + 1 + trailerSize))
        return std::nullopt;
    const uchar *header = source.bytes(0, headerSize);
    if (!header || std::memcmp(header, "bplist00", headerSize) != 0)
        return std::nullopt;
    const uchar *trailer = source.bytes(size - trailerSize, trailerSize);
    // The check and the constructor both read the trailer before anything else is asked of the
    // source, as the next request would end the pointer's validity.
    if (!trailer || problemInTrailer(trailer, size))
        return std::nullopt;
    return BinaryPlistView(nullptr, &source, trailer);
}

std::optional<QString> BinaryPlistView::problemInTrailer(QByteArrayView bytes)
{
    using binaryplistview::headerSize;
    using binaryplistview::trailerSize;
    if (bytes.size() < headerSize + 1 + trailerSize)
        return QStringLiteral("The binary property list is truncated.");
    return problemInTrailer(reinterpret_cast<const uchar *>(bytes.data()) + bytes.size()
                                    - trailerSize,
                            quint64(bytes.size()));
}

BinaryPlistView::Trailer BinaryPlistView::trailerFields(const uchar *trailer)
{
    return {trailer[6], readBigEndian(trailer + 8, 8), readBigEndian(trailer + 24, 8)};
}

std::optional<QString> BinaryPlistView::problemInTrailer(const uchar *trailer, quint64 size)
{
    using binaryplistview::headerSize;
    using binaryplistview::trailerSize;
    const int offsetSize = trailer[6];
    const int refSize = trailer[7];
    const quint64 objectCount = readBigEndian(trailer + 8, 8);
    const quint64 topObject = readBigEndian(trailer + 16, 8);
    const quint64 tableOffset = readBigEndian(trailer + 24, 8);
    const quint64 tableEnd = size - trailerSize;
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8)
        return QStringLiteral("The binary property list has invalid offset or reference sizes.");
    // Besides placing the table, this guarantees that tableEnd - tableOffset in the next test does
    // not wrap.
    if (tableOffset < quint64(headerSize) + 1 || tableOffset > tableEnd)
        return QStringLiteral("The binary property list's offset table lies outside the data.");
    // Dividing the space avoids multiplying an untested count, which could overflow. In 100 bytes
    // with the table at 60 and two-byte offsets, 8 bytes remain before the trailer, so at most 4
    // objects are accepted.
    if (objectCount == 0 || objectCount > (tableEnd - tableOffset) / quint64(offsetSize))
        return QStringLiteral("The binary property list claims more objects than it holds.");
    if (topObject >= objectCount)
        return QStringLiteral("The binary property list's top object is out of range.");
    return std::nullopt;
}

// Follows the object from its table entry to its marker and header, then compares the size it
// needs with the space before the offset table. References inside arrays and dictionaries are not
// followed; whoever reads one has to check its target separately.
std::optional<QString> BinaryPlistView::problemInObject(Node node, Object *object) const
{
    const auto malformed = [&] {
        return QStringLiteral("The binary property list is malformed at object %1.")
                .arg(node.index);
    };
    const auto unsupported = [&](uchar marker) {
        return QStringLiteral("The property list holds object %1 of a type a keyed archive "
                              "does not use (marker 0x%2).")
                .arg(node.index)
                .arg(marker, 2, 16, QLatin1Char('0'));
    };
    // With the index below the object count, the trailer check guarantees that this entry lies
    // within the table and that the product does not overflow.
    const uchar *entry
            = bytesAt(m_tableOffset + node.index * quint64(m_offsetSize), quint64(m_offsetSize));
    if (!entry)
        return malformed();
    // The offset is decoded into a number at once, because fetching the marker may invalidate
    // `entry`.
    const quint64 offset = readBigEndian(entry, m_offsetSize);
    // An offset that passes is below m_tableOffset, so the subtraction for `room` cannot wrap.
    if (offset < quint64(binaryplistview::headerSize) || offset >= m_tableOffset)
        return malformed();
    // Everything of the object lies between its marker and the offset table.
    const quint64 room = m_tableOffset - offset - 1;
    // Its header: the marker, and for a count of 15 or more the integer object of 1, 2, 4 or 8
    // bytes that holds it. Only what lies before the offset table is read of it.
    const uchar *at = bytesAt(offset, std::min<quint64>(room + 1, 10));
    // Ten bytes are the longest possible header: the marker, the count's own marker and a count of
    // eight bytes.
    if (!at)
        return malformed();
    const uchar marker = at[0];
    const int info = marker & 0x0f;
    Object layout{marker, quint64(info), offset + 1};
    // The bytes of a fixed-size value after its marker, or a count of elements, characters or
    // bytes in its header.
    quint64 fixed = 0;
    bool counted = false;
    switch (marker >> 4) {
    case 0x0: // false, true
        // The other markers of this group, null among them, are turned down as unsupported.
        if (info != 0x8 && info != 0x9)
            return unsupported(marker);
        break;
    case 0x1: // integer of 2^info bytes
        // A 16-byte integer is a valid marker but would not fit the 64-bit result of integerValue,
        // so it gets a message of its own.
        if (info == 4) {
            return QStringLiteral("The property list holds an integer wider than 64 bits "
                                  "(object %1).")
                    .arg(node.index);
        }
        if (info > 3)
            return unsupported(marker);
        fixed = quint64(1) << info;
        break;
    case 0x2: // real of 4 or 8 bytes
        if (info != 2 && info != 3)
            return unsupported(marker);
        fixed = quint64(1) << info;
        break;
    case 0x3: // date
        if (info != 3)
            return unsupported(marker);
        fixed = 8;
        break;
    case 0x8: // UID of info + 1 bytes
        // Eight bytes is the widest UID that uidValue can return in 64 bits.
        if (info > 7)
            return unsupported(marker);
        fixed = quint64(info) + 1;
        break;
    case 0x4: // data
    case 0x5: // ASCII string
    case 0x6: // UTF-16 string
    case 0xa: // array
    case 0xd: // dictionary
        counted = true;
        break;
    default:
        return unsupported(marker);
    }
    if (!counted) {
        if (fixed > room)
            return malformed();
    } else {
        quint64 left = room;
        if (info == 0xf) {
            // A count of 15 or more follows the marker as an integer object of 1, 2, 4 or 8
            // bytes.
            if (left < 1 || (at[1] >> 4) != 0x1 || (at[1] & 0x0f) > 3)
                return malformed();
            // For the bytes 5f 11 01 2c, the second gives a size of 2 and the count becomes 300.
            // The contents then start 4 bytes after the object's offset, and 3 bytes are taken off
            // what is left.
            const quint64 size = quint64(1) << (at[1] & 0x0f);
            if (left - 1 < size)
                return malformed();
            layout.count = readBigEndian(at + 2, size);
            layout.contents = offset + 2 + size;
            left -= 1 + size;
        }
        const int kind = marker >> 4;
        // The bytes one counted element occupies: two for a UTF-16 unit, one reference for an
        // array element, two for a dictionary entry (key and value), otherwise one.
        const quint64 unit = kind == 0x6 ? 2
                : kind == 0xa            ? quint64(m_refSize)
                : kind == 0xd            ? 2 * quint64(m_refSize)
                                         : 1;
        // Division again keeps a huge count from overflowing. With 20 bytes left and two-byte
        // references, a dictionary may have at most 5 entries.
        if (layout.count > left / unit)
            return malformed();
    }
    // The caller's object is written only on success and keeps its former contents after a
    // problem.
    if (object)
        *object = layout;
    return std::nullopt;
}

// Reads the same header as problemInObject but without bounds tests, so a node that the guard has
// not passed could lead outside the bytes.
BinaryPlistView::Object BinaryPlistView::guardedLayout(Node node) const
{
    const quint64 offset = readBigEndian(
            m_data + m_tableOffset + node.index * quint64(m_offsetSize), m_offsetSize);
    const uchar *at = m_data + offset;
    const int info = at[0] & 0x0f;
    // For fixed-size objects these low bits are a size code or a boolean's value instead of a
    // count, yet they are stored in `count` all the same.
    if (info != 0x0f)
        return {at[0], quint64(info), offset + 1};
    // A long count follows as an integer object of 1, 2, 4 or 8 bytes (the guard has let no
    // other object have 0xf here).
    const int size = 1 << (at[1] & 0x0f);
    return {at[0], readBigEndian(at + 2, std::size_t(size)), offset + 2 + quint64(size)};
}

std::optional<BinaryPlistView::Object> BinaryPlistView::checkedLayout(Node node) const
{
    Object object;
    // The index is tested first because problemInObject relies on it to find the table entry.
    if (!node || node.index >= m_objectCount || problemInObject(node, &object))
        return std::nullopt;
    return object;
}

std::optional<quint64> BinaryPlistView::objectEnd(Node node) const
{
    const std::optional<Object> object = checkedLayout(node);
    if (!object)
        return std::nullopt;
    const int info = object->marker & 0x0f;
    // problemInObject has checked that all of it lies before the offset table: nothing overflows.
    switch (object->marker >> 4) {
    case 0x0: // false, true: the marker is all of it
        return object->contents;
    case 0x1: // integer, real of 2^info bytes
    case 0x2:
        return object->contents + (quint64(1) << info);
    case 0x3: // date
        return object->contents + 8;
    case 0x8: // UID of info + 1 bytes
        return object->contents + quint64(info) + 1;
    case 0x6: // UTF-16 string
        return object->contents + 2 * object->count;
    case 0xa: // array
        return object->contents + object->count * quint64(m_refSize);
    case 0xd: // dictionary: its keys, then its values
        // The end is exclusive. A dictionary of 3 entries at offset 8 with one-byte references has
        // its contents at 9 and ends at 15.
        return object->contents + 2 * object->count * quint64(m_refSize);
    default: // data, ASCII string
        return object->contents + object->count;
    }
}

namespace {
namespace binaryplistview {

// The upper four bits alone decide. ASCII and UTF-16 strings share one type, so code that reads
// characters must look at the marker again to choose the encoding.
BinaryPlistView::Type typeOfMarker(uchar marker)
{
    using Type = BinaryPlistView::Type;
    switch (marker >> 4) {
    case 0x0:
        return Type::Bool;
    case 0x1:
        return Type::Integer;
    case 0x2:
        return Type::Real;
    case 0x3:
        return Type::Date;
    case 0x4:
        return Type::Data;
    case 0x5:
    case 0x6:
        return Type::String;
    case 0x8:
        return Type::Uid;
    case 0xa:
        return Type::Array;
    case 0xd:
        return Type::Dictionary;
    default:
        return Type::Other;
    }
}

} // namespace binaryplistview
} // namespace

std::optional<BinaryPlistView::Object> BinaryPlistView::layout(Node node, Type type) const
{
    // The requested type is not compared on this path, so the caller must already know that the
    // object has it.
    if (!m_source)
        return guardedLayout(node);
    std::optional<Object> object = checkedLayout(node);
    if (!object || binaryplistview::typeOfMarker(object->marker) != type)
        return std::nullopt;
    return object;
}

BinaryPlistView::Type BinaryPlistView::type(Node node) const
{
    // A default node has to stop here, since the in-place path below would use its index to
    // address the offset table.
    if (!node)
        return Type::Other;
    if (!m_source)
        return binaryplistview::typeOfMarker(m_data[readBigEndian(
                m_data + m_tableOffset + node.index * quint64(m_offsetSize), m_offsetSize)]);
    const std::optional<Object> object = checkedLayout(node);
    return object ? binaryplistview::typeOfMarker(object->marker) : Type::Other;
}

quint64 BinaryPlistView::length(Node node) const
{
    if (!node)
        return 0;
    const std::optional<Object> object = m_source ? checkedLayout(node) : guardedLayout(node);
    if (!object)
        return 0;
    // Only these types carry a true count. For a UID or a number, `count` merely repeats the
    // marker's low bits, so the answer is zero.
    switch (binaryplistview::typeOfMarker(object->marker)) {
    case Type::Data:
    case Type::String:
    case Type::Array:
    case Type::Dictionary:
        return object->count;
    default:
        return 0;
    }
}

BinaryPlistView::References BinaryPlistView::referencesAt(quint64 offset, quint64 count) const
{
    if (m_source)
        return References(m_source, offset, count, m_refSize);
    return References(m_data + offset, count, m_refSize);
}

BinaryPlistView::References BinaryPlistView::arrayItems(Node array) const
{
    const std::optional<Object> object = layout(array, Type::Array);
    return object ? referencesAt(object->contents, object->count) : References();
}

quint64 BinaryPlistView::dictionarySize(Node dictionary) const
{
    const std::optional<Object> object = layout(dictionary, Type::Dictionary);
    return object ? object->count : 0;
}

BinaryPlistView::References BinaryPlistView::dictionaryKeys(Node dictionary) const
{
    const std::optional<Object> object = layout(dictionary, Type::Dictionary);
    return object ? referencesAt(object->contents, object->count) : References();
}

BinaryPlistView::References BinaryPlistView::dictionaryValues(Node dictionary) const
{
    const std::optional<Object> object = layout(dictionary, Type::Dictionary);
    // All keys come before all values: with 3 entries and two-byte references, the values start 6
    // bytes after the keys. Key and value of one entry share the same index in their lists.
    return object
            ? referencesAt(object->contents + object->count * quint64(m_refSize), object->count)
            : References();
}

bool BinaryPlistView::keyEquals(Node key, std::string_view text) const
{
    const std::optional<Object> object = layout(key, Type::String);
    // Comparing lengths first settles many mismatches without fetching the characters. It sets the
    // bytes of `text` against the key's characters, which agree when `text` is plain ASCII.
    if (!object || object->count != text.size())
        return false;
    const bool ascii = (object->marker >> 4) == 0x5;
    const uchar *at = bytesAt(object->contents, ascii ? text.size() : 2 * text.size());
    if (!at)
        return false;
    if (ascii)
        return std::memcmp(at, text.data(), text.size()) == 0;
    // A UTF-16 unit matches when its high byte is zero and its low byte equals the character, so
    // "id" matches 00 69 00 64.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (at[2 * i] != 0 || at[2 * i + 1] != uchar(text[i]))
            return false;
    }
    return true;
}

BinaryPlistView::Node BinaryPlistView::dictionaryItem(Node dictionary, std::string_view key) const
{
    if (!dictionary)
        return Node{};
    const std::optional<Object> object = layout(dictionary, Type::Dictionary);
    // The type is tested here for in-place bytes as well, because layout() skips that test there
    // and callers may pass a node that is not a dictionary.
    if (!object || (!m_source && binaryplistview::typeOfMarker(object->marker) != Type::Dictionary))
        return Node{};
    const References keys = referencesAt(object->contents, object->count);
    // The search is linear and stops at the first match, so the earliest of several equal keys
    // wins.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keyEquals(keys[i], key))
            return referencesAt(object->contents + object->count * quint64(m_refSize),
                                object->count)[i];
    }
    return Node{};
}

quint64 BinaryPlistView::uidValue(Node uid) const
{
    const std::optional<Object> object = layout(uid, Type::Uid);
    if (!object)
        return 0;
    // The marker holds the width less one: 81 followed by 01 00 is a two-byte UID of 256.
    const int size = (object->marker & 0x0f) + 1;
    const uchar *at = bytesAt(object->contents, quint64(size));
    return at ? readBigEndian(at, std::size_t(size)) : 0;
}

quint64 BinaryPlistView::integerValue(Node integer) const
{
    const std::optional<Object> object = layout(integer, Type::Integer);
    if (!object)
        return 0;
    // Here the marker holds a power of two, so 12 means four bytes. A failed read gives 0, the
    // same as a stored zero.
    const int size = 1 << (object->marker & 0x0f);
    const uchar *at = bytesAt(object->contents, quint64(size));
    return at ? readBigEndian(at, std::size_t(size)) : 0;
}

double BinaryPlistView::realValue(Node real) const
{
    const std::optional<Object> object = layout(real, Type::Real);
    if (!object)
        return 0;
    const bool single = (object->marker & 0x0f) == 2;
    const uchar *at = bytesAt(object->contents, single ? 4 : 8);
    if (!at)
        return 0;
    if (single) {
        // The number is assembled in the host's byte order first, then its bits are copied into
        // the float unchanged. The bytes 3f c0 00 00 give 1.5.
        const auto bits = quint32(readBigEndian(at, 4));
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return double(value);
    }
    const quint64 bits = readBigEndian(at, 8);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool BinaryPlistView::boolValue(Node boolean) const
{
    const std::optional<Object> object = layout(boolean, Type::Bool);
    // Marker 09 is true; false and an unreadable object both answer false.
    return object && (object->marker & 0x0f) == 0x9;
}

QString BinaryPlistView::stringValue(Node string) const
{
    const std::optional<Object> object = layout(string, Type::String);
    if (!object)
        return {};
    const bool ascii = (object->marker >> 4) == 0x5;
    const uchar *at = bytesAt(object->contents, ascii ? object->count : 2 * object->count);
    if (!at)
        return {};
    // Decoding as UTF-8 leaves plain ASCII unchanged and also takes multi-byte sequences stored
    // under this marker.
    if (ascii)
        return QString::fromUtf8(reinterpret_cast<const char *>(at), qsizetype(object->count));
    return binaryplistview::fromUtf16BigEndian(at, object->count);
}

QByteArray BinaryPlistView::dataValue(Node data) const
{
    const std::optional<Object> object = layout(data, Type::Data);
    if (!object)
        return {};
    const uchar *at = bytesAt(object->contents, object->count);
    if (!at)
        return {};
    // The bytes are copied, so the result stays valid after the source's next call.
    return QByteArray(reinterpret_cast<const char *>(at), qsizetype(object->count));
}

std::optional<QVariant> BinaryPlistView::scalarValue(Node node) const
{
    // Asking for the type first meets the condition the typed readers place on their callers.
    switch (type(node)) {
    case Type::String:
        return QVariant(stringValue(node));
    case Type::Integer:
        // The cast restores the sign of eight-byte integers: eight bytes of ff become -1, while a
        // single ff stays 255.
        return QVariant(qint64(integerValue(node)));
    case Type::Real:
        return QVariant(realValue(node));
    case Type::Bool:
        return QVariant(boolValue(node));
    case Type::Data:
        return QVariant(dataValue(node));
    // Dates, UIDs, arrays, dictionaries and unreadable objects end up here.
    default:
        return std::nullopt;
    }
}

} // namespace platform

#include "platform/BinaryPlistView.h"

#include "platform/BigEndian.h"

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
    return Node{readBigEndian(m_at + i * std::size_t(m_size), m_size)};
}

BinaryPlistView::BinaryPlistView(QByteArrayView bytes) : BinaryPlistView(bytes, false) { }

BinaryPlistView::BinaryPlistView(QByteArrayView bytes, bool checked)
    : m_data(reinterpret_cast<const uchar *>(bytes.data())), m_checked(checked)
{
    const uchar *trailer = m_data + bytes.size() - binaryplistview::trailerSize;
    m_offsetSize = trailer[6];
    m_refSize = trailer[7];
    m_objectCount = readBigEndian(trailer + 8, 8);
    m_topObject = readBigEndian(trailer + 16, 8);
    m_tableOffset = readBigEndian(trailer + 24, 8);
}

std::optional<BinaryPlistView> BinaryPlistView::checked(QByteArrayView bytes)
{
    if (!bytes.startsWith(QByteArrayView("bplist00")) || problemInTrailer(bytes))
        return std::nullopt;
    return BinaryPlistView(bytes, true);
}

std::optional<QString> BinaryPlistView::problemInTrailer(QByteArrayView bytes)
{
    using binaryplistview::headerSize;
    using binaryplistview::trailerSize;
    if (bytes.size() < headerSize + 1 + trailerSize)
        return QStringLiteral("The binary property list is truncated.");
    const auto *trailer
            = reinterpret_cast<const uchar *>(bytes.data()) + bytes.size() - trailerSize;
    const int offsetSize = trailer[6];
    const int refSize = trailer[7];
    const quint64 objectCount = readBigEndian(trailer + 8, 8);
    const quint64 topObject = readBigEndian(trailer + 16, 8);
    const quint64 tableOffset = readBigEndian(trailer + 24, 8);
    const auto tableEnd = quint64(bytes.size() - trailerSize);
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8)
        return QStringLiteral("The binary property list has invalid offset or reference sizes.");
    if (tableOffset < quint64(headerSize) + 1 || tableOffset > tableEnd)
        return QStringLiteral("The binary property list's offset table lies outside the data.");
    if (objectCount == 0 || objectCount > (tableEnd - tableOffset) / quint64(offsetSize))
        return QStringLiteral("The binary property list claims more objects than it holds.");
    if (topObject >= objectCount)
        return QStringLiteral("The binary property list's top object is out of range.");
    return std::nullopt;
}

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
    const quint64 offset = readBigEndian(
            m_data + m_tableOffset + node.index * quint64(m_offsetSize), m_offsetSize);
    if (offset < quint64(binaryplistview::headerSize) || offset >= m_tableOffset)
        return malformed();
    const uchar *at = m_data + offset;
    // Everything of the object lies between its marker and the offset table.
    const quint64 room = m_tableOffset - offset - 1;
    const uchar marker = at[0];
    const int info = marker & 0x0f;
    Object layout{marker, quint64(info), at + 1};
    // The bytes of a fixed-size value after its marker, or a count of elements, characters or
    // bytes in its header.
    quint64 fixed = 0;
    bool counted = false;
    switch (marker >> 4) {
    case 0x0: // false, true
        if (info != 0x8 && info != 0x9)
            return unsupported(marker);
        break;
    case 0x1: // integer of 2^info bytes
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
            const quint64 size = quint64(1) << (at[1] & 0x0f);
            if (left - 1 < size)
                return malformed();
            layout.count = readBigEndian(at + 2, size);
            layout.contents = at + 2 + size;
            left -= 1 + size;
        }
        const int kind = marker >> 4;
        const quint64 unit = kind == 0x6 ? 2
                : kind == 0xa            ? quint64(m_refSize)
                : kind == 0xd            ? 2 * quint64(m_refSize)
                                         : 1;
        if (layout.count > left / unit)
            return malformed();
    }
    if (object)
        *object = layout;
    return std::nullopt;
}

const uchar *BinaryPlistView::objectAt(Node node) const
{
    const quint64 offset = readBigEndian(
            m_data + m_tableOffset + node.index * quint64(m_offsetSize), m_offsetSize);
    return m_data + offset;
}

BinaryPlistView::Span BinaryPlistView::span(Node node) const
{
    const uchar *at = objectAt(node);
    const quint64 info = at[0] & 0x0f;
    if (info != 0x0f)
        return {at + 1, info};
    // A long count follows as an integer object of 1, 2, 4 or 8 bytes.
    const int size = 1 << (at[1] & 0x0f);
    return {at + 2 + size, readBigEndian(at + 2, size)};
}

BinaryPlistView::Type BinaryPlistView::type(Node node) const
{
    if (!node || (m_checked && (node.index >= m_objectCount || problemInObject(node).has_value())))
        return Type::Other;
    switch (objectAt(node)[0] >> 4) {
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

quint64 BinaryPlistView::length(Node node) const
{
    switch (type(node)) {
    case Type::Data:
    case Type::String:
    case Type::Array:
    case Type::Dictionary:
        return span(node).count;
    default:
        return 0;
    }
}

BinaryPlistView::References BinaryPlistView::arrayItems(Node array) const
{
    if (!holds(array, Type::Array))
        return {};
    const Span s = span(array);
    return References(s.at, s.count, m_refSize);
}

quint64 BinaryPlistView::dictionarySize(Node dictionary) const
{
    if (!holds(dictionary, Type::Dictionary))
        return 0;
    return span(dictionary).count;
}

BinaryPlistView::References BinaryPlistView::dictionaryKeys(Node dictionary) const
{
    if (!holds(dictionary, Type::Dictionary))
        return {};
    const Span s = span(dictionary);
    return References(s.at, s.count, m_refSize);
}

BinaryPlistView::References BinaryPlistView::dictionaryValues(Node dictionary) const
{
    if (!holds(dictionary, Type::Dictionary))
        return {};
    const Span s = span(dictionary);
    return References(s.at + s.count * quint64(m_refSize), s.count, m_refSize);
}

bool BinaryPlistView::keyEquals(Node key, std::string_view text) const
{
    if (!holds(key, Type::String))
        return false;
    const Span s = span(key);
    if (s.count != text.size())
        return false;
    if ((objectAt(key)[0] >> 4) == 0x5)
        return std::memcmp(s.at, text.data(), text.size()) == 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (s.at[2 * i] != 0 || s.at[2 * i + 1] != uchar(text[i]))
            return false;
    }
    return true;
}

BinaryPlistView::Node BinaryPlistView::dictionaryItem(Node dictionary, std::string_view key) const
{
    if (type(dictionary) != Type::Dictionary)
        return Node{};
    const References keys = dictionaryKeys(dictionary);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keyEquals(keys[i], key))
            return dictionaryValues(dictionary)[i];
    }
    return Node{};
}

quint64 BinaryPlistView::uidValue(Node uid) const
{
    if (!holds(uid, Type::Uid))
        return 0;
    const uchar *at = objectAt(uid);
    return readBigEndian(at + 1, (at[0] & 0x0f) + 1);
}

quint64 BinaryPlistView::integerValue(Node integer) const
{
    if (!holds(integer, Type::Integer))
        return 0;
    const uchar *at = objectAt(integer);
    return readBigEndian(at + 1, 1 << (at[0] & 0x0f));
}

double BinaryPlistView::realValue(Node real) const
{
    if (!holds(real, Type::Real))
        return 0;
    const uchar *at = objectAt(real);
    if ((at[0] & 0x0f) == 2) {
        const auto bits = quint32(readBigEndian(at + 1, 4));
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return double(value);
    }
    const quint64 bits = readBigEndian(at + 1, 8);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool BinaryPlistView::boolValue(Node boolean) const
{
    return holds(boolean, Type::Bool) && (objectAt(boolean)[0] & 0x0f) == 0x9;
}

QString BinaryPlistView::stringValue(Node string) const
{
    if (!holds(string, Type::String))
        return {};
    const Span s = span(string);
    if ((objectAt(string)[0] >> 4) == 0x5)
        return QString::fromUtf8(reinterpret_cast<const char *>(s.at), qsizetype(s.count));
    return binaryplistview::fromUtf16BigEndian(s.at, s.count);
}

QByteArray BinaryPlistView::dataValue(Node data) const
{
    if (!holds(data, Type::Data))
        return {};
    const Span s = span(data);
    return QByteArray(reinterpret_cast<const char *>(s.at), qsizetype(s.count));
}

std::optional<QVariant> BinaryPlistView::scalarValue(Node node) const
{
    switch (type(node)) {
    case Type::String:
        return QVariant(stringValue(node));
    case Type::Integer:
        return QVariant(qint64(integerValue(node)));
    case Type::Real:
        return QVariant(realValue(node));
    case Type::Bool:
        return QVariant(boolValue(node));
    case Type::Data:
        return QVariant(dataValue(node));
    default:
        return std::nullopt;
    }
}

} // namespace platform

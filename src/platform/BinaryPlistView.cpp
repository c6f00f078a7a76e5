#include "platform/BinaryPlistView.h"

#include "platform/BigEndian.h"

#include <cstring>

namespace platform {

namespace {
namespace binaryplistview {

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

BinaryPlistView::BinaryPlistView(QByteArrayView bytes)
    : m_data(reinterpret_cast<const uchar *>(bytes.data()))
{
    const uchar *trailer = m_data + bytes.size() - binaryplistview::trailerSize;
    m_offsetSize = trailer[6];
    m_refSize = trailer[7];
    m_topObject = readBigEndian(trailer + 16, 8);
    m_tableOffset = readBigEndian(trailer + 24, 8);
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
    if (!node)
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

BinaryPlistView::References BinaryPlistView::arrayItems(Node array) const
{
    const Span s = span(array);
    return References(s.at, s.count, m_refSize);
}

quint64 BinaryPlistView::dictionarySize(Node dictionary) const
{
    return span(dictionary).count;
}

BinaryPlistView::References BinaryPlistView::dictionaryKeys(Node dictionary) const
{
    const Span s = span(dictionary);
    return References(s.at, s.count, m_refSize);
}

BinaryPlistView::References BinaryPlistView::dictionaryValues(Node dictionary) const
{
    const Span s = span(dictionary);
    return References(s.at + s.count * quint64(m_refSize), s.count, m_refSize);
}

bool BinaryPlistView::keyEquals(Node key, std::string_view text) const
{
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
    const uchar *at = objectAt(uid);
    return readBigEndian(at + 1, (at[0] & 0x0f) + 1);
}

quint64 BinaryPlistView::integerValue(Node integer) const
{
    const uchar *at = objectAt(integer);
    return readBigEndian(at + 1, 1 << (at[0] & 0x0f));
}

double BinaryPlistView::realValue(Node real) const
{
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
    return (objectAt(boolean)[0] & 0x0f) == 0x9;
}

QString BinaryPlistView::stringValue(Node string) const
{
    const Span s = span(string);
    if ((objectAt(string)[0] >> 4) == 0x5)
        return QString::fromUtf8(reinterpret_cast<const char *>(s.at), qsizetype(s.count));
    return binaryplistview::fromUtf16BigEndian(s.at, s.count);
}

QByteArray BinaryPlistView::dataValue(Node data) const
{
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

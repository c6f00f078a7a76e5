#include "platform/BinaryPlistWriter.h"

#include <QString>

#include <cstring>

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

bool isAscii(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

void BinaryPlistWriter::appendSizedInteger(int kind, quint64 value, int size)
{
    m_bytes.append(char((kind << 4) | log2Size(size)));
    appendBigEndian(m_bytes, value, size);
}

// A count below 15 lives in the marker; a larger one follows it as an integer object.
void BinaryPlistWriter::appendMarker(int kind, quint64 count)
{
    if (count < 15) {
        m_bytes.append(char((kind << 4) | int(count)));
        return;
    }
    m_bytes.append(char((kind << 4) | 0xf));
    appendSizedInteger(IntegerKind, count, byteSize(count));
}

BinaryPlistWriter::Ref BinaryPlistWriter::addObject(qsizetype start, size_t refsBegin,
                                                    size_t refCount)
{
    m_objects.push_back(Object{start, m_bytes.size() - start, refsBegin, refCount});
    return Ref(m_objects.size() - 1);
}

// The bytes from `start` to the end of m_bytes encode a scalar; reuse an equal one if any.
BinaryPlistWriter::Ref BinaryPlistWriter::addScalar(qsizetype start)
{
    const Ref candidate = addObject(start, 0, 0);
    const auto [at, fresh] = m_scalars.insert(candidate);
    if (fresh)
        return candidate;
    m_objects.pop_back();
    m_bytes.truncate(start);
    return *at;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addString(QStringView text)
{
    const qsizetype start = m_bytes.size();
    if (isAscii(text)) {
        appendMarker(AsciiStringKind, quint64(text.size()));
        for (QChar c : text)
            m_bytes.append(char(c.unicode()));
        return addScalar(start);
    }
    appendMarker(Utf16StringKind, quint64(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t unit = text[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            appendBigEndian(m_bytes, unit, 2);
            unit = text[++i].unicode();
        } else if (QChar::isSurrogate(unit)) {
            unit = QChar::ReplacementCharacter;
        }
        appendBigEndian(m_bytes, unit, 2);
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
    m_bytes.append(text.data(), text.size());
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
    m_bytes.append(value ? char(0x09) : char(0x08));
    return addScalar(start);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addData(QByteArrayView bytes)
{
    const qsizetype start = m_bytes.size();
    appendMarker(DataKind, quint64(bytes.size()));
    m_bytes.append(bytes.data(), bytes.size());
    return addScalar(start);
}

// A UID's marker holds its byte count minus one.
BinaryPlistWriter::Ref BinaryPlistWriter::addUid(quint64 value)
{
    const qsizetype start = m_bytes.size();
    const int size = byteSize(value);
    m_bytes.append(char((UidKind << 4) | (size - 1)));
    appendBigEndian(m_bytes, value, size);
    return addScalar(start);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addArray(std::span<const Ref> elements)
{
    const qsizetype start = m_bytes.size();
    appendMarker(ArrayKind, elements.size());
    const size_t refsBegin = m_refs.size();
    m_refs.insert(m_refs.end(), elements.begin(), elements.end());
    return addObject(start, refsBegin, elements.size());
}

BinaryPlistWriter::Ref BinaryPlistWriter::addDictionary(std::span<const Ref> keys,
                                                        std::span<const Ref> values)
{
    Q_ASSERT(keys.size() == values.size());
    const qsizetype start = m_bytes.size();
    appendMarker(DictionaryKind, keys.size());
    const size_t refsBegin = m_refs.size();
    m_refs.insert(m_refs.end(), keys.begin(), keys.end());
    m_refs.insert(m_refs.end(), values.begin(), values.end());
    return addObject(start, refsBegin, 2 * keys.size());
}

QByteArray BinaryPlistWriter::finish(Ref top) const
{
    const int refSize = byteSize(m_objects.size() - 1);
    QByteArray out("bplist00");
    out.reserve(8 + m_bytes.size() + qsizetype(m_refs.size()) * refSize
                + qsizetype(m_objects.size()) * 8 + 32);
    std::vector<quint64> offsets;
    offsets.reserve(m_objects.size());
    for (const Object &object : m_objects) {
        offsets.push_back(quint64(out.size()));
        out.append(m_bytes.constData() + object.offset, object.length);
        for (size_t i = 0; i < object.refCount; ++i)
            appendBigEndian(out, m_refs[object.refsBegin + i], refSize);
    }
    const auto tableOffset = quint64(out.size());
    const int offsetSize = byteSize(offsets.empty() ? 0 : offsets.back());
    for (quint64 offset : offsets)
        appendBigEndian(out, offset, offsetSize);
    // Trailer: five unused bytes, the sort version, the two sizes, then three 8-byte numbers.
    out.append(6, '\0');
    out.append(char(offsetSize));
    out.append(char(refSize));
    appendBigEndian(out, m_objects.size(), 8);
    appendBigEndian(out, top, 8);
    appendBigEndian(out, tableOffset, 8);
    return out;
}

} // namespace platform

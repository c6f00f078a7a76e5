/*
 * Encodes property-list objects to bytes and keeps them in the order added; bytes() then lays them
 * out behind a header, with the offset table and trailer after them. The adders return the new
 * object's index, which callers pass on to array() and dictionary() as a reference. Indices are
 * not checked, so a reference may point at the object itself or at nothing.
 */
#include "RawBinaryPlist.h"

#include <QtEndian>

#include <cstring>

namespace tikora::test {

namespace {

// The width written is that of T, so callers name it.
template<typename T>
QByteArray bigEndian(T value)
{
    QByteArray bytes(sizeof(T), Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

} // namespace

QByteArray RawBinaryPlist::marker(int kind, quint64 count)
{
    QByteArray bytes;
    // The low four bits hold counts up to 14, and 15 announces a separate count. An array of 14
    // starts with 0xae, one of 15 with 0xaf and the integer.
    if (count < 15) {
        bytes.append(char((kind << 4) | int(count)));
    } else {
        bytes.append(char((kind << 4) | 0xf));
        bytes.append(char(0x13)); // an 8-byte integer holds the count
        bytes.append(bigEndian<quint64>(count));
    }
    return bytes;
}

QByteArray RawBinaryPlist::reference(int index)
{
    return bigEndian<quint16>(quint16(index));
}

int RawBinaryPlist::add(const QByteArray &object)
{
    m_objects.push_back(object);
    return count() - 1;
}

int RawBinaryPlist::array(const std::vector<int> &elements)
{
    QByteArray object = marker(0xa, elements.size());
    for (int element : elements)
        object.append(reference(element));
    return add(object);
}

int RawBinaryPlist::dictionary(const std::vector<std::pair<int, int>> &entries)
{
    QByteArray object = marker(0xd, entries.size());
    // The format wants the key references together, then the values: {{1,2},{3,4}} is written 1,
    // 3, 2, 4.
    for (const auto &entry : entries)
        object.append(reference(entry.first));
    for (const auto &entry : entries)
        object.append(reference(entry.second));
    return add(object);
}

int RawBinaryPlist::string(const QString &text)
{
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        return add(marker(0x5, quint64(text.size())) + text.toLatin1());
    // Counts UTF-16 units, not bytes; a surrogate pair counts as 2.
    QByteArray object = marker(0x6, quint64(text.size()));
    for (QChar c : text)
        object.append(bigEndian<quint16>(c.unicode()));
    return add(object);
}

int RawBinaryPlist::integer(qint64 value)
{
    return add(QByteArray(1, char(0x13)) + bigEndian<qint64>(value));
}

int RawBinaryPlist::real(double value)
{
    quint64 bits = 0;
    // Copies the bit pattern; a cast would convert the number.
    std::memcpy(&bits, &value, sizeof bits);
    return add(QByteArray(1, char(0x23)) + bigEndian<quint64>(bits));
}

int RawBinaryPlist::boolean(bool value)
{
    return add(QByteArray(1, value ? char(0x09) : char(0x08)));
}

int RawBinaryPlist::uid(quint64 value)
{
    return add(QByteArray(1, char(0x87)) + bigEndian<quint64>(value));
}

int RawBinaryPlist::data(const QByteArray &bytes)
{
    return add(marker(0x4, quint64(bytes.size())) + bytes);
}

QByteArray RawBinaryPlist::bytes(int top) const
{
    QByteArray result("bplist00");
    std::vector<quint32> offsets;
    for (const QByteArray &object : m_objects) {
        // Taken before appending, so the first object has offset 8, just behind the header.
        offsets.push_back(quint32(result.size()));
        result.append(object);
    }
    const auto tableOffset = quint64(result.size());
    for (quint32 offset : offsets)
        result.append(bigEndian<quint32>(offset));
    // Padding that brings the trailer to its 32 bytes: 6 + 1 + 1 + 3 * 8.
    result.append(QByteArray(6, '\0'));
    result.append(char(offsetSize));
    result.append(char(referenceSize));
    result.append(bigEndian<quint64>(m_objects.size()));
    result.append(bigEndian<quint64>(quint64(top)));
    result.append(bigEndian<quint64>(tableOffset));
    return result;
}

} // namespace tikora::test

#include "platform/PlistGuard.h"

#include "platform/BigEndian.h"
#include "platform/KeyedArchiveFormat.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <limits>
#include <vector>

namespace platform {

namespace {

constexpr qsizetype headerSize = 8; // "bplist00"
constexpr qsizetype trailerSize = 32;

quint64 saturatingAdd(quint64 a, quint64 b)
{
    return a > std::numeric_limits<quint64>::max() - b ? std::numeric_limits<quint64>::max()
                                                       : a + b;
}

// One pass over the objects reachable from the top object, each visited once (memoised), so
// the walk is linear in the size of the input whatever the sharing.
class BinaryScan
{
public:
    explicit BinaryScan(QByteArrayView bytes)
        : m_data(reinterpret_cast<const uchar *>(bytes.data())), m_size(bytes.size())
    { }

    std::optional<QString> run()
    {
        if (auto problem = readTrailer())
            return problem;
        m_nodes.resize(m_objectCount);
        if (!visit(m_topObject, 1))
            return m_problem;
        // A node counts its expanded size up to expandedMax, so no budget goes beyond it; no
        // list the application could hold in memory comes near it.
        const quint64 budget
                = std::min(keyedarchive::valueBudget(quint64(m_size)), Node::expandedMax - 1);
        if (m_nodes[m_topObject].expandedSize > budget) {
            return QStringLiteral("The property list shares objects so much that it would expand "
                                  "to more than %1 values.")
                    .arg(budget);
        }
        const quint64 payloadBudget = keyedarchive::payloadBudget(quint64(m_size));
        if (m_nodes[m_topObject].expandedPayload() > payloadBudget) {
            return QStringLiteral("The property list shares strings or data so much that they "
                                  "would expand to more than %1 bytes.")
                    .arg(payloadBudget);
        }
        return std::nullopt;
    }

private:
    enum class State : quint8 { New, Visiting, Done };
    // One per object of the list, so kept to 12 bytes: a large list has tens of millions of
    // objects, and this table is held beside the whole file.
    struct __attribute__((packed, aligned(4))) Node
    {
        static constexpr quint64 expandedMax = std::numeric_limits<quint32>::max();

        // Nodes once every reference is copied out, as libplist does (saturating at expandedMax).
        quint32 expandedSize = 0;
        // The bytes of strings and data, copied out likewise (saturating, low 48 bits), the
        // height (10 bits), the state (2 bits) and whether it was checked as a dictionary key.
        quint64 bits = 0;

        static constexpr quint64 payloadMax = (quint64(1) << 48) - 1;
        static constexpr int heightShift = 48;
        static constexpr int stateShift = 58;
        static constexpr quint64 validKeyBit = quint64(1) << 60;

        quint64 expandedPayload() const { return bits & payloadMax; }
        int height() const { return int((bits >> heightShift) & 0x3ff); }
        State state() const { return State((bits >> stateShift) & 0x3); }
        bool validKey() const { return bits & validKeyBit; }
        void setVisiting()
        {
            bits = (bits & ~(quint64(3) << stateShift)) | (quint64(State::Visiting) << stateShift);
        }
        void setValidKey() { bits |= validKeyBit; }
        void setDone(quint64 payload, int height)
        {
            bits = std::min(payload, payloadMax) | (quint64(height) << heightShift)
                    | (quint64(State::Done) << stateShift) | (bits & validKeyBit);
        }
    };
    static_assert(sizeof(Node) == 12);
    struct Container
    {
        qsizetype refsAt = 0;
        quint64 refCount = 0;
        quint64 keyCount = 0; // a dictionary's references start with its keys
    };

    std::optional<QString> readTrailer()
    {
        if (m_size < headerSize + 1 + trailerSize)
            return QStringLiteral("The binary property list is truncated.");
        const uchar *trailer = m_data + m_size - trailerSize;
        m_offsetSize = trailer[6];
        m_refSize = trailer[7];
        m_objectCount = readBigEndian(trailer + 8, 8);
        m_topObject = readBigEndian(trailer + 16, 8);
        m_tableOffset = readBigEndian(trailer + 24, 8);
        const auto tableEnd = quint64(m_size - trailerSize);
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
            return QStringLiteral(
                    "The binary property list has invalid offset or reference sizes.");
        if (m_tableOffset < quint64(headerSize) + 1 || m_tableOffset > tableEnd)
            return QStringLiteral("The binary property list's offset table lies outside the data.");
        if (m_objectCount == 0 || m_objectCount > (tableEnd - m_tableOffset) / m_offsetSize)
            return QStringLiteral("The binary property list claims more objects than it holds.");
        if (m_topObject >= m_objectCount)
            return QStringLiteral("The binary property list's top object is out of range.");
        if (m_objectCount > keyedarchive::maxObjects)
            return QStringLiteral("The binary property list claims %1 objects, more than the %2 "
                                  "that are read.")
                    .arg(m_objectCount)
                    .arg(keyedarchive::maxObjects);
        return std::nullopt;
    }

    bool fail(const QString &problem)
    {
        m_problem = problem;
        return false;
    }

    bool visit(quint64 index, int depth)
    {
        Node &node = m_nodes[index];
        if (node.state() == State::Visiting)
            return fail(QStringLiteral("The binary property list contains a reference cycle."));
        if (node.state() == State::Done) {
            if (depth + node.height() - 1 > keyedarchive::maxDepth)
                return failTooDeep();
            return true;
        }
        if (depth > keyedarchive::maxDepth)
            return failTooDeep();
        node.setVisiting();
        std::optional<Container> container;
        quint64 payload = 0;
        if (!inspectObject(index, container, payload))
            return false;
        quint64 expanded = 1;
        int childHeight = 0;
        if (container) {
            for (quint64 i = 0; i < container->refCount; ++i) {
                const quint64 child = readBigEndian(
                        m_data + container->refsAt + qsizetype(i) * m_refSize, m_refSize);
                if (child >= m_objectCount) {
                    return fail(
                            QStringLiteral("The binary property list refers to object %1 of %2.")
                                    .arg(child)
                                    .arg(m_objectCount));
                }
                if (!visit(child, depth + 1))
                    return false;
                if (i < container->keyCount && !checkKey(child))
                    return false;
                expanded = saturatingAdd(expanded, m_nodes[child].expandedSize);
                payload = saturatingAdd(payload, m_nodes[child].expandedPayload());
                childHeight = std::max<int>(childHeight, m_nodes[child].height());
            }
        }
        Node &done = m_nodes[index];
        done.expandedSize = quint32(std::min(expanded, Node::expandedMax));
        done.setDone(payload, childHeight + 1);
        return true;
    }

    bool failTooDeep()
    {
        return fail(QStringLiteral("The property list nests deeper than %1 levels.")
                            .arg(keyedarchive::maxDepth));
    }

    // Checks that the object's bytes lie before the offset table and that its type is one a
    // keyed archive uses; for arrays and dictionaries, tells where their references are, for
    // strings and data, how many bytes they hold.
    bool inspectObject(quint64 index, std::optional<Container> &container, quint64 &payload)
    {
        const quint64 offset = readBigEndian(m_data + m_tableOffset + index * quint64(m_offsetSize),
                                             m_offsetSize);
        if (offset < quint64(headerSize) || offset >= m_tableOffset)
            return failMalformed(index);
        const auto at = qsizetype(offset);
        const auto end = qsizetype(m_tableOffset);
        const uchar marker = m_data[at];
        const int kind = marker >> 4;
        const int info = marker & 0x0f;
        switch (kind) {
        case 0x0: // false, true
            return info == 0x8 || info == 0x9 || failUnsupported(index, marker);
        case 0x1: // integer of 2^info bytes
            if (info == 4) {
                return fail(QStringLiteral("The property list holds an integer wider than 64 bits "
                                           "(object %1).")
                                    .arg(index));
            }
            return info <= 3 ? fits(index, at, 1 + (qsizetype(1) << info), end)
                             : failUnsupported(index, marker);
        case 0x2: // real of 4 or 8 bytes
            return info == 2 || info == 3 ? fits(index, at, 1 + (qsizetype(1) << info), end)
                                          : failUnsupported(index, marker);
        case 0x3: // date
            return info == 3 ? fits(index, at, 9, end) : failUnsupported(index, marker);
        case 0x4: // data
        case 0x5: // ASCII string
        case 0x6: // UTF-16 string
        case 0xa: // array
        case 0xd: // dictionary
            break;
        case 0x8: // UID of info + 1 bytes
            return info <= 7 ? fits(index, at, 2 + info, end) : failUnsupported(index, marker);
        default:
            return failUnsupported(index, marker);
        }
        qsizetype headerLength = 1;
        quint64 count = info;
        if (info == 0xf && !readLongCount(index, at, end, headerLength, count))
            return false;
        const quint64 unit = kind == 0x6 ? 2
                : kind == 0xa            ? m_refSize
                : kind == 0xd            ? 2 * quint64(m_refSize)
                                         : 1;
        const quint64 room = quint64(end - at - headerLength);
        if (count > room / unit)
            return failMalformed(index);
        if (kind == 0x4 || kind == 0x5 || kind == 0x6)
            payload = count * unit;
        if (kind == 0xa)
            container = Container{at + headerLength, count, 0};
        else if (kind == 0xd)
            container = Container{at + headerLength, 2 * count, count};
        return true;
    }

    // A dictionary key must be a string that reads back as itself: libplist aborts on a key
    // holding a NUL character, and drops unpaired surrogates and bytes beyond ASCII in silence.
    // The object is known to be well-formed and in range (visited before).
    bool checkKey(quint64 index)
    {
        Node &node = m_nodes[index];
        if (node.validKey())
            return true;
        const auto at = qsizetype(readBigEndian(
                m_data + m_tableOffset + index * quint64(m_offsetSize), m_offsetSize));
        const uchar marker = m_data[at];
        const int kind = marker >> 4;
        if (kind != 0x5 && kind != 0x6)
            return failKey(index, QStringLiteral("is not a string"));
        qsizetype headerLength = 1;
        quint64 count = marker & 0x0f;
        if (count == 0xf)
            readLongCount(index, at, qsizetype(m_tableOffset), headerLength, count);
        const uchar *text = m_data + at + headerLength;
        if (kind == 0x5) {
            for (quint64 i = 0; i < count; ++i) {
                if (text[i] == 0)
                    return failKey(index, QStringLiteral("holds a NUL character"));
                if (text[i] >= 0x80)
                    return failKey(index, QStringLiteral("is ASCII with bytes beyond ASCII"));
            }
        } else {
            for (quint64 i = 0; i < count; ++i) {
                const auto unit = char16_t(readBigEndian(text + 2 * i, 2));
                if (unit == 0)
                    return failKey(index, QStringLiteral("holds a NUL character"));
                if (QChar::isLowSurrogate(unit))
                    return failKey(index, QStringLiteral("holds an unpaired surrogate"));
                if (QChar::isHighSurrogate(unit)) {
                    if (i + 1 == count
                        || !QChar::isLowSurrogate(char16_t(readBigEndian(text + 2 * (i + 1), 2))))
                        return failKey(index, QStringLiteral("holds an unpaired surrogate"));
                    ++i;
                }
            }
        }
        node.setValidKey();
        return true;
    }

    bool failKey(quint64 index, const QString &why)
    {
        return fail(QStringLiteral("The property list has a dictionary key (object %1) that %2.")
                            .arg(index)
                            .arg(why));
    }

    // A count of 15 or more follows the marker as an integer object of 1, 2, 4 or 8 bytes.
    bool readLongCount(quint64 index, qsizetype at, qsizetype end, qsizetype &headerLength,
                       quint64 &count)
    {
        if (end - at < 2)
            return failMalformed(index);
        const uchar countMarker = m_data[at + 1];
        if ((countMarker >> 4) != 0x1 || (countMarker & 0x0f) > 3)
            return failMalformed(index);
        const int size = 1 << (countMarker & 0x0f);
        if (end - at - 2 < size)
            return failMalformed(index);
        count = readBigEndian(m_data + at + 2, size);
        headerLength = 2 + size;
        return true;
    }

    bool fits(quint64 index, qsizetype at, qsizetype length, qsizetype end)
    {
        return end - at >= length || failMalformed(index);
    }

    bool failMalformed(quint64 index)
    {
        return fail(
                QStringLiteral("The binary property list is malformed at object %1.").arg(index));
    }

    bool failUnsupported(quint64 index, uchar marker)
    {
        return fail(QStringLiteral("The property list holds object %1 of a type a keyed archive "
                                   "does not use (marker 0x%2).")
                            .arg(index)
                            .arg(marker, 2, 16, QLatin1Char('0')));
    }

    const uchar *m_data;
    qsizetype m_size;
    int m_offsetSize = 0;
    int m_refSize = 0;
    quint64 m_objectCount = 0;
    quint64 m_topObject = 0;
    quint64 m_tableOffset = 0;
    std::vector<Node> m_nodes;
    QString m_problem;
};

// libplist keeps the low 64 bits of a larger integer, and its parse of text that is no integer
// at all is a guess; either way the value read would not be the value written.
bool isSigned64BitInteger(QStringView text)
{
    bool ok = false;
    (void)text.trimmed().toLongLong(&ok, 0);
    return ok;
}

} // namespace

std::optional<QString> PlistGuard::problemInBinary(QByteArrayView bytes)
{
    return BinaryScan(bytes).run();
}

std::optional<QString> PlistGuard::problemInXml(QByteArrayView bytes)
{
    // QXmlStreamReader reads iteratively, so a deep document cannot exhaust the stack here.
    QXmlStreamReader reader(QByteArray::fromRawData(bytes.data(), bytes.size()));
    // The <plist> element wraps the top value.
    constexpr int maxElementDepth = keyedarchive::maxDepth + 1;
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > maxElementDepth) {
                return QStringLiteral("The property list nests deeper than %1 levels.")
                        .arg(keyedarchive::maxDepth);
            }
            if (reader.name() == u"integer") {
                const QString text = reader.readElementText(); // consumes the end element
                --depth;
                if (!reader.hasError() && !isSigned64BitInteger(text)) {
                    return QStringLiteral("The property list holds an integer that is not a "
                                          "signed 64-bit number (line %1).")
                            .arg(reader.lineNumber());
                }
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        return QStringLiteral("The data is not a property list (XML error at line %1: %2).")
                .arg(reader.lineNumber())
                .arg(reader.errorString());
    }
    return std::nullopt;
}

} // namespace platform

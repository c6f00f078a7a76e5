#include "platform/PlistGuard.h"

#include "platform/BigEndian.h"
#include "platform/BinaryPlistView.h"
#include "platform/KeyedArchiveFormat.h"
#include "platform/XmlPlistReader.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <limits>
#include <vector>

namespace platform {

namespace {

quint64 saturatingAdd(quint64 a, quint64 b)
{
    return a > std::numeric_limits<quint64>::max() - b ? std::numeric_limits<quint64>::max()
                                                       : a + b;
}

// One pass over the objects reachable from the top object, each visited once (memoised), so
// the walk is linear in the size of the input whatever the sharing. The objects' layout is read
// and checked by BinaryPlistView; this pass adds what only the whole graph tells.
class BinaryScan
{
public:
    BinaryScan(QByteArrayView bytes, const std::atomic<bool> *cancel)
        : m_bytes(bytes), m_cancel(cancel)
    { }

    std::optional<QString> run()
    {
        if (auto problem = BinaryPlistView::problemInTrailer(m_bytes))
            return problem;
        m_view.emplace(m_bytes);
        if (m_view->objectCount() > keyedarchive::maxObjects)
            return QStringLiteral("The binary property list claims %1 objects, more than the %2 "
                                  "that are read.")
                    .arg(m_view->objectCount())
                    .arg(keyedarchive::maxObjects);
        m_nodes.resize(m_view->objectCount());
        const quint64 top = m_view->top().index;
        if (!visit(top, 1))
            return m_problem;
        // A node counts its expanded size up to expandedMax, so no budget goes beyond it; no
        // list the application could hold in memory comes near it.
        const quint64 budget = std::min(keyedarchive::valueBudget(quint64(m_bytes.size())),
                                        Node::expandedMax - 1);
        if (m_nodes[top].expandedSize > budget) {
            return QStringLiteral("The property list shares objects so much that it would expand "
                                  "to more than %1 values.")
                    .arg(budget);
        }
        const quint64 payloadBudget = keyedarchive::payloadBudget(quint64(m_bytes.size()));
        if (m_nodes[top].expandedPayload() > payloadBudget) {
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
        // A large list takes seconds: a cancel is looked at every few thousand objects.
        if (m_cancel && (++m_visits & 0xfff) == 0 && m_cancel->load(std::memory_order_relaxed))
            return fail(QStringLiteral("The check of the property list was cancelled."));
        node.setVisiting();
        BinaryPlistView::Object object;
        if (auto problem = m_view->problemInObject(BinaryPlistView::Node{index}, &object))
            return fail(*problem);
        // Strings and data: their bytes. Arrays: their elements; dictionaries: their keys, then
        // their values.
        const int kind = object.marker >> 4;
        quint64 payload = kind == 0x4 || kind == 0x5 ? object.count
                : kind == 0x6                        ? 2 * object.count
                                                     : 0;
        const BinaryPlistView::References children = m_view->references(object);
        const std::size_t keys = kind == 0xd ? std::size_t(object.count) : 0;
        quint64 expanded = 1;
        int childHeight = 0;
        for (std::size_t i = 0; i < children.size(); ++i) {
            const BinaryPlistView::Node child = children[i];
            if (child.index >= m_view->objectCount()) {
                return fail(QStringLiteral("The binary property list refers to object %1 of %2.")
                                    .arg(child.index)
                                    .arg(m_view->objectCount()));
            }
            if (!visit(child.index, depth + 1) || (i < keys && !checkKey(child)))
                return false;
            const Node &visited = m_nodes[child.index];
            expanded = saturatingAdd(expanded, visited.expandedSize);
            payload = saturatingAdd(payload, visited.expandedPayload());
            childHeight = std::max<int>(childHeight, visited.height());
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

    // A dictionary key must be a string that reads back as itself: libplist aborts on a key
    // holding a NUL character, and drops unpaired surrogates and bytes beyond ASCII in silence.
    // The object is known to hold (visited before).
    bool checkKey(BinaryPlistView::Node key)
    {
        Node &node = m_nodes[key.index];
        if (node.validKey())
            return true;
        BinaryPlistView::Object object;
        m_view->problemInObject(key, &object);
        const int kind = object.marker >> 4;
        if (kind != 0x5 && kind != 0x6)
            return failKey(key, QStringLiteral("is not a string"));
        const uchar *text = reinterpret_cast<const uchar *>(m_bytes.data()) + object.contents;
        const quint64 count = object.count;
        if (kind == 0x5) {
            for (quint64 i = 0; i < count; ++i) {
                if (text[i] == 0)
                    return failKey(key, QStringLiteral("holds a NUL character"));
                if (text[i] >= 0x80)
                    return failKey(key, QStringLiteral("is ASCII with bytes beyond ASCII"));
            }
        } else {
            for (quint64 i = 0; i < count; ++i) {
                const auto unit = char16_t(readBigEndian(text + 2 * i, 2));
                if (unit == 0)
                    return failKey(key, QStringLiteral("holds a NUL character"));
                if (QChar::isLowSurrogate(unit))
                    return failKey(key, QStringLiteral("holds an unpaired surrogate"));
                if (QChar::isHighSurrogate(unit)) {
                    if (i + 1 == count
                        || !QChar::isLowSurrogate(char16_t(readBigEndian(text + 2 * (i + 1), 2))))
                        return failKey(key, QStringLiteral("holds an unpaired surrogate"));
                    ++i;
                }
            }
        }
        node.setValidKey();
        return true;
    }

    bool failKey(BinaryPlistView::Node key, const QString &why)
    {
        return fail(QStringLiteral("The property list has a dictionary key (object %1) that %2.")
                            .arg(key.index)
                            .arg(why));
    }

    QByteArrayView m_bytes;
    const std::atomic<bool> *m_cancel;
    quint64 m_visits = 0;
    std::optional<BinaryPlistView> m_view;
    std::vector<Node> m_nodes;
    QString m_problem;
};

// Keeps the first entity that a document refers to without declaring it. XML's own five and
// character references are no such entity. Under an external document type, as a property list
// usually has, the reader takes an undeclared entity for one its external subset may declare and
// reads it as no text: "A&zz;B" would read as "AB".
class UndeclaredEntityWatch final : public QXmlStreamEntityResolver
{
public:
    QString resolveUndeclaredEntity(const QString &name) override
    {
        // The name is the file's: a message names no more of it than a reader can take in.
        constexpr qsizetype shownLength = 64;
        if (!first)
            first = name.size() > shownLength ? name.left(shownLength) + u'…' : name;
        return {}; // not resolved: no text read in its place
    }
    std::optional<QString> first;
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

std::optional<QString> PlistGuard::problemInBinary(QByteArrayView bytes,
                                                   const std::atomic<bool> *cancel)
{
    return BinaryScan(bytes, cancel).run();
}

std::optional<QString> PlistGuard::problemInXml(QByteArrayView bytes,
                                                const std::atomic<bool> *cancel)
{
    // QXmlStreamReader reads iteratively, so a deep document cannot exhaust the stack here.
    XmlPlistReader::Input input(bytes);
    QXmlStreamReader &reader = input.reader();
    UndeclaredEntityWatch entities;
    reader.setEntityResolver(&entities);
    XmlPlistReader::Pace pace(cancel);
    // The <plist> element wraps the top value.
    constexpr int maxElementDepth = keyedarchive::maxDepth + 1;
    int depth = 0;
    while (!reader.atEnd()) {
        if (pace.stopsBefore(reader))
            return QStringLiteral("The check of the property list was cancelled.");
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // No property list declares entities. The reader expands one declared inline (within
            // its limit) and reads one that names a file or an address as nothing, in silence:
            // the value read would not be the value the file seems to hold.
            if (!reader.entityDeclarations().isEmpty()) {
                return QStringLiteral("The property list declares entities in its document type "
                                      "(line %1), which property lists do not use.")
                        .arg(reader.lineNumber());
            }
            break;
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
        // Looked at once the token, or an integer's text, has been read: that is where the
        // reader comes to an entity.
        if (entities.first) {
            return QStringLiteral("The property list refers to the entity “%1” (line %2), which "
                                  "is none of XML's own; property lists use no other.")
                    .arg(*entities.first)
                    .arg(reader.lineNumber());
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

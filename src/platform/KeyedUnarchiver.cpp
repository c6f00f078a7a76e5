#include "platform/KeyedUnarchiver.h"

#include "platform/BinaryPlistView.h"
#include "platform/Date.h"
#include "platform/KeyedArchiveFormat.h"
#include "platform/PlistGuard.h"
#include "platform/XmlPlistReader.h"

#include <QHash>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <type_traits>
#include <vector>

namespace platform {

namespace ka = keyedarchive;

namespace {

// The classes a secure read accepts, by what they decode to.
enum class Kind { Array, Dictionary, String, Date, Data, Url, Null };

std::optional<Kind> allowedKind(const QString &className)
{
    static const QHash<QString, Kind> allowed{
            {QStringLiteral("NSArray"), Kind::Array},
            {QStringLiteral("NSMutableArray"), Kind::Array},
            {QStringLiteral("NSDictionary"), Kind::Dictionary},
            {QStringLiteral("NSMutableDictionary"), Kind::Dictionary},
            {QStringLiteral("NSString"), Kind::String},
            {QStringLiteral("NSMutableString"), Kind::String},
            {QStringLiteral("NSDate"), Kind::Date},
            {QStringLiteral("NSData"), Kind::Data},
            {QStringLiteral("NSMutableData"), Kind::Data},
            {QStringLiteral("NSURL"), Kind::Url},
            {QStringLiteral("NSNull"), Kind::Null},
    };
    const auto found = allowed.constFind(className);
    return found == allowed.cend() ? std::nullopt : std::optional<Kind>(*found);
}

// The values XmlPlistReader reads of an XML property list, seen through the same calls as
// BinaryPlistView. A node points into the tree, which outlives the decoder.
class VariantTree
{
public:
    using Node = const QVariant *;
    using Type = BinaryPlistView::Type;
    using References = std::vector<Node>;

    Type type(Node node) const
    {
        switch (node ? node->typeId() : QMetaType::UnknownType) {
        case QMetaType::Bool:
            return Type::Bool;
        case QMetaType::LongLong:
            return Type::Integer;
        case QMetaType::Double:
            return Type::Real;
        case QMetaType::QByteArray:
            return Type::Data;
        case QMetaType::QString:
            return Type::String;
        case QMetaType::QVariantList:
            return Type::Array;
        case QMetaType::QVariantMap:
            return Type::Dictionary;
        default:
            return node && node->metaType() == QMetaType::fromType<Date>() ? Type::Date
                                                                           : Type::Other;
        }
    }

    References arrayItems(Node array) const
    {
        const QVariantList &list = *static_cast<const QVariantList *>(array->constData());
        References items;
        items.reserve(std::size_t(list.size()));
        for (const QVariant &item : list)
            items.push_back(&item);
        return items;
    }

    quint64 dictionarySize(Node dictionary) const { return quint64(map(dictionary).size()); }
    References dictionaryValues(Node dictionary) const
    {
        const QVariantMap &entries = map(dictionary);
        References values;
        values.reserve(std::size_t(entries.size()));
        for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry)
            values.push_back(&entry.value());
        return values;
    }
    Node dictionaryItem(Node dictionary, std::string_view key) const
    {
        if (type(dictionary) != Type::Dictionary)
            return nullptr;
        const QVariantMap &entries = map(dictionary);
        const auto found
                = entries.constFind(QString::fromLatin1(key.data(), qsizetype(key.size())));
        return found == entries.cend() ? nullptr : &found.value();
    }
    quint64 uidValue(Node) const { return 0; } // XML writes UIDs as {"CF$UID": n}
    quint64 integerValue(Node integer) const { return quint64(integer->toLongLong()); }
    double realValue(Node real) const { return real->toDouble(); }
    QString stringValue(Node string) const { return string->toString(); }
    std::optional<QVariant> scalarValue(Node node) const
    {
        switch (type(node)) {
        case Type::String:
        case Type::Integer:
        case Type::Real:
        case Type::Bool:
        case Type::Data:
            return *node;
        default:
            return std::nullopt;
        }
    }

private:
    static const QVariantMap &map(Node dictionary)
    {
        return *static_cast<const QVariantMap *>(dictionary->constData());
    }
};

// A decoded value with what the budget and the depth limit need to know of its subtree.
struct Decoded
{
    QVariant value;
    quint64 size = 1; // values in the subtree, shared ones counted at every reference
    int height = 1;   // levels in the subtree
};

// Resolves UID references through `$objects`. Every object referred to more than once is decoded
// once and remembered, so shared objects cost no extra time; their size is still counted at every
// reference, so a tree that would expand past the budget is refused. Objects referred to once
// (the records of a large archive) are not kept beside the tree they are decoded into.
template<typename Tree>
class Decoder
{
public:
    using Node = typename Tree::Node;
    using Type = BinaryPlistView::Type;

    Decoder(const Tree &tree, bool xml, quint64 budget, const std::atomic<bool> *cancel = nullptr)
        : m_tree(tree), m_xml(xml), m_budget(budget), m_cancel(cancel)
    { }

    std::optional<QVariant> read(Node top)
    {
        const auto rootUid = readLayout(top);
        if (!rootUid)
            return std::nullopt;
        countReferences(*rootUid);
        auto root = decodeUid(*rootUid, 1);
        if (!root)
            return std::nullopt;
        return root->value;
    }

    // The root array's elements one at a time: each is decoded, handed to `sink` and dropped,
    // so that the records of a large archive never all exist at once. A record that is a
    // dictionary holding an array under `splitKey` comes in parts, its array's elements the same
    // way one level deeper.
    enum class Each { done, failed, notArray, stopped };
    Each readEach(Node top, KeyedUnarchiver::RecordSink &sink, QLatin1StringView splitKey)
    {
        const auto rootUid = readLayout(top);
        if (!rootUid)
            return Each::failed;
        countReferences(*rootUid);
        if (cancelledNow())
            return Each::failed;
        const std::optional<Node> elements = splittableArray(*rootUid, 1, true);
        if (!elements) {
            if (!m_error.isEmpty())
                return Each::failed;
            // Whatever else it holds is read whole, to tell a refused archive from another root.
            return decodeUid(*rootUid, 1) ? Each::notArray : Each::failed;
        }
        m_splitKey = splitKey;
        m_marks[*rootUid] |= decodingMark;
        const Each result = streamElements(*elements, 2, sink);
        m_marks[*rootUid] &= quint8(~decodingMark);
        return result;
    }

    QString error() const { return m_error; }

private:
    // Per object: how often it is referred to (0, 1, or 2 for more), and whether it is being
    // decoded (to find cycles).
    static constexpr quint8 referenceCountMask = 0x3;
    static constexpr quint8 decodingMark = 0x4;

    void referTo(quint64 uid)
    {
        if (uid < m_marks.size() && (m_marks[uid] & referenceCountMask) < 2)
            ++m_marks[uid];
    }

    // A reference, or an array of references, held by an object.
    void countIn(Node node)
    {
        if (const auto uid = uidOf(node)) {
            referTo(*uid);
        } else if (m_tree.type(node) == Type::Array) {
            const auto items = m_tree.arrayItems(node);
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (const auto element = uidOf(items[i]))
                    referTo(*element);
            }
        }
    }

    // Counts every reference an object of `$objects` holds in its entries, or in arrays there:
    // all the decoder follows, and more (class references, for one).
    void countReferences(quint64 rootUid)
    {
        m_marks.assign(m_objects.size(), 0);
        referTo(rootUid);
        for (std::size_t i = 1; i < m_objects.size(); ++i) {
            if (cancelledNow())
                return;
            const Node object = m_objects[i];
            if (m_tree.type(object) != Type::Dictionary || uidOf(object))
                continue;
            const auto values = m_tree.dictionaryValues(object);
            for (std::size_t v = 0; v < values.size(); ++v)
                countIn(values[v]);
        }
    }

    bool isString(Node node, std::string_view expected) const
    {
        return m_tree.type(node) == Type::String
                && m_tree.stringValue(node) == QLatin1StringView(expected);
    }

    std::nullopt_t fail(const QString &message)
    {
        m_error = message;
        return std::nullopt;
    }

    std::optional<quint64> readLayout(Node top)
    {
        if (m_tree.type(top) != Type::Dictionary)
            return fail(QStringLiteral("The data is not a keyed archive (no top dictionary)."));
        if (!isString(m_tree.dictionaryItem(top, ka::archiverKey), ka::archiverName))
            return fail(QStringLiteral("The data is not a keyed archive ($archiver is not "
                                       "\"NSKeyedArchiver\")."));
        Node version = m_tree.dictionaryItem(top, ka::versionKey);
        if (!version || m_tree.type(version) != Type::Integer
            || m_tree.integerValue(version) != ka::formatVersion)
            return fail(QStringLiteral("The keyed archive has an unsupported $version."));
        Node objects = m_tree.dictionaryItem(top, ka::objectsKey);
        if (!objects || m_tree.type(objects) != Type::Array)
            return fail(QStringLiteral("The keyed archive has no $objects array."));
        m_objects = m_tree.arrayItems(objects);
        if (m_objects.size() == 0 || !isString(m_objects[0], ka::nullObject))
            return fail(QStringLiteral("The keyed archive's first object is not \"$null\"."));
        Node topDict = m_tree.dictionaryItem(top, ka::topKey);
        Node root = topDict && m_tree.type(topDict) == Type::Dictionary
                ? m_tree.dictionaryItem(topDict, ka::rootKey)
                : Node{};
        const auto rootUid = root ? uidOf(root) : std::nullopt;
        if (!rootUid)
            return fail(QStringLiteral("The keyed archive's $top has no root reference."));
        return rootUid;
    }

    // A UID node; in XML, where UIDs are written as {"CF$UID": n}, that dictionary.
    std::optional<quint64> uidOf(Node node) const
    {
        switch (m_tree.type(node)) {
        case Type::Uid:
            return m_tree.uidValue(node);
        case Type::Dictionary:
            if (m_xml && m_tree.dictionarySize(node) == 1) {
                Node number = m_tree.dictionaryItem(node, "CF$UID");
                if (number && m_tree.type(number) == Type::Integer) {
                    return m_tree.integerValue(number);
                }
            }
            return std::nullopt;
        default:
            return std::nullopt;
        }
    }

    std::optional<Decoded> decodeReference(Node node, int depth, const char *what)
    {
        const auto uid = uidOf(node);
        if (!uid)
            return fail(QStringLiteral("The keyed archive has %1 that is not a reference.")
                                .arg(QLatin1StringView(what)));
        return decodeUid(*uid, depth);
    }

    std::optional<Decoded> decodeUid(quint64 uid, int depth)
    {
        if (uid >= m_objects.size()) {
            return fail(QStringLiteral("The keyed archive refers to object %1, but it has only %2.")
                                .arg(uid)
                                .arg(m_objects.size()));
        }
        if (uid == 0)
            return depth > ka::maxDepth ? failTooDeep() : std::optional<Decoded>(Decoded{});
        if (m_marks[uid] & decodingMark)
            return fail(QStringLiteral("The keyed archive has a reference cycle through object %1.")
                                .arg(uid));
        const bool shared = (m_marks[uid] & referenceCountMask) > 1;
        if (shared) {
            if (const auto done = m_shared.constFind(uid); done != m_shared.cend()) {
                if (depth + done->height - 1 > ka::maxDepth)
                    return failTooDeep();
                return *done;
            }
        }
        if (depth > ka::maxDepth)
            return failTooDeep();
        m_marks[uid] |= decodingMark;
        auto decoded = decodeObject(uid, depth);
        if (!decoded)
            return std::nullopt;
        m_marks[uid] &= quint8(~decodingMark);
        if (shared)
            m_shared.insert(uid, *decoded);
        return decoded;
    }

    // Whether the reading was cancelled, looked at every few thousand calls (m_error set).
    bool cancelledNow()
    {
        if (!m_cancel || (++m_steps & 0xfff) != 0 || !m_cancel->load(std::memory_order_relaxed))
            return false;
        fail(QStringLiteral("The reading of the archive was cancelled."));
        return true;
    }

    std::nullopt_t failTooDeep()
    {
        return fail(
                QStringLiteral("The keyed archive nests deeper than %1 levels.").arg(ka::maxDepth));
    }

    std::optional<Decoded> decodeObject(quint64 uid, int depth)
    {
        Node node = m_objects[uid];
        if (m_tree.type(node) != Type::Dictionary || uidOf(node)) {
            auto scalar = decodeScalar(node, uid);
            return scalar ? std::optional<Decoded>(Decoded{*scalar}) : std::nullopt;
        }
        const auto kind = classOf(node, uid);
        if (!kind)
            return std::nullopt;
        switch (*kind) {
        case Kind::Array:
            return decodeArray(node, depth);
        case Kind::Dictionary:
            return decodeDictionary(node, depth);
        case Kind::String:
            return decodeWrapped(node, "NS.string", Type::String, "NSString");
        case Kind::Data:
            return decodeWrapped(node, "NS.data", Type::Data, "NSData");
        case Kind::Date:
            return decodeDate(node);
        case Kind::Url:
            return decodeUrl(node, depth);
        case Kind::Null:
            return Decoded{};
        }
        return std::nullopt;
    }

    // Strings, numbers, booleans and data are stored inline in `$objects`.
    std::optional<QVariant> decodeScalar(Node node, quint64 uid)
    {
        if (std::optional<QVariant> value = m_tree.scalarValue(node))
            return value;
        return fail(QStringLiteral("The keyed archive's object %1 is of a type a keyed "
                                   "archive does not use.")
                            .arg(uid));
    }

    std::optional<Kind> classOf(Node object, quint64 uid)
    {
        Node classRef = m_tree.dictionaryItem(object, ka::classKey);
        const auto classUid = classRef ? uidOf(classRef) : std::nullopt;
        if (!classUid)
            return fail(QStringLiteral("The keyed archive's object %1 has no $class.").arg(uid));
        if (const auto known = m_classes.constFind(*classUid); known != m_classes.cend())
            return *known;
        const auto className = classNameAt(*classUid);
        if (!className) {
            return fail(QStringLiteral("The keyed archive's object %1 has a $class that is not a "
                                       "class description.")
                                .arg(uid));
        }
        const auto kind = allowedKind(*className);
        if (!kind)
            return fail(QStringLiteral("The keyed archive holds an object of class \"%1\", which "
                                       "is not allowed.")
                                .arg(*className));
        m_classes.insert(*classUid, *kind);
        return kind;
    }

    // A class description: {"$classname": name, "$classes": [name, superclass, ...]}.
    std::optional<QString> classNameAt(quint64 classUid) const
    {
        if (classUid == 0 || classUid >= m_objects.size())
            return std::nullopt;
        Node description = m_objects[classUid];
        if (m_tree.type(description) != Type::Dictionary)
            return std::nullopt;
        Node name = m_tree.dictionaryItem(description, ka::classNameKey);
        Node chain = m_tree.dictionaryItem(description, ka::classesKey);
        if (!name || m_tree.type(name) != Type::String || !chain
            || m_tree.type(chain) != Type::Array)
            return std::nullopt;
        const auto classes = m_tree.arrayItems(chain);
        for (std::size_t i = 0; i < classes.size(); ++i) {
            if (m_tree.type(classes[i]) != Type::String)
                return std::nullopt;
        }
        return m_tree.stringValue(name);
    }

    // Adds a child's counts to its container's, refusing a tree past the budget.
    bool include(Decoded &container, const Decoded &child)
    {
        if (cancelledNow())
            return false;
        container.size += child.size; // both within the budget, so no overflow
        container.height = std::max(container.height, child.height + 1);
        if (container.size > m_budget) {
            fail(QStringLiteral("The keyed archive shares objects so much that it would expand "
                                "to more than %1 values.")
                         .arg(m_budget));
            return false;
        }
        return true;
    }

    std::optional<typename Tree::References> referenceArray(Node object, const char *key)
    {
        Node array = m_tree.dictionaryItem(object, key);
        if (!array || m_tree.type(array) != Type::Array)
            return fail(QStringLiteral("The keyed archive has a collection without %1.")
                                .arg(QLatin1StringView(key)));
        return m_tree.arrayItems(array);
    }

    std::optional<Decoded> decodeArray(Node object, int depth)
    {
        const auto elements = referenceArray(object, "NS.objects");
        if (!elements)
            return std::nullopt;
        Decoded result;
        QVariantList list;
        list.reserve(qsizetype(elements->size()));
        for (std::size_t i = 0; i < elements->size(); ++i) {
            const auto child = decodeReference((*elements)[i], depth + 1, "an array element");
            if (!child || !include(result, *child))
                return std::nullopt;
            list.append(child->value);
        }
        result.value = list;
        return result;
    }

    std::optional<Decoded> decodeDictionary(Node object, int depth)
    {
        const auto keys = referenceArray(object, "NS.keys");
        const auto values = keys ? referenceArray(object, "NS.objects") : std::nullopt;
        if (!values)
            return std::nullopt;
        if (keys->size() != values->size()) {
            return fail(QStringLiteral("The keyed archive has a dictionary with %1 keys but %2 "
                                       "values.")
                                .arg(keys->size())
                                .arg(values->size()));
        }
        Decoded result;
        QVariantMap map;
        for (size_t i = 0; i < keys->size(); ++i) {
            const auto key = decodeReference((*keys)[i], depth + 1, "a dictionary key");
            if (!key || !include(result, *key))
                return std::nullopt;
            if (key->value.typeId() != QMetaType::QString)
                return fail(QStringLiteral("The keyed archive has a dictionary key that is not "
                                           "a string."));
            const auto value = decodeReference((*values)[i], depth + 1, "a dictionary value");
            if (!value || !include(result, *value))
                return std::nullopt;
            map.insert(key->value.toString(), value->value);
        }
        result.value = map;
        return result;
    }

    // NS.string of NSMutableString, NS.data of NSMutableData: inline, or a reference to an
    // inline value.
    std::optional<Decoded> decodeWrapped(Node object, const char *key, Type type,
                                         const char *className)
    {
        Node node = m_tree.dictionaryItem(object, key);
        if (node && m_tree.type(node) != type) {
            const auto uid = uidOf(node);
            node = uid && *uid != 0 && *uid < m_objects.size() ? m_objects[*uid] : Node{};
        }
        if (!node || m_tree.type(node) != type)
            return fail(QStringLiteral("The keyed archive has an %1 without %2.")
                                .arg(QLatin1StringView(className), QLatin1StringView(key)));
        return Decoded{*decodeScalar(node, 0)};
    }

    std::optional<Decoded> decodeDate(Node object)
    {
        Node time = m_tree.dictionaryItem(object, "NS.time");
        double seconds = 0;
        if (time && m_tree.type(time) == Type::Real) {
            seconds = m_tree.realValue(time);
        } else if (time && m_tree.type(time) == Type::Integer) {
            seconds = double(qint64(m_tree.integerValue(time)));
        } else {
            return fail(QStringLiteral("The keyed archive has an NSDate without NS.time."));
        }
        return Decoded{QVariant::fromValue(Date::fromSecondsSinceReferenceDate(seconds))};
    }

    std::optional<Decoded> decodeUrl(Node object, int depth)
    {
        const auto relative = decodeWrapped(object, "NS.relative", Type::String, "NSURL");
        if (!relative)
            return std::nullopt;
        const QString text = relative->value.toString();
        QUrl url(text);
        if (!text.isEmpty() && !url.isValid())
            return fail(QStringLiteral("The keyed archive holds an invalid URL."));
        Decoded result{url};
        Node baseRef = m_tree.dictionaryItem(object, "NS.base");
        const auto baseUid = baseRef ? uidOf(baseRef) : std::nullopt;
        if (baseUid && *baseUid != 0) {
            const auto base = decodeUid(*baseUid, depth + 1);
            if (!base)
                return std::nullopt;
            if (base->value.typeId() != QMetaType::QUrl)
                return fail(QStringLiteral("The keyed archive has an NSURL whose base is not a "
                                           "URL."));
            result.value = base->value.toUrl().resolved(url);
            result.height = base->height + 1;
        }
        return result;
    }

    // The array object `uid` when it may be streamed: an NSArray referred to once (a shared
    // one is decoded whole, once), or the root, within the depth limit; else none (m_error set
    // on a fault).
    std::optional<Node> splittableArray(quint64 uid, int depth, bool root = false)
    {
        return streamable(uid, depth, Kind::Array, root);
    }

    // The object `uid` when it is a collection of `kind` that may be taken apart: not being
    // decoded, referred to once (unless it is the root), within the depth limit.
    std::optional<Node> streamable(quint64 uid, int depth, Kind kind, bool root)
    {
        if (uid == 0 || uid >= m_objects.size() || (m_marks[uid] & decodingMark)
            || (!root && (m_marks[uid] & referenceCountMask) > 1) || depth > ka::maxDepth)
            return std::nullopt;
        const Node node = m_objects[uid];
        if (m_tree.type(node) != Type::Dictionary || uidOf(node))
            return std::nullopt;
        const auto found = classOf(node, uid);
        if (!found || *found != kind)
            return std::nullopt;
        return node;
    }

    Each streamElements(Node array, int depth, KeyedUnarchiver::RecordSink &sink)
    {
        const auto elements = referenceArray(array, "NS.objects");
        if (!elements)
            return Each::failed;
        for (std::size_t i = 0; i < elements->size(); ++i) {
            const Each result = streamRecord((*elements)[i], depth, i, elements->size(), sink);
            if (result != Each::done)
                return result;
        }
        return Each::done;
    }

    // One element of a streamed array: whole, or, for a dictionary referred to once that holds
    // an array under the split key, in parts.
    Each streamRecord(Node reference, int depth, std::size_t index, std::size_t count,
                      KeyedUnarchiver::RecordSink &sink)
    {
        const auto uid = uidOf(reference);
        if (!uid) {
            fail(QStringLiteral("The keyed archive has an array element that is not a "
                                "reference."));
            return Each::failed;
        }
        if (auto split = splitDictionary(*uid, depth)) {
            if (!m_error.isEmpty())
                return Each::failed;
            m_marks[*uid] |= decodingMark;
            m_marks[split->arrayUid] |= decodingMark;
            if (!sink.open(std::move(split->dictionary), index, count))
                return Each::stopped;
            const Each result = streamElements(m_objects[split->arrayUid], depth + 2, sink);
            if (result != Each::done)
                return result;
            m_marks[split->arrayUid] &= quint8(~decodingMark);
            m_marks[*uid] &= quint8(~decodingMark);
            return sink.close() ? Each::done : Each::stopped;
        }
        if (!m_error.isEmpty())
            return Each::failed;
        auto child = decodeUid(*uid, depth);
        if (!child || !include(m_streamed, *child))
            return Each::failed;
        return sink.record(std::move(child->value), index, count) ? Each::done : Each::stopped;
    }

    struct Split
    {
        QVariantMap dictionary; // without the split key
        quint64 arrayUid = 0;
    };
    // The dictionary `uid` decoded without its entry under the split key, when that entry is an
    // array that may be streamed; none otherwise (m_error set on a fault).
    std::optional<Split> splitDictionary(quint64 uid, int depth)
    {
        const std::optional<Node> found = m_splitKey.isEmpty()
                ? std::nullopt
                : streamable(uid, depth, Kind::Dictionary, false);
        if (!found)
            return std::nullopt;
        const Node node = *found;
        const auto keys = referenceArray(node, "NS.keys");
        const auto values = keys ? referenceArray(node, "NS.objects") : std::nullopt;
        if (!values || keys->size() != values->size())
            return std::nullopt; // read whole, where the fault is told
        Split split;
        std::optional<std::size_t> at;
        for (std::size_t i = 0; i < keys->size() && !at; ++i) {
            const auto keyUid = uidOf((*keys)[i]);
            const auto valueUid = uidOf((*values)[i]);
            if (!keyUid || !valueUid || *keyUid == 0 || *keyUid >= m_objects.size())
                continue;
            const Node key = m_objects[*keyUid];
            if (m_tree.type(key) == Type::String && m_tree.stringValue(key) == m_splitKey
                && splittableArray(*valueUid, depth + 1)) {
                at = i;
                split.arrayUid = *valueUid;
            }
            if (!m_error.isEmpty())
                return std::nullopt;
        }
        if (!at)
            return std::nullopt;
        Decoded counted;
        for (std::size_t i = 0; i < keys->size(); ++i) {
            if (i == *at)
                continue;
            const auto key = decodeReference((*keys)[i], depth + 1, "a dictionary key");
            if (!key || !include(counted, *key))
                return std::nullopt;
            if (key->value.typeId() != QMetaType::QString) {
                fail(QStringLiteral("The keyed archive has a dictionary key that is not a "
                                    "string."));
                return std::nullopt;
            }
            // The key twice: read whole, where the last one counts.
            if (key->value.toString() == m_splitKey)
                return std::nullopt;
            const auto value = decodeReference((*values)[i], depth + 1, "a dictionary value");
            if (!value || !include(counted, *value))
                return std::nullopt;
            split.dictionary.insert(key->value.toString(), value->value);
        }
        if (!include(m_streamed, counted))
            return std::nullopt;
        return split;
    }

    const Tree &m_tree;
    bool m_xml;
    quint64 m_budget;
    const std::atomic<bool> *m_cancel;
    quint64 m_steps = 0;
    typename Tree::References m_objects;
    std::vector<quint8> m_marks;
    QHash<quint64, Decoded> m_shared;
    QHash<quint64, Kind> m_classes;
    QString m_error;
    // Streaming: the key whose arrays come element by element, and the values streamed so far.
    QLatin1StringView m_splitKey;
    Decoded m_streamed;
};

// Checks the bytes, then hands a decoder over them to `read` (binary: read in place; XML: over
// libplist's tree); false with `error` set when the bytes are refused.
template<typename Read>
bool withDecoder(const QByteArray &data, QString &error, const Read &read,
                 const std::atomic<bool> *cancel = nullptr)
{
    if (data.isEmpty()) {
        error = QStringLiteral("The archive is empty.");
        return false;
    }
    if (quint64(data.size()) > std::numeric_limits<uint32_t>::max()) {
        error = QStringLiteral("The archive is too large to read.");
        return false;
    }
    const bool binary = data.startsWith("bplist");
    if (binary && !data.startsWith("bplist00")) {
        error = QStringLiteral("The archive is a binary property list of an unsupported version.");
        return false;
    }
    if (const auto problem = binary ? PlistGuard::problemInBinary(data, cancel)
                                    : PlistGuard::problemInXml(data, cancel)) {
        error = *problem;
        return false;
    }
    const quint64 budget = ka::valueBudget(quint64(data.size()));
    if (binary) {
        // The guard has checked every object the decoder can reach: it reads them in place.
        const BinaryPlistView view(data);
        Decoder<BinaryPlistView> decoder(view, false, budget, cancel);
        read(decoder, view.top());
        return true;
    }
    // Read by the project's own reader, which looks at `cancel` as it goes: libplist's takes
    // seconds on a large file, with no way to stop it.
    QString problem;
    const std::optional<QVariant> top = XmlPlistReader::read(data, &problem, cancel);
    if (!top) {
        error = cancel && cancel->load() ? problem : QStringLiteral("The data is %1.").arg(problem);
        return false;
    }
    const VariantTree tree;
    Decoder<VariantTree> decoder(tree, true, budget, cancel);
    read(decoder, &*top);
    return true;
}

std::optional<QVariant> readArchive(const QByteArray &data, QString &error)
{
    std::optional<QVariant> root;
    withDecoder(data, error, [&](auto &decoder, auto top) {
        root = decoder.read(top);
        if (!root)
            error = decoder.error();
    });
    return root;
}

} // namespace

std::optional<QVariant> KeyedUnarchiver::unarchive(const QByteArray &data, QString *error)
{
    QString problem;
    auto root = readArchive(data, problem);
    if (!root && error)
        *error = problem;
    return root;
}

KeyedUnarchiver::EachResult KeyedUnarchiver::unarchiveEach(const QByteArray &data, RecordSink &sink,
                                                           QLatin1StringView splitKey,
                                                           QString *error,
                                                           const std::atomic<bool> *cancel)
{
    QString problem;
    EachResult result = EachResult::refused;
    withDecoder(
            data, problem,
            [&](auto &decoder, auto top) {
                using Each = typename std::remove_reference_t<decltype(decoder)>::Each;
                switch (decoder.readEach(top, sink, splitKey)) {
                case Each::done:
                    result = EachResult::done;
                    break;
                case Each::notArray:
                    result = EachResult::notArray;
                    break;
                case Each::stopped:
                    result = EachResult::stopped;
                    break;
                case Each::failed:
                    problem = decoder.error();
                    break;
                }
            },
            cancel);
    if (result == EachResult::refused && error)
        *error = problem;
    return result;
}

} // namespace platform

#include "platform/KeyedUnarchiver.h"

#include "platform/Date.h"
#include "platform/KeyedArchiveFormat.h"
#include "platform/PlistGuard.h"
#include "platform/PlistPtr.h"

#include <QHash>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <limits>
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

std::vector<plist_t> arrayItems(plist_t array)
{
    std::vector<plist_t> items;
    items.reserve(plist_array_get_size(array));
    plist_array_iter iter = nullptr;
    plist_array_new_iter(array, &iter);
    for (plist_t item = nullptr;;) {
        plist_array_next_item(array, iter, &item);
        if (!item)
            break;
        items.push_back(item);
    }
    std::free(iter);
    return items;
}

bool isString(plist_t node, std::string_view expected)
{
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return false;
    uint64_t length = 0;
    const char *text = plist_get_string_ptr(node, &length);
    return text && std::string_view(text, length) == expected;
}

plist_t dictItem(plist_t dict, std::string_view key)
{
    return plist_dict_get_item(dict, key.data());
}

// A decoded value with what the budget and the depth limit need to know of its subtree.
struct Decoded
{
    QVariant value;
    quint64 size = 1; // values in the subtree, shared ones counted at every reference
    int height = 1;   // levels in the subtree
};

// Resolves UID references through `$objects`. Every object is decoded once and remembered, so
// shared objects cost no extra time; their size is still counted at every reference, so a tree
// that would expand past the budget is refused.
class Decoder
{
public:
    Decoder(bool xml, quint64 budget) : m_xml(xml), m_budget(budget) { }

    std::optional<QVariant> read(plist_t top)
    {
        const auto rootUid = readLayout(top);
        if (!rootUid)
            return std::nullopt;
        m_slots.resize(m_objects.size());
        auto root = decodeUid(*rootUid, 1);
        if (!root)
            return std::nullopt;
        return root->value;
    }

    QString error() const { return m_error; }

private:
    enum class State : quint8 { New, Decoding, Done };
    struct Slot
    {
        State state = State::New;
        Decoded decoded;
    };

    std::nullopt_t fail(const QString &message)
    {
        m_error = message;
        return std::nullopt;
    }

    std::optional<quint64> readLayout(plist_t top)
    {
        if (plist_get_node_type(top) != PLIST_DICT)
            return fail(QStringLiteral("The data is not a keyed archive (no top dictionary)."));
        if (!isString(dictItem(top, ka::archiverKey), ka::archiverName))
            return fail(QStringLiteral("The data is not a keyed archive ($archiver is not "
                                       "\"NSKeyedArchiver\")."));
        plist_t version = dictItem(top, ka::versionKey);
        if (!version || plist_get_node_type(version) != PLIST_UINT
            || plist_uint_val_compare(version, ka::formatVersion) != 0)
            return fail(QStringLiteral("The keyed archive has an unsupported $version."));
        plist_t objects = dictItem(top, ka::objectsKey);
        if (!objects || plist_get_node_type(objects) != PLIST_ARRAY)
            return fail(QStringLiteral("The keyed archive has no $objects array."));
        m_objects = arrayItems(objects);
        if (m_objects.empty() || !isString(m_objects.front(), ka::nullObject))
            return fail(QStringLiteral("The keyed archive's first object is not \"$null\"."));
        plist_t topDict = dictItem(top, ka::topKey);
        plist_t root = topDict && plist_get_node_type(topDict) == PLIST_DICT
                ? dictItem(topDict, ka::rootKey)
                : nullptr;
        const auto rootUid = root ? uidOf(root) : std::nullopt;
        if (!rootUid)
            return fail(QStringLiteral("The keyed archive's $top has no root reference."));
        return rootUid;
    }

    // A UID node; in XML, where UIDs are written as {"CF$UID": n}, that dictionary.
    std::optional<quint64> uidOf(plist_t node) const
    {
        uint64_t value = 0;
        switch (plist_get_node_type(node)) {
        case PLIST_UID:
            plist_get_uid_val(node, &value);
            return value;
        case PLIST_DICT:
            if (m_xml && plist_dict_get_size(node) == 1) {
                plist_t number = dictItem(node, "CF$UID");
                if (number && plist_get_node_type(number) == PLIST_UINT) {
                    plist_get_uint_val(number, &value);
                    return value;
                }
            }
            return std::nullopt;
        default:
            return std::nullopt;
        }
    }

    std::optional<Decoded> decodeReference(plist_t node, int depth, const char *what)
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
        Slot &slot = m_slots[uid];
        if (slot.state == State::Decoding)
            return fail(QStringLiteral("The keyed archive has a reference cycle through object %1.")
                                .arg(uid));
        if (slot.state == State::Done) {
            if (depth + slot.decoded.height - 1 > ka::maxDepth)
                return failTooDeep();
            return slot.decoded;
        }
        if (depth > ka::maxDepth)
            return failTooDeep();
        slot.state = State::Decoding;
        auto decoded = decodeObject(uid, depth);
        if (!decoded)
            return std::nullopt;
        m_slots[uid] = Slot{State::Done, *decoded};
        return decoded;
    }

    std::nullopt_t failTooDeep()
    {
        return fail(
                QStringLiteral("The keyed archive nests deeper than %1 levels.").arg(ka::maxDepth));
    }

    std::optional<Decoded> decodeObject(quint64 uid, int depth)
    {
        plist_t node = m_objects[uid];
        if (plist_get_node_type(node) != PLIST_DICT || uidOf(node)) {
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
            return decodeWrapped(node, "NS.string", PLIST_STRING, "NSString");
        case Kind::Data:
            return decodeWrapped(node, "NS.data", PLIST_DATA, "NSData");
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
    std::optional<QVariant> decodeScalar(plist_t node, quint64 uid)
    {
        if (std::optional<QVariant> value = plistScalarValue(node))
            return value;
        return fail(QStringLiteral("The keyed archive's object %1 is of a type a keyed "
                                   "archive does not use.")
                            .arg(uid));
    }

    std::optional<Kind> classOf(plist_t object, quint64 uid)
    {
        plist_t classRef = dictItem(object, ka::classKey);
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
        plist_t description = m_objects[classUid];
        if (plist_get_node_type(description) != PLIST_DICT)
            return std::nullopt;
        plist_t name = dictItem(description, ka::classNameKey);
        plist_t chain = dictItem(description, ka::classesKey);
        if (!name || plist_get_node_type(name) != PLIST_STRING || !chain
            || plist_get_node_type(chain) != PLIST_ARRAY)
            return std::nullopt;
        const auto classes = arrayItems(chain);
        const bool allStrings = std::all_of(classes.cbegin(), classes.cend(), [](plist_t item) {
            return plist_get_node_type(item) == PLIST_STRING;
        });
        if (!allStrings)
            return std::nullopt;
        return plistStringValue(name);
    }

    // Adds a child's counts to its container's, refusing a tree past the budget.
    bool include(Decoded &container, const Decoded &child)
    {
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

    std::optional<std::vector<plist_t>> referenceArray(plist_t object, const char *key)
    {
        plist_t array = dictItem(object, key);
        if (!array || plist_get_node_type(array) != PLIST_ARRAY)
            return fail(QStringLiteral("The keyed archive has a collection without %1.")
                                .arg(QLatin1StringView(key)));
        return arrayItems(array);
    }

    std::optional<Decoded> decodeArray(plist_t object, int depth)
    {
        const auto elements = referenceArray(object, "NS.objects");
        if (!elements)
            return std::nullopt;
        Decoded result;
        QVariantList list;
        list.reserve(qsizetype(elements->size()));
        for (plist_t element : *elements) {
            const auto child = decodeReference(element, depth + 1, "an array element");
            if (!child || !include(result, *child))
                return std::nullopt;
            list.append(child->value);
        }
        result.value = list;
        return result;
    }

    std::optional<Decoded> decodeDictionary(plist_t object, int depth)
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
    std::optional<Decoded> decodeWrapped(plist_t object, const char *key, plist_type type,
                                         const char *className)
    {
        plist_t node = dictItem(object, key);
        if (node && plist_get_node_type(node) != type) {
            const auto uid = uidOf(node);
            node = uid && *uid != 0 && *uid < m_objects.size() ? m_objects[*uid] : nullptr;
        }
        if (!node || plist_get_node_type(node) != type)
            return fail(QStringLiteral("The keyed archive has an %1 without %2.")
                                .arg(QLatin1StringView(className), QLatin1StringView(key)));
        return Decoded{*decodeScalar(node, 0)};
    }

    std::optional<Decoded> decodeDate(plist_t object)
    {
        plist_t time = dictItem(object, "NS.time");
        double seconds = 0;
        if (time && plist_get_node_type(time) == PLIST_REAL) {
            plist_get_real_val(time, &seconds);
        } else if (time && plist_get_node_type(time) == PLIST_UINT) {
            uint64_t value = 0;
            plist_get_uint_val(time, &value);
            seconds = double(qint64(value));
        } else {
            return fail(QStringLiteral("The keyed archive has an NSDate without NS.time."));
        }
        return Decoded{QVariant::fromValue(Date::fromSecondsSinceReferenceDate(seconds))};
    }

    std::optional<Decoded> decodeUrl(plist_t object, int depth)
    {
        const auto relative = decodeWrapped(object, "NS.relative", PLIST_STRING, "NSURL");
        if (!relative)
            return std::nullopt;
        const QString text = relative->value.toString();
        QUrl url(text);
        if (!text.isEmpty() && !url.isValid())
            return fail(QStringLiteral("The keyed archive holds an invalid URL."));
        Decoded result{url};
        plist_t baseRef = dictItem(object, "NS.base");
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

    bool m_xml;
    quint64 m_budget;
    std::vector<plist_t> m_objects;
    std::vector<Slot> m_slots;
    QHash<quint64, Kind> m_classes;
    QString m_error;
};

std::optional<QVariant> readArchive(const QByteArray &data, QString &error)
{
    if (data.isEmpty()) {
        error = QStringLiteral("The archive is empty.");
        return std::nullopt;
    }
    if (quint64(data.size()) > std::numeric_limits<uint32_t>::max()) {
        error = QStringLiteral("The archive is too large to read.");
        return std::nullopt;
    }
    const bool binary = data.startsWith("bplist");
    if (binary && !data.startsWith("bplist00")) {
        error = QStringLiteral("The archive is a binary property list of an unsupported version.");
        return std::nullopt;
    }
    if (const auto problem
        = binary ? PlistGuard::problemInBinary(data) : PlistGuard::problemInXml(data)) {
        error = *problem;
        return std::nullopt;
    }
    plist_t parsed = nullptr;
    if (binary)
        plist_from_bin(data.constData(), uint32_t(data.size()), &parsed);
    else
        plist_from_xml(data.constData(), uint32_t(data.size()), &parsed);
    const PlistPtr top(parsed);
    if (!top) {
        error = QStringLiteral("The data is not a property list.");
        return std::nullopt;
    }
    Decoder decoder(!binary, ka::valueBudget(quint64(data.size())));
    auto root = decoder.read(top.get());
    if (!root)
        error = decoder.error();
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

} // namespace platform

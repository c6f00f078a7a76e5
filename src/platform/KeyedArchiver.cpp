/*
 * Turns a tree of QVariants into the bytes of a binary keyed archive, either from a finished tree
 * (KeyedArchiver) or from a series of calls (KeyedArchiveStream). Both drive one Encoder, which
 * collects the $objects entries in m_objectRefs and hands the property list itself to a
 * BinaryPlistWriter. The tree form recurses through encode(); the stream form keeps its open
 * containers in a stack of frames and uses encode() for the values between them. The first failure
 * leaves a message in m_error, and the result is then an empty byte array.
 */
#include "platform/KeyedArchiver.h"

#include "platform/BinaryPlistWriter.h"
#include "platform/Date.h"
#include "platform/KeyedArchiveFormat.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QUrl>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

namespace ka = keyedarchive;

namespace {

// The chain runs from the class itself up to NSObject. It refers to the array made by the braces,
// which lives as long as the namespace-scope constants below.
struct ClassDescription
{
    const char *name;
    std::initializer_list<const char *> chain;
};

const ClassDescription arrayClass{"NSMutableArray", {"NSMutableArray", "NSArray", "NSObject"}};
const ClassDescription dictionaryClass{"NSMutableDictionary",
                                       {"NSMutableDictionary", "NSDictionary", "NSObject"}};
const ClassDescription dateClass{"NSDate", {"NSDate", "NSObject"}};
const ClassDescription urlClass{"NSURL", {"NSURL", "NSObject"}};
const ClassDescription nullClass{"NSNull", {"NSNull", "NSObject"}};
// The position here is the class's slot in Encoder::m_classes, so a new description has to be
// added to this list before classRef() can be given it.
const ClassDescription *const archivedClasses[]
        = {&arrayClass, &dictionaryClass, &dateClass, &urlClass, &nullClass};

QLatin1StringView latin1(std::string_view text)
{
    return QLatin1StringView(text.data(), qsizetype(text.size()));
}

bool isIntegerType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// Told apart from the signed types because only an unsigned value can exceed what qint64 holds;
// see encodeInteger().
bool isUnsignedType(int typeId)
{
    return typeId == QMetaType::UInt || typeId == QMetaType::ULongLong || typeId == QMetaType::ULong
            || typeId == QMetaType::UShort || typeId == QMetaType::UChar;
}

// Builds the `$objects` array. Containers take their place before their contents, so the root
// is object 1, as NSKeyedArchiver lays it out.
class Encoder
{
public:
    using Ref = BinaryPlistWriter::Ref;

    // The two key strings are written once here and their references reused for each array.
    // "$null" has to be the first entry of m_objectRefs, since UID 0 stands for nil.
    Encoder()
        : m_classKey(m_writer.addString(latin1(ka::classKey))),
          m_objectsKey(m_writer.addString(u"NS.objects"))
    {
        // Room for a small archive's objects (a reference is six), so that it grows them once.
        m_objectRefs.reserve(16);
        m_objectRefs.push_back(m_writer.addString(latin1(ka::nullObject)));
    }

    void reserve(qsizetype bytes, std::size_t plistObjects, std::size_t archiveObjects)
    {
        m_writer.reserve(bytes, plistObjects);
        m_objectRefs.reserve(archiveObjects);
    }

    // A nil root is UID 0, the "$null" entry itself, whereas a nil inside a collection becomes an
    // NSNull object through encode(). Any other root starts at level 1 and takes UID 1 if it is a
    // container.
    QByteArray archive(const QVariant &root)
    {
        const std::optional<quint64> rootUid = isNil(root) ? 0 : encode(root, 1);
        if (!rootUid)
            return {};
        QByteArray data = finish(*rootUid);
        if (data.isEmpty())
            m_error = QStringLiteral("The archive is too large.");
        return data;
    }

    // $objects has to be complete here: the array is written from m_objectRefs before that list is
    // dropped, and no more values can be encoded afterwards. The plist's top dictionary comes
    // last, since it refers to everything else.
    QByteArray finish(quint64 rootUid)
    {
        const Ref top = dictionary({{latin1(ka::rootKey), m_writer.addUid(rootUid)}});
        const Ref objects = m_writer.addArray(m_objectRefs);
        // The encoder is spent: what only encoding needed goes before the writer lays out the
        // whole list, the largest moment of a large archive.
        m_objectRefs = {};
        m_strings = {};
        m_classes = {};
        const Ref archive = dictionary({
                {latin1(ka::versionKey), m_writer.addInteger(qint64(ka::formatVersion))},
                {latin1(ka::archiverKey), m_writer.addString(latin1(ka::archiverName))},
                {latin1(ka::topKey), top},
                {latin1(ka::objectsKey), objects},
        });
        return m_writer.finish(archive);
    }

    // --- Streaming: the same objects in the same order as encode() lays them out -------------

    // A container opened by the stream, its members encoded so far.
    struct Frame
    {
        bool isDictionary = false;
        quint64 uid = 0;
        std::vector<Ref> keys;   // dictionaries: the keys' UIDs
        std::vector<Ref> values; // the members' UIDs
        // Set by streamKey() and used up by streamPlace(). While it is set, the entry still lacks
        // its value, so neither another key nor the end of the dictionary is accepted.
        std::optional<quint64> pendingKey;
    };

    bool failed() const { return !m_error.isEmpty(); }

    // Keeps the first message, since later calls may fail merely as a consequence of it.
    void streamFail(const QString &message)
    {
        if (!failed())
            m_error = message;
    }

    // The level of the next value, with the root at 1: inside two open containers it is 3.
    int streamDepth() const { return int(m_frames.size()) + 1; }

    // Where the stream's next value goes; false (and the stream failed) when it has no place.
    bool streamCanTakeValue()
    {
        if (failed())
            return false;
        if (m_frames.empty()) {
            // Set once the root is complete. While a root container is still open, m_frames is not
            // empty and the test of its frame applies instead.
            if (m_rootUid) {
                streamFail(QStringLiteral("An archive holds one root value."));
                return false;
            }
            return true;
        }
        const Frame &frame = m_frames.back();
        if (frame.isDictionary && !frame.pendingKey) {
            streamFail(QStringLiteral("A dictionary's value was given without its key."));
            return false;
        }
        return true;
    }

    // Records a finished value in the innermost open container, or as the root when none is open.
    // In a dictionary this needs a pending key, which streamCanTakeValue() has checked, and it
    // adds one key and one value together so that both lists stay the same length.
    void streamPlace(quint64 uid)
    {
        if (m_frames.empty()) {
            m_rootUid = uid;
            return;
        }
        Frame &frame = m_frames.back();
        if (frame.isDictionary) {
            frame.keys.push_back(m_writer.addUid(*frame.pendingKey));
            frame.pendingKey.reset();
        }
        frame.values.push_back(m_writer.addUid(uid));
    }

    void streamValue(const QVariant &value)
    {
        if (!streamCanTakeValue())
            return;
        // Only a nil root becomes UID 0; a nil member goes on to encode() and becomes the NSNull
        // object, as in archive().
        if (m_frames.empty() && isNil(value)) {
            streamPlace(0);
            return;
        }
        // The value may itself be a whole list or map: its levels are counted on from the
        // containers already open, so the nesting limit covers both.
        const std::optional<quint64> uid = encode(value, streamDepth());
        if (uid)
            streamPlace(*uid);
    }

    void streamBegin(bool isDictionary)
    {
        if (!streamCanTakeValue())
            return;
        if (streamDepth() > ka::maxDepth) {
            fail(QStringLiteral("The values nest deeper than %1 levels.").arg(ka::maxDepth));
            return;
        }
        Frame frame;
        frame.isDictionary = isDictionary;
        // The UID is taken before any member is encoded, so that a container precedes its contents
        // in $objects. The slot stays 0 until streamEnd() fills it.
        frame.uid = reserve();
        m_frames.push_back(std::move(frame));
    }

    void streamKey(const QString &key)
    {
        if (failed())
            return;
        if (m_frames.empty() || !m_frames.back().isDictionary || m_frames.back().pendingKey) {
            streamFail(QStringLiteral("A key was given outside a dictionary's entry."));
            return;
        }
        const std::optional<quint64> uid = encodeString(key);
        if (uid)
            m_frames.back().pendingKey = *uid;
    }

    void streamEnd()
    {
        if (failed())
            return;
        if (m_frames.empty() || m_frames.back().pendingKey) {
            streamFail(QStringLiteral("A container was closed that was not open or lacks a value."));
            return;
        }
        // Taken off the stack before streamPlace() runs, so that the container is placed in its
        // parent and not in itself. The parent's pending key, if it is a dictionary, has been
        // waiting since streamBegin().
        Frame frame = std::move(m_frames.back());
        m_frames.pop_back();
        if (frame.isDictionary) {
            // classRef() may append to m_objectRefs and so move its storage. The right side of an
            // assignment is evaluated before the left, so the slot is looked up in the list as it
            // stands afterwards.
            m_objectRefs[frame.uid] = dictionary({
                    {QLatin1StringView("NS.keys"), m_writer.addArray(frame.keys)},
                    {QLatin1StringView("NS.objects"), m_writer.addArray(frame.values)},
                    {latin1(ka::classKey), classRef(dictionaryClass)},
            });
        } else {
            const Ref keys[] = {m_objectsKey, m_classKey};
            const Ref values[] = {m_writer.addArray(frame.values), classRef(arrayClass)};
            m_objectRefs[frame.uid] = m_writer.addDictionary(keys, values);
        }
        streamPlace(frame.uid);
    }

    QByteArray streamFinish()
    {
        if (failed())
            return {};
        // A root container counts as the root only once it has been closed, so an open frame and a
        // missing root are both refused here.
        if (!m_frames.empty() || !m_rootUid) {
            streamFail(m_frames.empty() ? QStringLiteral("The archive has no root value.")
                                        : QStringLiteral("A container was left open."));
            return {};
        }
        QByteArray data = finish(*m_rootUid);
        if (data.isEmpty())
            streamFail(QStringLiteral("The archive is too large."));
        return data;
    }

    QString error() const { return m_error; }

private:
    // An empty or null QString is not nil: its type is still QString, and it is archived as a
    // string.
    static bool isNil(const QVariant &value)
    {
        return !value.isValid() || value.typeId() == QMetaType::Nullptr;
    }

    // The archive's own dictionaries (an object's class, a URL, the top level) have a few
    // fixed keys each: they are laid out on the stack, not in two vectors a dictionary.
    static constexpr std::size_t maxFixedEntries = 4;

    Ref dictionary(std::initializer_list<std::pair<QLatin1StringView, Ref>> entries)
    {
        // The top-level dictionary uses all four places. An entry beyond that needs a larger
        // maxFixedEntries, as the arrays have no room for it.
        Q_ASSERT(entries.size() <= maxFixedEntries);
        std::array<Ref, maxFixedEntries> keys{};
        std::array<Ref, maxFixedEntries> values{};
        std::size_t count = 0;
        for (const auto &[key, value] : entries) {
            keys[count] = m_writer.addString(key);
            values[count] = value;
            ++count;
        }
        return m_writer.addDictionary(std::span(keys.data(), count),
                                      std::span(values.data(), count));
    }

    // Takes the next UID; the object is set once its contents are encoded.
    quint64 reserve()
    {
        // The 0 only holds the place. Whoever reserves a UID has to store the real reference
        // before finish(); when encoding fails in between, no archive is written.
        m_objectRefs.push_back(0);
        return m_objectRefs.size() - 1;
    }

    quint64 append(Ref object)
    {
        m_objectRefs.push_back(object);
        return m_objectRefs.size() - 1;
    }

    // Returns an empty optional so that an encoding method can record the message and give up in
    // one statement; its callers pass the failure upwards without encoding further members.
    std::optional<quint64> fail(const QString &message)
    {
        m_error = message;
        return std::nullopt;
    }

    // Adds the value and what it contains to m_objectRefs and returns its UID. Strings, the NSNull
    // object and class descriptions share one entry each; every other value gets a new UID even
    // when an equal one exists. The level is checked before the type, so a plain value at level
    // 257 is refused as well.
    std::optional<quint64> encode(const QVariant &value, int depth)
    {
        if (depth > ka::maxDepth)
            return fail(QStringLiteral("The values nest deeper than %1 levels.").arg(ka::maxDepth));
        const int type = value.typeId();
        if (isNil(value))
            return nullObject();
        if (type == QMetaType::QVariantList || type == QMetaType::QStringList)
            return encodeArray(value.toList(), depth);
        if (type == QMetaType::QVariantMap)
            return encodeDictionary(value.toMap(), depth);
        if (type == QMetaType::QVariantHash)
            return encodeDictionary(value.toHash(), depth);
        if (type == QMetaType::QString)
            return encodeString(value.toString());
        if (type == QMetaType::Bool)
            return append(m_writer.addBoolean(value.toBool()));
        if (isIntegerType(type))
            return encodeInteger(value);
        if (type == QMetaType::Double || type == QMetaType::Float)
            return append(m_writer.addReal(value.toDouble()));
        if (type == QMetaType::QByteArray)
            return append(m_writer.addData(value.toByteArray()));
        if (type == qMetaTypeId<platform::Date>())
            return encodeDate(value.value<platform::Date>());
        if (type == QMetaType::QDateTime)
            return encodeDateTime(value.toDateTime());
        if (type == QMetaType::QUrl)
            return encodeUrl(value.toUrl());
        return fail(QStringLiteral("A value of type %1 cannot be archived.")
                            .arg(QLatin1StringView(value.metaType().name())));
    }

    std::optional<quint64> encodeInteger(const QVariant &value)
    {
        // Without this test toLongLong() would turn a large unsigned value negative:
        // 9223372036854775807 is archived, 9223372036854775808 is refused.
        if (isUnsignedType(value.typeId())) {
            const qulonglong unsignedValue = value.toULongLong();
            if (unsignedValue > qulonglong(std::numeric_limits<qint64>::max())) {
                return fail(QStringLiteral("The integer %1 is too large to archive.")
                                    .arg(unsignedValue));
            }
        }
        return append(m_writer.addInteger(value.toLongLong()));
    }

    // Dictionary keys, string values and URL texts all come through here, so a text used both as a
    // key and as a value has one UID. A null and an empty QString compare equal and share an entry
    // too.
    std::optional<quint64> encodeString(const QString &string)
    {
        if (const auto found = m_strings.constFind(string); found != m_strings.cend())
            return *found;
        const quint64 uid = append(m_writer.addString(string));
        m_strings.insert(string, uid);
        return uid;
    }

    // The list ["a", "a"] as the root takes UID 1, "a" becomes 2 and is found again for the second
    // element, and the class description, first needed at the end, becomes 3. NS.objects then
    // holds the UIDs 2 and 2.
    std::optional<quint64> encodeArray(const QVariantList &list, int depth)
    {
        const quint64 uid = reserve();
        std::vector<Ref> elements;
        elements.reserve(size_t(list.size()));
        for (const QVariant &element : list) {
            const auto elementUid = encode(element, depth + 1);
            if (!elementUid)
                return std::nullopt;
            elements.push_back(m_writer.addUid(*elementUid));
        }
        const Ref keys[] = {m_objectsKey, m_classKey};
        const Ref values[] = {m_writer.addArray(elements), classRef(arrayClass)};
        m_objectRefs[uid] = m_writer.addDictionary(keys, values);
        return uid;
    }

    // Entries are numbered as key, value, key, value: {"k": "v"} as the root gives the dictionary
    // UID 1, "k" 2, "v" 3 and the class 4. A map is walked in key order, a hash in no fixed order,
    // so equal hashes may give archives with different bytes.
    template<typename Map>
    std::optional<quint64> encodeDictionary(const Map &map, int depth)
    {
        const quint64 uid = reserve();
        std::vector<Ref> keyUids;
        std::vector<Ref> valueUids;
        keyUids.reserve(size_t(map.size()));
        valueUids.reserve(size_t(map.size()));
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            const auto keyUid = encodeString(it.key());
            if (!keyUid)
                return std::nullopt;
            const auto valueUid = encode(it.value(), depth + 1);
            if (!valueUid)
                return std::nullopt;
            keyUids.push_back(m_writer.addUid(*keyUid));
            valueUids.push_back(m_writer.addUid(*valueUid));
        }
        // As in streamEnd(), classRef() may enlarge m_objectRefs, and the slot is looked up only
        // after that.
        m_objectRefs[uid] = dictionary({
                {QLatin1StringView("NS.keys"), m_writer.addArray(keyUids)},
                {QLatin1StringView("NS.objects"), m_writer.addArray(valueUids)},
                {latin1(ka::classKey), classRef(dictionaryClass)},
        });
        return uid;
    }

    std::optional<quint64> encodeDate(platform::Date date)
    {
        // Backups refuse such dates on reading (they would move a session to the moment of
        // reading): none is written.
        if (!std::isfinite(date.secondsSinceReferenceDate()))
            return fail(QStringLiteral("A date that is not finite cannot be archived."));
        // No UID is reserved for a date, so the first one follows its class description: in a list
        // holding one date, the list is 1, the NSDate class 2 and the date 3. Later dates add only
        // themselves.
        return append(dictionary({
                {QLatin1StringView("NS.time"), m_writer.addReal(date.secondsSinceReferenceDate())},
                {latin1(ka::classKey), classRef(dateClass)},
        }));
    }

    std::optional<quint64> encodeDateTime(const QDateTime &dateTime)
    {
        // Checked before the conversion, so that an invalid QDateTime is reported as such and does
        // not reach encodeDate().
        if (!dateTime.isValid())
            return fail(QStringLiteral("An invalid date cannot be archived."));
        return encodeDate(platform::Date::fromQDateTime(dateTime));
    }

    std::optional<quint64> encodeUrl(const QUrl &url)
    {
        // Reserved first, unlike a date: the URL comes before its text and, at first use, its
        // class. NS.base is UID 0, nil, because the whole address goes into NS.relative.
        const quint64 uid = reserve();
        const auto relative = encodeString(url.toString(QUrl::FullyEncoded));
        if (!relative)
            return std::nullopt;
        m_objectRefs[uid] = dictionary({
                {QLatin1StringView("NS.base"), m_writer.addUid(0)},
                {QLatin1StringView("NS.relative"), m_writer.addUid(*relative)},
                {latin1(ka::classKey), classRef(urlClass)},
        });
        return uid;
    }

    // [NSNull null] is one object, so every nil in a collection refers to the same entry.
    quint64 nullObject()
    {
        // The class is written before the object, so the first nil in a collection adds two
        // entries (the class, then the NSNull) and later ones add none.
        if (!m_nullUid) {
            const Ref keys[] = {m_classKey};
            const Ref values[] = {classRef(nullClass)};
            m_nullUid = append(m_writer.addDictionary(keys, values));
        }
        return *m_nullUid;
    }

    // The UID of the class description, written the first time the class is used.
    Ref classRef(const ClassDescription &description)
    {
        const QLatin1StringView name(description.name);
        // A reference into a std::array, so it stays valid while append() below enlarges
        // m_objectRefs.
        std::optional<Ref> &found = m_classes[classIndex(description)];
        if (!found) {
            Q_ASSERT(description.chain.size() <= maxFixedEntries);
            std::array<Ref, maxFixedEntries> chain{};
            std::size_t count = 0;
            for (const char *className : description.chain)
                chain[count++] = m_writer.addString(QLatin1StringView(className));
            const quint64 uid = append(dictionary({
                    {latin1(ka::classesKey), m_writer.addArray(std::span(chain.data(), count))},
                    {latin1(ka::classNameKey), m_writer.addString(name)},
            }));
            // What is kept is the writer's reference to a UID object, ready to be a $class value,
            // and not the UID number itself.
            found = m_writer.addUid(uid);
        }
        return *found;
    }

    // Compares addresses, not names: the argument has to be one of the constants in
    // archivedClasses, as a copy of one would not be found.
    static std::size_t classIndex(const ClassDescription &description)
    {
        std::size_t index = 0;
        for (const ClassDescription *known : archivedClasses) {
            if (known == &description)
                return index;
            ++index;
        }
        Q_UNREACHABLE();
        return 0;
    }

    // Declared before the two keys because members are initialized in this order, and both keys
    // are made by the writer.
    BinaryPlistWriter m_writer;
    const Ref m_classKey;
    const Ref m_objectsKey;
    // Two kinds of number meet here: a Ref names an object of the property list, a UID is a
    // position in this list. UIDs go into the archive through addUid(), which gives a Ref in turn.
    std::vector<Ref> m_objectRefs; // the $objects array: index = UID
    QHash<QString, quint64> m_strings;
    std::array<std::optional<Ref>, std::size(archivedClasses)> m_classes; // by classIndex()
    std::optional<quint64> m_nullUid;
    // Empty as long as nothing has failed; failed() relies on this, so each message must have
    // text.
    QString m_error;
    std::vector<Frame> m_frames;
    std::optional<quint64> m_rootUid;
};

} // namespace

// An empty result means failure. `error` may be null, and it is left untouched on success.
QByteArray KeyedArchiver::archivedData(const QVariant &root, QString *error)
{
    Encoder encoder;
    QByteArray archive = encoder.archive(root);
    if (archive.isEmpty() && error)
        *error = encoder.error();
    return archive;
}

} // namespace platform

namespace platform {

struct KeyedArchiveStream::State
{
    Encoder encoder;
};

KeyedArchiveStream::KeyedArchiveStream()
    : m_state(std::make_unique<State>())
{
}

// Deleting a State needs its full definition, so the destructor is defaulted here, below it.
KeyedArchiveStream::~KeyedArchiveStream() = default;

// The last two counts differ: plistObjects is for the writer's own objects, keys and UID objects
// among them, archiveObjects for the entries of $objects.
void KeyedArchiveStream::reserve(qsizetype bytes, std::size_t plistObjects,
                                 std::size_t archiveObjects)
{
    m_state->encoder.reserve(bytes, plistObjects, archiveObjects);
}

// Returns nothing even when an array has no place here: the encoder keeps the message, the calls
// that follow do nothing, and finish() reports it.
void KeyedArchiveStream::beginArray()
{
    m_state->encoder.streamBegin(false);
}

void KeyedArchiveStream::beginDictionary()
{
    m_state->encoder.streamBegin(true);
}

// Each key has to be followed by one value() or one container before the next key or end().
void KeyedArchiveStream::key(const QString &key)
{
    m_state->encoder.streamKey(key);
}

void KeyedArchiveStream::value(const QVariant &value)
{
    m_state->encoder.streamValue(value);
}

void KeyedArchiveStream::end()
{
    m_state->encoder.streamEnd();
}

// To be called once, after the root is complete, because the encoder gives up its object list
// while finishing. As with archivedData(), empty data means failure and `error` may be null.
QByteArray KeyedArchiveStream::finish(QString *error)
{
    QByteArray data = m_state->encoder.streamFinish();
    if (data.isEmpty() && error)
        *error = m_state->encoder.error();
    return data;
}

} // namespace platform

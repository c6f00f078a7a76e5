// Reading is secure: every broken or hostile archive is refused with a message, never a crash,
// a hang or unbounded memory. The sanitizer builds run these too.
#include "RawBinaryPlist.h"
#include "TestPlist.h"
#include "VariantTree.h"
#include "support/LargeBackupFile.h"

#include "platform/BinaryPlistWriter.h"
#include "platform/KeyedArchiveFormat.h"
#include "platform/KeyedArchiveRoot.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/PlistGuard.h"
#include "platform/RegularFile.h"
#include "platform/XmlPlistReader.h"
#include "support/ScopedHook.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <tuple>

using platform::KeyedArchiver;
using platform::KeyedUnarchiver;
using tikora::test::RawBinaryPlist;
using tikora::test::ScopedHook;
using P = tikora::test::TestPlist;

namespace {

constexpr int maxDepth = platform::keyedarchive::maxDepth;

QString text(const char *s)
{
    return QString::fromUtf8(s);
}

// A keyed archive whose `$objects` are "$null" followed by `objects`, so the first of them is
// object 1.
P archive(const P::Array &objects, const P &root = P::uid(1),
          const char *archiver = "NSKeyedArchiver", qint64 version = 100000)
{
    P::Array all{P::string(text("$null"))};
    all.insert(all.end(), objects.begin(), objects.end());
    return P::dictionary({
            {text("$archiver"), P::string(text(archiver))},
            {text("$version"), P::integer(version)},
            {text("$top"), P::dictionary({{text("root"), root}})},
            {text("$objects"), P::array(all)},
    });
}

P classDescription(const char *name, const char *superclass = "NSObject")
{
    return P::dictionary({
            {text("$classname"), P::string(text(name))},
            {text("$classes"), P::array({P::string(text(name)), P::string(text(superclass))})},
    });
}

P uids(const std::vector<quint64> &indexes)
{
    P::Array items;
    for (quint64 index : indexes)
        items.push_back(P::uid(index));
    return P::array(items);
}

P object(quint64 classUid, P::Dictionary fields)
{
    fields.emplace_back(text("$class"), P::uid(classUid));
    return P::dictionary(fields);
}

P arrayObject(quint64 classUid, const std::vector<quint64> &elements)
{
    return object(classUid, {{text("NS.objects"), uids(elements)}});
}

P dictionaryObject(quint64 classUid, const std::vector<quint64> &keys,
                   const std::vector<quint64> &values)
{
    return object(classUid, {{text("NS.keys"), uids(keys)}, {text("NS.objects"), uids(values)}});
}

// Arrays 1..levels, each holding the next; the last is empty. The NSArray class follows them.
P::Array chainOfArrays(int levels)
{
    P::Array objects;
    const auto classUid = quint64(levels + 1);
    for (int i = 1; i < levels; ++i)
        objects.push_back(arrayObject(classUid, {quint64(i + 1)}));
    objects.push_back(arrayObject(classUid, {}));
    objects.push_back(classDescription("NSArray"));
    return objects;
}

// Arrays 1..levels, each holding the next one twice: 2^levels values from a few bytes.
P::Array doublingArrays(int levels)
{
    P::Array objects;
    const auto classUid = quint64(levels + 1);
    for (int i = 1; i < levels; ++i)
        objects.push_back(arrayObject(classUid, {quint64(i + 1), quint64(i + 1)}));
    objects.push_back(arrayObject(classUid, {}));
    objects.push_back(classDescription("NSArray"));
    return objects;
}

// Root [a, b]: a chain of 200 arrays, b a chain of 100 arrays ending in a. Each alone nests
// less than the limit; reached through b, a lies 300 levels deep.
P sharedDeepChains()
{
    constexpr quint64 cls = 1;
    P::Array objects{classDescription("NSArray"), arrayObject(cls, {3, 203})};
    for (quint64 i = 3; i < 202; ++i) // chain a: objects 3..202
        objects.push_back(arrayObject(cls, {i + 1}));
    objects.push_back(arrayObject(cls, {}));
    for (quint64 i = 203; i < 302; ++i) // chain b: objects 203..302, ending in a
        objects.push_back(arrayObject(cls, {i + 1}));
    objects.push_back(arrayObject(cls, {3}));
    return archive(objects, P::uid(2));
}

struct Case
{
    const char *name;
    P plist;
    const char *message;
};

std::vector<Case> layoutCases()
{
    const P stringObject = P::string(text("s"));
    const P arrayClass = classDescription("NSArray");
    const P dictionaryClass = classDescription("NSDictionary");
    return {
            {"wrong $archiver", archive({stringObject}, P::uid(1), "NSArchiver"), "$archiver"},
            {"wrong $version", archive({stringObject}, P::uid(1), "NSKeyedArchiver", 99999),
             "$version"},
            {"top level not a dictionary", P::array({archive({stringObject})}),
             "no top dictionary"},
            {"no $objects",
             P::dictionary({{text("$archiver"), P::string(text("NSKeyedArchiver"))},
                            {text("$version"), P::integer(100000)},
                            {text("$top"), P::dictionary({{text("root"), P::uid(0)}})}}),
             "$objects"},
            {"first object not $null",
             P::dictionary({{text("$archiver"), P::string(text("NSKeyedArchiver"))},
                            {text("$version"), P::integer(100000)},
                            {text("$top"), P::dictionary({{text("root"), P::uid(1)}})},
                            {text("$objects"), P::array({stringObject, stringObject})}}),
             "\"$null\""},
            {"root not a reference", archive({stringObject}, P::integer(1)), "root reference"},
            {"root out of range", archive({stringObject}, P::uid(9)), "refers to object 9"},
            {"dangling element", archive({arrayObject(2, {7}), arrayClass}), "refers to object 7"},
            {"element not a reference",
             archive({object(2, {{text("NS.objects"), P::array({P::integer(3)})}}), arrayClass}),
             "not a reference"},
            {"object refers to itself", archive({arrayObject(2, {1}), arrayClass}), "cycle"},
            {"two objects refer to each other",
             archive({arrayObject(3, {2}), dictionaryObject(4, {5}, {1}), arrayClass,
                      dictionaryClass, stringObject}),
             "cycle"},
            {"URL is its own base",
             archive({object(3, {{text("NS.base"), P::uid(1)}, {text("NS.relative"), P::uid(2)}}),
                      stringObject, classDescription("NSURL")}),
             "cycle"},
            {"object without $class", archive({P::dictionary({{text("NS.objects"), uids({})}})}),
             "no $class"},
            {"$class is a string", archive({arrayObject(2, {}), P::string(text("NSArray"))}),
             "not a class description"},
            {"$class is $null", archive({arrayObject(0, {})}), "not a class description"},
            {"$class without $classes",
             archive({arrayObject(2, {}),
                      P::dictionary({{text("$classname"), P::string(text("NSArray"))}})}),
             "not a class description"},
            {"class not allowed", archive({arrayObject(2, {}), classDescription("NSSet")}),
             "\"NSSet\", which is not allowed"},
            {"unknown class", archive({arrayObject(2, {}), classDescription("TKSession")}),
             "\"TKSession\", which is not allowed"},
            {"keys and objects differ in number",
             archive({dictionaryObject(2, {3, 3}, {3}), dictionaryClass, stringObject}),
             "2 keys but 1 values"},
            {"key that is a number",
             archive({dictionaryObject(2, {3}, {3}), dictionaryClass, P::integer(5)}),
             "key that is not a string"},
            {"key that is nil", archive({dictionaryObject(2, {0}, {0}), dictionaryClass}),
             "key that is not a string"},
            {"array without NS.objects", archive({object(2, {}), arrayClass}),
             "without NS.objects"},
            {"dictionary without NS.keys",
             archive({object(2, {{text("NS.objects"), uids({})}}), dictionaryClass}),
             "without NS.keys"},
            {"date without NS.time", archive({object(2, {}), classDescription("NSDate")}),
             "NSDate without NS.time"},
            {"string object without NS.string",
             archive({object(2, {}), classDescription("NSMutableString", "NSString")}),
             "without NS.string"},
            {"URL whose base is a string",
             archive({object(3, {{text("NS.base"), P::uid(2)}, {text("NS.relative"), P::uid(2)}}),
                      stringObject, classDescription("NSURL")}),
             "base is not a URL"},
            {"plain array as an object", archive({P::array({})}), "does not use"},
            {"nested one level too deep", archive(chainOfArrays(maxDepth + 1)), "deeper than 256"},
            {"too deep through a shared object", sharedDeepChains(), "deeper than 256"},
            {"shared objects expanding", archive(doublingArrays(64)), "expand"},
    };
}

// Writes a 64-bit big-endian field of the trailer, counted from the end of the bytes.
QByteArray withTrailerField(QByteArray bytes, int fromEnd, quint64 value)
{
    qToBigEndian(value, bytes.data() + bytes.size() - fromEnd);
    return bytes;
}

constexpr int objectCountField = 24;
constexpr int topObjectField = 16;
constexpr int tableOffsetField = 8;

QByteArray validArchive()
{
    return KeyedArchiver::archivedData(tikora::test::sampleBackupTree(3));
}

QByteArray rawPlist(const std::function<int(RawBinaryPlist &)> &build)
{
    RawBinaryPlist plist;
    const int top = build(plist);
    return plist.bytes(top);
}

QByteArray nestedXml(int levels)
{
    return "<?xml version=\"1.0\"?><plist version=\"1.0\">" + QByteArray("<array>").repeated(levels)
            + QByteArray("</array>").repeated(levels) + "</plist>";
}

// A string whose count follows its marker as an 8-byte integer, with one byte of room before the
// offset table: read anyway, that count would come from the table, and the string's characters
// from past the end of the bytes. The top dictionary holds it under "$archiver"; offsets are 8
// bytes wide, so that the count the table gives (the string's own offset) is short enough to be
// read as a name.
QByteArray longCountAgainstTheTable()
{
    QByteArray bytes("bplist00");
    bytes.append(QByteArray(90, '\0')); // bytes no object uses
    const auto top = quint64(bytes.size());
    bytes.append("\xd1\x02\x00", 3); // {object 2: object 0}, references of one byte
    const auto key = quint64(bytes.size());
    bytes.append("\x59$archiver");
    const auto string = quint64(bytes.size());
    bytes.append("\x5f\x13", 2);
    const auto table = quint64(bytes.size());
    uchar field[8];
    for (const quint64 offset : {string, top, key}) {
        qToBigEndian(offset, field);
        bytes.append(reinterpret_cast<const char *>(field), 8);
    }
    bytes.append(QByteArray(6, '\0'));
    bytes.append(char(8)); // offsets
    bytes.append(char(1)); // references
    for (const quint64 value : {quint64(3), quint64(1), table}) {
        qToBigEndian(value, field);
        bytes.append(reinterpret_cast<const char *>(field), 8);
    }
    return bytes;
}

std::vector<std::tuple<const char *, QByteArray, const char *>> byteCases()
{
    const QByteArray valid = validArchive();
    QByteArray zeroReferenceSize = valid;
    zeroReferenceSize[zeroReferenceSize.size() - 25] = 0;
    QByteArray offsetPastTable = valid;
    const int tableOffset = qFromBigEndian<qint32>(valid.constData() + valid.size() - 4);
    offsetPastTable[tableOffset] = char(0x7f); // first offset entry's high byte
    // An XML archive whose string is an entity its document type declares: an external one (a
    // file of the machine) was read as an empty string, in silence. Under the usual external
    // document type, one it does not declare was read as nothing too.
    const auto withEntity = [](const QByteArray &declaration) {
        QByteArray xml = archive({arrayObject(2, {3, 0}), classDescription("NSArray"),
                                  P::string(text("a & b"))})
                                 .toXml();
        if (!declaration.isEmpty())
            xml.replace("PropertyList-1.0.dtd\">", "PropertyList-1.0.dtd\" [" + declaration + "]>");
        return xml.replace("a &amp; b", "a&name;b");
    };
    return {
            {"empty", QByteArray(), "empty"},
            {"plain text", "hello", "not a property list"},
            {"binary garbage", QByteArray("\0\1\2\3\xff\xfe", 6), "not a property list"},
            {"other binary plist version", "bplist01" + valid.mid(8), "unsupported version"},
            {"header only", "bplist00", "truncated"},
            {"truncated to half", valid.left(valid.size() / 2), ""},
            {"truncated by one byte", valid.chopped(1), ""},
            {"offset table past the end",
             withTrailerField(valid, tableOffsetField, quint64(valid.size())), "offset table"},
            {"huge object count", withTrailerField(valid, objectCountField, quint64(1) << 62),
             "claims more objects"},
            {"top object out of range", withTrailerField(valid, topObjectField, 1u << 30),
             "top object"},
            {"zero reference size", zeroReferenceSize, "sizes"},
            {"object offset past the table", offsetPastTable, "malformed at object"},
            {"reference out of range", rawPlist([](RawBinaryPlist &p) { return p.array({50}); }),
             "refers to object 50"},
            {"array holding itself", rawPlist([](RawBinaryPlist &p) {
                 p.array({0});
                 return 0;
             }),
             "cycle"},
            {"shared arrays expanding", rawPlist([](RawBinaryPlist &p) {
                 int inner = p.array({});
                 for (int i = 0; i < 40; ++i)
                     inner = p.array({inner, inner});
                 return inner;
             }),
             "expand"},
            {"shared string expanding", rawPlist([](RawBinaryPlist &p) {
                 const int text = p.string(QString(60000, u'a'));
                 return p.array(std::vector<int>(20000, text));
             }),
             "strings or data"},
            {"arrays nested too deep", rawPlist([](RawBinaryPlist &p) {
                 int inner = p.array({});
                 for (int i = 0; i < 300; ++i)
                     inner = p.array({inner});
                 return inner;
             }),
             "deeper than 256"},
            {"16-byte integer", rawPlist([](RawBinaryPlist &p) {
                 const int wide = p.add(QByteArray(1, char(0x14)) + QByteArray(16, char(0xff)));
                 return p.array({wide});
             }),
             "wider than 64 bits"},
            {"set object", rawPlist([](RawBinaryPlist &p) {
                 const int element = p.integer(1);
                 return p.add(QByteArray(1, char(0xc1)) + RawBinaryPlist::reference(element));
             }),
             "does not use"},
            {"array count beyond the data", rawPlist([](RawBinaryPlist &p) {
                 return p.add(RawBinaryPlist::marker(0xa, quint64(1) << 60) + "\0\0");
             }),
             "malformed"},
            {"string length beyond the data", rawPlist([](RawBinaryPlist &p) {
                 return p.array({p.add(RawBinaryPlist::marker(0x5, quint64(1) << 40) + "abc")});
             }),
             "malformed"},
            {"count given as a 16-byte integer", rawPlist([](RawBinaryPlist &p) {
                 // A string's count after its marker, as an integer object wider than any
                 // count: read as one, its bytes would run past the 8 a count has.
                 return p.array({p.add(QByteArray("\x5f\x14", 2) + QByteArray(15, '\0')
                                       + QByteArray("\x03"
                                                    "abc",
                                                    4))});
             }),
             "malformed"},
            {"long count wider than the room before the offset table", longCountAgainstTheTable(),
             "malformed at object 0"},
            {"8-byte integer with three bytes before the offset table",
             rawPlist([](RawBinaryPlist &p) {
                 const int top = p.array({1});
                 p.add(QByteArray("\x13"
                                  "abc"));
                 return top;
             }),
             "malformed at object 1"},
            {"dictionary key holding NUL", rawPlist([](RawBinaryPlist &p) {
                 const int key = p.add(RawBinaryPlist::marker(0x6, 2) + QByteArray("\0a\0\0", 4));
                 return p.dictionary({{key, p.boolean(true)}});
             }),
             "NUL"},
            {"XML not well-formed", "<?xml version=\"1.0\"?><plist><array></plist>", "XML error"},
            {"XML nested too deep", nestedXml(300), "deeper than 256"},
            {"XML integer beyond 64 bits",
             "<plist "
             "version=\"1.0\"><array><integer>18446744073709551615</integer></array></plist>",
             "signed 64-bit"},
            {"XML integer that is no number",
             "<plist version=\"1.0\"><array><integer>twelve</integer></array></plist>",
             "signed 64-bit"},
            {"XML that is no property list", "<html><body/></html>", "not a"},
            {"XML declaring an external entity",
             withEntity("<!ENTITY name SYSTEM \"file:///etc/hostname\">"), "declares entities"},
            {"XML declaring an entity", withEntity("<!ENTITY name \"a b\">"), "declares entities"},
            {"XML referring to an entity it does not declare", withEntity(""),
             "refers to the entity “name”"},
    };
}

void expectRefused(const QByteArray &bytes, const char *message)
{
    QString error;
    const auto read = KeyedUnarchiver::unarchive(bytes, &error);
    EXPECT_FALSE(read.has_value());
    EXPECT_TRUE(error.contains(QString::fromUtf8(message))) << qPrintable(error);
    EXPECT_FALSE(error.isEmpty());
}

} // namespace

TEST(KeyedUnarchiver, RefusesBrokenLayoutsInBinaryAndXml)
{
    for (const Case &c : layoutCases()) {
        SCOPED_TRACE(c.name);
        {
            SCOPED_TRACE("binary");
            expectRefused(c.plist.toBinary(), c.message);
        }
        {
            SCOPED_TRACE("XML");
            expectRefused(c.plist.toXml(), c.message);
        }
    }
}

TEST(KeyedUnarchiver, RefusesBrokenBytes)
{
    for (const auto &[name, bytes, message] : byteCases()) {
        SCOPED_TRACE(name);
        expectRefused(bytes, message);
    }
}

// The limits refuse only what lies beyond them: the same shapes just inside are read.
TEST(KeyedUnarchiver, ReadsShapesJustInsideTheLimits)
{
    QVariant deepest = QVariantList{};
    for (int i = 1; i < maxDepth; ++i)
        deepest = QVariantList{deepest};
    QVariant doubled = QVariantList{};
    for (int i = 1; i < 8; ++i)
        doubled = QVariantList{doubled, doubled};
    const struct
    {
        const char *name;
        P plist;
        QVariant expected;
    } cases[] = {
            {"deepest nesting", archive(chainOfArrays(maxDepth)), deepest},
            {"shared arrays within the budget", archive(doublingArrays(8)), doubled},
            {"nil root", archive({}, P::uid(0)), QVariant()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QByteArray &bytes : {c.plist.toBinary(), c.plist.toXml()}) {
            QString error;
            const auto read = KeyedUnarchiver::unarchive(bytes, &error);
            ASSERT_TRUE(read.has_value()) << qPrintable(error);
            EXPECT_TRUE(tikora::test::sameTree(c.expected, *read));
        }
    }
}

// Other writers encode objects in ways ours does not: keys as UTF-16, integers, UIDs and reals of
// several widths, counts of 15 and more after the marker. All read as the values they hold; a
// surrogate without its partner is dropped.
TEST(KeyedUnarchiver, ReadsEveryBinaryEncodingOfItsObjects)
{
    RawBinaryPlist p;
    const auto sized = [&p](int marker, quint64 value, int width) {
        QByteArray object(1, char(marker));
        for (int i = width - 1; i >= 0; --i)
            object.append(char((value >> (8 * i)) & 0xff));
        return p.add(object);
    };
    const auto utf16Key = [&p](const char *key) {
        const QByteArray ascii(key);
        QByteArray object = RawBinaryPlist::marker(0x6, quint64(ascii.size()));
        for (char c : ascii)
            object.append('\0').append(c);
        return p.add(object);
    };
    const char16_t brokenSurrogates[] = {u'a', 0xdc00, u'b', 0xd800};
    float single = 1.5f;
    quint32 singleBits = 0;
    std::memcpy(&singleBits, &single, sizeof singleBits);

    const int null = p.string(text("$null"));
    const std::vector<int> values{
            sized(0x10, 200, 1),
            sized(0x11, 60000, 2),
            sized(0x12, 4000000000u, 4),
            p.integer(-5),
            sized(0x22, singleBits, 4),
            p.real(2.25),
            p.boolean(true),
            p.string(QString::fromUtf16(brokenSurrogates, 4)),
            p.string(QString::fromUtf16(u"x\xd83d\xde00\u00e9", 4)),
            p.data(QByteArray("\0\1", 2)),
    };
    const int nameKey = utf16Key("$classname");
    const int classesKey = utf16Key("$classes");
    const int arrayName = p.string(text("NSArray"));
    const int description = p.dictionary(
            {{nameKey, arrayName}, {classesKey, p.array({arrayName, p.string(text("NSObject"))})}});
    // `$objects` holds $null, the values, the class and the root array, which refers to each
    // value twice: through 1-byte UIDs, then 2-byte ones (a count of 15 and more).
    std::vector<int> elements;
    for (int width = 1; width <= 2; ++width)
        for (std::size_t i = 0; i < values.size(); ++i)
            elements.push_back(sized(0x80 | (width - 1), quint64(1 + i), width));
    const int root
            = p.dictionary({{utf16Key("NS.objects"), p.array(elements)},
                            {utf16Key("$class"), sized(0x80, quint64(1 + values.size()), 1)}});
    std::vector<int> objects{null};
    objects.insert(objects.end(), values.begin(), values.end());
    objects.push_back(description);
    objects.push_back(root);
    const int top = p.dictionary({
            {utf16Key("$archiver"), p.string(text("NSKeyedArchiver"))},
            {utf16Key("$version"), sized(0x12, 100000, 4)},
            {utf16Key("$top"), p.dictionary({{utf16Key("root"), p.uid(objects.size() - 1)}})},
            {utf16Key("$objects"), p.array(objects)},
    });

    QString error;
    const auto read = KeyedUnarchiver::unarchive(p.bytes(top), &error);
    ASSERT_TRUE(read.has_value()) << qPrintable(error);
    const QVariantList once{qlonglong(200),
                            qlonglong(60000),
                            qlonglong(4000000000),
                            qlonglong(-5),
                            1.5,
                            2.25,
                            true,
                            QStringLiteral("ab"),
                            QString::fromUtf16(u"x\xd83d\xde00\u00e9", 4),
                            QByteArray("\0\1", 2)};
    EXPECT_TRUE(tikora::test::sameTree(once + once, *read));
}

namespace {

// A valid archive with random damage: flipped bits, a changed byte of the trailer or the offset
// table (where one byte moves everything), cut short, or a run of random bytes.
QByteArray damaged(QByteArray bytes, std::mt19937 &random)
{
    const auto at = [&random, &bytes] { return qsizetype(random() % quint32(bytes.size())); };
    switch (random() % 4) {
    case 0:
        for (int n = 1 + int(random() % 4); n > 0; --n) {
            const qsizetype i = at();
            bytes[i] = char(bytes[i] ^ char(1 << (random() % 8)));
        }
        break;
    case 1:
        bytes[bytes.size() - 1
              - qsizetype(random() % quint32(std::min<qsizetype>(64, bytes.size())))]
                = char(random());
        break;
    case 2:
        bytes.truncate(at());
        break;
    default:
        for (qsizetype i = at(), n = 1 + random() % 8; n > 0 && i < bytes.size(); ++i, --n)
            bytes[i] = char(random());
        break;
    }
    return bytes;
}

} // namespace

// Random damage to a valid archive must end in a value or a message; crashes, sanitizer reports
// and hangs are the failures this loop looks for.
TEST(KeyedUnarchiver, SurvivesRandomDamage)
{
    const QByteArray binary = validArchive();
    const QByteArray xml = archive({arrayObject(2, {3, 4, 0}), classDescription("NSArray"),
                                    P::string(text("a & b")), P::real(2.5)})
                                   .toXml();
    std::mt19937 random(20240305);
    int silentFailures = 0;
    for (const auto &[source, rounds] : {std::pair{binary, 6000}, std::pair{xml, 1500}}) {
        for (int round = 0; round < rounds; ++round) {
            QString error;
            const auto read = KeyedUnarchiver::unarchive(damaged(source, random), &error);
            if (!read && error.isEmpty())
                ++silentFailures;
        }
    }
    EXPECT_EQ(silentFailures, 0);
}

namespace {

// Hands over each piece the check asks for in a buffer of the piece's exact size, freeing the one
// before: the sanitizers see a read past a piece, and a piece still used once the next was asked
// for, as a file's pieces may then be gone.
class ExactPieces final : public platform::BinaryPlistView::Source
{
public:
    explicit ExactPieces(const QByteArray &bytes) : m_bytes(bytes) { }
    quint64 size() const override { return quint64(m_bytes.size()); }
    const uchar *bytes(quint64 offset, quint64 length) override
    {
        m_piece.reset();
        if (offset > size() || length > size() - offset)
            return nullptr;
        m_piece.reset(new uchar[std::size_t(length)]);
        std::memcpy(m_piece.get(), m_bytes.constData() + offset, std::size_t(length));
        return m_piece.get();
    }

private:
    QByteArray m_bytes;
    std::unique_ptr<uchar[]> m_piece;
};

std::optional<platform::KeyedArchiveRoot> rootOf(const QByteArray &bytes)
{
    ExactPieces pieces(bytes);
    return platform::keyedArchiveRoot(pieces);
}

} // namespace

// The backup check reads only the objects on the way to the root's class, each checked before
// it is read, from bytes nothing has checked: hostile and damaged bytes give an answer, never a
// crash. Where the whole read finds a list, the check finds the list's class at the root.
TEST(KeyedArchiveRoot, ReadsHostileAndDamagedBytesSafelyAndAgreesWithTheWholeRead)
{
    for (const auto &[name, bytes, message] : byteCases()) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(rootOf(bytes).has_value());
    }
    for (const Case &c : layoutCases()) {
        SCOPED_TRACE(c.name);
        rootOf(c.plist.toBinary());
    }
    // A list of records, as a backup holds.
    const QByteArray valid = KeyedArchiver::archivedData(
            QVariantList{tikora::test::sampleBackupTree(2), tikora::test::sampleBackupTree(1)});
    const std::optional<platform::KeyedArchiveRoot> validRoot = rootOf(valid);
    ASSERT_TRUE(validRoot.has_value());
    EXPECT_EQ(validRoot->className, QStringLiteral("NSMutableArray"));
    EXPECT_EQ(validRoot->firstElementClassName, QStringLiteral("NSMutableDictionary"));

    std::mt19937 random(20261216);
    int listsRead = 0;
    for (int round = 0; round < 6000; ++round) {
        const QByteArray bytes = damaged(valid, random);
        const std::optional<platform::KeyedArchiveRoot> root = rootOf(bytes);
        QString error;
        const auto read = KeyedUnarchiver::unarchive(bytes, &error);
        if (read && read->metaType().id() == QMetaType::QVariantList) {
            ++listsRead;
            ASSERT_TRUE(root.has_value()) << round;
            EXPECT_TRUE(root->className == QStringLiteral("NSArray")
                        || root->className == QStringLiteral("NSMutableArray"))
                    << qPrintable(root->className);
        }
    }
    EXPECT_GT(listsRead, 0); // some damage leaves a readable list: the agreement was put to work
}

// The check follows only dictionaries of a few entries and reads only short strings, whatever a
// file claims: a root object of 65 entries, or a class name of 257 characters, gives no root,
// where 64 and 256 still do.
TEST(KeyedArchiveRoot, FollowsOnlySmallDictionariesAndShortNames)
{
    const auto rootWith = [](int entries, int nameLength) {
        P::Dictionary fields{{text("NS.objects"), uids({})}};
        for (int i = 2; i < entries; ++i) // $class is the last
            fields.emplace_back(QStringLiteral("k%1").arg(i), P::integer(i));
        const QByteArray name = "NSArray" + QByteArray(nameLength - 7, 'x');
        return archive({object(2, fields), classDescription(name.constData())}).toBinary();
    };
    const struct
    {
        const char *name;
        QByteArray bytes;
        qsizetype classNameLength; // 0: no root
    } cases[] = {
            {"root of 64 entries", rootWith(64, 7), 7},
            {"root of 65 entries", rootWith(65, 7), 0},
            {"class name of 256 characters", rootWith(2, 256), 256},
            {"class name of 257 characters", rootWith(2, 257), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<platform::KeyedArchiveRoot> root = rootOf(c.bytes);
        ASSERT_EQ(root.has_value(), c.classNameLength != 0);
        if (root) {
            EXPECT_EQ(root->className.size(), c.classNameLength);
            EXPECT_TRUE(root->className.startsWith(QStringLiteral("NSArray")));
        }
    }
}

// From a file, the check reads its pieces with ordinary reads rather than through a mapping: a
// file cut short after it was opened (a backup rewritten in place meanwhile) reads as no archive,
// where touching a mapping past the file's new end ends the program with a bus error.
TEST(KeyedArchiveRoot, ReadsAFileCutShortAfterItWasOpenedAsNoArchive)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("backup.tikbak"));
    const QByteArray valid
            = KeyedArchiver::archivedData(QVariantList{tikora::test::sampleBackupTree(200)});
    ASSERT_GT(valid.size(), 3 * 4096); // pieces in several pages
    const auto rewrite = [&] {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(valid);
    };
    {
        rewrite();
        const platform::RegularFile file(path);
        ASSERT_TRUE(file.isOpen());
        const std::optional<platform::KeyedArchiveRoot> root = platform::keyedArchiveRoot(file);
        ASSERT_TRUE(root.has_value());
        EXPECT_EQ(root->className, QStringLiteral("NSMutableArray"));
    }
    for (const qint64 kept : {valid.size() - 1, valid.size() - 4096, qint64(4096), qint64(0)}) {
        SCOPED_TRACE(kept);
        rewrite();
        const platform::RegularFile file(path);
        ASSERT_TRUE(file.isOpen());
        ASSERT_TRUE(QFile::resize(path, kept));
        EXPECT_FALSE(platform::keyedArchiveRoot(file).has_value());
    }
}

// Where a binary property list's objects end against its offset table, from a file. The writer's
// lists are dense whatever kind of object comes last (each marker declares its own length:
// fixed-size values, counts in the marker and counts of 15 or more held in an integer object), and
// so is a keyed archive of records, and a list of more objects than one piece of the table holds
// (the table is read a piece at a time); the same lists with zeros before the table, or an offset
// into the header or the table, are told apart.
TEST(KeyedArchiveRoot, TellsWhereTheLastObjectEndsAgainstTheOffsetTable)
{
    using Result = platform::ObjectsEnd::Result;
    using Writer = platform::BinaryPlistWriter;
    struct Case
    {
        const char *what;
        std::function<Writer::Ref(Writer &)> last;
    };
    const QString longText = QString(300, u'x');
    const Case cases[] = {
            {"a boolean", [](Writer &w) { return w.addBoolean(true); }},
            {"a one-byte integer", [](Writer &w) { return w.addInteger(7); }},
            {"a two-byte integer", [](Writer &w) { return w.addInteger(1000); }},
            {"a four-byte integer", [](Writer &w) { return w.addInteger(100000); }},
            {"an eight-byte integer", [](Writer &w) { return w.addInteger(-1); }},
            {"a real", [](Writer &w) { return w.addReal(0.5); }},
            {"a date", [](Writer &w) { return w.addDate(123456.75); }},
            {"a short ASCII string", [](Writer &w) { return w.addString(QStringLiteral("abc")); }},
            {"a long ASCII string", [&](Writer &w) { return w.addString(longText); }},
            {"a UTF-16 string",
             [](Writer &w) { return w.addString(QStringLiteral("\u00e9t\u00e9 \u65e5\u672c")); }},
            {"data of 70,000 bytes",
             [](Writer &w) { return w.addData(QByteArray(70000, '\x5a')); }},
            {"a UID", [](Writer &w) { return w.addUid(300); }},
            {"an array of 20",
             [](Writer &w) {
                 std::vector<Writer::Ref> items;
                 for (int i = 0; i < 20; ++i)
                     items.push_back(w.addInteger(i));
                 return w.addArray(items);
             }},
            {"a dictionary of 2",
             [](Writer &w) {
                 const Writer::Ref keys[]
                         = {w.addString(QStringLiteral("a")), w.addString(QStringLiteral("b"))};
                 const Writer::Ref values[] = {w.addInteger(1), w.addBoolean(false)};
                 return w.addDictionary(keys, values);
             }},
            // With "before" and the array, 2^20 + 5 objects: 3-byte offsets, three pieces of
            // 349,525 and a few more.
            {"an array of 2^20 + 3 integers",
             [](Writer &w) {
                 std::vector<Writer::Ref> items;
                 for (int i = 0; i < (1 << 20) + 3; ++i)
                     items.push_back(w.addInteger(i));
                 return w.addArray(items);
             }},
    };
    QTemporaryDir folder;
    const auto objectsEnd = [&](const QByteArray &bytes) {
        const QString path = folder.filePath(QStringLiteral("list.plist"));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        const platform::RegularFile file(path);
        return platform::binaryPlistObjectsEnd(file);
    };
    const auto tableOffsetOf = [](const QByteArray &bytes) {
        return qFromBigEndian<quint64>(bytes.constData() + bytes.size() - 8);
    };
    std::vector<std::pair<std::string, QByteArray>> lists;
    for (const Case &c : cases) {
        Writer writer;
        writer.addString(QStringLiteral("before"));
        lists.emplace_back(c.what, writer.finish(c.last(writer)));
    }
    lists.emplace_back(
            "a keyed archive of records",
            KeyedArchiver::archivedData(QVariantList{tikora::test::sampleBackupTree(50)}));
    for (const auto &[what, bytes] : lists) {
        SCOPED_TRACE(what);
        ASSERT_FALSE(bytes.isEmpty());
        EXPECT_EQ(objectsEnd(bytes).result, Result::dense);

        // Zeros spliced in before the table, the trailer following it.
        const quint64 table = tableOffsetOf(bytes);
        QByteArray gapped = bytes.left(qsizetype(table)) + QByteArray(5000, '\0')
                + bytes.mid(qsizetype(table));
        qToBigEndian(table + 5000, gapped.data() + gapped.size() - 8);
        const platform::ObjectsEnd gap = objectsEnd(gapped);
        EXPECT_EQ(gap.result, Result::gap);
        EXPECT_EQ(gap.gap, 5000u);
    }

    // An offset into the header (its last byte too), and one at the table, named by the object's
    // number: in a small list, and where the table's pieces meet in a list of more objects than
    // one piece holds (each piece, 1 MiB, holds whole entries).
    const QByteArray &records = lists.back().second;
    const QByteArray &manyObjects = std::find_if(lists.begin(), lists.end(), [](const auto &list) {
                                        return list.first == "an array of 2^20 + 3 integers";
                                    })->second;
    const quint64 perPiece = (quint64(1) << 20) / uchar(manyObjects[manyObjects.size() - 26]);
    const struct
    {
        const char *where;
        const QByteArray &bytes;
        quint64 object;
    } entries[] = {
            {"a small list", records, 2},
            {"the first piece's last entry", manyObjects, perPiece - 1},
            {"the second piece's first entry", manyObjects, perPiece},
    };
    for (const auto &e : entries) {
        const int offsetSize = uchar(e.bytes[e.bytes.size() - 26]);
        const quint64 table = tableOffsetOf(e.bytes);
        for (const quint64 offset : {quint64(3), quint64(7), table}) {
            SCOPED_TRACE(testing::Message() << e.where << ", offset " << offset);
            QByteArray broken = e.bytes;
            uchar *entry = reinterpret_cast<uchar *>(broken.data()) + table
                    + e.object * quint64(offsetSize);
            for (int i = offsetSize - 1, shift = 0; i >= 0; --i, shift += 8)
                entry[i] = uchar(offset >> shift);
            const platform::ObjectsEnd outside = objectsEnd(broken);
            EXPECT_EQ(outside.result, Result::offsetOutside);
            EXPECT_EQ(outside.object, e.object);
        }
    }
}

// A trailer may claim as many objects as its offset table has room for: one byte each. Checking
// them takes memory per object before any object is read, so a claim beyond the limit is refused
// first. The file is sparse: its zeros take no memory until read.
TEST(KeyedUnarchiver, RefusesMoreObjectsThanItReadsBeforeTakingMemoryForThem)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("claims.plist")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const quint64 objects = platform::keyedarchive::maxObjects + 1;
    const qint64 size = qint64(9 + objects + 32);
    ASSERT_TRUE(file.resize(size));
    file.write("bplist00");
    uchar trailer[32] = {};
    trailer[6] = 1; // offsets
    trailer[7] = 4; // references
    qToBigEndian(objects, trailer + 8);
    qToBigEndian(quint64(0), trailer + 16);
    qToBigEndian(quint64(9), trailer + 24);
    ASSERT_TRUE(file.seek(size - 32));
    file.write(reinterpret_cast<const char *>(trailer), 32);
    file.flush();
    uchar *mapped = file.map(0, size);
    ASSERT_NE(mapped, nullptr);
    QString error;
    EXPECT_FALSE(KeyedUnarchiver::unarchive(
            QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), size), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("more than"))) << qPrintable(error);
}

namespace {

// Puts the records that unarchiveEach hands over, split ones included, back into one tree.
class Reassembly final : public KeyedUnarchiver::RecordSink
{
public:
    QVariantList roots;

    bool record(QVariant &&value, std::size_t index, std::size_t count) override
    {
        return add(std::move(value), index, count);
    }
    bool open(QVariantMap &&dictionary, std::size_t index, std::size_t count) override
    {
        m_open.push_back({std::move(dictionary), {}, index, count});
        return true;
    }
    bool close() override
    {
        Open done = std::move(m_open.back());
        m_open.pop_back();
        done.dictionary.insert(QStringLiteral("children"), done.children);
        return add(done.dictionary, done.index, done.count);
    }

private:
    struct Open
    {
        QVariantMap dictionary;
        QVariantList children;
        std::size_t index;
        std::size_t count;
    };
    bool add(QVariant value, std::size_t index, std::size_t count)
    {
        QVariantList &list = m_open.empty() ? roots : m_open.back().children;
        // Handed over in order, each with its array's length.
        EXPECT_EQ(index, std::size_t(list.size()));
        EXPECT_LT(index, count);
        list.append(std::move(value));
        return true;
    }
    std::vector<Open> m_open;
};

// Folders holding folders and tasks under "children", as backups have them; the last nests
// `depth` folders in one another.
QByteArray folderArchive(int depth)
{
    const auto task = [](int sessions) {
        QVariantList list;
        for (int i = 0; i < sessions; ++i)
            list << QVariantMap{{QStringLiteral("begin"), tikora::test::dateValue(1.7e9 + i)},
                                {QStringLiteral("notes"), QStringLiteral("n%1").arg(i)}};
        return QVariantMap{{QStringLiteral("type"), QStringLiteral("task")},
                           {QStringLiteral("sessions"), list}};
    };
    QVariantMap nested{{QStringLiteral("type"), QStringLiteral("folder")}};
    for (int i = 0; i < depth; ++i) {
        nested = QVariantMap{{QStringLiteral("type"), QStringLiteral("folder")},
                             {QStringLiteral("children"), QVariantList{nested, task(1)}}};
    }
    const QVariantMap inner{{QStringLiteral("children"), QVariantList{task(3), 7, QVariant()}}};
    return KeyedArchiver::archivedData(QVariantList{
            QVariantMap{{QStringLiteral("name"), QStringLiteral("A")},
                        {QStringLiteral("children"), QVariantList{task(2), inner, QVariantList{}}}},
            task(4),
            QVariantMap{{QStringLiteral("children"), QStringLiteral("not a list")}},
            QVariantMap{{QStringLiteral("children"), QVariantList{}}},
            nested,
    });
}

} // namespace

// Record by record, split at "children", the reader takes what the whole read takes, refuses
// what it refuses (hostile, damaged, nested too deep), and its records make the same tree.
TEST(KeyedUnarchiver, ReadingRecordByRecordAgreesWithTheWholeRead)
{
    std::vector<std::pair<std::string, QByteArray>> inputs{
            {"folders", folderArchive(3)},
            {"folders nested too deep", folderArchive(140)},
            {"root that is no array", validArchive()},
            {"root array holding itself",
             archive({arrayObject(2, {1}), classDescription("NSArray")}).toBinary()},
            {"children holding the root",
             archive({arrayObject(2, {3}), classDescription("NSArray"),
                      dictionaryObject(4, {5}, {6}), classDescription("NSDictionary"),
                      P::string(text("children")), arrayObject(2, {1})})
                     .toBinary()},
            {"children twice, the last not a list",
             archive({arrayObject(2, {3}), classDescription("NSArray"),
                      dictionaryObject(4, {5, 5}, {6, 7}), classDescription("NSDictionary"),
                      P::string(text("children")), arrayObject(2, {}), P::string(text("x"))})
                     .toBinary()},
            {"XML folders", archive({arrayObject(2, {3}), classDescription("NSArray"),
                                     dictionaryObject(4, {5}, {6}),
                                     classDescription("NSDictionary"),
                                     P::string(text("children")), arrayObject(2, {7}),
                                     P::string(text("leaf"))})
                                    .toXml()},
    };
    for (const auto &[name, bytes, message] : byteCases())
        inputs.emplace_back(name, bytes);
    const QByteArray folders = folderArchive(3);
    std::mt19937 random(20241215);
    for (int round = 0; round < 1500; ++round) {
        QByteArray damaged = folders;
        for (int n = 1 + int(random() % 3); n > 0; --n)
            damaged[qsizetype(random() % quint32(damaged.size()))] = char(random());
        inputs.emplace_back("damaged, round " + std::to_string(round), damaged);
    }

    int split = 0;
    for (const auto &[name, bytes] : inputs) {
        SCOPED_TRACE(name);
        QString wholeError;
        const std::optional<QVariant> whole = KeyedUnarchiver::unarchive(bytes, &wholeError);
        Reassembly records;
        QString eachError;
        const auto result = KeyedUnarchiver::unarchiveEach(
                bytes, records, QLatin1StringView("children"), &eachError);
        if (!whole) {
            EXPECT_EQ(result, KeyedUnarchiver::EachResult::refused) << qPrintable(wholeError);
            EXPECT_FALSE(eachError.isEmpty());
        } else if (whole->typeId() != QMetaType::QVariantList) {
            EXPECT_EQ(result, KeyedUnarchiver::EachResult::notArray);
            EXPECT_TRUE(records.roots.isEmpty());
        } else {
            ASSERT_EQ(result, KeyedUnarchiver::EachResult::done) << qPrintable(eachError);
            EXPECT_TRUE(tikora::test::sameTree(*whole, records.roots));
            split += name.rfind("damaged", 0) != 0;
        }
    }
    EXPECT_EQ(split, 3); // the folders, the XML folders, and the key twice
}

namespace {

// Counts the records handed over; sets `cancel` once `cancelAt` of them have come.
class CancellingSink final : public KeyedUnarchiver::RecordSink
{
public:
    CancellingSink(std::atomic<bool> &cancel, std::size_t cancelAt)
        : m_cancel(cancel), m_cancelAt(cancelAt)
    { }
    std::size_t taken = 0;

    bool record(QVariant &&, std::size_t, std::size_t) override { return take(); }
    bool open(QVariantMap &&, std::size_t, std::size_t) override { return true; }
    bool close() override { return take(); }

private:
    bool take()
    {
        if (++taken >= m_cancelAt)
            m_cancel = true;
        return true;
    }
    std::atomic<bool> &m_cancel;
    std::size_t m_cancelAt;
};

} // namespace

// A cancel stops the check of the bytes and the reading of the records soon, whatever is left:
// set before, nothing is taken; set after the tenth record of 20,000, few more come. Either way
// the archive is refused as cancelled.
TEST(KeyedUnarchiver, ACancelStopsTheCheckAndTheRecordsSoon)
{
    QVariantList records;
    for (int i = 0; i < 20000; ++i)
        records << QVariantMap{{QStringLiteral("name"), QStringLiteral("r%1").arg(i)},
                               {QStringLiteral("index"), i}};
    const QByteArray bytes = KeyedArchiver::archivedData(records);
    for (const std::size_t cancelAt : {std::size_t(0), std::size_t(10)}) {
        SCOPED_TRACE(cancelAt);
        std::atomic<bool> cancel = cancelAt == 0;
        CancellingSink sink(cancel, cancelAt);
        QString error;
        EXPECT_EQ(KeyedUnarchiver::unarchiveEach(bytes, sink, QLatin1StringView("children"), &error,
                                                 &cancel),
                  KeyedUnarchiver::EachResult::refused);
        EXPECT_TRUE(error.contains(QStringLiteral("cancelled"))) << qPrintable(error);
        EXPECT_LE(sink.taken, cancelAt + 4096);
    }
}

// The check and the reading of an XML archive stop at a cancel before the next piece of the
// file, as those of a binary one do: set before, nothing of it is read; set once a piece is read,
// in the guard's pass or in the reader's after it, no other piece is. Either way nothing is taken
// and the archive is refused as cancelled. Without it the guard and the reader would each go
// through all 64 pieces. Each pass takes the file a block at a time: a cancel in the first piece
// is heard before the pass has looked at the file's end, here bytes that are no UTF-8 (a pass
// handed the file whole converts all of it before its first token, and refuses it there, after a
// second or more).
TEST(KeyedUnarchiver, ACancelStopsTheCheckAndTheReadingOfALargeXmlArchiveWithinAPiece)
{
    const QByteArray bytes = tikora::test::largeXmlArchive(qint64(64) << 20);
    ASSERT_GE(bytes.size(), qsizetype(63) << 20);
    QByteArray brokenEnd = bytes;
    brokenEnd.insert(brokenEnd.lastIndexOf("</string>"), "\xff\xfe");
    // The reader's pass comes after the guard's whole pass, shown on a smaller file of two pieces
    // a pass (a reader that went on after the cancel would read the second): the guard's pieces,
    // then the reader's first.
    const QByteArray smaller = tikora::test::largeXmlArchive(qint64(3) << 20);
    int guardPieces = 0;
    {
        const ScopedHook counting(platform::XmlPlistReader::onPiece(), [&] { ++guardPieces; });
        ASSERT_FALSE(platform::PlistGuard::problemInXml(smaller));
    }
    ASSERT_EQ(guardPieces, 2);
    const struct
    {
        const char *when;
        const QByteArray &bytes;
        int cancelAt; // the piece after which it is set, and the pieces read in all
    } cases[] = {
            {"before the read", bytes, 0},
            {"after the guard's first piece", bytes, 1},
            {"after the guard's first piece, the file's end no UTF-8", brokenEnd, 1},
            {"after the reader's first piece", smaller, guardPieces + 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.when);
        std::atomic<bool> cancel = c.cancelAt == 0;
        int pieces = 0;
        CancellingSink sink(cancel, 0);
        QString error;
        {
            const ScopedHook cancelling(platform::XmlPlistReader::onPiece(), [&] {
                if (++pieces >= c.cancelAt)
                    cancel = true;
            });
            EXPECT_EQ(KeyedUnarchiver::unarchiveEach(c.bytes, sink, QLatin1StringView("children"),
                                                     &error, &cancel),
                      KeyedUnarchiver::EachResult::refused);
        }
        EXPECT_TRUE(error.contains(QStringLiteral("cancelled"))) << qPrintable(error);
        EXPECT_EQ(sink.taken, 0u);
        EXPECT_EQ(pieces, c.cancelAt);
    }
}

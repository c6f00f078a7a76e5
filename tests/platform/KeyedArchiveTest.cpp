/*
 * Checks keyed archives by writing value trees with KeyedArchiver, reading them back with
 * KeyedUnarchiver and comparing both with sameTree. Refused input has to give empty bytes and a
 * telling error text. The stream tests take the whole-tree archive as their reference and demand
 * identical bytes. The BinaryPlistWriter tests work one layer lower: they add objects, hand the
 * root's Ref to finish, then inspect the trailer or read through BinaryPlistView, in most cases
 * after PlistGuard has found no problem.
 */
#include "VariantTree.h"

#include "platform/Date.h"
#include "platform/BigEndian.h"
#include "platform/BinaryPlistView.h"
#include "platform/BinaryPlistWriter.h"
#include "platform/KeyedArchiveFormat.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/PlistGuard.h"
#include "platform/PropertyListFile.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QPoint>
#include <QStringList>
#include <QTimeZone>
#include <QUrl>

#include <functional>
#include <limits>
#include <set>
#include <optional>

using platform::Date;
using platform::KeyedArchiver;
using platform::KeyedUnarchiver;
using tikora::test::dateValue;
using tikora::test::sameTree;

namespace {

QVariant url(const char *text)
{
    return QUrl(QString::fromUtf8(text));
}

// Builds lists inside one another, levels deep and with the innermost empty: nested(1) is [] and
// nested(3) is [[[]]]. The loop starts at 1 because the initial empty list already counts as a
// level.
QVariant nested(int levels)
{
    QVariant value = QVariantList{};
    for (int i = 1; i < levels; ++i)
        value = QVariantList{value};
    return value;
}

// One case of the round trip. Without an expected value the input itself must come back, type
// included.
struct RoundTrip
{
    const char *name;
    QVariant input;
    std::optional<QVariant> expected = std::nullopt; // when reading gives another type
};

} // namespace

TEST(KeyedArchive, RoundTripsEveryKindOfValue)
{
    constexpr qint64 int64Min = std::numeric_limits<qint64>::min();
    constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
    // Numbers that are equal in value but differ in kind. The writer stores equal scalars once, so
    // this list shows that 1, 1.0 and true are not merged into one object on the way.
    const QVariantList numbers{qlonglong(1), 1.0, true, qlonglong(0), 0.0, false};
    // Mixes nil members, empty containers, a repeated string and bytes holding NUL in a single
    // tree; it also serves below as a repeated element of a list.
    const QVariantMap session{
            {QStringLiteral("begin"), dateValue(1709681415.25)},
            {QStringLiteral("note"), QStringLiteral("Grüße 🎉")},
            {QStringLiteral("tags"),
             QVariantList{QStringLiteral("a"), QVariant(), QStringLiteral("a")}},
            {QStringLiteral("children"),
             QVariantList{QVariantMap{{QStringLiteral("x"), QVariantMap{}}}, QVariantList{}}},
            {QStringLiteral("uri"), url("x-coredata://6A2B/Session/p12")},
            {QStringLiteral("blob"), QByteArray("\0\1\xff", 3)},
            {QStringLiteral("nothing"), QVariant()},
    };
    // The cases with a third entry are those where reading gives another value than was written:
    // integer types widen to qlonglong, a float becomes a double, a QDateTime a Date, a string
    // list a plain list, a hash a map, and an unpaired surrogate U+FFFD. The string "$null" must
    // return as a string, although object 0 of the table holds the same text and stands for nil.
    const std::vector<RoundTrip> cases{
            {"nil root", QVariant()},
            {"true", true},
            {"false", false},
            {"zero", qlonglong(0)},
            {"one byte", qlonglong(255)},
            {"two bytes", qlonglong(256)},
            {"above 32 bits", qlonglong(1) << 40},
            {"minus one", qlonglong(-1)},
            {"int64 min", qlonglong(int64Min)},
            {"int64 max", qlonglong(int64Max)},
            {"int reads as qlonglong", 42, qlonglong(42)},
            {"uint reads as qlonglong", 4000000000u, qlonglong(4000000000)},
            {"float reads as double", 1.5f, 1.5},
            {"real", 1.5},
            {"integral real stays real", 3.0},
            {"negative zero", -0.0},
            {"huge real", 1e300},
            {"infinity", std::numeric_limits<double>::infinity()},
            {"numbers keep their kinds", numbers},
            {"empty string", QString()},
            {"string", QStringLiteral("plain")},
            {"non-ASCII string", QStringLiteral("Grüße 🎉 — ü")},
            {"string that looks like $null", QStringLiteral("$null")},
            {"string holding NUL", QString(QStringLiteral("a") + QChar(u'\0') + u'b')},
            {"non-ASCII string holding NUL", QString(QStringLiteral("ü") + QChar(u'\0') + u'b')},
            {"record key holding NUL", QVariantMap{{QString(QChar(u'\0')), true}}},
            {"markup characters", QStringLiteral("<a> & </b>")},
            {"unpaired surrogate becomes U+FFFD", QString(u'a' + QChar(0xd800) + u'b'),
             QString(u'a' + QChar(QChar::ReplacementCharacter) + u'b')},
            {"empty data", QByteArray()},
            {"long data", QByteArray(100, '\x7f')},
            {"data", QByteArray("\0\1\2\xfe\xff", 5)},
            {"date", dateValue(1709681415.25)},
            {"reference date", dateValue(978307200.0)},
            {"date before 1970", dateValue(-1e9 + 0.25)},
            {"distant future", QVariant::fromValue(Date::distantFuture())},
            {"QDateTime reads as Date",
             QDateTime(QDate(2024, 3, 5), QTime(23, 30, 15, 250), QTimeZone::utc()),
             dateValue(1709681415.25)},
            {"object-identifier URL",
             url("x-coredata://6A2B5C3D-0000-4000-8000-123456789ABC/Session/p12")},
            {"URL with escapes", url("https://example.com/a%20b?q=%C3%A9&x=1#frag")},
            {"file URL", QUrl::fromLocalFile(QStringLiteral("/tmp/with space/ä.tikbak"))},
            {"empty URL", QUrl()},
            {"empty list", QVariantList{}},
            {"empty map", QVariantMap{}},
            {"string list reads as list", QStringList{QStringLiteral("a"), QStringLiteral("b")},
             QVariantList{QStringLiteral("a"), QStringLiteral("b")}},
            {"hash reads as map", QVariantHash{{QStringLiteral("k"), true}},
             QVariantMap{{QStringLiteral("k"), true}}},
            {"nested tree", session},
            {"list of trees", QVariantList{session, session, QVariant(), session}},
            {"deepest nesting allowed", nested(platform::keyedarchive::maxDepth)},
    };
    for (const RoundTrip &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const QByteArray archive = KeyedArchiver::archivedData(c.input, &error);
        // Holds for the nil root too: nil is a value with an archive of its own, so empty bytes
        // are left to mean failure.
        ASSERT_FALSE(archive.isEmpty()) << qPrintable(error);
        const auto read = KeyedUnarchiver::unarchive(archive, &error);
        // The optional tells a failed read from a nil root, which arrives as an engaged optional
        // holding an invalid QVariant.
        ASSERT_TRUE(read.has_value()) << qPrintable(error);
        EXPECT_TRUE(sameTree(c.expected.value_or(c.input), *read));
    }
}

TEST(KeyedArchive, RoundTripsABackupSizedTree)
{
    const QVariant tree = tikora::test::sampleBackupTree(500);
    QString error;
    const QByteArray archive = KeyedArchiver::archivedData(tree, &error);
    ASSERT_FALSE(archive.isEmpty()) << qPrintable(error);
    const auto read = KeyedUnarchiver::unarchive(archive, &error);
    ASSERT_TRUE(read.has_value()) << qPrintable(error);
    EXPECT_TRUE(sameTree(tree, *read));
}

TEST(KeyedArchiver, RefusesValuesWithoutAnArchiveForm)
{
    // The message is a fragment that the error text must contain, so rewording an error can break
    // a case. The unsigned case is refused because integers are read back as signed 64-bit values,
    // which end at 9223372036854775807. The last case is one level deeper than the deepest tree
    // the round trip accepts, and its text fixes the limit at 256.
    const struct
    {
        const char *name;
        QVariant value;
        const char *message;
    } cases[] = {
            {"unsupported type", QPoint(1, 2), "QPoint"},
            {"unsupported type inside a map",
             QVariantMap{{QStringLiteral("k"), QVariantList{QPoint(1, 2)}}}, "QPoint"},
            {"unsigned above int64 max", std::numeric_limits<quint64>::max(), "too large"},
            {"invalid date", QDateTime(), "invalid date"},
            {"date that is not finite",
             QVariantList{QVariant::fromValue(Date(std::numeric_limits<double>::quiet_NaN()))},
             "not finite"},
            {"too deep", nested(platform::keyedarchive::maxDepth + 1), "deeper than 256"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_TRUE(KeyedArchiver::archivedData(c.value, &error).isEmpty());
        EXPECT_TRUE(error.contains(QLatin1StringView(c.message))) << qPrintable(error);
    }
}

// Equal scalars are stored once: an equal one gives back the first one's object, and the next
// new object takes the very next place, so the table has no hole and counts every object once.
TEST(BinaryPlistWriter, StoresEqualScalarsOnce)
{
    platform::BinaryPlistWriter writer;
    using Ref = platform::BinaryPlistWriter::Ref;
    const Ref text = writer.addString(QStringView(u"same"));
    const Ref number = writer.addInteger(42);
    const Ref real = writer.addReal(1.5);
    const Ref bytes = writer.addData(QByteArrayView("same"));
    // The first call passed UTF-16 and this one passes Latin-1, so the match has to be made on the
    // text and not on its encoding.
    EXPECT_EQ(writer.addString(QLatin1StringView("same")), text);
    EXPECT_EQ(writer.addInteger(42), number);
    EXPECT_EQ(writer.addReal(1.5), real);
    EXPECT_EQ(writer.addData(QByteArrayView("same")), bytes) << "data is not a string";
    // The string and the data hold the same four letters, yet they must be two objects. Four
    // distinct references show that nothing was merged across kinds.
    EXPECT_EQ(std::set<Ref>({text, number, real, bytes}).size(), 4u);
    const Ref other = writer.addInteger(43);
    // bytes was the last new object before the four repeated calls, so the next place is free only
    // if those calls took none.
    EXPECT_EQ(other, bytes + 1);
    const std::vector<Ref> elements{text, number, text, other};
    const Ref array = writer.addArray(elements);
    EXPECT_EQ(array, other + 1);

    const QByteArray plist = writer.finish(array);
    // The trailer counts the objects: five scalars and the array.
    quint64 objects = 0;
    // The trailer is the last 32 bytes, and its object count is the big-endian 64-bit number at
    // byte 8, hence 24 from the end. The quint8 cast stops a byte of 0x80 or more from being
    // sign-extended into the higher bits.
    for (int i = 0; i < 8; ++i)
        objects = (objects << 8) | quint8(plist[plist.size() - 24 + i]);
    // Same text as string and as data, 42, 1.5 and 43 make five, and the array is the sixth.
    EXPECT_EQ(objects, 6u);
}

namespace {

// Streams a tree with every list and map opened and closed around its members.
void streamTree(platform::KeyedArchiveStream &stream, const QVariant &value)
{
    // Recurses only for these two exact types. Other values, nil among them, go to the stream
    // whole.
    if (value.typeId() == QMetaType::QVariantList) {
        stream.beginArray();
        for (const QVariant &element : value.toList())
            streamTree(stream, element);
        stream.end();
    } else if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        stream.beginDictionary();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            // A dictionary member is always a key followed by exactly one value, and that value
            // may itself be an opened container.
            stream.key(it.key());
            streamTree(stream, it.value());
        }
        stream.end();
    } else {
        stream.value(value);
    }
}

} // namespace

// A streamed archive is the archive of the whole tree, byte for byte, whether its containers
// come opened one member at a time or whole.
TEST(KeyedArchiveStream, WritesTheSameBytesAsTheWholeTree)
{
    // Its member names and strings appear several times in the trees below, so the comparison also
    // covers the sharing of equal objects across containers.
    const QVariantMap record{{QStringLiteral("name"), QStringLiteral("Ünïcode ✓")},
                             {QStringLiteral("when"), dateValue(1.7e9)},
                             {QStringLiteral("none"), QVariant()},
                             {QStringLiteral("rate"), 95.25},
                             {QStringLiteral("link"), url("https://example.org/a?b=c")}};
    const struct
    {
        const char *name;
        QVariant tree;
    } cases[] = {
            {"nil root", QVariant()},
            {"scalar root", QStringLiteral("alone")},
            {"shared strings and nil members",
             QVariantList{record, QVariantList{QVariant(), QStringLiteral("name"), record}, QVariantMap{}}},
            {"backup-sized tree", tikora::test::sampleBackupTree(50)},
            {"deepest nesting allowed", nested(platform::keyedarchive::maxDepth)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The reference for the streams below. It must not be empty, because a failing stream also
        // returns empty bytes and the two would then compare equal.
        const QByteArray whole = KeyedArchiver::archivedData(c.tree);
        ASSERT_FALSE(whole.isEmpty());
        platform::KeyedArchiveStream opened;
        streamTree(opened, c.tree);
        QString error;
        EXPECT_EQ(opened.finish(&error), whole) << qPrintable(error);
        // Hands over the tree in a single call, so the stream has to walk the containers itself.
        platform::KeyedArchiveStream asValues;
        asValues.value(c.tree);
        EXPECT_EQ(asValues.finish(), whole);
        // A size hint changes how the buffers grow, never the bytes: short of the archive
        // (grows past it), about right, and far beyond it.
        const struct
        {
            qsizetype bytes;
            std::size_t plistObjects;
            std::size_t archiveObjects;
        } hints[] = {{16, 2, 1}, {whole.size(), std::size_t(whole.size() / 8), std::size_t(whole.size() / 16)},
                     {whole.size() * 4, std::size_t(whole.size()), std::size_t(whole.size())}};
        for (const auto &hint : hints) {
            SCOPED_TRACE(hint.bytes);
            platform::KeyedArchiveStream reserved;
            // Given before anything is written. The first hint is far too small, so the buffers
            // must still grow beyond what was reserved without disturbing the bytes.
            reserved.reserve(hint.bytes, hint.plistObjects, hint.archiveObjects);
            streamTree(reserved, c.tree);
            EXPECT_EQ(reserved.finish(), whole);
        }
    }
}

// The stream's calls return nothing that is checked here. A mistake is remembered and only comes
// out at finish, as empty bytes with a message.
TEST(KeyedArchiveStream, RefusesMisplacedOrUnarchivableValues)
{
    using Stream = platform::KeyedArchiveStream;
    const struct
    {
        const char *name;
        // Takes the stream by reference, so every case runs on a fresh one that carries no error
        // from the case before.
        std::function<void(Stream &)> write;
        const char *message;
    } cases[] = {
            {"nothing", [](Stream &) {}, "no root"},
            {"two roots", [](Stream &s) { s.value(1); s.value(2); }, "one root"},
            {"value without a key",
             [](Stream &s) { s.beginDictionary(); s.value(1); s.end(); }, "without its key"},
            {"key in an array", [](Stream &s) { s.beginArray(); s.key(QStringLiteral("k")); s.end(); }, "key"},
            {"key without a value",
             [](Stream &s) { s.beginDictionary(); s.key(QStringLiteral("k")); s.end(); }, "lacks a value"},
            {"closed twice", [](Stream &s) { s.beginArray(); s.end(); s.end(); }, "not open"},
            {"left open", [](Stream &s) { s.beginArray(); s.value(1); }, "left open"},
            {"unarchivable member, later calls ignored",
             [](Stream &s) {
                 s.beginArray();
                 // The first error has to stick: the value and the end that follow are valid by
                 // themselves and must not replace the message about QPoint.
                 s.value(QPoint(1, 2));
                 s.value(1);
                 s.end();
             },
             "QPoint"},
            {"too deep",
             [](Stream &s) {
                 // The comparison is <=, so this opens maxDepth + 1 arrays, one too many. They are
                 // never closed either, but the depth error comes first and is the one reported.
                 for (int i = 0; i <= platform::keyedarchive::maxDepth; ++i)
                     s.beginArray();
             },
             "deeper than 256"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Stream stream;
        c.write(stream);
        QString error;
        EXPECT_TRUE(stream.finish(&error).isEmpty());
        EXPECT_TRUE(error.contains(QLatin1StringView(c.message))) << qPrintable(error);
    }
}

// References take the fewest bytes the object count allows (1, 2 or 4): the lists read back
// whole at every width, long counts included.
namespace {

// Whether the trailer's widths follow the strict reading: a reference width must count one past
// the number of objects, an offset width must hold the offset table's position.
bool strictWidths(const QByteArray &plist, quint64 *objects = nullptr, quint64 *table = nullptr)
{
    // The trailer fills the last 32 bytes, so plist must be at least that long. Byte 6 holds the
    // width of an offset, byte 7 that of a reference, bytes 8 to 15 the object count and bytes 24
    // to 31 the position of the offset table.
    const auto *trailer = reinterpret_cast<const uchar *>(plist.constData()) + plist.size() - 32;
    const int offsetSize = trailer[6];
    const int refSize = trailer[7];
    const quint64 count = platform::readBigEndian(trailer + 8, 8);
    const quint64 tableAt = platform::readBigEndian(trailer + 24, 8);
    if (objects)
        *objects = count;
    if (table)
        *table = tableAt;
    // A width of one byte holds values up to 255, so 256 needs two. Widths of 8 and more are
    // accepted first, because shifting a 64-bit value by 64 bits is undefined.
    const auto fits = [](int width, quint64 value) {
        return width >= 8 || value < (quint64(1) << (8 * width));
    };
    // The count itself must fit, not just the highest reference. With 256 objects the last
    // reference is 255 and would fit one byte, yet this reading asks for two.
    return fits(refSize, count) && fits(offsetSize, tableAt);
}

} // namespace

// A list of more than a million objects: the writer lays out its offset table in stretches, from
// the end back, letting go of its own offsets as it goes. Every object must still be found.
TEST(BinaryPlistWriter, AListOfMillionsOfObjectsReadsBackWhole)
{
    // 1,048,581 integers, a little over 2^20. Multiplied by 3 they stay distinct, so each one gets
    // an object and an offset of its own.
    constexpr quint64 count = (quint64(1) << 20) + 5;
    platform::BinaryPlistWriter writer;
    std::vector<platform::BinaryPlistWriter::Ref> elements;
    elements.reserve(count);
    for (quint64 i = 0; i < count; ++i)
        elements.push_back(writer.addInteger(qint64(i * 3)));
    const QByteArray plist = writer.finish(writer.addArray(elements));
    ASSERT_FALSE(platform::PlistGuard::problemInBinary(plist));
    const platform::BinaryPlistView view(plist);
    const auto items = view.arrayItems(view.top());
    // Asserted, so that the loop below cannot index past the end of a shorter list.
    ASSERT_EQ(items.size(), std::size_t(count));
    for (quint64 i = 0; i < count; ++i)
        ASSERT_EQ(view.integerValue(items[i]), i * 3) << i;
}

// Exactly 256 or 65,536 objects, and offset tables that start just past 256 or 65,536 bytes: the
// widths must still leave room above the largest value.
TEST(BinaryPlistWriter, WidthsFollowTheStrictReadingAtTheirBoundaries)
{
    for (const quint64 target : {255u, 256u, 257u, 65535u, 65536u, 65537u}) {
        SCOPED_TRACE(target);
        platform::BinaryPlistWriter writer;
        std::vector<platform::BinaryPlistWriter::Ref> elements;
        // Adds target - 1 distinct integers; the array around them is the last object and brings
        // the count to exactly target.
        for (quint64 i = 0; i + 1 < target; ++i)
            elements.push_back(writer.addInteger(qint64(i)));
        const QByteArray plist = writer.finish(writer.addArray(elements));
        quint64 objects = 0;
        EXPECT_TRUE(strictWidths(plist, &objects));
        EXPECT_EQ(objects, target);
        const std::optional<QString> problem = platform::PlistGuard::problemInBinary(plist);
        ASSERT_FALSE(problem) << qPrintable(*problem);
        const platform::BinaryPlistView view(plist);
        EXPECT_EQ(view.arrayItems(view.top()).size(), std::size_t(target - 1));
    }
    // One data object whose end, where the offset table starts, steps over each boundary.
    for (const quint64 boundary : {256u, 65536u}) {
        std::set<quint64> tables;
        // The table starts after the file header, the object's marker and length, and the payload.
        // Those extra bytes are few, so 24 successive lengths carry the start from below the
        // boundary to beyond it.
        for (qsizetype length = qsizetype(boundary) - 24; length < qsizetype(boundary); ++length) {
            platform::BinaryPlistWriter writer;
            const QByteArray payload(length, 'x');
            const QByteArray plist = writer.finish(writer.addData(QByteArrayView(payload)));
            quint64 table = 0;
            EXPECT_TRUE(strictWidths(plist, nullptr, &table)) << table;
            tables.insert(table);
            ASSERT_FALSE(platform::PlistGuard::problemInBinary(plist)) << table;
            const platform::BinaryPlistView view(plist);
            EXPECT_EQ(view.dataValue(view.top()), payload);
        }
        // Proves that the loop really met table positions one below, at and one above the
        // boundary. Without this check a change in the object's overhead could move the range away
        // and leave the test passing for nothing.
        EXPECT_TRUE(tables.count(boundary - 1) && tables.count(boundary)
                    && tables.count(boundary + 1));
    }
}

TEST(BinaryPlistWriter, ReferencesFitTheObjectCount)
{
    // The counts are picked to reach each reference width. A binary list stores lengths up to 14
    // inside its marker byte and longer ones in a separate integer, so 3 and 20 also cover both
    // ways of writing a length.
    for (const int count : {3, 20, 300, 70000}) {
        SCOPED_TRACE(count);
        QVariantList numbers;
        QVariantMap values{{QStringLiteral("nested"), QVariantMap{{QStringLiteral("a"), true}}}};
        for (int i = 0; i < count; ++i)
            numbers << qlonglong(i * 7);
        values.insert(QStringLiteral("numbers"), numbers);
        const QByteArray bytes = platform::PropertyListFile::serialize(values);
        ASSERT_FALSE(bytes.isEmpty());
        QString error;
        const auto read = platform::PropertyListFile::parse(bytes, &error);
        ASSERT_TRUE(read.has_value()) << qPrintable(error);
        EXPECT_TRUE(platform::PropertyListFile::sameValue(*read, values));
        // Byte 7 of the 32-byte trailer lies 25 from the end and holds the reference width. The
        // lists of 3 and 20 numbers need one byte, 300 needs two, and 70000 needs four because
        // three is not used.
        EXPECT_EQ(int(quint8(bytes[bytes.size() - 25])), count < 200 ? 1 : count < 60000 ? 2 : 4);
    }
}

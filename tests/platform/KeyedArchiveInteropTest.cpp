// Archives cross the boundary both ways with python3's standard plistlib, which reads and
// writes binary property lists (UIDs included) without any of our code.
#include "VariantTree.h"

#include "platform/Date.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

using platform::Date;
using platform::KeyedArchiver;
using platform::KeyedUnarchiver;
using tikora::test::dateValue;
using tikora::test::sameTree;

namespace {

// Runs a python3 script with arguments; fails the test with its output when it does not exit 0.
testing::AssertionResult runPython(const char *script, const QStringList &arguments)
{
    // The search goes through PATH, so a machine without python3 fails these tests with a clear
    // message instead of skipping them.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return testing::AssertionFailure() << "python3 is not on PATH";
    QProcess process;
    // With -c Python puts "-c" itself into sys.argv[0], so the first entry of arguments reaches
    // the script as sys.argv[1].
    process.start(python, QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + arguments);
    // The limit is in milliseconds, one minute in all. waitForFinished also returns false when the
    // process never started, so this message covers that case as well.
    if (!process.waitForFinished(60000))
        return testing::AssertionFailure() << "python3 did not finish";
    // Both conditions are needed, because the exit code means nothing after a crash. A failed
    // Python assert ends the interpreter normally with code 1 and leaves its traceback on stderr,
    // which becomes the failure text.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return testing::AssertionFailure() << "python3 failed:\n"
                                           << process.readAllStandardError().constData();
    }
    return testing::AssertionSuccess();
}

constexpr const char *checkLayout = R"PY(
import datetime, plistlib, sys
with open(sys.argv[1], 'rb') as f:
    raw = f.read()
assert raw.startswith(b'bplist00'), raw[:8]
archive = plistlib.loads(raw)
UID = plistlib.UID
assert sorted(archive) == ['$archiver', '$objects', '$top', '$version'], sorted(archive)
assert archive['$archiver'] == 'NSKeyedArchiver'
assert archive['$version'] == 100000
root = archive['$top']['root']
assert isinstance(root, UID), root
objects = archive['$objects']
assert objects[0] == '$null', objects[0]

def at(uid):
    assert isinstance(uid, UID), uid
    return objects[uid.data]

def chain(obj):
    description = at(obj['$class'])
    assert description['$classname'] == description['$classes'][0], description
    return description['$classes']

def entries(obj):
    assert len(obj['NS.keys']) == len(obj['NS.objects'])
    return {at(k): v for k, v in zip(obj['NS.keys'], obj['NS.objects'])}

top = at(root)
assert chain(top) == ['NSMutableDictionary', 'NSDictionary', 'NSObject']
d = entries(top)
assert sorted(d) == ['begin', 'big', 'billable', 'blob', 'broken', 'children', 'count', 'name',
                     'rate', 'sessions', 'tags', 'uri'], sorted(d)
assert at(d['name']) == 'Gr\u00fc\u00dfe \U0001f389'
assert at(d['count']) == -5 and type(at(d['count'])) is int
assert at(d['big']) == 2**40
assert at(d['rate']) == 1.5 and type(at(d['rate'])) is float
assert at(d['billable']) is True

begin = at(d['begin'])
assert chain(begin) == ['NSDate', 'NSObject']
utc = datetime.timezone.utc
since = datetime.datetime(2024, 3, 5, 23, 30, 15, 250000, tzinfo=utc) - datetime.datetime(2001, 1, 1, tzinfo=utc)
assert type(begin['NS.time']) is float and begin['NS.time'] == since.total_seconds(), begin

uri = at(d['uri'])
assert chain(uri) == ['NSURL', 'NSObject']
assert uri['NS.base'] == UID(0)
assert at(uri['NS.relative']) == 'x-coredata://6a2b5c3d-0000-4000-8000-123456789abc/Session/p12'

assert at(d['blob']) == b'\x00\x01\xff'

tags = at(d['tags'])
assert chain(tags) == ['NSMutableArray', 'NSArray', 'NSObject']
assert [at(u) for u in tags['NS.objects']] == ['a', 'b', 'a']
assert tags['NS.objects'][0] == tags['NS.objects'][2], 'equal strings are one object'

first, second = [at(u) for u in at(d['children'])['NS.objects']]
assert chain(second) == ['NSNull', 'NSObject']
assert chain(at(entries(first)['x'])) == ['NSNull', 'NSObject']

sessions = [at(u) for u in at(d['sessions'])['NS.objects']]
assert sessions[0]['$class'] == sessions[1]['$class'], 'one class description per class'
assert [at(entries(s)['k']) for s in sessions] == [1, 2]

assert at(d['broken']) == 'a\ufffdb'

strings = [o for o in objects if isinstance(o, str)]
assert len(strings) == len(set(strings)), strings
)PY";

// Builds an archive by hand whose content must match the expected map in
// ReadsWhatPlistlibWritesInBothForms. The table starts with '$null', so add() hands out UIDs from
// 1 and U(0) always means nil. XML property lists have no UID type, so that form spells a UID as a
// dictionary with the single key CF$UID. cls() writes each class description once and reuses its
// UID. The title is referenced twice, from the root and from the list, and the list holds nil both
// as an NSNull object and as U(0).
constexpr const char *writeArchive = R"PY(
import plistlib, sys
path, form = sys.argv[1], sys.argv[2]
xml = form == 'xml'

def U(n):
    return {'CF$UID': n} if xml else plistlib.UID(n)

objects = ['$null']
def add(obj):
    objects.append(obj)
    return U(len(objects) - 1)

classes = {}
def cls(*chain):
    if chain[0] not in classes:
        classes[chain[0]] = add({'$classname': chain[0], '$classes': list(chain)})
    return classes[chain[0]]

def dictionary(pairs, *chain):
    return add({'NS.keys': [add(k) for k, _ in pairs], 'NS.objects': [v for _, v in pairs],
                '$class': cls(*(chain or ('NSDictionary', 'NSObject')))})

def date(t):
    return add({'NS.time': t, '$class': cls('NSDate', 'NSObject')})

def url(text, base=None):
    return add({'NS.base': base or U(0), 'NS.relative': add(text), '$class': cls('NSURL', 'NSObject')})

title = add('Weekly review \u2014 \u00fc \U0001f389')
link = url('https://example.com/a%20b')
null = add({'$class': cls('NSNull', 'NSObject')})
inner = dictionary([('inner', add(True))], 'NSMutableDictionary', 'NSDictionary', 'NSObject')
root = dictionary([
    ('title', title),
    ('count', add(42)),
    ('big', add(2**40)),
    ('negative', add(-7)),
    ('ratio', add(0.25)),
    ('flag', add(False)),
    ('when', date(0.0)),
    ('later', date(731374215.25)),
    ('link', link),
    ('relative', url('c/d', link)),
    ('blob', add(b'\x00\x01\xff')),
    ('list', add({'NS.objects': [title, null, U(0), inner],
                  '$class': cls('NSMutableArray', 'NSArray', 'NSObject')})),
    ('mutableString', add({'NS.string': 'mutable',
                           '$class': cls('NSMutableString', 'NSString', 'NSObject')})),
    ('mutableData', add({'NS.data': b'\x10\x20',
                         '$class': cls('NSMutableData', 'NSData', 'NSObject')})),
    ('empty', dictionary([])),
])
archive = {'$archiver': 'NSKeyedArchiver', '$version': 100000, '$top': {'root': root},
           '$objects': objects}
with open(path, 'wb') as f:
    plistlib.dump(archive, f, fmt=plistlib.FMT_XML if xml else plistlib.FMT_BINARY)
)PY";

// More than 65,536 objects: UIDs and object references take more than two bytes.
constexpr const char *checkManyObjects = R"PY(
import plistlib, sys
with open(sys.argv[1], 'rb') as f:
    archive = plistlib.load(f)
objects = archive['$objects']
root = objects[archive['$top']['root'].data]
values = [objects[uid.data] for uid in root['NS.objects']]
assert len(objects) > 65536, len(objects)
assert values == [i * 7 - 1000 for i in range(70000)]
)PY";

} // namespace

// Reads the archive with plistlib instead of KeyedUnarchiver, so a mistake shared by our writer
// and our reader cannot cancel itself out.
TEST(KeyedArchiveInterop, PlistlibReadsTheLayoutWeWrite)
{
    // Each entry has its counterpart in checkLayout. The begin date counts seconds from 1970:
    // 1709681415.25 less the 978307200 seconds up to 2001 gives 731374215.25, the NS.time the
    // script computes from 2024-03-05 23:30:15.25 UTC. The blob passes its length because it
    // starts with a NUL byte, and the lone surrogate in "broken" has to arrive as U+FFFD.
    const QVariantMap root{
            {QStringLiteral("name"), QStringLiteral("Grüße 🎉")},
            {QStringLiteral("count"), -5},
            {QStringLiteral("big"), qlonglong(1) << 40},
            {QStringLiteral("rate"), 1.5},
            {QStringLiteral("billable"), true},
            {QStringLiteral("begin"), dateValue(1709681415.25)},
            {QStringLiteral("uri"),
             QUrl(QStringLiteral("x-coredata://6a2b5c3d-0000-4000-8000-123456789abc/Session/p12"))},
            {QStringLiteral("blob"), QByteArray("\0\1\xff", 3)},
            {QStringLiteral("broken"), QString(u'a' + QChar(0xd800) + u'b')},
            {QStringLiteral("tags"),
             QVariantList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")}},
            {QStringLiteral("children"),
             QVariantList{QVariantMap{{QStringLiteral("x"), QVariant()}}, QVariant()}},
            {QStringLiteral("sessions"),
             QVariantList{QVariantMap{{QStringLiteral("k"), 1}},
                          QVariantMap{{QStringLiteral("k"), 2}}}},
    };
    QString error;
    // An empty result is how the archiver reports failure; the reason is then in error.
    const QByteArray archive = KeyedArchiver::archivedData(root, &error);
    ASSERT_FALSE(archive.isEmpty()) << qPrintable(error);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("layout.tikbak"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(archive);
    // Closing flushes the buffered bytes, so the Python process finds the complete file on disk.
    file.close();
    EXPECT_TRUE(runPython(checkLayout, {path}));
}

TEST(KeyedArchiveInterop, PlistlibReadsAnArchiveOfMoreThan65536Objects)
{
    QVariantList values;
    // The values run from -1000 to 488993 without a repeat. Equal scalars share one object, so
    // repeated numbers would keep the table below the 65,536 objects this test needs. They are
    // qlonglong because integers are read back as that type.
    for (int i = 0; i < 70000; ++i)
        values.append(qlonglong(i) * 7 - 1000);
    QString error;
    const QByteArray archive = KeyedArchiver::archivedData(values, &error);
    ASSERT_FALSE(archive.isEmpty()) << qPrintable(error);
    // Our own reader goes first, so a failure here points to the pair of classes, and one in the
    // script below points to the layout itself.
    const auto read = KeyedUnarchiver::unarchive(archive, &error);
    ASSERT_TRUE(read.has_value()) << qPrintable(error);
    EXPECT_TRUE(sameTree(values, *read));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("many.tikbak"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(archive);
    file.close();
    EXPECT_TRUE(runPython(checkManyObjects, {path}));
}

TEST(KeyedArchiveInterop, ReadsWhatPlistlibWritesInBothForms)
{
    // The same text as the title in writeArchive, where the dash, the umlaut and the emoji are
    // written as Python escapes.
    const QString title = QStringLiteral("Weekly review — ü 🎉");
    const QVariantMap expected{
            {QStringLiteral("title"), title},
            {QStringLiteral("count"), qlonglong(42)},
            {QStringLiteral("big"), qlonglong(1) << 40},
            {QStringLiteral("negative"), qlonglong(-7)},
            {QStringLiteral("ratio"), 0.25},
            {QStringLiteral("flag"), false},
            {QStringLiteral("when"), dateValue(978307200.0)},
            {QStringLiteral("later"), dateValue(1709681415.25)},
            {QStringLiteral("link"), QUrl(QStringLiteral("https://example.com/a%20b"))},
            {QStringLiteral("relative"), QUrl(QStringLiteral("https://example.com/c/d"))},
            {QStringLiteral("blob"), QByteArray("\0\1\xff", 3)},
            {QStringLiteral("list"),
             QVariantList{title, QVariant(), QVariant(),
                          QVariantMap{{QStringLiteral("inner"), true}}}},
            {QStringLiteral("mutableString"), QStringLiteral("mutable")},
            {QStringLiteral("mutableData"), QByteArray("\x10\x20")},
            {QStringLiteral("empty"), QVariantMap{}},
    };
    QTemporaryDir dir;
    // The word serves both as the file name and as the script's second argument, where "xml"
    // selects XML and the other word binary.
    for (const QString &form : {QStringLiteral("binary"), QStringLiteral("xml")}) {
        SCOPED_TRACE(form.toStdString());
        const QString path = dir.filePath(form + QStringLiteral(".tikbak"));
        // Asserted rather than expected, since without the script's file there is nothing to read.
        ASSERT_TRUE(runPython(writeArchive, {path, form}));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString error;
        // The form is not passed on, so the reader has to tell binary from XML by the bytes alone.
        const auto read = KeyedUnarchiver::unarchive(file.readAll(), &error);
        ASSERT_TRUE(read.has_value()) << qPrintable(error);
        EXPECT_TRUE(sameTree(expected, *read));
    }
}

/*
 * Checks the settings store from typed reads down to the bytes on disk. The usual path is to set
 * values through UserDefaults, restart the fixture's instance and compare what the file gives
 * back. Other tests put hand-built binary or XML files in place first and watch what is logged,
 * presented and moved aside. The last part kills forked writers in the middle of a write, then
 * checks the order of background writes and the single write of a batch.
 */
#include "RawBinaryPlist.h"

#include "platform/Clock.h"
#include "platform/ErrorPresentation.h"
#include "platform/KeyedArchiveFormat.h"
#include "platform/Paths.h"
#include "platform/PropertyListFile.h"
#include "platform/UserDefaults.h"
#include "support/PermissionsEnforced.h"
#include "support/ScopedHook.h"

#include <gtest/gtest.h>

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPoint>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>

#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <random>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::Date;
using platform::ObservationToken;
using platform::PropertyListFile;
using platform::UserDefaults;
using tikora::test::RawBinaryPlist;
using tikora::test::ScopedHook;
using namespace Qt::StringLiterals;

namespace {

QString describe(const QVariant &value)
{
    QString text;
    // The temporary QDebug writes its text out when it is destroyed at the end of this statement,
    // so the string is complete before it is returned.
    QDebug(&text) << value;
    return text;
}

// Collects the warnings logged while it lives, from whichever thread logs them (the settings'
// writer thread too).
class WarningCatcher
{
public:
    // The handler is installed as a member, before this body runs, so for a moment messages arrive
    // with no current catcher and are dropped. There is one current catcher at a time: a second
    // one would take over, and its end would leave none.
    WarningCatcher()
    {
        const std::lock_guard lock(s_mutex);
        s_current = this;
    }
    // Clears the pointer under the lock first. A message from the writer thread that arrives
    // between here and the handler's removal then finds no catcher, and does not append to a list
    // about to go.
    ~WarningCatcher()
    {
        const std::lock_guard lock(s_mutex);
        s_current = nullptr;
    }
    WarningCatcher(const WarningCatcher &) = delete;
    WarningCatcher &operator=(const WarningCatcher &) = delete;

    QStringList warnings() const
    {
        // Returns a copy made under the lock, so a test can look through it while another thread
        // is still logging.
        const std::lock_guard lock(s_mutex);
        return m_warnings;
    }

private:
    // Static because Qt takes a plain function pointer; the catcher is reached through s_current.
    // Messages of other types are swallowed and not passed on to the previous handler.
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        const std::lock_guard lock(s_mutex);
        if (type == QtWarningMsg && s_current)
            s_current->m_warnings.append(message);
    }
    // Guards both the pointer and the list of the catcher it points to.
    static inline std::mutex s_mutex;
    static inline WarningCatcher *s_current = nullptr;
    QStringList m_warnings;
    // Last: it is put back before the warnings go.
    const ScopedHook<QtMessageHandler> m_handler{&qInstallMessageHandler, &WarningCatcher::handle};
};

QByteArray readFile(const QString &path)
{
    // A file that cannot be opened gives the same empty result as an empty one, so callers that
    // need the difference check for existence first.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write(bytes) == bytes.size();
}

// A defaults file of its own in a fresh folder, and a way to "restart" (read it again).
class UserDefaultsTest : public ::testing::Test
{
protected:
    QString path() const { return m_dir.path() + u"/com.tikora.tests.plist"_s; }
    // A file where the settings' folder should be: creating the folder fails, even for root.
    QString blocker() const { return m_dir.path() + u"/blocked"_s; }
    QString blockedPath() const { return blocker() + u"/com.tikora.tests.plist"_s; }
    // Creates the settings at first use, which lets a test put a file in place before anything
    // reads it.
    UserDefaults &defaults()
    {
        if (!m_defaults)
            restart();
        return *m_defaults;
    }
    UserDefaults &restart()
    {
        // The old instance has to end before the new one is built: its end writes what is still
        // unwritten, and the new one reads the same file. Assigning the new one directly would
        // construct it while the old one is still alive.
        m_defaults.reset();
        m_defaults = std::make_unique<UserDefaults>(u"com.tikora.tests"_s, path());
        return *m_defaults;
    }

    // Declared before the settings, and so destroyed after them: their last write still finds the
    // folder.
    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
};

} // namespace

TEST_F(UserDefaultsTest, EveryValueTypeSurvivesARestart)
{
    const QVariantMap nested{
            {u"list"_s,
             QVariantList{true, qint64(3), 0.5, u"three"_s, QVariant::fromValue(Date(7.5))}},
            {u"map"_s,
             QVariantMap{
                     {u"inner"_s, QVariantList{QVariantMap{{u"x"_s, QByteArray("\x00\xff", 2)}}}}}},
            {u"emptyList"_s, QVariantList()},
            {u"emptyMap"_s, QVariantMap()},
    };
    // Values at the edges of their types: 0.1 + 0.2 is 0.30000000000000004 and loses its last
    // digit if written short, 5e-324 is the smallest positive double, and the byte arrays are
    // given with a length because they contain zeros.
    const std::pair<QString, QVariant> values[] = {
            {u"true"_s, true},
            {u"false"_s, false},
            {u"integer"_s, qint64(-42)},
            {u"largest"_s, std::numeric_limits<qint64>::max()},
            {u"smallest"_s, std::numeric_limits<qint64>::min()},
            {u"double"_s, 0.1 + 0.2},
            {u"huge"_s, -1.5e300},
            {u"tiny"_s, 5e-324},
            {u"string"_s, u"Zeit <&> \"Täglich\" \t 🕑 Сессия"_s},
            {u"empty string"_s, QString(u""_s)},
            {u"data"_s, QByteArray("\x00\x01\x02\xfe\xff", 5)},
            {u"empty data"_s, QByteArray("")},
            {u"date"_s, QVariant::fromValue(Date(1709681415.25))},
            {u"date before 2001"_s,
             QVariant::fromValue(Date::fromSecondsSinceReferenceDate(-0.25))},
            {u"distant past"_s, QVariant::fromValue(Date::distantPast())},
            {u"distant future"_s, QVariant::fromValue(Date::distantFuture())},
            {u"nested"_s, nested},
            {u"backwardСompatibility"_s, true}, // a key beyond ASCII (Cyrillic Es)
    };
    for (const auto &[key, value] : values)
        ASSERT_TRUE(defaults().setValue(key, value)) << qPrintable(key);

    // The comparisons below are made with a new instance, so they see what the file holds and not
    // what memory kept.
    restart();
    for (const auto &[key, value] : values) {
        const QVariant read = defaults().objectForKey(key);
        EXPECT_TRUE(PropertyListFile::sameValue(read, value))
                << qPrintable(key) << ": wrote " << qPrintable(describe(value)) << ", read "
                << qPrintable(describe(read));
    }
    // The domain has as many entries as were stored, so writing and reading added no keys of their
    // own.
    EXPECT_EQ(defaults().persistentDomain().size(), std::size(values));
    EXPECT_EQ(defaults().dateForKey(u"date"_s), Date(1709681415.25));
    EXPECT_EQ(defaults().integerForKey(u"smallest"_s), std::numeric_limits<qint64>::min());
    EXPECT_EQ(defaults().dictionaryForKey(u"nested"_s).value(u"list"_s).toList().size(), 5);
}

TEST_F(UserDefaultsTest, TypedReadsCoerceLikeTheOriginal)
{
    // One stored value per row with the answer of each typed read. Numbers are cut toward zero, so
    // -2.75 reads as -2, and limited to the range, so 1e30 reads as the largest integer. A string
    // must be a number as a whole: " 3.5 " gives 3, but "12abc" gives 0. Words such as "YES" count
    // as true yet have the integer value 0.
    const struct
    {
        QVariant stored;
        bool asBool;
        qint64 asInteger;
        double asDouble;
        // Empty where there is no string to give: for a missing key, data, dates, lists and maps.
        std::optional<QString> asString;
    } cases[] = {
            {QVariant(), false, 0, 0.0, std::nullopt},
            {true, true, 1, 1.0, u"1"_s},
            {false, false, 0, 0.0, u"0"_s},
            {qint64(42), true, 42, 42.0, u"42"_s},
            {qint64(-7), true, -7, -7.0, u"-7"_s},
            {qint64(0), false, 0, 0.0, u"0"_s},
            {2.75, true, 2, 2.75, u"2.75"_s},
            {-2.75, true, -2, -2.75, u"-2.75"_s},
            {0.0, false, 0, 0.0, u"0"_s},
            {1e30, true, std::numeric_limits<qint64>::max(), 1e30, u"1e+30"_s},
            {u"YES"_s, true, 0, 0.0, u"YES"_s},
            {u"true"_s, true, 0, 0.0, u"true"_s},
            {u"True"_s, true, 0, 0.0, u"True"_s},
            {u"NO"_s, false, 0, 0.0, u"NO"_s},
            {u"12"_s, true, 12, 12.0, u"12"_s},
            {u" 3.5 "_s, true, 3, 3.5, u" 3.5 "_s},
            {u"-0.5"_s, true, 0, -0.5, u"-0.5"_s},
            {u"0"_s, false, 0, 0.0, u"0"_s},
            {u"12abc"_s, false, 0, 0.0, u"12abc"_s},
            {u""_s, false, 0, 0.0, u""_s},
            {QByteArray("1"), false, 0, 0.0, std::nullopt},
            {QVariant::fromValue(Date(5)), false, 0, 0.0, std::nullopt},
            {QVariantList{1}, false, 0, 0.0, std::nullopt},
            {QVariantMap{{u"a"_s, 1}}, false, 0, 0.0, std::nullopt},
    };
    const QString key = u"value"_s;
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(describe(c.stored)));
        // The first row's invalid value removes the key, so that row checks the reads of a missing
        // one.
        defaults().setValue(key, c.stored);
        EXPECT_EQ(defaults().boolForKey(key), c.asBool);
        EXPECT_EQ(defaults().integerForKey(key), c.asInteger);
        EXPECT_DOUBLE_EQ(defaults().doubleForKey(key), c.asDouble);
        EXPECT_EQ(defaults().stringForKey(key), c.asString);
    }

    // The other reads answer only for their own type.
    defaults().setValue(key, u"text"_s);
    EXPECT_TRUE(defaults().dataForKey(key).isNull());
    EXPECT_FALSE(defaults().dateForKey(key));
    EXPECT_TRUE(defaults().arrayForKey(key).isEmpty());
    EXPECT_TRUE(defaults().dictionaryForKey(key).isEmpty());
    defaults().setValue(key, QByteArray("bytes"));
    EXPECT_EQ(defaults().dataForKey(key), QByteArray("bytes"));
    EXPECT_FALSE(defaults().stringForKey(key));
}

TEST_F(UserDefaultsTest, OtherQtTypesAreStoredInTheirPropertyListForm)
{
    // The 250 milliseconds check that the conversion to Date keeps fractions of a second.
    const QDateTime when(QDate(2024, 3, 5), QTime(23, 30, 15, 250), QTimeZone::utc());
    const std::pair<QVariant, QVariant> cases[] = {
            {int(5), qint64(5)},
            {uint(7), qint64(7)},
            {qulonglong(9), qint64(9)},
            {1.5f, 1.5},
            {QStringList{u"a"_s, u"b"_s}, QVariantList{u"a"_s, u"b"_s}},
            {QVariantHash{{u"k"_s, int(1)}}, QVariantMap{{u"k"_s, qint64(1)}}},
            {when, QVariant::fromValue(Date::fromQDateTime(when))},
    };
    for (const auto &[given, stored] : cases) {
        ASSERT_TRUE(defaults().setValue(u"key"_s, given));
        // Compared without a restart: the conversion happens when the value is set, so a reader
        // gets the same type before and after the file has been read again.
        EXPECT_TRUE(PropertyListFile::sameValue(defaults().objectForKey(u"key"_s), stored))
                << qPrintable(describe(given)) << " became "
                << qPrintable(describe(defaults().objectForKey(u"key"_s)));
    }
}

TEST_F(UserDefaultsTest, UnsupportedValuesAreRefusedWithAWarningAndChangeNothing)
{
    // One unsuitable part, however deep, refuses the whole value. An invalid QVariant is refused
    // inside a list although it is accepted on its own, where it means removal. Strings and keys
    // containing NUL are refused too, as are an unsigned number above the signed 64-bit range and
    // an invalid date.
    const QVariant unsupported[] = {
            QPoint(1, 2),
            QVariantList{1, QPoint(1, 2)},
            QVariantList{QVariant()},
            QVariantMap{{u"nested"_s, QVariantMap{{u"bad"_s, QPoint()}}}},
            QVariantMap{{u"a\0b"_s, 1}},
            u"cut\0short"_s,
            std::numeric_limits<qulonglong>::max(),
            QDateTime(),
    };
    defaults().setValue(u"key"_s, u"kept"_s);
    for (const QVariant &value : unsupported) {
        WarningCatcher catcher;
        EXPECT_FALSE(defaults().setValue(u"key"_s, value)) << qPrintable(describe(value));
        // One warning per refused call, also when the bad part sits in a nested map.
        EXPECT_EQ(catcher.warnings().size(), 1) << qPrintable(describe(value));
        EXPECT_EQ(defaults().stringForKey(u"key"_s), u"kept"_s);
    }
    {
        WarningCatcher catcher;
        // Registering differs from setting: the unsuitable entry is left out with a warning while
        // the entries beside it are taken.
        defaults().registerDefaults({{u"point"_s, QPoint()}, {u"fine"_s, 1}});
        EXPECT_EQ(catcher.warnings().size(), 1);
    }
    EXPECT_FALSE(defaults().contains(u"point"_s));
    EXPECT_TRUE(defaults().contains(u"fine"_s));
    restart();
    EXPECT_EQ(defaults().stringForKey(u"key"_s), u"kept"_s);
    // An invalid value removes the key, as writing "no value" does.
    EXPECT_TRUE(defaults().setValue(u"key"_s, QVariant()));
    EXPECT_FALSE(defaults().contains(u"key"_s));
}

TEST_F(UserDefaultsTest, RegisteredDefaultsAnswerWhenNothingIsStoredAndAreNeverWritten)
{
    defaults().registerDefaults({{u"Prefs.userIdlingTimeout"_s, 300.0},
                                 {u"Prefs.currentCurrency"_s, u"$"_s},
                                 {u"Prefs.notifyOnQuit"_s, true}});
    defaults().setValue(u"Prefs.currentCurrency"_s, u"€"_s);
    defaults().setValue(u"Prefs.notifyOnQuit"_s, false);

    EXPECT_DOUBLE_EQ(defaults().doubleForKey(u"Prefs.userIdlingTimeout"_s), 300.0);
    EXPECT_EQ(defaults().stringForKey(u"Prefs.currentCurrency"_s), u"€"_s);
    EXPECT_FALSE(defaults().boolForKey(u"Prefs.notifyOnQuit"_s)); // a stored false wins
    // Removing the stored value uncovers the registered one; it does not leave the key without an
    // answer.
    defaults().removeObject(u"Prefs.currentCurrency"_s);
    EXPECT_EQ(defaults().stringForKey(u"Prefs.currentCurrency"_s), u"$"_s);

    // Registrations live in the instance, so a new one knows just what was written. That
    // notifyOnQuit is still there shows that a stored value is kept even when it is false.
    restart();
    EXPECT_FALSE(defaults().contains(u"Prefs.userIdlingTimeout"_s));
    EXPECT_FALSE(defaults().contains(u"Prefs.currentCurrency"_s));
    EXPECT_TRUE(defaults().contains(u"Prefs.notifyOnQuit"_s));
    EXPECT_EQ(defaults().persistentDomain().keys(), QStringList{u"Prefs.notifyOnQuit"_s});
}

TEST_F(UserDefaultsTest, ObserversHearEachRealChangeOnce)
{
    const QString key = u"WDCurrentTaskListContentMode"_s;
    int calls = 0;
    qint64 seen = -1;
    ObservationToken token = defaults().observe(key, [&] {
        ++calls;
        seen = defaults().integerForKey(key); // the new value is in place already
    });
    int otherCalls = 0;
    const ObservationToken other = defaults().observe(u"other"_s, [&] { ++otherCalls; });

    // The steps build on each other, so their order matters. What counts is the value a reader
    // would see: storing 1 over a registered 1 changes nothing, and registering 5 under a stored
    // 2.0 stays hidden. Going from 2 to 2.0 does count, because the type changes.
    const struct
    {
        const char *step;
        std::function<void()> change;
        int expectedCalls;
    } steps[] = {
            {"register an unset key",
             [&] {
                 defaults().registerDefaults({{key, 1}});
             },
             1},
            {"register the same again",
             [&] {
                 defaults().registerDefaults({{key, 1}});
             },
             0},
            {"store the registered value", [&] { defaults().setValue(key, 1); }, 0},
            {"store a new value", [&] { defaults().setValue(key, 2); }, 1},
            {"store it again", [&] { defaults().setValue(key, qint64(2)); }, 0},
            {"store it as a double", [&] { defaults().setValue(key, 2.0); }, 1},
            {"register under a stored value",
             [&] {
                 defaults().registerDefaults({{key, 5}});
             },
             0},
            {"remove: the registered value shows", [&] { defaults().removeObject(key); }, 1},
            {"remove a missing key", [&] { defaults().removeObject(key); }, 0},
            {"refused value", [&] { defaults().setValue(key, QPoint()); }, 0},
    };
    for (const auto &s : steps) {
        calls = 0;
        s.change();
        EXPECT_EQ(calls, s.expectedCalls) << s.step;
    }
    // The last call came from the removal, which uncovered the 5 registered two steps before it.
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(otherCalls, 0);

    token.reset();
    defaults().setValue(key, 9);
    // The counter was set to zero for the last step, so a call after the token's end would show
    // here.
    EXPECT_EQ(calls, 0);
}

TEST_F(UserDefaultsTest, ObserversMayChangeTheDefaultsAndOutliveThem)
{
    int everyKeyCalls = 0;
    // Changes the settings from inside an announcement. The nested change must be stored and
    // announced as well, while the outer one is still under way.
    ObservationToken chain
            = defaults().observe(u"first"_s, [&] { defaults().setValue(u"second"_s, true); });
    ObservationToken every = defaults().observe(QString(), [&] { ++everyKeyCalls; });
    defaults().setValue(u"first"_s, true);
    EXPECT_TRUE(defaults().boolForKey(u"second"_s));
    // One call for "first" and one for "second", which the other observer set.
    EXPECT_EQ(everyKeyCalls, 2);

    restart(); // the old instance is gone; its tokens end quietly
    EXPECT_TRUE(defaults().boolForKey(u"second"_s));
    // These tokens belong to the instance that restart() destroyed, so ending them must not reach
    // into it.
    chain.reset();
    every.reset();
}

namespace {

// {"deep": [[[...]]]}, the arrays nested `levels` deep.
QByteArray deepBinary(int levels)
{
    RawBinaryPlist plist;
    // The innermost empty array is already the first level, so the loop starts at 1: three levels
    // give [[[]]]. With 65,000 levels, the key and the dictionary bring the file to 65,002
    // objects, which 2-byte references can still number.
    int inner = plist.array({});
    for (int i = 1; i < levels; ++i)
        inner = plist.array({inner});
    const int key = plist.string(u"deep"_s);
    return plist.bytes(plist.dictionary({{key, inner}}));
}

QByteArray deepXml(int levels)
{
    // The nesting is balanced and the document well formed, so depth is the one thing a reader can
    // object to. A reader that recursed without a limit would need stack for each of the levels.
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>deep</key>"
            + QByteArray("<array>").repeated(levels) + QByteArray("</array>").repeated(levels)
            + "</dict></plist>";
}

// {"x": a40} where each a(n) = [a(n-1), a(n-1)]: 2^40 values from a few hundred bytes.
QByteArray doublingBinary(int levels)
{
    RawBinaryPlist plist;
    int inner = plist.boolean(true);
    // A round adds one 5-byte array but doubles the values reached: 2 after the first, 4 after the
    // second, 2^40 after 40. A reader that builds shared objects anew at each reference would run
    // out of time or memory.
    for (int i = 0; i < levels; ++i)
        inner = plist.array({inner, inner});
    const int key = plist.string(u"x"_s);
    return plist.bytes(plist.dictionary({{key, inner}}));
}

// {"x": [s, s, ...]}: one string of 60,000 bytes, referred to 20,000 times.
QByteArray sharedStringBinary()
{
    RawBinaryPlist plist;
    const int text = plist.string(QString(60000, u'a'));
    // The file stays near 100 kB, but a copy of the text for each reference would take 1.2 billion
    // characters. A limit on depth or on the number of objects alone would not notice this.
    const int list = plist.array(std::vector<int>(20000, text));
    const int key = plist.string(u"x"_s);
    return plist.bytes(plist.dictionary({{key, list}}));
}

// {<key>: true}, the key given as the encoded string object.
QByteArray binaryWithKey(const QByteArray &keyObject)
{
    RawBinaryPlist plist;
    // Added as raw bytes, because string() could not produce a key that is a number or is
    // malformed.
    const int key = plist.add(keyObject);
    const int value = plist.boolean(true);
    return plist.bytes(plist.dictionary({{key, value}}));
}

QByteArray utf16Object(std::initializer_list<char16_t> units)
{
    QByteArray object = RawBinaryPlist::marker(0x6, units.size());
    // High byte first, as the format wants. The QByteArray on the right makes the plus join bytes;
    // two plain chars would be added up as integers. Units are not checked, so a lone surrogate
    // can be written.
    for (char16_t unit : units)
        object += char(unit >> 8) + QByteArray(1, char(unit & 0xff));
    return object;
}

QByteArray garbage()
{
    // The constant seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 random(20240601);
    QByteArray bytes(4096, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random());
    return bytes;
}

// Catches what the application's error presentation would show.
struct PresentedErrors
{
    std::vector<platform::ErrorReport> reports;
    // The lambda holds this object's address, so the object must stay where it is. Declared after
    // the list, the hook is destroyed first and the list outlives it.
    const ScopedHook<platform::ErrorPresenter> presenter{
            &platform::setErrorPresenter,
            [this](const platform::ErrorReport &error) { reports.push_back(error); }};
};

} // namespace

// Damaged and hostile files alike: read within bounded time and memory (the sanitizer builds
// run these too), moved aside with their contents intact, reported to the user once, and
// replaced by a sound file at the next change.
TEST_F(UserDefaultsTest, ADamagedOrHostileFileIsMovedAsideReportedOnceAndDefaultsAnswer)
{
    const QByteArray valid = PropertyListFile::serialize({{u"key"_s, u"value"_s}, {u"n"_s, 1}});
    // The trailer's last 8 bytes say where the offset table starts; set to 0xff they point far
    // beyond the end of the file.
    const QByteArray brokenTrailer = valid.left(valid.size() - 8) + QByteArray(8, '\xff');
    enum class Kind { File, Folder, Pipe };
    // A name from the file is shown only so far.
    const QByteArray longEntityReason = "the entity “" + QByteArray(64, 'z') + "…”";
    const struct
    {
        const char *name;
        QByteArray contents;
        Kind kind = Kind::File;
        const char *reason = ""; // in the reason the user is given
    } cases[] = {
            {"text", "this is not a property list"},
            {"empty file", ""},
            {"garbage", garbage()},
            {"truncated binary", valid.left(valid.size() / 2)},
            {"broken binary trailer", brokenTrailer},
            {"truncated XML",
             "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><str"},
            {"array at the top", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"},
            {"binary nested 65,000 levels", deepBinary(65000)},
            {"XML nested 100,000 levels", deepXml(100000)},
            {"binary of 40 levels of shared [x, x]", doublingBinary(40)},
            {"binary of a long string shared 20,000 times", sharedStringBinary()},
            {"UTF-16 key holding NUL", binaryWithKey(utf16Object({u'\u00e9', 0, u'x'}))},
            {"ASCII key holding NUL",
             binaryWithKey(QByteArray("\x53"
                                      "a\0b",
                                      4))},
            {"UTF-16 key with an unpaired surrogate", binaryWithKey(utf16Object({u'a', 0xd800}))},
            {"key that is a number", binaryWithKey(QByteArray("\x10\x05", 2))},
            {"XML key holding NUL",
             QByteArray("<plist version=\"1.0\"><dict><key>a\0b</key><true/></dict></plist>", 61)},
            {"XML integer beyond 64 bits",
             "<plist version=\"1.0\"><dict><key>n</key><integer>18446744073709551616</integer>"
             "</dict></plist>"},
            {"XML value without a key",
             "<plist version=\"1.0\"><dict><key>a</key><true/><false/></dict></plist>"},
            {"XML string holding an entity it does not declare",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD "
             "PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
             "<plist version=\"1.0\"><dict><key>key</key><string>A&zz;B</string></dict></plist>",
             Kind::File, "refers to the entity “zz”"},
            {"XML string holding a long entity it does not declare",
             "<plist version=\"1.0\"><dict><key>key</key><string>&" + QByteArray(1000, 'z')
                     + ";</string></dict></plist>",
             Kind::File, longEntityReason.constData()},
            {"a folder", "", Kind::Folder},
            {"a named pipe", "", Kind::Pipe},
    };
    // The clock stands still, so the time in the moved file's name is known beforehand and the
    // cases of this loop compete for the same name.
    platform::ManualClock clock(Date(1700000000)); // 2023-11-14 22:13:20 UTC
    const QString movedBase = path() + u".corrupt-20231114T221320Z"_s;
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous settings end before their file is taken away, so that nothing of theirs is
        // written over the next case's file.
        m_defaults.reset();
        QFile::remove(path());
        // The folder and the pipe stand under the settings file's own name. Opening a pipe to read
        // waits until somebody opens it for writing, so a reader that did not look at the kind of
        // file first would hang here.
        if (c.kind == Kind::Folder)
            ASSERT_TRUE(QDir().mkpath(path()));
        else if (c.kind == Kind::Pipe)
            ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
        else
            ASSERT_TRUE(writeFile(path(), c.contents));

        // Set up before restart(), because the file is read while the settings are being
        // constructed.
        WarningCatcher catcher;
        PresentedErrors presented;
        UserDefaults &reopened = restart();
        reopened.registerDefaults({{u"key"_s, u"registered"_s}});
        EXPECT_EQ(reopened.stringForKey(u"key"_s), u"registered"_s);
        EXPECT_TRUE(reopened.persistentDomain().isEmpty());
        ASSERT_EQ(catcher.warnings().size(), 1);
        EXPECT_TRUE(catcher.warnings().front().contains(u"moved it to"_s))
                << qPrintable(catcher.warnings().front());

        // The broken file is kept under a new name (made unique within the same second).
        const QString moved
                = index == 0 ? movedBase : movedBase + u'-' + QString::number(index + 1);
        // The expected name counts the files moved so far, as they stay in the folder: the first
        // has no suffix, the second ends in -2, the third in -3.
        EXPECT_FALSE(QFileInfo::exists(path()));
        ASSERT_TRUE(QFileInfo::exists(moved)) << qPrintable(moved);
        // Only files have contents to compare; reading the moved pipe would block.
        if (c.kind == Kind::File) {
            EXPECT_EQ(readFile(moved), c.contents);
        }

        // The user hears of it once, with the name it was moved to.
        ASSERT_TRUE(reopened.loadProblem());
        EXPECT_EQ(reopened.loadProblem()->code, UserDefaults::FileMovedAside);
        EXPECT_EQ(reopened.loadProblem()->userInfo.value(u"movedTo"_s).toString(), moved);
        const QString reason = reopened.loadProblem()->userInfo.value(u"reason"_s).toString();
        EXPECT_TRUE(reason.contains(QString::fromUtf8(c.reason))) << qPrintable(reason);
        // Loading records the problem but shows nothing. The first presentLoadProblem() shows it
        // and returns true, the second finds it already shown and returns false.
        EXPECT_TRUE(presented.reports.empty()) << "shown by the application, not while loading";
        EXPECT_TRUE(reopened.presentLoadProblem());
        EXPECT_FALSE(reopened.presentLoadProblem());
        ASSERT_EQ(presented.reports.size(), 1u);
        const QString message = presented.reports.front().localizedDescription;
        EXPECT_TRUE(message.contains(path()) && message.contains(moved)) << qPrintable(message);

        // The next change writes a sound file again.
        reopened.setValue(u"key"_s, u"new"_s);
        // This restart destroys the object that `reopened` refers to, so the next check goes
        // through m_defaults.
        EXPECT_EQ(restart().stringForKey(u"key"_s), u"new"_s);
        EXPECT_FALSE(m_defaults->loadProblem());
        // Still the one warning from the damaged file: writing the new file and reading it again
        // logged nothing.
        EXPECT_TRUE(catcher.warnings().size() == 1);
        ++index;
    }
}

// A file the system refuses to read (left by a run under sudo, or in a folder closed to the
// user) may hold good settings: it is left exactly as it is and never written over, the
// defaults answer meanwhile, and the user is told why.
TEST_F(UserDefaultsTest, AFileThatCannotBeReadForItsPermissionsIsLeftAsItIsAndNeverWrittenOver)
{
    const QString folder = m_dir.path() + u"/closed"_s;
    const QString inFolder = folder + u"/com.tikora.tests.plist"_s;
    const struct
    {
        const char *name;
        QString file;
        QString lockedPath; // what gets mode `mode`
        QFile::Permissions mode;
    } cases[] = {
            {"file without read permission", path(), path(), QFile::WriteOwner},
            {"folder without search permission", inFolder, folder,
             QFile::ReadOwner | QFile::WriteOwner},
    };
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray contents = PropertyListFile::serialize({{u"key"_s, u"mine"_s}});
        ASSERT_TRUE(writeFile(c.file, contents));
        // Remembered so that the access can be given back after the block; the contents could not
        // be compared otherwise.
        const QFile::Permissions before = QFile::permissions(c.lockedPath);
        ASSERT_TRUE(QFile::setPermissions(c.lockedPath, c.mode));
        {
            tikora::test::PermissionsEnforced enforced;
            // Makes sure of the premise: for a user whom permission bits do not stop, such as
            // root, the file would open and the case would prove nothing.
            ASSERT_FALSE(QFile(c.file).open(QIODevice::ReadOnly))
                    << "the test needs an unreadable file";
            PresentedErrors presented;
            WarningCatcher catcher;
            // An instance of its own instead of the fixture's, because the path differs by case
            // and it has to end while the permissions are still in force.
            auto defaults = std::make_unique<UserDefaults>(u"com.tikora.tests"_s, c.file);
            defaults->registerDefaults({{u"key"_s, u"registered"_s}});
            EXPECT_EQ(defaults->stringForKey(u"key"_s), u"registered"_s);
            ASSERT_TRUE(defaults->loadProblem());
            EXPECT_EQ(defaults->loadProblem()->code, UserDefaults::FileUnreadable);
            EXPECT_TRUE(defaults->presentLoadProblem());
            ASSERT_EQ(presented.reports.size(), 1u);
            const QString message = presented.reports.front().localizedDescription;
            EXPECT_TRUE(message.contains(c.file) && message.contains(u"permission"_s))
                    << qPrintable(message);

            // Changes live in memory only; the file is neither replaced nor moved.
            EXPECT_TRUE(defaults->setValue(u"key"_s, u"changed"_s));
            EXPECT_EQ(defaults->stringForKey(u"key"_s), u"changed"_s);
            // The value was accepted above, yet synchronize() reports failure and no write is
            // counted: what is in memory has not reached the disk.
            EXPECT_FALSE(defaults->synchronize());
            EXPECT_EQ(defaults->writeCount(), 0u);
            // Ending the settings is the last chance for a write, and it must not touch the file
            // either. The warning count afterwards covers loading, changing and ending together.
            defaults.reset();
            EXPECT_EQ(catcher.warnings().size(), 1);
        }
        ASSERT_TRUE(QFile::setPermissions(c.lockedPath, before));
        EXPECT_EQ(readFile(c.file), contents);
        // Looks for a copy moved aside and for a temporary file of a started write; neither may
        // exist.
        EXPECT_EQ(
                QDir(QFileInfo(c.file).absolutePath())
                        .entryList({u"*.corrupt-*"_s, u".*.plist.*"_s}, QDir::Files | QDir::Hidden)
                        .size(),
                0);
        // Once readable again, nothing was lost.
        EXPECT_EQ(UserDefaults(u"com.tikora.tests"_s, c.file).stringForKey(u"key"_s), u"mine"_s);
    }
}

// The nesting limit of the file applies to values too: what can be set can be read back.
TEST_F(UserDefaultsTest, ValuesNestedToTheFilesLimitAreKeptAndDeeperOnesRefused)
{
    const auto nested = [](int levels) {
        // The plain value counts as the first level: nested(1) is true, nested(2) is [true].
        QVariant value = true;
        for (int i = 1; i < levels; ++i)
            value = QVariantList{value};
        return value;
    };
    const int deepest = platform::keyedarchive::maxDepth - 1; // below the top dictionary
    ASSERT_TRUE(defaults().setValue(u"deepest"_s, nested(deepest)));
    {
        WarningCatcher catcher;
        EXPECT_FALSE(defaults().setValue(u"deeper"_s, nested(deepest + 1)));
    }
    WarningCatcher catcher;
    // Reading back at the limit matters as much as storing: if the two limits differed by one
    // level, a value accepted here would make the whole file count as damaged at the next start.
    EXPECT_TRUE(PropertyListFile::sameValue(restart().objectForKey(u"deepest"_s), nested(deepest)));
    EXPECT_FALSE(defaults().contains(u"deeper"_s));
    EXPECT_FALSE(defaults().loadProblem());
    EXPECT_TRUE(catcher.warnings().isEmpty());
}

// Random damage to a sound file ends in its values or a reason; crashes, sanitizer reports and
// hangs are the failures this loop looks for.
TEST(PropertyListFileParse, SurvivesRandomDamage)
{
    // A value of nearly each kind the format has, so that the damage below can hit different parts
    // of the parser.
    const QVariantMap values{
            {u"string"_s, u"Zeit <&> Täglich 🕑"_s},
            {u"integer"_s, qint64(-42)},
            {u"real"_s, 2.5},
            {u"date"_s, QVariant::fromValue(Date(1709681415.25))},
            {u"data"_s, QByteArray("\x00\x01\xff", 3)},
            {u"list"_s, QVariantList{true, false, QVariantMap{{u"inner"_s, qint64(1) << 40}}}},
    };
    const QByteArray binary = PropertyListFile::serialize(values);
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>string</key><string>a &amp; b</string>
<key>integer</key><integer>-42</integer><key>real</key><real>2.5</real>
<key>date</key><date>2024-03-05T23:30:15Z</date><key>data</key><data>AAH/</data>
<key>list</key><array><true/><false/><dict><key>inner</key><integer>1099511627776</integer></dict></array>
</dict></plist>)";
    // Both sources must parse undamaged; otherwise failures in the loop would say nothing about
    // the damage.
    ASSERT_TRUE(PropertyListFile::parse(binary));
    ASSERT_TRUE(PropertyListFile::parse(xml));
    std::mt19937 random(20240601);
    int silentFailures = 0;
    for (const auto &[source, rounds] : {std::pair{binary, 4000}, std::pair{xml, 2000}}) {
        for (int round = 0; round < rounds; ++round) {
            // The damage goes into a new copy, so it does not add up over the rounds.
            QByteArray bytes = source;
            switch (random() % 3) {
            case 0: // a few flipped bits
                for (int n = 1 + int(random() % 4); n > 0; --n)
                    bytes[random() % bytes.size()] ^= char(1 << (random() % 8));
                break;
            case 1:
                // The new length lies between 0 and one less than the size, so at least one byte
                // is cut off.
                bytes.truncate(qsizetype(random() % bytes.size()));
                break;
            default: // a run of random bytes
                // One to eight bytes, fewer when the run reaches the end of the data.
                for (qsizetype i = random() % bytes.size(), n = 1 + random() % 8;
                     n > 0 && i < bytes.size(); ++i, --n)
                    bytes[i] = char(random());
                break;
            }
            QString error;
            // Damaged bytes may still parse, for instance with one letter of a string changed, so
            // success is not counted as an error. A refusal without a reason is.
            if (!PropertyListFile::parse(bytes, &error) && error.isEmpty())
                ++silentFailures;
        }
    }
    EXPECT_EQ(silentFailures, 0);
}

TEST_F(UserDefaultsTest, AFileThatCannotBeWrittenKeepsTheValuesInMemory)
{
    // An ordinary file takes the name of the folder the settings need, so creating that folder
    // fails.
    ASSERT_TRUE(writeFile(blocker(), "x"));
    auto blocked = std::make_unique<UserDefaults>(u"com.tikora.tests"_s, blockedPath());
    {
        WarningCatcher catcher;
        // True means that the value was accepted, not that it is on disk; the failed write shows
        // in the warning and in synchronize().
        EXPECT_TRUE(blocked->setValue(u"key"_s, 3));
        EXPECT_EQ(catcher.warnings().size(), 1);
        EXPECT_TRUE(catcher.warnings().value(0).contains(u"cannot write"_s));
        EXPECT_EQ(blocked->integerForKey(u"key"_s), 3);
        EXPECT_FALSE(blocked->synchronize());
    }
    ASSERT_TRUE(QFile::remove(blocker()));
    // Without another change, synchronize() tries the write again, so the failed one was still
    // remembered as outstanding.
    EXPECT_TRUE(blocked->synchronize());
    blocked.reset();
    EXPECT_EQ(UserDefaults(u"com.tikora.tests"_s, blockedPath()).integerForKey(u"key"_s), 3);
}

TEST_F(UserDefaultsTest, AFileEditedByHandAsXmlIsRead)
{
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>Prefs.launchAtLogin</key><true/>
	<key>Prefs.statusBarLabelMode</key><integer>-3</integer>
	<key>Prefs.userIdlingTimeout</key><real>120.5</real>
	<key>Prefs.currentCurrency</key><string>&lt;€&gt;</string>
	<key>WDCurrentTask</key><data>AAEC</data>
	<key>since</key><date>2024-03-05T23:30:15Z</date>
	<key>list</key><array><string>a</string><dict><key>b</key><false/></dict></array>
	<!-- forms other writers use -->
	<key>hex</key><integer>0x1F</integer>
	<key>smallest</key><integer>-9223372036854775808</integer>
	<key>notANumber</key><real>nan</real>
	<key>minusInfinity</key><real>-infinity</real>
	<key>wrapped</key><data>
		AAEC
		AwQ=
	</data>
	<key>precise</key><date>2024-03-05T23:30:15.250Z</date>
	<key>empty</key><string/>
	<key>emptyDict</key><dict/>
	<key>entities</key><string>&#x1F551; &amp; <![CDATA[<raw>]]></string>
</dict>
</plist>
)";
    ASSERT_TRUE(writeFile(path(), xml));
    WarningCatcher catcher;
    UserDefaults &read = restart();
    EXPECT_TRUE(read.boolForKey(u"Prefs.launchAtLogin"_s));
    EXPECT_EQ(read.integerForKey(u"Prefs.statusBarLabelMode"_s), -3);
    EXPECT_DOUBLE_EQ(read.doubleForKey(u"Prefs.userIdlingTimeout"_s), 120.5);
    EXPECT_EQ(read.stringForKey(u"Prefs.currentCurrency"_s), u"<€>"_s);
    // AAEC is base64 for the bytes 0, 1, 2; the length is given because the first one is zero.
    EXPECT_EQ(read.dataForKey(u"WDCurrentTask"_s), QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(read.dateForKey(u"since"_s), Date(1709681415));
    EXPECT_TRUE(PropertyListFile::sameValue(read.objectForKey(u"list"_s),
                                            QVariantList{u"a"_s, QVariantMap{{u"b"_s, false}}}));
    EXPECT_EQ(read.integerForKey(u"hex"_s), 31);
    EXPECT_EQ(read.integerForKey(u"smallest"_s), std::numeric_limits<qint64>::min());
    // NaN is not equal to itself, so a comparison by value would fail here.
    EXPECT_TRUE(std::isnan(read.doubleForKey(u"notANumber"_s)));
    EXPECT_EQ(read.doubleForKey(u"minusInfinity"_s), -std::numeric_limits<double>::infinity());
    // The base64 text is spread over two indented lines, and the white space between its parts has
    // to be ignored.
    EXPECT_EQ(read.dataForKey(u"wrapped"_s), QByteArray("\x00\x01\x02\x03\x04", 5));
    EXPECT_EQ(read.dateForKey(u"precise"_s), Date(1709681415.25));
    EXPECT_TRUE(PropertyListFile::sameValue(read.objectForKey(u"empty"_s), QString(u""_s)));
    EXPECT_TRUE(PropertyListFile::sameValue(read.objectForKey(u"emptyDict"_s), QVariantMap()));
    // A numeric reference, a named one and a CDATA section have to join into one string, the CDATA
    // part with its angle brackets intact.
    EXPECT_EQ(read.stringForKey(u"entities"_s), u"🕑 & <raw>"_s);
    EXPECT_FALSE(read.loadProblem());
    EXPECT_TRUE(catcher.warnings().isEmpty());
}

TEST_F(UserDefaultsTest, AValueOfAnUnsupportedTypeInTheFileDropsOnlyItsKey)
{
    // A binary property list {"a": <keyed-archive reference 1>, "b": true}, written by hand:
    // header, objects (the dictionary, two keys, the reference, true), offsets, trailer.
    QByteArray bytes("bplist00");
    bytes += QByteArray::fromHex("d201020304"
                                 "5161"
                                 "5162"
                                 "8001"
                                 "09");
    // The offsets and the table position in the trailer follow from the lengths of the objects
    // above. Whoever changes an object's length has to adjust the offsets after it and that
    // position.
    bytes += QByteArray::fromHex("080d0f1113");
    bytes += QByteArray::fromHex("000000000000"
                                 "0101"
                                 "0000000000000005"
                                 "0000000000000000"
                                 "0000000000000014");
    ASSERT_TRUE(writeFile(path(), bytes));
    WarningCatcher catcher;
    UserDefaults &read = restart();
    // The key with the reference is dropped with one warning, while the boolean beside it is still
    // read.
    EXPECT_FALSE(read.contains(u"a"_s));
    EXPECT_TRUE(read.boolForKey(u"b"_s));
    EXPECT_EQ(catcher.warnings().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(path())); // not treated as a corrupt file
}

TEST(UserDefaultsStandard, IsTheApplicationsFileAndReadsItAgainAfterAReset)
{
    const QString key = u"RVColorSetManager.initiationCounter"_s;
    // The standard settings are shared by the whole process; the reset makes standard() read the
    // file anew whatever ran before.
    UserDefaults::resetStandard();
    UserDefaults &defaults = UserDefaults::standard();
    const QString expectedPath
            = platform::paths::applicationConfigDirectory() + u"/com.tikora.macos.plist"_s;
    EXPECT_EQ(defaults.filePath(), expectedPath);
    EXPECT_EQ(defaults.identifier(), u"com.tikora.macos"_s);
    EXPECT_EQ(&UserDefaults::standard(), &defaults);
    defaults.setValue(key, 4);
    EXPECT_TRUE(QFileInfo::exists(expectedPath));
    EXPECT_EQ(QFileInfo(expectedPath).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0)
            << "the defaults may hold sign-in state: only the user reads them";

    // From here `defaults` must not be used, as the reset ended the object it refers to. The
    // checks below ask standard() again.
    UserDefaults::resetStandard();
    EXPECT_EQ(UserDefaults::standard().integerForKey(key), 4);
    // Takes the counter out of the shared file, so that it is not left behind for other tests.
    UserDefaults::standard().removeObject(key);
    UserDefaults::resetStandard();
}

// --- crash safety ---------------------------------------------------------------------------

namespace {

// What the writer stores at step `counter`: a dictionary whose parts all follow from the counter,
// large enough (a few kB) to take several write calls.
QVariantMap stateFor(qint64 counter)
{
    QVariantList lines;
    // Fifty lines of more than 60 characters, with the letter picked by the counter: step 27
    // writes 'b'. The same counter gives the same state, so the test can rebuild what must be in
    // the file, and a mixture of two steps would not match.
    for (int i = 0; i < 50; ++i)
        lines.append(QString::number(counter) + u':'
                     + QString(60, QChar(char16_t(u'a' + counter % 26))));
    return {{u"counter"_s, counter},
            {u"lines"_s, lines},
            {u"stamp"_s,
             QVariantList{QVariant::fromValue(Date(double(counter) + 0.5)),
                          QByteArray(64, char(counter % 251))}}};
}

// Runs in the forked child and does not come back, so the child cannot go on with the test itself.
// The first call has the child killed when its parent dies, since the loop below has no end of its
// own.
[[noreturn]] void runWriter(const QString &path, qint64 firstCounter, int progressFd)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    UserDefaults defaults(u"com.tikora.tests"_s, path);
    for (qint64 counter = firstCounter;; ++counter) {
        // _exit() leaves at once, without the cleanup that belongs to the test process the child
        // was copied from. The codes 2 and 3 tell a failed store from a failed report.
        if (!defaults.setValue(u"state"_s, stateFor(counter)) || !defaults.synchronize())
            ::_exit(2);
        // Sent after synchronize() has returned, so a byte received means a step the file must
        // hold.
        const char done = 1; // this step is on disk
        if (::write(progressFd, &done, 1) != 1)
            ::_exit(3);
    }
}

} // namespace

TEST_F(UserDefaultsTest, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewFileNeverATornOne)
{
    // Differs from run to run to reach other moments; the trace shows it with a failure.
    const unsigned seed = std::random_device()();
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    constexpr int rounds = 25;
    // Keeps the counters of the rounds apart: round 3 starts at 3,000,000, so a state left by an
    // earlier round cannot pass for one of this round.
    constexpr qint64 stepsPerRound = 1000000;
    int interruptedWrites = 0;

    for (int round = 0; round < rounds; ++round) {
        int progress[2];
        ASSERT_EQ(::pipe2(progress, O_CLOEXEC), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(progress[0]);
            runWriter(path(), round * stepsPerRound, progress[1]);
        }
        ::close(progress[1]);

        // Let the writer finish two or three steps, timing the last one, then kill it at a
        // random moment of the next step.
        const int acknowledged = std::uniform_int_distribution<int>(2, 3)(random);
        int received = 0;
        char byte = 0;
        QElapsedTimer step;
        qint64 stepNanoseconds = 0;
        // Ends early when the child dies, because the parent has closed its own copy of the
        // writing end and read() then reports the end of the pipe. With that copy open it would
        // wait for ever.
        while (received < acknowledged && ::read(progress[0], &byte, 1) == 1) {
            if (++received == acknowledged)
                stepNanoseconds = step.nsecsElapsed();
            step.start();
        }
        const qint64 killAfter = std::uniform_int_distribution<qint64>(0, stepNanoseconds)(random);
        // Spins instead of sleeping, as a sleep could last longer than the step it is meant to
        // hit.
        while (step.nsecsElapsed() < killAfter) { } // a random point inside the step, not a wait
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(progress[0]);
        ASSERT_EQ(received, acknowledged) << "the writer stopped by itself, status " << status;

        // The file parses fully, holds one of the states written, and at least the last one
        // acknowledged: a finished write is durable.
        const PropertyListFile::ReadResult read = PropertyListFile(path()).read();
        ASSERT_EQ(read.status, PropertyListFile::ReadStatus::Loaded) << "round " << round;
        const QVariantMap state = read.values.value(u"state"_s).toMap();
        const qint64 counter = state.value(u"counter"_s).toLongLong();
        // Counting starts at the round's first number: after three acknowledged steps in round 0,
        // the file must hold step 2 or a later one. A later one is possible because the kill may
        // come after the next write took effect.
        ASSERT_GE(counter, round * stepsPerRound + acknowledged - 1) << "round " << round;
        ASSERT_LT(counter, (round + 1) * stepsPerRound) << "round " << round;
        ASSERT_TRUE(PropertyListFile::sameValue(state, stateFor(counter))) << "round " << round;

        // A write killed half-way leaves its hidden temporary file behind, never a torn file.
        const QStringList leftovers
                = QDir(m_dir.path()).entryList({u".*.plist.*"_s}, QDir::Hidden | QDir::Files);
        interruptedWrites += int(leftovers.size());
        // Removed so that the next round counts just its own.
        for (const QString &name : leftovers)
            QFile::remove(m_dir.filePath(name));
    }
    // Recorded and not checked: how many kills hit a write depends on the timing.
    RecordProperty("interruptedWrites", interruptedWrites);
}

// Writes handed to the settings' own thread reach the file in their order: a later write, in the
// background or not, is never overtaken by an earlier one, synchronize() and the destructor leave
// the file with the newest values, and a background write that failed is written again.
TEST_F(UserDefaultsTest, BackgroundWritesReachTheFileInTheirOrder)
{
    // Reads the file through a second, short-lived instance, so the answer does not come from the
    // memory of the one under test. It changes nothing and so has nothing to write.
    const auto fileValue = [this] {
        return UserDefaults(u"com.tikora.tests"_s, path()).integerForKey(u"key"_s);
    };
    using Write = UserDefaults::Write;
    // Each write has a value of its own, such as 31 to 35 in round 3, so a late older write shows
    // up as a wrong number.
    for (qint64 round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        {
            // This batch asks for no write at its end, so the two background writes are the ones
            // requested explicitly.
            UserDefaults::Batch batch(defaults(), Write::later);
            defaults().setValue(u"key"_s, round * 10 + 1);
            defaults().synchronizeInBackground();
            defaults().setValue(u"key"_s, round * 10 + 2);
            defaults().synchronizeInBackground();
        }
        defaults().setValue(u"key"_s, round * 10 + 3); // written at once
        // Two background writes may still be waiting when 3 is written at once; neither may land
        // after it.
        EXPECT_EQ(fileValue(), round * 10 + 3);
        {
            UserDefaults::Batch batch(defaults(), Write::later);
            defaults().setValue(u"key"_s, round * 10 + 4);
            defaults().synchronizeInBackground();
            // Writes even inside an open batch, and returns once the newest value is in the file.
            EXPECT_TRUE(defaults().synchronize());
            EXPECT_EQ(fileValue(), round * 10 + 4);
            defaults().setValue(u"key"_s, round * 10 + 5);
            defaults().synchronizeInBackground();
        }
        // The write of 5 may not have started yet, so the old instance's end has to see it through
        // before the new one reads.
        restart();
        EXPECT_EQ(fileValue(), round * 10 + 5);
        EXPECT_EQ(defaults().integerForKey(u"key"_s), round * 10 + 5);
    }

    ASSERT_TRUE(writeFile(blocker(), "x"));
    {
        UserDefaults blocked(u"com.tikora.tests"_s, blockedPath());
        {
            UserDefaults::Batch batch(blocked, Write::later);
            blocked.setValue(u"key"_s, 7);
            blocked.synchronizeInBackground();
        }
        // The background write may already have failed or may not have run yet. In both cases
        // synchronize() must leave the value in the file.
        ASSERT_TRUE(QFile::remove(blocker()));
        EXPECT_TRUE(blocked.synchronize());
    }
    EXPECT_EQ(UserDefaults(u"com.tikora.tests"_s, blockedPath()).integerForKey(u"key"_s), 7);
}

// A batch holds every change in memory, whatever its setValue() asked, and the end of the
// outermost batch writes them in one write, in the most urgent way that one of the nested
// batches asked for; a batch that asks for no write leaves them to the next write, and a normal
// end of the settings writes them in any case.
TEST_F(UserDefaultsTest, ABatchWritesItsChangesOnceAtTheEndOfTheOutermost)
{
    using Write = UserDefaults::Write;
    const auto fileValue = [this] {
        return UserDefaults(u"com.tikora.tests"_s, path()).integerForKey(u"key"_s);
    };
    // The last two columns differ for background writes: they are counted when the batch ends but
    // may reach the file later, so the file is not checked at once there.
    const struct
    {
        const char *name;
        Write outer;
        std::optional<Write> inner;
        quint64 writesAtTheEnd;
        bool inTheFileAtOnce; // flushed before the outermost end returns
    } cases[] = {
            {"one batch written now", Write::now, std::nullopt, 1, true},
            {"one batch written later", Write::later, std::nullopt, 0, false},
            {"written in the background, as the batch inside asked", Write::later,
             Write::inBackground, 1, false},
            {"written now, as the batch inside asked", Write::inBackground, Write::now, 1, true},
            {"the outer batch's now stands", Write::now, Write::later, 1, true},
    };
    qint64 value = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Outside a batch this is written at once, so the file holds `before` when the batch
        // opens. In the first case that is 1, the batch sets 2, 3 and 4, and 4 must be in the file
        // in the end.
        defaults().setValue(u"key"_s, ++value);
        const qint64 before = value;
        const quint64 writesBefore = defaults().writeCount();
        {
            UserDefaults::Batch outer(defaults(), c.outer);
            EXPECT_TRUE(outer.isOutermost());
            defaults().setValue(u"key"_s, ++value);
            {
                // Optional so that one body serves the cases with and without a nested batch; it
                // ends with this block, before the outer one.
                std::optional<UserDefaults::Batch> inner;
                if (c.inner) {
                    inner.emplace(defaults(), *c.inner);
                    EXPECT_FALSE(inner->isOutermost());
                }
                // Asks for a background write of its own, which the open batch holds back like the
                // others.
                defaults().setValue(u"key"_s, ++value, Write::inBackground);
                defaults().setValue(u"other"_s, value);
            }
            defaults().setValue(u"key"_s, ++value);
            // The inner batch has ended by now, whatever it asked for, and still nothing has been
            // written: that waits for the outer one.
            EXPECT_EQ(defaults().writeCount(), writesBefore) << "written inside the batch";
            EXPECT_EQ(fileValue(), before);
        }
        EXPECT_EQ(defaults().writeCount() - writesBefore, c.writesAtTheEnd);
        if (c.inTheFileAtOnce) {
            EXPECT_EQ(fileValue(), value);
        }
        // For the batch that asked for no write, it is this end of the settings that brings the
        // values to the file.
        restart();
        EXPECT_EQ(fileValue(), value);
        EXPECT_EQ(defaults().integerForKey(u"key"_s), value);
    }
}

// A value handed to the writer thread whose write failed is not written yet: the end of the
// settings writes it once the file can be written, as it does a failed write of its own thread.
TEST_F(UserDefaultsTest, ABackgroundWriteThatFailedIsWrittenAtTheEnd)
{
    ASSERT_TRUE(writeFile(blocker(), "x"));
    {
        auto blocked = std::make_unique<UserDefaults>(u"com.tikora.tests"_s, blockedPath());
        const WarningCatcher catcher;
        // Counts just the failed writes, so other warnings cannot end the wait below too early.
        const auto failures = [&] { return catcher.warnings().filter(u"cannot write"_s).size(); };
        blocked->setValue(u"key"_s, 7, UserDefaults::Write::inBackground);
        QElapsedTimer waited;
        waited.start();
        // The obstacle has to stay until the writer thread has failed, or the write would succeed
        // and prove nothing. The 60 seconds bound the wait if no warning comes.
        while (failures() == 0 && waited.elapsed() < 60000)
            QThread::yieldCurrentThread();
        ASSERT_EQ(failures(), 1) << "the background write did not fail";
        ASSERT_TRUE(QFile::remove(blocker()));
        // There was no further change and no synchronize(), so the value can reach the file only
        // through the settings' own end.
        blocked.reset();
    }
    EXPECT_EQ(UserDefaults(u"com.tikora.tests"_s, blockedPath()).integerForKey(u"key"_s), 7);
}

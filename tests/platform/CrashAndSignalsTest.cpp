// The crash log, written as the program dies, and termination signals on the event loop.
#include "platform/CrashLog.h"
#include "platform/JsonLinesFile.h"
#include "platform/TerminationSignals.h"
#include "support/PrivateBus.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <csignal>
#include <optional>
#include <stdexcept>

using tikora::test::waitFor;

namespace {

// A file that cannot be opened gives an empty list, the same as an empty file, so callers check
// the count. A line that does not parse still counts, as an empty object.
QList<QJsonObject> readLines(const QString &path)
{
    QList<QJsonObject> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (!line.isEmpty())
            lines.append(QJsonDocument::fromJson(line).object());
    }
    return lines;
}

// The child dies of the crash; the parent reads what it left.
TEST(CrashLog, ADyingProgramLeavesOneLineOfJson)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this test again from its start: it finds the parent's folder in its
    // environment.
    static const char folderVariable[] = "TIKORA_CRASH_LOG_TEST_FOLDER";
    // Only the parent creates the folder and so owns it. A child finds the variable already set
    // and writes into the same folder; with one of its own, its log would land where the parent
    // does not look.
    std::optional<QTemporaryDir> ownFolder;
    if (!qEnvironmentVariableIsSet(folderVariable)) {
        ownFolder.emplace();
        qputenv(folderVariable, QFile::encodeName(ownFolder->path()));
    }
    const QString path = qEnvironmentVariable(folderVariable) + QStringLiteral("/crashes.jsonl");
    struct Case
    {
        const char *name;
        void (*crash)();
        const char *signalName;
        const char *what;
    };
    const Case cases[] = {
            {"abort", [] { std::abort(); }, "SIGABRT", nullptr},
            {"fatal signal", [] { std::raise(SIGBUS); }, "SIGBUS", nullptr},
            {"uncaught exception",
             [] {
                 try {
                     // The quotes and the newline have to be escaped in the log: a raw newline
                     // would split the record in two and break the count of one line.
                     throw std::runtime_error("the \"store\" went away\n");
                 } catch (...) {
                     // Called inside the catch block so that the exception is still the current
                     // one when its text is looked up.
                     std::terminate(); // as an exception that leaves main() does
                 }
             },
             "SIGABRT", "the \"store\" went away\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a log, so the single line found later must come from its own
        // child.
        QFile::remove(path);
        EXPECT_DEATH(
                {
                    platform::CrashLog::install(path, QStringLiteral("1.2.3"));
                    c.crash();
                },
                "");
        // No ASSERT here: a child that runs this loop again to reach its own case must get there.
        const QList<QJsonObject> lines = readLines(path);
        EXPECT_EQ(lines.size(), 1);
        if (lines.size() != 1)
            continue;
        const QJsonObject &line = lines[0];
        EXPECT_EQ(line.value(QStringLiteral("name")).toString(), QString::fromLatin1(c.signalName));
        EXPECT_EQ(line.value(QStringLiteral("version")).toString(), QStringLiteral("1.2.3"));
        EXPECT_GT(line.value(QStringLiteral("time")).toDouble(), 1.6e9);
        EXPECT_FALSE(line.value(QStringLiteral("frames")).toArray().isEmpty());
        // Only the exception case carries a text; the other two leave this field unchecked.
        if (c.what) {
            EXPECT_EQ(line.value(QStringLiteral("what")).toString(), QString::fromUtf8(c.what));
        }
    }
    // The folder is deleted when the test returns, so a repeated run in this process must not find
    // its name still set.
    qunsetenv(folderVariable);
}

TEST(JsonLinesFile, StartsAnewBesideTheOldFileWhenFull)
{
    QTemporaryDir folder;
    // The subfolder does not exist yet, so the first append has to create it.
    const QString path = folder.filePath(QStringLiteral("sub/events.jsonl"));
    platform::JsonLinesFile file(path, 100);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(file.append(
                {{QStringLiteral("n"), i}, {QStringLiteral("pad"), QString(20, u'x')}}));
    // About 37 bytes a line: two fit, the third starts a new file, the fifth another.
    const QList<QJsonObject> current = readLines(path);
    const QList<QJsonObject> older = readLines(path + QStringLiteral(".1"));
    ASSERT_EQ(current.size(), 1);
    EXPECT_EQ(current[0].value(QStringLiteral("n")).toInt(), 4);
    // Records 2 and 3 were moved aside when 4 came, replacing the older pair under this name, so 0
    // and 1 are gone.
    ASSERT_EQ(older.size(), 2);
    EXPECT_EQ(older[0].value(QStringLiteral("n")).toInt(), 2);
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadOther | QFile::ReadGroup), 0);
}

TEST(TerminationSignals, ArriveOnTheEventLoopAndLeaveNoHandlerBehind)
{
    struct sigaction before = {};
    ::sigaction(SIGTERM, nullptr, &before);
    {
        platform::TerminationSignals termination;
        // This must stop the test on failure, because raising SIGTERM below without a handler
        // would by default end the whole test program.
        ASSERT_TRUE(termination.isActive());
        platform::TerminationSignals second;
        EXPECT_FALSE(second.isActive()) << "one instance holds them";

        QList<int> received;
        QObject::connect(&termination, &platform::TerminationSignals::received,
                         [&](int number) { received.append(number); });
        // raise returns only after the handler has run on this thread, so at the check below the
        // signals are caught but not yet reported.
        for (const int number : {SIGTERM, SIGINT, SIGHUP})
            ASSERT_EQ(std::raise(number), 0);
        EXPECT_TRUE(received.isEmpty()) << "nothing runs inside the handler";
        ASSERT_TRUE(waitFor([&] { return received.size() == 3; }));
        EXPECT_EQ(received, (QList<int>{SIGTERM, SIGINT, SIGHUP}));
    }
    struct sigaction after = {};
    ::sigaction(SIGTERM, nullptr, &after);
    // Both objects are gone here, and the handler recorded at the start must be back in place.
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

} // namespace

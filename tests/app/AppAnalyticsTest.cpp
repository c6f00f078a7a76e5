// Usage events: every event goes to both local services, each a file of JSON lines.
#include "engine/AppAnalytics.h"
#include "engine/AnalyticsService.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// Gives one object for each line in the file. A file that cannot be opened gives an empty list, so
// a service that wrote nothing shows up as a wrong count. A line that is not a JSON object still
// counts, as an empty object, and then fails the value checks.
QList<QJsonObject> readLines(const QString &path)
{
    QList<QJsonObject> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    while (!file.atEnd())
        lines.append(QJsonDocument::fromJson(file.readLine()).object());
    return lines;
}

class AppAnalyticsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Both services are reached through static accessors and outlive the fixture, so one left
        // running would carry over into the next test. They stop here, while the folder they write
        // to still exists: it is removed with the fixture's members, after TearDown.
        AnalyticsService::first().stop();
        AnalyticsService::second().stop();
    }

    // 13:00:00 UTC on 5 March 2024. No test advances the clock, so the written time can be
    // compared to the millisecond.
    platform::ManualClock clock{platform::Date(1709643600.0)};
    QTemporaryDir folder;
};

TEST_F(AppAnalyticsTest, AnEventReachesBothServicesWithItsValues)
{
    AnalyticsService::first().start(folder.path());
    AnalyticsService::second().start(folder.path());
    AppAnalytics::trackUnexpectedError(QStringLiteral("UserIdlingModalController"),
                                       QStringLiteral("onUserBeingIdle"),
                                       QStringLiteral("Window not loaded"));

    const QJsonObject values{{QStringLiteral("class"), QStringLiteral("UserIdlingModalController")},
                             {QStringLiteral("method"), QStringLiteral("onUserBeingIdle")},
                             {QStringLiteral("error"), QStringLiteral("Window not loaded")}};
    struct Case
    {
        const char *file;
        const char *valuesKey;
    };
    // The services differ in file name and in the key that holds the values; event name and time
    // are the same in both.
    for (const Case c :
         {Case{"usage-events.jsonl", "properties"}, Case{"usage-parameters.jsonl", "parameters"}}) {
        SCOPED_TRACE(c.file);
        const QList<QJsonObject> lines = readLines(folder.filePath(QString::fromLatin1(c.file)));
        // Must stop the test on a mismatch, since lines[0] below needs a line to exist.
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0].value(QStringLiteral("event")).toString(),
                  QStringLiteral("Unexpected error"));
        EXPECT_EQ(lines[0].value(QString::fromLatin1(c.valuesKey)).toObject(), values);
        EXPECT_EQ(lines[0].value(QStringLiteral("time")).toString(),
                  QStringLiteral("2024-03-05T13:00:00.000Z"));
    }
}

// Events before the services start wait for them, a few hundred at most; nothing is written
// anywhere until then.
TEST_F(AppAnalyticsTest, EventsBeforeTheStartAreWrittenAtTheStart)
{
    // Ten events more than can be held, numbered from 0.
    for (int i = 0; i < AnalyticsService::maxHeldEvents + 10; ++i)
        AppAnalytics::trackEvent(QStringLiteral("Launch"),
                                 {{QStringLiteral("n"), QString::number(i)}});
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
    AnalyticsService::first().start(folder.path());
    // Read straight after start, with no turn of the event loop, so the held events must be in the
    // file by the time start returns.
    const QList<QJsonObject> lines = readLines(AnalyticsService::first().filePath());
    ASSERT_EQ(lines.size(), AnalyticsService::maxHeldEvents);
    // Past the limit the newest events are dropped, not the oldest: had the oldest ten gone, the
    // first line would carry 10.
    EXPECT_EQ(lines.constFirst()
                      .value(QStringLiteral("properties"))
                      .toObject()
                      .value(QStringLiteral("n")),
              QStringLiteral("0"));
}

} // namespace

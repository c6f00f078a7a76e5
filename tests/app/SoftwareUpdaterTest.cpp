// The update check: it reads a feed from the address in the settings and only reports.
#include "engine/desktop/SoftwareUpdater.h"
#include "platform/UserDefaults.h"
#include "support/PrivateBus.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

using tikora::test::waitFor;

namespace {

// Wraps the items in a complete feed. The root element declares the sparkle prefix, without which
// the prefixed names in the items would not resolve for a namespace-aware reader.
QByteArray appcast(const QByteArray &items)
{
    return R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
<channel><title>Tikora</title>)"
            + items + "</channel></rss>";
}

TEST(SoftwareUpdaterFeed, TheNewestReleaseOfAnAppcast)
{
    struct Case
    {
        const char *name;
        QByteArray feed;
        const char *version; // nullptr: none
    };
    // The newest item stands last in the first case and first in the second, so position does not
    // decide. Versions compare number by number: 1.10 beats 1.2 because 10 is above 2, though as
    // text it would sort lower.
    const Case cases[] = {
            {"short versions on enclosures",
             appcast(R"(<item><title>Tikora 1.2</title><link>https://example.org/1.2</link>
                 <enclosure url="https://example.org/t-1.2.tar" sparkle:version="120"
                     sparkle:shortVersionString="1.2"/></item>
                 <item><title>Tikora 1.10</title>
                 <enclosure url="https://example.org/t-1.10.tar" sparkle:version="1100"
                     sparkle:shortVersionString="1.10"/></item>)"),
             "1.10"},
            {"versions as elements",
             appcast("<item><sparkle:version>2.0.1</sparkle:version></item>"
                     "<item><sparkle:version>0.9</sparkle:version></item>"),
             "2.0.1"},
            {"an item without a version is passed over",
             appcast("<item><title>news</title></item><item><enclosure sparkle:version=\"0.3\"/>"
                     "</item>"),
             "0.3"},
            {"no versions at all", appcast("<item><title>news</title></item>"), nullptr},
            {"not an appcast", "<html><body>Not found</body></html>", nullptr},
            {"not XML", "{\"version\": \"9.9\"}", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const auto release = SoftwareUpdater::newestRelease(c.feed, &error);
        // Stops the test on a mismatch, so the version below is compared only where one is
        // expected. Without a release, the error text must say why.
        ASSERT_EQ(release.has_value(), c.version != nullptr) << error.toStdString();
        if (release)
            EXPECT_EQ(release->versionText, QString::fromLatin1(c.version));
        else
            EXPECT_FALSE(error.isEmpty());
    }
}

class SoftwareUpdaterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QObject::connect(&updater, &SoftwareUpdater::checked,
                         [this](const SoftwareUpdater::Result &result) { results.append(result); });
    }
    void TearDown() override
    {
        // The defaults are shared and outlive the fixture; an address left behind would give the
        // next test a feed, and one test relies on having none.
        platform::UserDefaults::standard().removeObject(SoftwareUpdater::feedURLKey);
    }

    void setFeed(const QByteArray &content)
    {
        const QString path = folder.filePath(QStringLiteral("appcast.xml"));
        // Opening for writing truncates the file, so a second call replaces the feed under the
        // same address.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closed before any check starts, so that buffered content is in the file when the updater
        // reads it.
        file.close();
        platform::UserDefaults::standard().setValue(SoftwareUpdater::feedURLKey,
                                                    QUrl::fromLocalFile(path).toString());
    }

    // Runs one check to its end. A check by the user must also add a result, while a background
    // check may stay silent; callers look at the results to tell which happened.
    bool checkOnce(bool userInitiated)
    {
        const qsizetype before = results.size();
        if (userInitiated)
            updater.checkForUpdates();
        else
            updater.checkForUpdatesInBackground();
        return waitFor([&] { return !updater.isChecking(); })
                && (results.size() > before || !userInitiated);
    }

    QTemporaryDir folder;
    // The running version that the feeds below are measured against.
    SoftwareUpdater updater{QStringLiteral("1.2.0")};
    QList<SoftwareUpdater::Result> results;
};

TEST_F(SoftwareUpdaterTest, WithNoFeedSetNothingIsAskedAndTheUserIsToldSo)
{
    // The background check goes first, while the list is still empty, so its silence can be seen.
    ASSERT_TRUE(checkOnce(false));
    EXPECT_TRUE(results.isEmpty());
    ASSERT_TRUE(checkOnce(true));
    EXPECT_EQ(results.constLast().outcome, SoftwareUpdater::Outcome::noFeed);

    // Only http, https and file addresses are read.
    platform::UserDefaults::standard().setValue(SoftwareUpdater::feedURLKey,
                                                QStringLiteral("ftp://example.org/appcast.xml"));
    // An address that is set but not accepted counts as a failure, not as a missing feed.
    ASSERT_TRUE(checkOnce(true));
    EXPECT_EQ(results.constLast().outcome, SoftwareUpdater::Outcome::failed);
}

TEST_F(SoftwareUpdaterTest, TheUserHearsEveryAnswerTheBackgroundOnlyNewsOnce)
{
    // The feed says 1.2 and the program is 1.2.0: a missing last part counts as zero, so they are
    // equal.
    setFeed(appcast("<item><enclosure sparkle:shortVersionString=\"1.2\"/></item>"));
    ASSERT_TRUE(checkOnce(true));
    EXPECT_EQ(results.constLast().outcome, SoftwareUpdater::Outcome::upToDate);
    ASSERT_TRUE(checkOnce(false));
    EXPECT_EQ(results.size(), 1) << "up to date: nothing to say in the background";

    setFeed(appcast("<item><link>https://example.org/t</link>"
                    "<enclosure sparkle:shortVersionString=\"1.3\"/></item>"));
    // Created before the first check that finds 1.3, so that telling the news and the later
    // advance happen on the same clock.
    platform::ManualClock clock;
    ASSERT_TRUE(checkOnce(false));
    // Guards the lines below, which read the last result and its release.
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results.constLast().outcome, SoftwareUpdater::Outcome::newerVersion);
    EXPECT_EQ(results.constLast().release->versionText, QStringLiteral("1.3"));
    EXPECT_EQ(results.constLast().release->link, QStringLiteral("https://example.org/t"));

    // An hour later the same news is not told again; a question of the user's still is.
    clock.advance(SoftwareUpdater::backgroundInterval);
    // The whole interval has passed by now, so the silence comes from the news having been told
    // already.
    ASSERT_TRUE(checkOnce(false));
    EXPECT_EQ(results.size(), 2);
    // checkOnce(true) demands a new result, so the outcome below cannot be the one left from the
    // background check.
    ASSERT_TRUE(checkOnce(true));
    EXPECT_EQ(results.constLast().outcome, SoftwareUpdater::Outcome::newerVersion);
}

} // namespace

#include "activityservice/UserActivityTracker.h"
#include "FakeWorkspace.h"
#include "activityservice/WendroActivityService.h"
#include "platform/Clock.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace activityservice;
using activityservice::test::FakeWorkspace;
using activityservice::test::RecordingClient;

namespace {

// A tracker of a fake workspace on a manual clock, owned by a service whose client records the
// notices.
class TrackerTest : public ::testing::Test
{
protected:
    TrackerTest()
    {
        auto client = std::make_unique<RecordingClient>();
        m_client = client.get();
        service = std::make_unique<WendroActivityService>(workspace, std::move(client));
    }

    UserActivityTracker &tracker() { return service->activityTracker(); }
    QStringList &notices() { return m_client->notices; }
    double sinceStart(platform::Date date) const { return date.timeIntervalSince(start); }
    void startWith(std::initializer_list<QString> apps, const QString &active = {})
    {
        for (const QString &bundleId : apps)
            workspace.launch(bundleId);
        if (!active.isEmpty())
            workspace.activate(active);
        tracker().startTracking();
        clock.advance(UserActivityTracker::additionDelay);
        workspace.reads.clear();
        notices().clear();
    }

    platform::ManualClock clock;
    const platform::Date start = clock.now();
    FakeWorkspace workspace;
    std::unique_ptr<WendroActivityService> service;

private:
    RecordingClient *m_client = nullptr;
};

TEST_F(TrackerTest, BurstOfChangesGivesOneReadOneSecondAfterTheFirst)
{
    startWith({QStringLiteral("debian-xterm")});
    const platform::Date first = clock.now();
    for (int i = 0; i < 5; ++i) {
        workspace.notify(QStringLiteral("debian-xterm"));
        clock.advance(0.15);
    }
    workspace.app(QStringLiteral("debian-xterm")).focused->title = QStringLiteral("changed");
    clock.advance(2.0);

    ASSERT_EQ(workspace.reads.size(), 1);
    EXPECT_DOUBLE_EQ(workspace.reads[0].at.timeIntervalSince(first), 1.0);
    EXPECT_EQ(notices(), QStringList{QStringLiteral("state:debian-xterm")});
}

TEST_F(TrackerTest, PassAddsLaunchedApplicationsAfterTheDelayAndThenNotifies)
{
    workspace.launch(QStringLiteral("a"));
    workspace.activate(QStringLiteral("a"));
    tracker().startTracking();
    EXPECT_TRUE(tracker().apps().empty());
    EXPECT_EQ(tracker().frontAppBundleId(), QStringLiteral("a"));
    EXPECT_TRUE(notices().isEmpty()) << "the notice follows the additions";

    clock.advance(UserActivityTracker::additionDelay);
    EXPECT_EQ(tracker().apps().count(QStringLiteral("a")), 1u);
    EXPECT_EQ(notices(), QStringList{QStringLiteral("all")});
    // The first read of an added application never notifies.
    EXPECT_EQ(workspace.reads.size(), 1);

    notices().clear();
    workspace.launch(QStringLiteral("b"));
    EXPECT_EQ(tracker().apps().count(QStringLiteral("b")), 0u);
    clock.advance(UserActivityTracker::additionDelay);
    EXPECT_EQ(tracker().apps().count(QStringLiteral("b")), 1u);
    EXPECT_EQ(notices(), QStringList{QStringLiteral("all")});
}

TEST_F(TrackerTest, TerminationRemovesTheApplicationAndNotifiesAtOnce)
{
    startWith({QStringLiteral("a"), QStringLiteral("b")});
    workspace.notify(QStringLiteral("b")); // a pending read goes with the application
    workspace.terminate(QStringLiteral("b"));
    EXPECT_EQ(tracker().apps().count(QStringLiteral("b")), 0u);
    EXPECT_EQ(notices(), QStringList{QStringLiteral("all")});
    EXPECT_EQ(workspace.observerCount(), 1);
    clock.advance(5.0);
    EXPECT_TRUE(workspace.reads.isEmpty());
}

TEST_F(TrackerTest, PassesRepeatEveryThirtySecondsAndSkipApplicationsWithoutWindows)
{
    FakeWorkspace::App background;
    background.regular = false;
    workspace.launch(QStringLiteral("daemon"), background);
    startWith({QStringLiteral("a")});
    EXPECT_EQ(tracker().apps().count(QStringLiteral("daemon")), 0u);

    clock.advance(UserActivityTracker::reconciliationInterval);
    EXPECT_EQ(notices(), QStringList()) << "a pass that changes nothing says nothing";

    // A launch the workspace did not announce is found by the next pass.
    workspace.launch(QStringLiteral("quiet"), {}, false);
    clock.advance(UserActivityTracker::reconciliationInterval - 0.01);
    EXPECT_EQ(tracker().apps().count(QStringLiteral("quiet")), 0u);
    clock.advance(0.01 + UserActivityTracker::additionDelay);
    EXPECT_EQ(tracker().apps().count(QStringLiteral("quiet")), 1u);
    EXPECT_EQ(notices(), QStringList{QStringLiteral("all")});
}

TEST_F(TrackerTest, ActivationReadsTheNewFrontAtOnceAndTheOldOneASecondLater)
{
    startWith({QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("a"));
    workspace.app(QStringLiteral("b")).focused->title = QStringLiteral("B title");
    const platform::Date switched = clock.now();
    workspace.activate(QStringLiteral("b"));
    EXPECT_EQ(notices(), (QStringList{QStringLiteral("state:b"), QStringLiteral("front:b")}));
    EXPECT_EQ(tracker().frontAppBundleId(), QStringLiteral("b"));
    clock.advance(1.5);
    ASSERT_EQ(workspace.reads.size(), 2);
    EXPECT_EQ(workspace.reads[1].bundleId, QStringLiteral("a"));
    EXPECT_DOUBLE_EQ(workspace.reads[1].at.timeIntervalSince(switched), 1.0);
}

TEST_F(TrackerTest, ActivatingAnUntrackedApplicationWaitsForThePass)
{
    startWith({QStringLiteral("a")}, QStringLiteral("a"));
    FakeWorkspace::App app;
    app.canObserve = false; // cannot be added, so stays untracked
    workspace.app(QStringLiteral("x")) = app;
    workspace.activate(QStringLiteral("x"));
    EXPECT_TRUE(notices().isEmpty());
    EXPECT_EQ(tracker().frontAppBundleId(), QStringLiteral("a"));
}

TEST_F(TrackerTest, StateReadOfDocumentsValuesAndTitles)
{
    struct Case
    {
        const char *name;
        std::optional<QString> document;
        std::optional<QString> value;
        std::optional<QString> expectedFrontDoc;
    };
    const Case cases[] = {
            {"file URL gives its plain path",
             QStringLiteral("file:///home/a/b%20c.txt"),
             {},
             QStringLiteral("/home/a/b c.txt")},
            {"web address stays whole",
             QStringLiteral("https://example.org/a/b?q=1"),
             {},
             QStringLiteral("https://example.org/a/b?q=1")},
            {"other URL gives its path",
             QStringLiteral("about:blank"),
             {},
             QStringLiteral("blank")},
            {"plain text stays", QStringLiteral("notes.txt"), {}, QStringLiteral("notes.txt")},
            {"value without a document",
             {},
             QStringLiteral("the value"),
             QStringLiteral("the value")},
            {"document wins over value", QStringLiteral("file:///x"), QStringLiteral("v"),
             QStringLiteral("/x")},
            {"neither", {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeWorkspace workspace;
        FakeWorkspace::App app;
        app.focused = WindowReading{c.document, c.value, QStringLiteral("T")};
        app.windows
                = QList<WindowReading>{*app.focused, WindowReading{{}, {}, QStringLiteral("A")}};
        workspace.launch(QStringLiteral("editor"), app);
        UserActivityTracker tracker(workspace);
        tracker.startTracking();
        clock.advance(UserActivityTracker::additionDelay);
        const AppState &state = tracker.apps().at(QStringLiteral("editor"))->state;
        EXPECT_EQ(state.frontDoc, c.expectedFrontDoc);
        // The list keeps every window's texts as read: URLs unchanged, document and value both.
        QStringList docs;
        if (c.document)
            docs.append(*c.document);
        if (c.value)
            docs.append(*c.value);
        activityservice::sortTexts(docs);
        EXPECT_EQ(state.docs, docs);
        EXPECT_EQ(state.windowTitles, (QStringList{QStringLiteral("A"), QStringLiteral("T")}));
        EXPECT_EQ(state.frontWindowTitle, QStringLiteral("T"));
        EXPECT_FALSE(state.frontUrl) << "not a browser";
    }
}

TEST_F(TrackerTest, BrowserAddressIsParsedAndOnlyBrowsersHaveOne)
{
    const FakeWorkspace::App browser{.address
                                     = QStringLiteral("http://127.0.0.1:8000/page.html?q=up")};
    const FakeWorkspace::App broken{.address = QStringLiteral("not a url")};
    const FakeWorkspace::App editor{.address = QStringLiteral("http://never.example/")};
    workspace.launch(QStringLiteral("Firefox-ESR"), browser);
    workspace.launch(QStringLiteral("chromium"), broken);
    workspace.launch(QStringLiteral("code"), editor);
    tracker().startTracking();
    clock.advance(UserActivityTracker::additionDelay);

    const auto &apps = tracker().apps();
    EXPECT_EQ(apps.at(QStringLiteral("Firefox-ESR"))->state.type, AppType::browser);
    EXPECT_EQ(apps.at(QStringLiteral("Firefox-ESR"))->state.frontUrl,
              QUrl(QStringLiteral("http://127.0.0.1:8000/page.html?q=up")));
    EXPECT_EQ(apps.at(QStringLiteral("chromium"))->state.type, AppType::browser);
    EXPECT_FALSE(apps.at(QStringLiteral("chromium"))->state.frontUrl);
    EXPECT_EQ(apps.at(QStringLiteral("code"))->state.type, AppType::standard);
    EXPECT_FALSE(apps.at(QStringLiteral("code"))->state.frontUrl);
}

TEST_F(TrackerTest, FailedWindowListReadEmptiesTheListsAndCountsAsAChange)
{
    FakeWorkspace::App app;
    app.windows = QList<WindowReading>{WindowReading{{}, {}, QStringLiteral("T")}};
    workspace.launch(QStringLiteral("a"), app);
    startWith({});
    workspace.app(QStringLiteral("a")).windows.reset();
    workspace.notify(QStringLiteral("a"));
    clock.advance(1.0);
    EXPECT_TRUE(tracker().apps().at(QStringLiteral("a"))->state.windowTitles.isEmpty());
    EXPECT_EQ(notices(), QStringList{QStringLiteral("state:a")});
    // The same read again changes nothing and says nothing.
    workspace.notify(QStringLiteral("a"));
    clock.advance(1.0);
    EXPECT_EQ(notices().size(), 1);
}

TEST_F(TrackerTest, StartAndStopAreSafeToRepeatAndStopCancelsPendingWork)
{
    workspace.launch(QStringLiteral("a"));
    tracker().startTracking();
    tracker().startTracking();
    EXPECT_EQ(workspace.listenerCount(), 1);
    // Stopped before the addition runs: nothing is added afterwards.
    tracker().stopTracking();
    clock.advance(1.0);
    EXPECT_TRUE(tracker().apps().empty());
    EXPECT_EQ(workspace.observerCount(), 0);
    EXPECT_EQ(clock.pendingTimerCount(), 0u);
    tracker().stopTracking();
    EXPECT_EQ(workspace.listenerCount(), 0);

    std::optional<QString> front = QStringLiteral("stale");
    EXPECT_TRUE(service->getStates(front).isEmpty());
    EXPECT_FALSE(front);
    EXPECT_FALSE(service->getStateForAppWithBundleId(QStringLiteral("a")));
}

TEST_F(TrackerTest, StateLookupIsExactInLetterCase)
{
    startWith({QStringLiteral("Code")});
    EXPECT_TRUE(service->getStateForAppWithBundleId(QStringLiteral("Code")));
    EXPECT_FALSE(service->getStateForAppWithBundleId(QStringLiteral("code")));
}

TEST_F(TrackerTest, TwoServicesOnOneWorkspaceKeepTheirOwnState)
{
    auto otherClient = std::make_unique<RecordingClient>();
    RecordingClient &other = *otherClient;
    WendroActivityService second(workspace, std::move(otherClient));
    startWith({QStringLiteral("a")});
    std::optional<QString> front;
    EXPECT_TRUE(second.getStates(front).isEmpty());
    second.startMonitoring();
    clock.advance(UserActivityTracker::additionDelay);
    EXPECT_EQ(second.getStates(front).size(), 1);
    EXPECT_TRUE(notices().isEmpty()) << "the second tracker's work is not the first's";
    other.notices.clear();
    workspace.terminate(QStringLiteral("a"));
    EXPECT_EQ(other.notices, QStringList{QStringLiteral("all")});
    EXPECT_EQ(notices(), QStringList{QStringLiteral("all")});
}

TEST_F(TrackerTest, PolledApplicationsAreReadEveryFiveSeconds)
{
    startWith({QStringLiteral("debian-xterm")});
    EXPECT_FALSE(tracker().activeStateObserver().timerIsRunning());

    workspace.launch(QStringLiteral("Code"));
    clock.advance(UserActivityTracker::additionDelay);
    const platform::Date added = clock.now();
    EXPECT_TRUE(tracker().activeStateObserver().timerIsRunning());
    EXPECT_DOUBLE_EQ(tracker().activeStateObserver().nextTick().timeIntervalSince(added), 5.0);
    workspace.reads.clear();

    clock.advance(5.0);
    QCoreApplication::processEvents(); // the tick's requests are queued calls
    EXPECT_TRUE(tracker().hasPendingUpdate(QStringLiteral("Code")));
    clock.advance(1.0);
    ASSERT_EQ(workspace.reads.size(), 1);
    EXPECT_EQ(workspace.reads[0].bundleId, QStringLiteral("Code"));

    workspace.terminate(QStringLiteral("Code"));
    EXPECT_FALSE(tracker().activeStateObserver().timerIsRunning());
}

TEST(ActiveStateObserverTest, TimerRunsOnlyWhileObservingApplications)
{
    platform::ManualClock clock;
    ActiveStateObserver observer;
    RunningApp first(AppState(QStringLiteral("code")), nullptr, nullptr);
    RunningApp second(AppState(QStringLiteral("atom")), nullptr, nullptr);

    observer.start();
    EXPECT_FALSE(observer.timerIsRunning()) << "no member, no timer";
    observer.add(&first);
    clock.advance(2.0);
    observer.add(&second);
    EXPECT_EQ(clock.pendingTimerCount(), 1u);
    EXPECT_DOUBLE_EQ(observer.nextTick().timeIntervalSince(clock.now()), 5.0);

    // No delegate: a tick schedules nothing.
    clock.advance(5.0);
    QCoreApplication::processEvents();

    observer.remove(&first);
    EXPECT_TRUE(observer.timerIsRunning());
    observer.remove(&second);
    EXPECT_FALSE(observer.timerIsRunning());
    observer.add(&first);
    EXPECT_TRUE(observer.timerIsRunning());
    observer.stop();
    EXPECT_FALSE(observer.timerIsRunning());
    EXPECT_TRUE(observer.observedApps().empty());
    observer.add(&first);
    EXPECT_FALSE(observer.timerIsRunning()) << "stopped: added but not timed";
}

} // namespace

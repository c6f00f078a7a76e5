// What the user is told about sessions the timer ends on its own: a dropped session's notice
// and its Undo (through a real notification server on a private bus), and the heads-up window
// and notice of auto-tracked sessions.
#include "TimerFixture.h"
#include "engine/timer/DroppedSessionCatcher.h"
#include "engine/timer/PausedAutotrackingSessionCatcher.h"
#include "platform/desktop/UserNotifications.h"
#include "support/NotificationServer.h"
#include "support/PrivateBus.h"

namespace {

using namespace tikora::test;
using platform::Date;

class SessionCatchersTest : public TimerFixture
{
protected:
    void SetUp() override
    {
        TimerFixture::SetUp();
        ASSERT_TRUE(bus.isRunning());
        ASSERT_TRUE(server.start());
        notifications = std::make_unique<platform::UserNotifications>(
                QStringLiteral("Tikora"), bus.connect(QStringLiteral("app")));
        prefs().setDropSessionThreshold(3); // 30 seconds
        DroppedSessionCatcher &dropped = DroppedSessionCatcher::shared();
        dropped.setUserNotifications(notifications.get());
        dropped.startObserving();
        // As the application delegate answers activated notices.
        QObject::connect(notifications.get(), &platform::UserNotifications::actionInvoked,
                         [](const QString &identifier, const QString &action) {
                             DroppedSessionCatcher::shared().handleActivation(identifier, action);
                         });
        PausedAutotrackingSessionCatcher &paused = PausedAutotrackingSessionCatcher::shared();
        paused.setUserNotifications(notifications.get());
        paused.setHUDPresenter([this](const QString &title, const QString &subtitle) {
            huds << title + u'|' + subtitle;
        });
        paused.startObserving();
        task = makeTask("Writing");
        save();
    }

    void TearDown() override
    {
        DroppedSessionCatcher::resetShared();
        PausedAutotrackingSessionCatcher::resetShared();
        notifications.reset();
        TimerFixture::TearDown();
    }

    // A session of `seconds` that the pause drops; its notice's identifier.
    QString dropASession(double seconds = 10)
    {
        Session *session = timer().startSession(task, now(), false);
        session->setHourlyRate(80.0f);
        session->setBillableState(3);
        session->setBillableHasPaid(true);
        session->setAutotracked(true);
        session->setNotes(QStringLiteral("draft"));
        save();
        const QString uri = session->uriRepresentation();
        clock.advance(seconds);
        timer().pauseSession(now(), false);
        EXPECT_TRUE(session->isDeleted()) << "the session was not dropped";
        return DroppedSessionCatcher::notificationPrefix + u'_' + uri;
    }

    std::vector<Session *> sessionsOf(const Task *of)
    {
        std::vector<Session *> found;
        for (Session *session : context().fetch(platform::store::FetchRequest<Session>()))
            if (session->task() == of)
                found.push_back(session);
        return found;
    }

    PrivateBus bus;
    NotificationServer server{bus};
    std::unique_ptr<platform::UserNotifications> notifications;
    Task *task = nullptr;
    QStringList huds;
};

// The notice and its Undo, as the server and the user answer it. The copy brings back the
// session as it was, with its rate, its billing and its auto-tracked flag.
TEST_F(SessionCatchersTest, UndoOfADroppedSessionBringsItBackWithItsBilling)
{
    QString deliveredIdentifier;
    uint id = 0;
    QObject::connect(notifications.get(), &platform::UserNotifications::delivered,
                     [&](const QString &identifier, uint serverId) {
                         deliveredIdentifier = identifier;
                         id = serverId;
                     });
    const Date begin = now();
    const QString identifier = dropASession();
    ASSERT_TRUE(waitFor([&] { return id != 0; }));
    EXPECT_EQ(deliveredIdentifier, identifier);

    const QList<NotificationServer::Notify> calls = server.notifyCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].summary, QStringLiteral("Session dropped"));
    EXPECT_EQ(
            calls[0].body,
            QStringLiteral("Tikora dropped the last session because it is less than 30 seconds."));
    EXPECT_EQ(calls[0].actions, (QStringList{QStringLiteral("undo"), QStringLiteral("Undo")}));
    EXPECT_TRUE(sessionsOf(task).empty());
    EXPECT_EQ(timer().currentSession(), nullptr);

    // Another program on the bus claims the user pressed Undo; the user clicks the notice's body;
    // then the user presses Undo. Signals arrive in the order the bus sent them, so once the
    // session is back, the first two were seen and had no effect.
    server.invokeActionAsStranger(id, QStringLiteral("undo"));
    ASSERT_TRUE(server.invokeAction(id, QStringLiteral("default")));
    ASSERT_TRUE(server.invokeAction(id, QStringLiteral("undo")));
    ASSERT_TRUE(waitFor([&] { return timer().currentSession() != nullptr; }));

    const std::vector<Session *> back = sessionsOf(task);
    ASSERT_EQ(back.size(), 1u) << "a session came back more than once";
    Session *session = back.front();
    EXPECT_EQ(timer().currentSession(), session);
    EXPECT_EQ(timer().state(), WDTimer::State::paused);
    EXPECT_EQ(session->begin(), begin);
    EXPECT_EQ(session->end(), begin + 10);
    EXPECT_EQ(session->notes(), QStringLiteral("draft"));
    EXPECT_EQ(session->hourlyRate(), std::optional<float>(80.0f));
    EXPECT_EQ(session->billableState(), 3);
    EXPECT_TRUE(session->billableHasPaid());
    EXPECT_TRUE(session->autotracked());
    EXPECT_FALSE(context().hasChanges()) << "the undo was not saved";
}

TEST_F(SessionCatchersTest, UndoLeavesTheTimerAloneOnceAnotherSessionIsCurrent)
{
    const QString identifier = dropASession();
    Task *other = makeTask("Reading");
    Session *running = timer().startSession(other, now(), false);

    DroppedSessionCatcher::shared().undoDrop(identifier);
    EXPECT_EQ(sessionsOf(task).size(), 1u);
    EXPECT_EQ(timer().currentSession(), running);
    EXPECT_TRUE(timer().isRunning());
}

// The first Undo uses up the copy: a second one (a double click, a server that keeps the notice
// with its actions) brings nothing back, also once the session came back and went again.
TEST_F(SessionCatchersTest, ASecondUndoOfTheSameDropBringsNothingBack)
{
    const QString identifier = dropASession();
    DroppedSessionCatcher &catcher = DroppedSessionCatcher::shared();
    EXPECT_TRUE(catcher.handleActivation(identifier, QStringLiteral("undo")));
    ASSERT_EQ(sessionsOf(task).size(), 1u);
    EXPECT_FALSE(catcher.droppedSession(identifier));
    EXPECT_TRUE(catcher.handleActivation(identifier, QStringLiteral("undo")));
    EXPECT_EQ(sessionsOf(task).size(), 1u) << "the dropped session came back twice";

    Session *back = sessionsOf(task).front();
    timer().setIdle();
    context().deleteObject(back);
    save();
    catcher.undoDrop(identifier);
    EXPECT_TRUE(sessionsOf(task).empty());
}

TEST_F(SessionCatchersTest, UndoDoesNothingForADeletedTaskOrAForeignNotice)
{
    const QString identifier = dropASession();
    DroppedSessionCatcher &catcher = DroppedSessionCatcher::shared();
    EXPECT_FALSE(
            catcher.handleActivation(QStringLiteral("TimerStartPause"), QStringLiteral("undo")));
    EXPECT_FALSE(catcher.handleActivation(identifier, QStringLiteral("default")));
    catcher.undoDrop(QStringLiteral("DroppedSessionNotificationKey4_x-coredata://elsewhere/p1"));
    EXPECT_TRUE(sessionsOf(task).empty());

    timer().setIdle();
    context().deleteObject(task);
    save();
    catcher.undoDrop(identifier);
    EXPECT_EQ(context().fetch(platform::store::FetchRequest<Session>()).size(), 0u);
}

TEST_F(SessionCatchersTest, WithTheNoticeOffADropIsNeitherKeptNorAnnounced)
{
    prefs().setNotifyOnSessionDropped(false);
    const QString identifier = dropASession();
    EXPECT_FALSE(DroppedSessionCatcher::shared().droppedSession(identifier).has_value());
    // Anything the server had would have come before this answer.
    notifications->deliver({QStringLiteral("probe"), QStringLiteral("probe"), {}, {}, {}, {}, -1});
    ASSERT_TRUE(waitFor([&] { return server.notifyCalls().size() == 1; }));
    EXPECT_EQ(server.notifyCalls().constFirst().summary, QStringLiteral("probe"));
}

// When auto-tracking's doings are shown: the heads-up window for its own starts and pauses, a
// notice when something else pauses an auto-tracked session.
TEST_F(SessionCatchersTest, AutoTrackedSessionsAreAnnouncedAsThePreferencesSay)
{
    struct Case
    {
        const char *name;
        bool hudShown;       // "Prefs.autoTrackingHUDisHidden" (true shows the window)
        bool notifyOnPaused; // "Prefs.notifyOnPausedAutotrackingSession"
        bool startedByAutotracking;
        bool pausedByAutotracking;
        QStringList expectedHUDs;
        int expectedNotices;
    };
    const QString started = QStringLiteral("Timer automatically started|Writing");
    const QString paused = QStringLiteral("Timer automatically paused|Writing");
    const std::vector<Case> cases = {
            {"automatic start and pause", true, true, true, true, {started, paused}, 0},
            {"automatic pause, pause notices off", true, false, true, true, {started}, 0},
            {"heads-up window off", false, true, true, true, {}, 0},
            {"auto-tracked session paused by hand", true, true, true, false, {started}, 1},
            {"paused by hand, notices off", true, false, true, false, {started}, 0},
            {"manual session", true, true, false, false, {}, 0},
    };
    int notices = 0;
    int probes = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prefs().setAutoTrackingHUDisHidden(c.hudShown);
        prefs().setNotifyOnPausedAutotrackingSession(c.notifyOnPaused);
        huds.clear();
        timer().startSession(task, now(), c.startedByAutotracking);
        clock.advance(120); // longer than the drop threshold
        timer().pauseSession(now(), c.pausedByAutotracking);
        EXPECT_EQ(huds, c.expectedHUDs);
        notices += c.expectedNotices;
        // A probe after each case: once the server has it, every earlier notice is there too.
        notifications->deliver(
                {QStringLiteral("probe"), QStringLiteral("probe"), {}, {}, {}, {}, -1});
        ++probes;
        ASSERT_TRUE(waitFor([&] {
            int seen = 0;
            for (const NotificationServer::Notify &call : server.notifyCalls())
                seen += call.summary == QStringLiteral("probe");
            return seen == probes;
        }));
        int counted = 0;
        for (const NotificationServer::Notify &call : server.notifyCalls()) {
            if (call.summary == QStringLiteral("Auto-tracking session paused")) {
                ++counted;
                EXPECT_EQ(call.body,
                          QStringLiteral("Tikora will deactive auto-tracking for this "
                                         "task until the rules are valid again."));
            }
        }
        EXPECT_EQ(counted, notices);
    }
}

// A pause that drops an auto-tracked session says nothing of it, whoever paused it: no heads-up
// window, and no pause notice on the notification server (the drop's own notice aside).
TEST_F(SessionCatchersTest, ADroppedAutoTrackedSessionGetsNoHeadsUpNorPauseNotice)
{
    prefs().setAutoTrackingHUDisHidden(true);
    prefs().setNotifyOnPausedAutotrackingSession(true);
    int probes = 0;
    for (const bool byAutotracking : {true, false}) {
        SCOPED_TRACE(byAutotracking ? "paused by auto-tracking" : "paused by hand");
        timer().startSession(task, now(), true);
        huds.clear();
        clock.advance(5);
        timer().pauseSession(now(), byAutotracking);
        EXPECT_TRUE(huds.isEmpty());
        // Once the server has the probe, every earlier notice is there too.
        notifications->deliver(
                {QStringLiteral("probe"), QStringLiteral("probe"), {}, {}, {}, {}, -1});
        ++probes;
        ASSERT_TRUE(waitFor([&] {
            int seen = 0;
            for (const NotificationServer::Notify &call : server.notifyCalls())
                seen += call.summary == QStringLiteral("probe");
            return seen == probes;
        }));
        for (const NotificationServer::Notify &call : server.notifyCalls())
            EXPECT_NE(call.summary, QStringLiteral("Auto-tracking session paused"));
    }
    // Both sessions were dropped and said so.
    int dropped = 0;
    for (const NotificationServer::Notify &call : server.notifyCalls())
        dropped += call.summary == QStringLiteral("Session dropped");
    EXPECT_EQ(dropped, 2);
}

} // namespace

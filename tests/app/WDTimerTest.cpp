#include "TimerFixture.h"

#include "engine/timer/RescueMark.h"
#include "platform/Observation.h"
#include "platform/store/FailingVfs.h"
#include "platform/store/Store.h"
#include "support/ScopedHook.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using platform::Date;
using tikora::test::ScopedHook;
using tikora::test::TimerFixture;
using Entities = ManagedObjectContextChangeEntities;
using Name = WDTimer::NotificationName;
using State = WDTimer::State;

namespace {

// The store's file through the failing VFS, which tells of each write and flush; nothing fails
// unless a test asks it to.
struct CountedDisk
{
    CountedDisk() { storetest::FailingVfs::setDefault(true); }
    ~CountedDisk()
    {
        storetest::FailingVfs::onSync = {};
        storetest::FailingVfs::onSynced = {};
        storetest::FailingVfs::onWrite = {};
        storetest::FailingVfs::failWrites = false;
        storetest::FailingVfs::setDefault(false);
    }
};

class WDTimerTest : public TimerFixture
{
protected:
    // Makes the store's table refuse new sessions, or takes that back, as a full disk or a
    // failing write would refuse the start's commit.
    void refuseSessions(bool refuse)
    {
        // The store's file, also while it is closed.
        SQLite::Database db(QFile::encodeName(folder.filePath(QStringLiteral("wendro.storedata")))
                                    .toStdString(),
                            SQLite::OPEN_READWRITE);
        db.exec(refuse ? "CREATE TRIGGER refuse BEFORE INSERT ON Session "
                         "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;"
                       : "DROP TRIGGER refuse;");
    }

    // A task with 50 finished sessions of 100 s each, one after the other up to 100 s ago, as an
    // import or a restore merges them, not yet saved.
    Task *importedTask()
    {
        Task *imported = makeTask("Imported");
        for (int i = 0; i < 50; ++i) {
            auto *s = context().insert<Session>();
            s->setBegin(now() + -100.0 * (i + 2));
            s->setEnd(now() + -100.0 * (i + 1));
            s->setConfirmedDuration(100);
            s->setTask(imported);
        }
        return imported;
    }

    ManagedObjectContextChanges changesOf(const platform::Notification &n) const
    {
        return n.userInfo.value(ManagedObjectContextChanges::changesKey)
                .value<ManagedObjectContextChanges>();
    }

    std::vector<ManagedObjectContextChanges> changeNotices() const
    {
        std::vector<ManagedObjectContextChanges> result;
        for (const platform::Notification &n : notices)
            if (n.name == didChange)
                result.push_back(changesOf(n));
        return result;
    }

    Session *storedSession()
    {
        return static_cast<Session *>(
                DataProvider::shared()->objectForDefaultsKey(WDTimer::currentSessionKey));
    }
};

} // namespace

TEST_F(WDTimerTest, StartingFromIdle)
{
    Folder *client = makeFolder("Client");
    Task *task = makeTask("Task", client);
    save();
    takeNames();

    Session *session = timer().startSession(task, now(), false);
    const std::vector<ManagedObjectContextChanges> saved = changeNotices();
    EXPECT_EQ(takeNames(),
              (QStringList{didChange, Name::willSetCurrentSession, Name::didSetCurrentSession,
                           Name::stateChanged, Name::started}));
    // One notice: nothing is finished, so no total is recomputed.
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].inserts, Entities::session);
    EXPECT_EQ(saved[0].updates, Entities::task);

    EXPECT_EQ(timer().state(), State::runningManually);
    EXPECT_EQ(timer().currentSession(), session);
    EXPECT_EQ(timer().currentTask(), task);
    EXPECT_TRUE(timer().isRunning());
    EXPECT_TRUE(timer().isTicking());
    EXPECT_EQ(session->task(), task);
    EXPECT_EQ(session->begin(), now());
    EXPECT_EQ(session->end(), std::nullopt);
    EXPECT_EQ(task->lastSessionBegin(), now());
    EXPECT_TRUE(task->hasRunningSession());
    EXPECT_TRUE(client->hasRunningSession());
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(storedSession(), session);
    EXPECT_EQ(DataProvider::shared()->objectForDefaultsKey(WDTimer::currentTaskKey), task);
}

TEST_F(WDTimerTest, StartedCarriesItsSessionAndHowItStarted)
{
    Task *task = makeTask("Task");
    Session *session = timer().startSession(task, now(), true);
    const platform::Notification *started = lastNotice(Name::started);
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(sessionOf(*started), session);
    EXPECT_EQ(started->userInfo.value(WDTimer::byAutotrackingKey), QVariant(true));
    EXPECT_EQ(timer().state(), State::runningAutotracked);
    EXPECT_TRUE(session->autotracked());
}

TEST_F(WDTimerTest, StartingWhileRunningEndsTheOldSessionWithoutOverlap)
{
    Task *first = makeTask("First");
    Task *second = makeTask("Second");
    struct Case
    {
        const char *what;
        double newStart;    // seconds from now, when the old session has run 100 s
        double expectedEnd; // seconds of the old session
    };
    const Case cases[] = {
            {"now", 0, 100},
            // Auto-tracking starts where its match began: the old session ends there.
            {"30 s ago", -30, 70},
            {"before the old session began", -150, 0},
            {"later than now", 20, 100},
    };
    for (const Case &c : cases) {
        Session *old = timer().startSession(first, now(), false);
        clock.advance(100);
        takeNames();
        Session *next = timer().startSession(second, now() + c.newStart, false);
        EXPECT_EQ(old->end(), *old->begin() + c.expectedEnd) << c.what;
        EXPECT_EQ(old->originalEnd(), old->end()) << c.what;
        EXPECT_FALSE(old->isRunning());
        EXPECT_EQ(next->begin(), now() + c.newStart);
        const QStringList names = takeNames();
        EXPECT_FALSE(names.contains(Name::paused)) << c.what;
        EXPECT_EQ(names.count(Name::stateChanged), 2) << c.what; // paused, then running
        EXPECT_EQ(timer().currentSession(), next);
        EXPECT_TRUE(second->hasRunningSession());
        EXPECT_FALSE(first->hasRunningSession());
        timer().pauseSession(now(), false);
    }
}

TEST_F(WDTimerTest, PausingSavesTheEndAndItsTotalsInOneCommit)
{
    Folder *client = makeFolder("Client");
    Task *task = makeTask("Task", client);
    Session *session = timer().startSession(task, now(), false);
    clock.advance(90);
    takeNames();

    timer().pauseSession(now(), true);
    // One commit: the session's end with the totals it changes.
    const std::vector<ManagedObjectContextChanges> saved = changeNotices();
    EXPECT_EQ(takeNames(), (QStringList{Name::stateChanged, didChange, Name::paused}));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].updates,
              Entities({Entities::session, Entities::finishedSession, Entities::task,
                        Entities::folder}));

    EXPECT_EQ(timer().state(), State::paused);
    EXPECT_FALSE(timer().isTicking());
    EXPECT_FALSE(session->isRunning());
    EXPECT_FALSE(task->hasRunningSession());
    EXPECT_FALSE(client->hasRunningSession());
    EXPECT_EQ(session->end(), now());
    EXPECT_EQ(task->confirmedDuration(), 90);
    EXPECT_EQ(client->confirmedDuration(), 90);
    EXPECT_EQ(storedSession(), session);

    // Pausing again, or clearing nothing, changes nothing and posts nothing.
    timer().pauseSession(now(), false);
    EXPECT_TRUE(takeNames().isEmpty());

    // Clearing a paused session lets it go and keeps its task.
    timer().clear();
    EXPECT_EQ(takeNames(),
              (QStringList{Name::willSetCurrentSession, Name::didSetCurrentSession,
                           Name::stateChanged, Name::cleared}));
    EXPECT_EQ(timer().state(), State::idleWithTask);
    EXPECT_EQ(timer().currentTask(), task);
    EXPECT_EQ(storedSession(), nullptr);
    timer().clear();
    EXPECT_TRUE(takeNames().isEmpty());
}

// A pause that only ends the task's last session takes the task's total from the one before
// rather than adding up every session again; the total is still the sum over the sessions in
// their order, to the last bit. Whatever else changed since, or a total that may be stale, is
// added up.
TEST_F(WDTimerTest, APausedTasksTotalIsTheSumOfItsSessionsToTheLastBit)
{
    struct Case
    {
        const char *name;
        std::function<void(Task *, Session *running)> whileRunning;
    };
    const std::vector<Case> cases{
            {"only the pause", {}},
            {"another of its sessions edited, not saved",
             [](Task *task, Session *) {
                 Session *first = task->sessions()[0];
                 first->setEnd(first->end()->addingTimeInterval(60));
                 DataProvider::shared()->updateConfirmedDuration(first);
             }},
            {"the running session's confirmed duration saved as not 0",
             [this](Task *, Session *running) {
                 running->setConfirmedDuration(5.5);
                 save();
             }},
            {"a batch delete took a counted session",
             [this](Task *task, Session *) {
                 // A session without a begin counts until the repair deletes it straight from
                 // the store, which leaves the totals as they were.
                 auto *broken = context().insert<Session>();
                 broken->setEnd(now());
                 broken->setConfirmedDuration(7.25);
                 DataProvider::shared()->setSessionTask(broken, task);
                 save();
                 DataProvider::shared()->deleteBrokenSessions();
             }},
    };
    const auto sumOf = [](const Task *task) {
        double total = 0.0;
        for (const Session *session : task->sessions())
            total += session->confirmedDuration();
        return total;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Folder *client = makeFolder("Client");
        Task *task = makeTask("Task", client);
        // Fractions whose sum depends on the order it is taken in.
        for (const double seconds : {0.1, 0.2, 0.3, 1e9, 0.7}) {
            auto *session = context().insert<Session>();
            session->setBegin(now().addingTimeInterval(-2e9));
            session->setEnd(now().addingTimeInterval(-1e9));
            session->setConfirmedDuration(seconds);
            DataProvider::shared()->setSessionTask(session, task);
        }
        save();
        ASSERT_EQ(task->confirmedDuration(), sumOf(task));

        // Twice: the first pause of a task in a run adds up, the next may take the total.
        for (int round = 0; round < 2; ++round) {
            Session *running = timer().startSession(task, now(), false);
            clock.advance(90.5 + round);
            if (c.whileRunning && round == 1)
                c.whileRunning(task, running);
            timer().pauseSession(now(), false);
            EXPECT_FALSE(context().hasChanges());
            const double expected = sumOf(task);
            const double total = task->confirmedDuration();
            EXPECT_EQ(std::memcmp(&expected, &total, sizeof total), 0)
                    << "round " << round << ": " << total << " for " << expected;
            EXPECT_EQ(client->confirmedDuration(), task->confirmedDuration());
        }
        timer().clear();
    }
}

TEST_F(WDTimerTest, ClearingARunningSessionLeavesItUnended)
{
    Task *task = makeTask("Task");
    Session *session = timer().startSession(task, now(), false);
    clock.advance(30);
    timer().clear();
    EXPECT_EQ(timer().state(), State::idleWithTask);
    EXPECT_FALSE(timer().isTicking());
    EXPECT_EQ(session->end(), std::nullopt);
    EXPECT_FALSE(session->isRunning());
    EXPECT_FALSE(task->hasRunningSession());
    ASSERT_NE(lastNotice(Name::cleared), nullptr);
}

TEST_F(WDTimerTest, SessionsShorterThanTheThresholdAreDropped)
{
    Folder *client = makeFolder("Client");
    Task *task = makeTask("Task", client);
    struct Case
    {
        const char *what;
        int thresholdIndex;
        double stopAfter;
        bool dropped;
    };
    const Case cases[] = {
            {"5.0 s at 5 s", 0, 5.0, false},
            {"4.9 s at 5 s", 0, 4.9, true},
            {"5.5 s at 5 s", 0, 5.5, false},
            {"a stop date before the begin", 0, -10, true},
            {"299 s at 300 s", 6, 299, true},
            {"0.5 s, never drop", 7, 0.5, false},
            {"a stop date before the begin, never drop", 7, -10, false},
    };
    for (const Case &c : cases) {
        prefs().setDropSessionThreshold(c.thresholdIndex);
        const double totalBefore = task->confirmedDuration();
        Session *session = timer().startSession(task, now(), false);
        const Date begin = *session->begin();
        clock.advance(std::max(0.0, c.stopAfter));
        takeNames();
        timer().pauseSession(begin + c.stopAfter, false);
        const platform::Notification *paused = lastNotice(Name::paused);
        ASSERT_NE(paused, nullptr) << c.what;
        if (c.dropped) {
            const platform::Notification *drop = lastNotice(Name::willDropSession);
            ASSERT_NE(drop, nullptr) << c.what;
            EXPECT_EQ(sessionOf(*drop), session);
            EXPECT_TRUE(session->isDeleted()) << c.what;
            EXPECT_EQ(timer().state(), State::idleWithTask) << c.what;
            EXPECT_EQ(timer().currentTask(), task);
            EXPECT_FALSE(paused->userInfo.contains(WDTimer::sessionKey)) << c.what;
            EXPECT_EQ(task->confirmedDuration(), totalBefore) << c.what;
            EXPECT_EQ(client->confirmedDuration(), totalBefore) << c.what;
        } else {
            EXPECT_EQ(lastNotice(Name::willDropSession), nullptr) << c.what;
            EXPECT_FALSE(session->isDeleted()) << c.what;
            EXPECT_EQ(timer().state(), State::paused) << c.what;
            EXPECT_EQ(sessionOf(*paused), session);
            EXPECT_EQ(session->end(), std::max(begin, begin + c.stopAfter)) << c.what;
            EXPECT_EQ(session->originalEnd(), begin + c.stopAfter) << c.what; // unclamped
        }
        EXPECT_FALSE(context().hasChanges()) << c.what;
    }
}

TEST_F(WDTimerTest, RoundingMovesTheEnd)
{
    Task *task = makeTask("Task");
    prefs().setRoundingEnabled(true);
    struct Case
    {
        const char *what;
        RoundingMethodOption method;
        int stepIndex;
        double length;  // seconds from begin to the moment of the pause
        double stopAt;  // seconds from begin given as the stop date
        double rounded; // seconds from begin to the end
    };
    const Case cases[] = {
            {"up to 300 s", RoundingMethodOption::up, 1, 301, 301, 600},
            {"up to 300 s, 300.4 s", RoundingMethodOption::up, 1, 300.4, 300.4, 600},
            {"down to 60 s, 59.6 s", RoundingMethodOption::down, 0, 59.6, 59.6, 0},
            {"nearest 60 s, 29.6 s", RoundingMethodOption::nearest, 0, 29.6, 29.6, 0},
            {"nearest 60 s, 30.0 s", RoundingMethodOption::nearest, 0, 30.0, 30.0, 60},
            {"exactly 600 s, up", RoundingMethodOption::up, 1, 600, 600, 600},
            {"nearest 60 s, 29 s", RoundingMethodOption::nearest, 0, 29, 29, 0},
            {"nearest 60 s, 30 s", RoundingMethodOption::nearest, 0, 30, 30, 60},
            {"down to 300 s", RoundingMethodOption::down, 1, 599, 599, 300},
            {"paused at an earlier date", RoundingMethodOption::up, 0, 500, 400, 420},
    };
    for (const Case &c : cases) {
        prefs().setRoundingMethod(c.method);
        prefs().setRoundingTo(c.stepIndex);
        Session *session = timer().startSession(task, now(), false);
        const Date begin = *session->begin();
        clock.advance(c.length);
        takeNames();
        timer().pauseSession(begin + c.stopAt, false);
        EXPECT_EQ(session->end(), begin + c.rounded) << c.what;
        EXPECT_EQ(session->originalEnd(), begin + c.stopAt) << c.what;
        EXPECT_EQ(session->confirmedDuration(), c.rounded) << c.what;
        const platform::Notification *round = lastNotice(Name::willRoundSession);
        if (c.rounded != c.stopAt) {
            ASSERT_NE(round, nullptr) << c.what;
            EXPECT_EQ(sessionOf(*round), session);
            // The real length, to the precision of dates near now.
            EXPECT_NEAR(round->userInfo.value(WDTimer::fromKey).toDouble(), c.stopAt, 1e-4)
                    << c.what;
            EXPECT_EQ(round->userInfo.value(WDTimer::toKey), QVariant(c.rounded)) << c.what;
            EXPECT_EQ(session->roundingTo(),
                      PrefsManager::_roundingToValues[std::size_t(c.stepIndex)]);
            EXPECT_EQ(session->roundingMethod(), static_cast<int>(c.method));
        } else {
            // Not rounded: the rounding fields keep what they had.
            EXPECT_EQ(round, nullptr) << c.what;
            EXPECT_EQ(session->roundingTo(), 0);
            EXPECT_EQ(session->roundingMethod(), 0);
        }
    }
    prefs().setRoundingEnabled(false);
    EXPECT_EQ(timer().roundedDuration(301), 301);
}

TEST_F(WDTimerTest, ASessionThatCannotBeStoppedIsNotAnnouncedAsPaused)
{
    Task *task = makeTask("Task");
    Session *session = timer().startSession(task, now(), false);
    DataProvider::shared()->setSessionTask(session, nullptr); // the editor took its task away
    EXPECT_EQ(timer().currentTask(), nullptr);
    clock.advance(10);
    takeNames();
    timer().pauseSession(now(), false);
    EXPECT_TRUE(takeNames().isEmpty());
    EXPECT_TRUE(timer().isRunning());
    EXPECT_TRUE(timer().isTicking());
    EXPECT_EQ(session->end(), std::nullopt);
}

TEST_F(WDTimerTest, StartingWithoutATaskMakesADefaultOne)
{
    Session *first = timer().startSession(nullptr, now(), false);
    ASSERT_NE(first->task(), nullptr);
    EXPECT_EQ(first->task()->name(), u"First task"_qs);
    EXPECT_EQ(first->task()->parent(), nullptr);
    clock.advance(60);
    // Toggling pauses, and starts again on the current task.
    timer().toggle();
    EXPECT_EQ(timer().state(), State::paused);
    timer().toggle();
    EXPECT_EQ(timer().currentSession()->task(), first->task());

    timer().pauseSession(now(), false);
    timer().setIdle();
    Session *next = timer().startSession(nullptr, now(), false);
    EXPECT_EQ(next->task()->name(), u"New task"_qs);
    EXPECT_NE(next->task()->colorId(), first->task()->colorId()); // the colour rotation moves on
}

// While a merging import writes its rows only starts are held: a start the user asks for waits
// and is done when the hold ends, beginning when it was asked for (the running session ends
// there), unless the user pauses or asks for another start meanwhile. A pause by auto-tracking
// goes through and leaves the start waiting, which then begins after it. A start whose task is
// gone by then (taken back with the failed import) starts nothing, pauses what runs and says
// why; one whose task was archived meanwhile does the same without a word. Only a start that was
// done is reported to its asker.
TEST_F(WDTimerTest, AStartAskedForWhileStartsAreHeldWaitsForTheHoldsEnd)
{
    enum class Meanwhile {
        nothing,
        userPauses,
        autoTrackingPauses,
        anotherStart,
        taskGone,
        taskArchived
    };
    struct Case
    {
        const char *name;
        Meanwhile meanwhile;
        bool withTask;       // the start names a task (a row), else none (the tray)
        const char *started; // the running task after the hold, "" for none
        double begins;       // seconds after the start of the case; the new session's begin
        double runningEnds;  // when the session that ran ends
        bool refusalShown;
    };
    const Case cases[] = {
            {"done at the hold's end", Meanwhile::nothing, true, "Asked", 60, 60, false},
            {"without a task: on the current one", Meanwhile::nothing, false, "Running", 60, 60,
             false},
            {"dropped by the user's pause", Meanwhile::userPauses, true, "", 0, 70, false},
            {"after auto-tracking's pause", Meanwhile::autoTrackingPauses, true, "Asked", 70, 70,
             false},
            {"replaced by another start", Meanwhile::anotherStart, true, "Other", 80, 80, false},
            {"its task gone", Meanwhile::taskGone, true, "", 0, 100, true},
            {"its task archived, not saved yet", Meanwhile::taskArchived, true, "", 0, 100, false},
    };
    std::vector<platform::ErrorReport> presented;
    const ScopedHook presenter(
            &platform::setErrorPresenter,
            [&](const platform::ErrorReport &error) { presented.push_back(error); });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        presented.clear();
        const Date caseStart = now();
        Task *running = makeTask("Running");
        Task *asked = makeTask("Asked");
        Task *other = makeTask("Other");
        save();
        Session *ran = timer().startSession(running, now(), false);
        std::vector<std::string> reported;
        const auto report
                = [&reported](Session *s) { reported.push_back(s->task()->name().toStdString()); };
        std::optional<WDTimer::TrackingHold> hold(std::in_place,
                                                  WDTimer::TrackingHold::Held::starts);
        clock.advance(60);
        takeNames();
        EXPECT_EQ(timer().requestStart(c.withTask ? asked : nullptr, now(), report), nullptr);
        EXPECT_TRUE(timer().startWaits());
        EXPECT_TRUE(ran->isRunning());
        clock.advance(10);
        switch (c.meanwhile) {
        case Meanwhile::nothing:
            break;
        case Meanwhile::userPauses:
            timer().pauseSession(now(), false);
            break;
        case Meanwhile::autoTrackingPauses:
            timer().pauseSession(now(), true);
            break;
        case Meanwhile::anotherStart:
            clock.advance(10);
            timer().requestStart(other, now(), report);
            break;
        case Meanwhile::taskGone:
            context().deleteObject(asked);
            break;
        case Meanwhile::taskArchived:
            asked->setArchived(true);
            break;
        }
        EXPECT_FALSE(takeNames().contains(Name::started)) << "started while held";
        clock.advance(30);
        hold.reset();

        EXPECT_FALSE(timer().startWaits());
        Session *current = timer().currentSession();
        ASSERT_NE(current, nullptr);
        if (*c.started) {
            EXPECT_TRUE(current->isRunning());
            ASSERT_NE(current->task(), nullptr);
            EXPECT_EQ(current->task()->name().toStdString(), c.started);
            if (current == ran) {
                EXPECT_TRUE(reported.empty());
            } else {
                EXPECT_EQ(*current->begin() - caseStart, c.begins);
                EXPECT_EQ(reported, std::vector<std::string>{c.started});
            }
        } else {
            EXPECT_FALSE(timer().isRunning());
            EXPECT_TRUE(reported.empty());
        }
        if (c.runningEnds >= 0) {
            ASSERT_TRUE(ran->end());
            EXPECT_EQ(*ran->end() - caseStart, c.runningEnds);
        } else {
            EXPECT_TRUE(ran->isRunning());
            EXPECT_TRUE(reported.empty());
        }
        ASSERT_EQ(presented.size(), c.refusalShown ? 1u : 0u);
        if (c.refusalShown) {
            EXPECT_EQ(presented[0].domain, WDTimer::errorDomain);
            EXPECT_TRUE(presented[0].userInfo.value(u"detail"_qs).toString().contains(u"Asked"_qs));
        }
        if (timer().isRunning())
            timer().pauseSession(now(), false);
        save();
        clock.advance(600);
    }

    // While pauses are held too (the tree is replaced), nothing starts and nothing waits.
    Task *task = makeTask("Held");
    save();
    {
        const WDTimer::TrackingHold hold;
        bool reported = false;
        EXPECT_EQ(timer().requestStart(task, now(), [&](Session *) { reported = true; }), nullptr);
        EXPECT_FALSE(timer().startWaits());
        clock.advance(10);
        EXPECT_FALSE(reported);
    }
    EXPECT_FALSE(timer().isRunning());
}

// A start that waits is shown as the start it will be (what the controls read says it runs, on
// its task and not on a task that runs meanwhile, and "StateChanged" tells them), and each way
// the user has of pausing takes it back and pauses what runs: nothing runs after it, nothing
// starts at the hold's end, and the controls hear of it.
TEST_F(WDTimerTest, AStartThatWaitsShowsAsRunningUntilAPauseTakesItBack)
{
    const auto pause = [](WDTimer &t) { t.pauseSession(platform::Date::now(), false); };
    const auto toggle = [](WDTimer &t) { t.toggle(); };
    const struct
    {
        const char *name;
        bool withTask;    // a row's start, else the tray's (on the current task)
        bool currentRuns; // a session runs on the current task meanwhile
        std::function<void(WDTimer &)> takeBack;
    } cases[] = {
            {"the toggle (middle click, shortcut)", false, false, toggle},
            {"Pause", false, false, pause},
            {"a row's start, Pause", true, false, pause},
            {"a row's start while another task runs, Pause", true, true, pause},
            {"a row's start while another task runs, the toggle", true, true, toggle},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Task *current = makeTask("Current");
        Task *asked = makeTask("Asked");
        save();
        Session *ran = nullptr;
        if (c.currentRuns)
            ran = timer().startSession(current, now(), false);
        else
            timer().setIdleWithTask(current);
        clock.advance(60);
        std::optional<WDTimer::TrackingHold> hold(std::in_place,
                                                  WDTimer::TrackingHold::Held::starts);
        takeNames();
        timer().requestStart(c.withTask ? asked : nullptr, now());
        EXPECT_TRUE(takeNames().contains(Name::stateChanged));
        EXPECT_EQ(timer().isRunning(), c.currentRuns);
        EXPECT_TRUE(timer().runsOrStartWaits());
        Task *shown = c.withTask ? asked : current;
        Task *notShown = c.withTask ? current : asked;
        EXPECT_TRUE(timer().startWaitsFor(shown));
        EXPECT_FALSE(timer().startWaitsFor(notShown));
        EXPECT_TRUE(timer().showsRunning(shown));
        EXPECT_FALSE(timer().showsRunning(notShown)) << "the task that runs still shows Pause";

        clock.advance(10);
        c.takeBack(timer());
        EXPECT_TRUE(takeNames().contains(Name::stateChanged));
        EXPECT_FALSE(timer().runsOrStartWaits());
        EXPECT_FALSE(timer().startWaitsFor(shown));
        EXPECT_FALSE(timer().isRunning()) << "what ran meanwhile still runs";
        if (ran) {
            ASSERT_TRUE(ran->end());
            EXPECT_EQ(*ran->end(), now());
        }
        clock.advance(30);
        hold.reset();
        EXPECT_FALSE(timer().isRunning());
        EXPECT_FALSE(takeNames().contains(Name::started));
        timer().setIdle();
        clock.advance(600);
    }
}

// A start never ties its session to a task that is deleted but not saved yet (as while a
// restore's store is being written): the session takes the current task, else a new one, and
// stays.
TEST_F(WDTimerTest, AStartOnADeletedTaskKeepsItsSession)
{
    for (const bool currentTaskDeletedToo : {false, true}) {
        SCOPED_TRACE(currentTaskDeletedToo ? "the current task deleted too" : "the asked task");
        Task *current = makeTask("Current");
        Task *gone = makeTask("Gone");
        save();
        timer().startSession(current, now(), false);
        clock.advance(90);
        timer().pauseSession(now(), false);
        context().deleteObject(gone);
        if (currentTaskDeletedToo)
            context().deleteObject(current);

        Session *session = timer().startSession(gone, now(), false);
        ASSERT_NE(session, nullptr);
        ASSERT_NE(session->task(), nullptr);
        EXPECT_FALSE(session->task()->isDeleted());
        EXPECT_EQ(session->task() == current, !currentTaskDeletedToo);
        clock.advance(90);
        timer().pauseSession(now(), false);
        DataProvider::shared()->deleteBrokenSessions();
        EXPECT_FALSE(session->isDeleted()) << "the repairs keep it";
        EXPECT_EQ(session->task()->confirmedDuration(), currentTaskDeletedToo ? 90 : 180);
        timer().clear();
    }
}

TEST_F(WDTimerTest, SessionsTakeTheBillingOfTheirTask)
{
    struct Case
    {
        const char *what;
        bool billable;
        std::optional<float> ownRate;
        std::optional<float> grandparentRate; // the parent folder has none set
        std::optional<float> expectedRate;
    };
    const Case cases[] = {
            {"own rate", true, 50.0f, 30.0f, 50.0f},
            {"inherited from further up", true, std::nullopt, 30.0f, 30.0f},
            {"no rate anywhere", true, std::nullopt, std::nullopt, std::nullopt},
            {"not billable", false, 50.0f, 30.0f, std::nullopt},
    };
    for (const Case &c : cases) {
        Folder *top = makeFolder("Top");
        top->setHourlyRateIsSet(c.grandparentRate.has_value());
        top->setHourlyRate(c.grandparentRate.value_or(0.0f));
        Task *task = makeTask("Task", makeFolder("Middle", top));
        task->setIsBillable(c.billable);
        task->setHourlyRateIsSet(c.ownRate.has_value());
        task->setHourlyRate(c.ownRate.value_or(0.0f));
        Session *session = timer().startSession(task, now(), false);
        EXPECT_EQ(session->hourlyRate(), c.expectedRate) << c.what;
        EXPECT_EQ(session->billableState(), c.expectedRate ? 1 : 0) << c.what;
    }
}

TEST_F(WDTimerTest, TheTickShowsEverySecondOnceUpThePath)
{
    Folder *top = makeFolder("Top");
    Folder *middle = makeFolder("Middle", top);
    Task *task = makeTask("Task", middle);
    clock.advance(0.4); // the session begins between two whole seconds
    Session *session = timer().startSession(task, now(), false);

    std::vector<double> shown;
    platform::ObservationToken durations
            = platform::NotificationCenter::defaultCenter().addObserver(
                    Name::durationChanged, nullptr, [&](const platform::Notification &) {
                        shown.push_back(session->effectiveDuration());
                    });
    int topAnnouncements = 0;
    platform::ObservationToken topObservation
            = platform::observe(*top, "effectiveDuration",
                                [&](const platform::ObservedChange &) { ++topAnnouncements; });
    for (int i = 0; i < 105; ++i)
        clock.advance(0.1);
    EXPECT_EQ(shown, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(topAnnouncements, 10);
    EXPECT_EQ(top->effectiveDuration(), 10);

    timer().pauseSession(now(), false);
    shown.clear();
    clock.advance(5);
    EXPECT_TRUE(shown.empty());
}

// A start that ends no session, begins now and carries no other change commits without waiting
// for the disk; the rescue mark's first refresh, or any commit before it, flushes it. Every other
// commit of the timer is flushed. (That each commit is in the file at once, the test below shows.)
TEST_F(WDTimerTest, OnlyAStartOnItsOwnCommitsWithoutAFlush)
{
    closeStore();
    const CountedDisk disk;
    openStore();
    Task *a = makeTask("A");
    Task *b = makeTask("B");
    save();
    int syncs = 0;
    storetest::FailingVfs::onSync = [&] { ++syncs; };
    const auto flushes = [&](const std::function<void()> &action) {
        syncs = 0;
        action();
        return syncs;
    };

    const struct
    {
        const char *what;
        std::function<void()> action;
        bool flushed;
    } steps[] = {
            {"a start from an idle timer", [&] { timer().startSession(a, now(), false); }, false},
            {"the rescue mark's first refresh", [&] { clock.advance(RescueMark::refreshInterval); },
             true},
            {"a start that ends the running session",
             [&] { timer().startSession(b, now(), false); }, true},
            {"a pause", [&] { timer().pauseSession(now(), false); }, true},
            {"a start from a paused timer", [&] { timer().startSession(a, now(), false); }, false},
            {"a pause before the first refresh", [&] { timer().pauseSession(now(), false); }, true},
            {"a start that carries an edit",
             [&] {
                 b->setName(QStringLiteral("B, renamed"));
                 timer().startSession(b, now(), false);
             },
             true},
            {"a pause", [&] { timer().pauseSession(now(), false); }, true},
            // Auto-tracking begins where its match began, its start delay back: a power cut
            // before the mark's first refresh would take all of that.
            {"an auto-tracked start that begins 30 s back",
             [&] { timer().startSession(a, now() + -30.0, true); }, true},
            {"a pause", [&] { timer().pauseSession(now(), true); }, true},
            {"an auto-tracked start that begins now", [&] { timer().startSession(a, now(), true); },
             false},
    };
    for (const auto &step : steps)
        EXPECT_EQ(flushes(step.action) > 0, step.flushed) << step.what;
}

// What a power cut leaves of the store's files: each one as it was at its last flush to disk
// (what was only written since is lost with the machine's memory).
class FlushedImages
{
public:
    explicit FlushedImages(const QString &folder) : m_folder(folder)
    {
        // All of it is on the disk to begin with.
        for (const QString &name : storeFiles())
            m_images[m_folder.filePath(name)] = contents(m_folder.filePath(name));
        storetest::FailingVfs::onSynced = [this](const QString &path) {
            const std::lock_guard lock(m_mutex);
            m_images[path] = contents(path);
        };
    }
    ~FlushedImages() { storetest::FailingVfs::onSynced = {}; }

    // The files as the cut leaves them, taken now.
    std::map<QString, QByteArray> cut()
    {
        const std::lock_guard lock(m_mutex);
        return m_images;
    }
    // Puts `images` in place of the store's files (closed by then); a file never flushed goes,
    // and so does the index of the log, which SQLite makes anew from the log.
    void restore(const std::map<QString, QByteArray> &images) const
    {
        for (const QString &name : storeFiles())
            QFile::remove(m_folder.filePath(name));
        for (const auto &[path, image] : images) {
            if (path.endsWith(QLatin1String("-shm")))
                continue;
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(image), image.size());
        }
    }

private:
    QStringList storeFiles() const
    {
        return m_folder.entryList({QStringLiteral("wendro.storedata*")}, QDir::Files);
    }
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QDir m_folder;
    std::mutex m_mutex;
    std::map<QString, QByteArray> m_images;
};

// What a power cut costs a running session, measured on the store's files as the cut leaves
// them: a start not yet flushed is lost whole, a session that ran past a refresh of the rescue
// mark (every 15 s of the session) comes back ended at the last one, and a pause is on the disk as
// it returns. Never more than 15 s of tracked time.
TEST_F(WDTimerTest, APowerCutCostsARunningSessionAtMostTheRescueMarksInterval)
{
    struct Case
    {
        const char *what;
        double runs;                  // from the start to the cut
        std::optional<double> paused; // after the start
        double lost;                  // of the tracked time; all of it: the session is gone
    };
    const Case cases[] = {
            {"cut 10 s into a session", 10.0, std::nullopt, 10.0},
            {"cut 16 s into a session", 16.0, std::nullopt, 1.0},
            {"cut 23.1 s into a session", 23.1, std::nullopt, 8.1},
            {"cut 44 s into a session", 44.0, std::nullopt, 14.0},
            {"cut 50 s into a session", 50.0, std::nullopt, 5.0},
            {"cut 5 s after a pause at 40 s", 45.0, 40.0, 0.0},
            {"cut 1 s after a pause at 9 s", 10.0, 9.0, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        closeStore();
        for (const QString &name :
             QDir(folder.path()).entryList({QStringLiteral("wendro.storedata*")}, QDir::Files))
            QFile::remove(folder.filePath(name));
        const CountedDisk disk;
        openStore();
        Task *task = makeTask("Writing");
        save();
        FlushedImages flushed{folder.path()};
        const Date begin = now();
        timer().startSession(task, begin, false);
        if (c.paused) {
            clock.advance(*c.paused);
            timer().pauseSession(now(), false);
            clock.advance(c.runs - *c.paused);
        } else {
            clock.advance(c.runs);
        }
        const std::map<QString, QByteArray> left = flushed.cut();
        relaunch([&] { flushed.restore(left); });

        const std::vector<Session *> sessions = DataProvider::shared()->allSessions();
        const double tracked = c.paused.value_or(c.runs);
        if (c.lost == tracked) {
            EXPECT_TRUE(sessions.empty());
            continue;
        }
        if (sessions.size() != 1 || !sessions[0]->end()) {
            ADD_FAILURE() << "expected one ended session, found " << sessions.size();
            continue;
        }
        EXPECT_NEAR(tracked - (*sessions[0]->end() - begin), c.lost, 0.01);
    }
}

// A start while a save that grows with the data is written on a worker (a restore's, a replacing
// import's) commits after that write, with whatever the write brings along: the totals its
// observers save, or, when it failed, all of its changes again. Such a commit is flushed. Only
// this thread's flushes are counted; the worker flushes its own commit.
TEST_F(WDTimerTest, AStartDuringAWriteOnAWorkerFlushesWhatTheWriteBringsAlong)
{
    closeStore();
    const CountedDisk disk;
    openStore();
    Task *task = makeTask("Task");
    save();
    const std::thread::id mainThread = std::this_thread::get_id();
    int syncs = 0;
    storetest::FailingVfs::onSync = [&] {
        if (std::this_thread::get_id() == mainThread)
            ++syncs;
    };

    for (const bool writeFails : {false, true}) {
        SCOPED_TRACE(writeFails ? "the write fails" : "the write succeeds");
        // An imported task with finished sessions, as a restore writes them: its total is left
        // to the save's observers, which compute and save it.
        Task *imported = importedTask();

        // The worker waits at its first write until the start has come.
        storetest::HeldWorkerWrite write(std::chrono::seconds(60), [&](bool onWorker) {
            storetest::FailingVfs::failWrites = writeFails && onWorker;
        });
        bool started = false;
        QTimer meanwhile;
        meanwhile.setInterval(1);
        QObject::connect(&meanwhile, &QTimer::timeout, [&] {
            if (!write.letGo())
                return;
            syncs = 0;
            timer().startSession(task, now(), false);
            started = true;
        });
        meanwhile.start();
        const std::optional<platform::store::Error> error = context().saveAnsweringEvents();
        meanwhile.stop();
        storetest::FailingVfs::onWrite = {};
        storetest::FailingVfs::failWrites = false;

        ASSERT_TRUE(started);
        // Where the worker's write failed, the start's commit wrote its rows again: the save's
        // outcome is that commit's, a success.
        EXPECT_FALSE(error.has_value()) << (error ? error->message.toStdString() : std::string());
        EXPECT_GT(syncs, 0);
        EXPECT_EQ(imported->confirmedDuration(), 5000);
        EXPECT_FALSE(context().hasChanges());
        EXPECT_TRUE(timer().isRunning());
        clock.advance(60);
        timer().pauseSession(now(), false);
    }
}

// The settings name the timer's session only once the store file holds it. A start whose save
// fails leaves them as they were: after a kill the store may give the session's key to another
// session (here one added in the list), which the timer would otherwise come back on. The save
// that brings the session into the file names it.
TEST_F(WDTimerTest, TheSettingsNameASessionOnlyOnceItIsSaved)
{
    Task *task = makeTask("Task");
    save();
    const auto named = [] {
        return platform::UserDefaults::standard().contains(WDTimer::currentSessionKey);
    };

    refuseSessions(true);
    Session *refused = timer().startSession(task, now(), false);
    ASSERT_TRUE(refused->isInserted()) << "the start's save was to fail";
    EXPECT_FALSE(named());
    EXPECT_EQ(DataProvider::shared()->objectForDefaultsKey(WDTimer::currentTaskKey), task);

    relaunch([&] { refuseSessions(false); }); // killed, its settings written
    EXPECT_EQ(timer().currentSession(), nullptr);
    auto *added = context().insert<Session>();
    added->setBegin(now() + -600.0);
    added->setEnd(now() + -300.0);
    DataProvider::shared()->setSessionTask(added, timer().currentTask());
    save();
    relaunch();
    EXPECT_EQ(timer().currentSession(), nullptr) << "a session the timer never ran";
    EXPECT_EQ(timer().state(), State::idleWithTask);

    refuseSessions(true);
    refused = timer().startSession(timer().currentTask(), now(), false);
    EXPECT_FALSE(named());
    refuseSessions(false);
    save();
    EXPECT_FALSE(refused->isInserted());
    EXPECT_EQ(storedSession(), refused);
    const QString uri = refused->uriRepresentation();
    clock.advance(60);
    relaunch();
    ASSERT_NE(timer().currentSession(), nullptr);
    EXPECT_EQ(timer().currentSession()->uriRepresentation(), uri);
}

// The running session's rescue mark lives in the store and reaches the file with the session it
// names: written by the start's own commit, refreshed every 15 s while the session runs (and by
// nothing else), removed by the pause's commit.
TEST_F(WDTimerTest, TheRescueMarkGoesInAndOutWithTheSessionsCommits)
{
    Task *task = makeTask("Task");
    save();
    const auto fileMark = [this]() -> std::pair<QString, std::optional<double>> {
        SQLite::Database db(
                QFile::encodeName(manager->persistentStoreCoordinator().path()).toStdString(),
                SQLite::OPEN_READONLY);
        SQLite::Statement query(db,
                                "SELECT key, value FROM store_metadata WHERE key LIKE 'WDRun%' "
                                "AND value IS NOT NULL");
        std::pair<QString, std::optional<double>> mark;
        while (query.executeStep()) {
            if (query.getColumn(0).getString() == "WDRunningSession")
                mark.first = QString::fromStdString(query.getColumn(1).getString());
            else
                mark.second = std::stod(query.getColumn(1).getString());
        }
        return mark;
    };

    const quint64 settingsWrites = platform::UserDefaults::standard().writeCount();
    Session *session = timer().startSession(task, now() + -30.0, false);
    EXPECT_EQ(fileMark().first, session->uriRepresentation());
    EXPECT_EQ(fileMark().second, start); // seen alive now, whatever the begin
    EXPECT_EQ(platform::UserDefaults::standard().writeCount(), settingsWrites)
            << "the start's settings wait for their write";
    clock.advance(14.5);
    EXPECT_EQ(fileMark().second, start);
    clock.advance(1);
    EXPECT_EQ(fileMark().second, start + 15);
    clock.advance(30);
    EXPECT_EQ(fileMark().second, start + 45);
    EXPECT_FALSE(context().hasChanges()) << "a refresh writes the mark alone";
    EXPECT_EQ(platform::UserDefaults::standard().writeCount(), settingsWrites + 1)
            << "the start's settings in one write; a running session costs them nothing more";

    timer().pauseSession(now(), false);
    EXPECT_EQ(fileMark(), (std::pair<QString, std::optional<double>>()));
    clock.advance(60);
    EXPECT_EQ(fileMark(), (std::pair<QString, std::optional<double>>()));

    // A start whose commit fails writes no mark either; nor does the refresh write one for a
    // session the file does not hold. The next save brings both.
    refuseSessions(true);
    Session *refused = timer().startSession(task, now(), false);
    clock.advance(20);
    EXPECT_EQ(fileMark(), (std::pair<QString, std::optional<double>>()));
    refuseSessions(false);
    save();
    EXPECT_EQ(fileMark().first, refused->uriRepresentation());
    EXPECT_EQ(fileMark().second, start + 105.5) << "the time of the start";
    clock.advance(15);
    EXPECT_EQ(fileMark().second, start + 135.5);
}

// A refresh of the rescue mark due while a job's rows are being written on a worker (a merge
// import's, a restore's) does not wait for them, nor holds the program meanwhile: it is made
// right after the write, with the time then. The worker is held at its first write until the
// refresh has come and gone; a refresh that waited for it would keep the main thread until the
// hold's bound lets the worker go.
TEST_F(WDTimerTest, TheRescueMarkWaitsForNoJobsWriteAndIsRefreshedRightAfterIt)
{
    closeStore();
    const CountedDisk disk;
    openStore();
    Task *task = makeTask("Task");
    save();
    const auto fileLastAlive = [this] {
        SQLite::Database db(
                QFile::encodeName(manager->persistentStoreCoordinator().path()).toStdString(),
                SQLite::OPEN_READONLY);
        SQLite::Statement query(db,
                                "SELECT value FROM store_metadata WHERE key = "
                                "'WDRunningSessionLastAlive'");
        return query.executeStep() ? std::stod(query.getColumn(0).getString()) : 0.0;
    };
    timer().startSession(task, now(), false);
    ASSERT_EQ(fileLastAlive(), start);

    // The job's rows: a task with finished sessions, as an import merges them.
    importedTask();

    // A bound on waiting for a main thread that waits for this write, not a measure of time.
    storetest::HeldWorkerWrite write(std::chrono::seconds(10));
    bool heldThroughTheRefresh = false;
    std::optional<double> markDuringTheWrite;
    QTimer meanwhile;
    meanwhile.setInterval(1);
    QObject::connect(&meanwhile, &QTimer::timeout, [&] {
        if (!write.held() || markDuringTheWrite)
            return;
        clock.advance(RescueMark::refreshInterval); // the refresh is due
        markDuringTheWrite = fileLastAlive();
        clock.advance(5);
        heldThroughTheRefresh = write.letGo();
    });
    meanwhile.start();
    const std::optional<platform::store::Error> error = context().saveAnsweringEvents();
    meanwhile.stop();
    storetest::FailingVfs::onWrite = {};

    ASSERT_FALSE(error.has_value()) << error->message.toStdString();
    ASSERT_TRUE(markDuringTheWrite.has_value()) << "nothing ran while the rows were written";
    EXPECT_TRUE(heldThroughTheRefresh) << "the refresh waited for the job's write";
    EXPECT_EQ(*markDuringTheWrite, start) << "the mark was written during the job's write";
    EXPECT_EQ(fileLastAlive(), start + 20) << "refreshed right after the write, with its time";
    EXPECT_FALSE(context().hasChanges());
    clock.advance(10); // the mark's own pace goes on
    EXPECT_EQ(fileLastAlive(), start + 30);
    timer().pauseSession(now(), false);
}

TEST_F(WDTimerTest, DeletingTheCurrentSessionOrTaskMakesTheTimerLetGo)
{
    Task *task = makeTask("Task");
    Session *session = timer().startSession(task, now(), false);
    clock.advance(30);
    takeNames();
    context().deleteObject(session);
    save();
    EXPECT_TRUE(takeNames().contains(Name::cleared));
    EXPECT_EQ(timer().state(), State::idleWithTask);
    EXPECT_FALSE(timer().isTicking());
    EXPECT_EQ(timer().currentTask(), task);
    EXPECT_FALSE(task->hasRunningSession());

    context().deleteObject(task);
    save();
    EXPECT_TRUE(takeNames().contains(Name::cleared));
    EXPECT_EQ(timer().state(), State::idle);
    EXPECT_EQ(timer().currentTask(), nullptr);
    EXPECT_FALSE(platform::UserDefaults::standard().contains(WDTimer::currentTaskKey));
}

TEST_F(WDTimerTest, ArchivingTheRunningPathPausesAndClears)
{
    Folder *client = makeFolder("Client");
    Task *task = makeTask("Task", client);
    Session *session = timer().startSession(task, now(), false);
    clock.advance(120);
    DataProvider::shared()->updateNode(client, {{u"archived"_qs, true}});
    EXPECT_EQ(session->end(), now());
    EXPECT_EQ(timer().state(), State::idle);
    EXPECT_TRUE(task->archived());
    EXPECT_FALSE(client->hasRunningSession());
}

TEST_F(WDTimerTest, RestoresAfterARestart)
{
    Task *task = makeTask("Task");
    // An auto-tracked session, paused: it comes back paused and manually tracked.
    Session *session = timer().startSession(task, now(), true);
    clock.advance(300);
    timer().pauseSession(now(), true);
    const QString uri = session->uriRepresentation();

    relaunch();
    takeNames();
    ASSERT_NE(timer().currentSession(), nullptr);
    EXPECT_EQ(timer().currentSession()->uriRepresentation(), uri);
    EXPECT_EQ(timer().state(), State::paused);
    EXPECT_FALSE(timer().currentSession()->autotracked());
    EXPECT_FALSE(context().hasChanges()); // the cleared flag is saved
    EXPECT_EQ(timer().currentTask(), timer().currentSession()->task());
    EXPECT_FALSE(timer().isTicking());

    // Only a task: idle with it. Nothing: idle.
    timer().clear();
    relaunch();
    EXPECT_EQ(timer().state(), State::idleWithTask);
    EXPECT_EQ(timer().currentTask()->name(), u"Task"_qs);
    timer().setIdle();
    relaunch();
    EXPECT_EQ(timer().state(), State::idle);
    EXPECT_EQ(lastNotice(Name::started), nullptr);
}

TEST_F(WDTimerTest, ViewsObserveTheCurrentTaskAndSession)
{
    Task *first = makeTask("First");
    Task *second = makeTask("Second");
    QStringList seen;
    platform::ObservationToken name
            = platform::observe(timer(), "currentTask.name", [&](const platform::ObservedChange &) {
                  seen << (timer().currentTask() ? timer().currentTask()->name() : u"none"_qs);
              });
    int sessionTaskChanges = 0;
    platform::ObservationToken sessionTask
            = platform::observe(timer(), "currentSession.task",
                                [&](const platform::ObservedChange &) { ++sessionTaskChanges; });

    Session *session = timer().startSession(first, now(), false);
    first->setName(QStringLiteral("Renamed"));
    EXPECT_EQ(seen, (QStringList{u"First"_qs, u"Renamed"_qs}));

    // A session moved to another task in the editor takes the timer along.
    const int before = sessionTaskChanges;
    DataProvider::shared()->setSessionTask(session, second);
    EXPECT_GT(sessionTaskChanges, before);
    EXPECT_EQ(timer().currentTask(), second);
    EXPECT_EQ(seen.last(), u"Second"_qs);
    EXPECT_TRUE(second->hasRunningSession());
    EXPECT_FALSE(first->hasRunningSession());
}

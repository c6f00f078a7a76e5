// Auto-tracking while the whole tree is replaced (a restore, a CSV import with Replace): the
// replacing save answers events, so the monitor's timers fire in the middle of it.
#include "MonitorFixture.h"

#include "engine/exchange/NodesImporter.h"
#include "engine/timer/WDTimer.h"
#include "model/DataProvider.h"
#include "model/Session.h"
#include "model/TaskVO.h"
#include "platform/NotificationCenter.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace autotracking::test {
namespace {

using MonitorReplaceTest = MonitorFixture;

QStringList taskNames()
{
    QStringList names;
    for (Node *node : DataProvider::shared()->childNodes(nullptr))
        names << node->name();
    return names;
}

// The rule of the task that is about to start matches the window in front while a restore
// replaces the tree, and its start timer fires while the rows are written: nothing starts, not
// on the deleted task and not on a new default task. Once the restored tree is saved, its own
// rules and the window in front decide, and the restored task starts.
TEST_F(MonitorReplaceTest, NothingStartsWhileTheTreeIsReplacedAndTheRestoredRulesDecideAfter)
{
    Task *old = trackedTask("Report", "report");
    std::vector<std::unique_ptr<NodeVO>> backup;
    backup.push_back(std::make_unique<TaskVO>(TaskVO::initFromTask(*old)));
    monitor->start();
    show("Quarterly report");
    ASSERT_NE(matchOf(old), nullptr);

    std::vector<QString> startedOn;
    const platform::ObservationToken starts
            = platform::NotificationCenter::defaultCenter().addObserver(
                    WDTimer::NotificationName::started, nullptr,
                    [&](const platform::Notification &n) {
                        startedOn.push_back(sessionOf(n)->task()->name());
                    });
    bool fired = false;
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(WDTimer::trackingHeld());
        clock.advance(30); // the start timer's delay
        fired = true;
    });
    EXPECT_FALSE(NodesImporter().importNodes(backup, true, false));
    ASSERT_TRUE(fired) << "nothing ran while the rows were written";
    EXPECT_FALSE(WDTimer::trackingHeld());
    EXPECT_TRUE(startedOn.empty());
    EXPECT_EQ(taskNames(), QStringList{QStringLiteral("Report")});
    EXPECT_TRUE(old->isDeleted());
    EXPECT_FALSE(timer().isRunning());

    Task *restored = static_cast<Task *>(DataProvider::shared()->childNodes(nullptr).front());
    ASSERT_NE(matchOf(restored), nullptr) << "the restored rules were not looked at";
    clock.advance(30);
    ASSERT_TRUE(timer().isRunning());
    EXPECT_EQ(current()->task(), restored);
    EXPECT_TRUE(current()->autotracked());
    EXPECT_EQ(startedOn, std::vector<QString>{QStringLiteral("Report")});
    EXPECT_EQ(taskNames(), QStringList{QStringLiteral("Report")});
}

// Whoever asks (the tray, the shortcut, D-Bus, sleep), the timer neither starts nor pauses
// while tracking is held, and takes requests again once it is released.
TEST_F(MonitorReplaceTest, AHeldTimerNeitherStartsNorPauses)
{
    Task *task = makeTask("Design");
    save();
    Session *session = timer().startSession(task, now(), false);
    {
        const WDTimer::TrackingHold hold;
        clock.advance(60);
        timer().pauseSession(now(), false);
        timer().toggle();
        EXPECT_TRUE(session->isRunning());
        EXPECT_EQ(timer().startSession(task, now(), false), nullptr);
        EXPECT_EQ(timer().currentSession(), session);
    }
    timer().toggle();
    EXPECT_FALSE(session->isRunning());
    ASSERT_TRUE(session->end());
    EXPECT_EQ(*session->end() - *session->begin(), 60.0);
}

} // namespace
} // namespace autotracking::test

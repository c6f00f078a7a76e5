// Auto-tracking while the whole tree is replaced (a restore, a CSV import with Replace): the
// replacing save answers events, so the monitor's timers fire in the middle of it.
#include "MonitorFixture.h"

#include "engine/exchange/NodesImporter.h"
#include "engine/timer/WDTimer.h"
#include "model/DataProvider.h"
#include "model/Session.h"
#include "model/TaskVO.h"
#include "platform/NotificationCenter.h"
#include "platform/store/FailingVfs.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace autotracking::test {
namespace {

// The store's disk fails on demand: a replace whose save fails is taken back.
class MonitorReplaceTest : public MonitorFixture
{
protected:
    void SetUp() override
    {
        storetest::FailingVfs::setDefault(true);
        MonitorFixture::SetUp();
    }

    void TearDown() override
    {
        storetest::FailingVfs::failWrites = false;
        MonitorFixture::TearDown();
        storetest::FailingVfs::setDefault(false);
    }
};

QStringList taskNames()
{
    QStringList names;
    for (Node *node : DataProvider::shared()->childNodes(nullptr))
        names << node->name();
    return names;
}

// How the replace ends: its save is written, or it fails and the old tree comes back.
struct ReplaceEnd
{
    const char *name;
    bool saveFails;
};

void PrintTo(const ReplaceEnd &end, std::ostream *os)
{
    *os << end.name;
}

class MonitorReplaceEndTest : public MonitorReplaceTest,
                              public ::testing::WithParamInterface<ReplaceEnd>
{
};

// The rule of the task that is about to start matches the window in front while a restore
// replaces the tree. While the rows are written, its start timer runs out and the user starts
// from the tray: nothing starts, not on the task being deleted and not on a new default task
// beside the restored tree. Once the replace has ended, the rules of the tree that is there and
// the window in front decide: the restored task starts when the restore is saved; when its save
// fails, the old task, back with its rules, starts, though no save says that rule sets changed.
TEST_P(MonitorReplaceEndTest, NothingStartsWhileTheTreeIsReplacedAndTheRestoredRulesDecideAfter)
{
    const bool saveFails = GetParam().saveFails;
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
        clock.advance(30); // the start timer's delay
        // The tray's start (its middle click, or Start in its menu).
        WDTimer::shared().toggle();
        EXPECT_TRUE(startedOn.empty());
        EXPECT_FALSE(timer().isRunning());
        fired = true;
    });
    storetest::FailingVfs::failWrites = saveFails;
    const bool failed = NodesImporter().importNodes(backup, true, false).has_value();
    storetest::FailingVfs::failWrites = false;
    ASSERT_TRUE(fired) << "nothing ran while the rows were written";
    EXPECT_EQ(failed, saveFails);
    EXPECT_TRUE(startedOn.empty());
    EXPECT_FALSE(timer().isRunning());
    EXPECT_EQ(taskNames(), QStringList{QStringLiteral("Report")});
    EXPECT_EQ(old->isDeleted(), !saveFails);

    Task *report = static_cast<Task *>(DataProvider::shared()->childNodes(nullptr).front());
    EXPECT_EQ(report == old, saveFails);
    ASSERT_NE(matchOf(report), nullptr) << "the rules were not looked at";
    clock.advance(30);
    ASSERT_TRUE(timer().isRunning());
    EXPECT_EQ(current()->task(), report);
    EXPECT_TRUE(current()->autotracked());
    EXPECT_EQ(startedOn, std::vector<QString>{QStringLiteral("Report")});
    EXPECT_EQ(taskNames(), QStringList{QStringLiteral("Report")});
}

INSTANTIATE_TEST_SUITE_P(MonitorReplaceTest, MonitorReplaceEndTest,
                         ::testing::Values(ReplaceEnd{"Saved", false},
                                           ReplaceEnd{"SaveFails", true}),
                         [](const auto &test) { return std::string(test.param.name); });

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

/*
 * Changes the hide-icon preference under a manual clock and checks which calls the manager makes
 * on the desktop, and in what order. A change is applied once 0.3 s pass without another: first
 * the policy is set, then an activation follows through the event loop. The tests therefore
 * advance the clock first and let events run second. The fixture wipes the shared preferences
 * around each test, because the manager picks up its mode from them.
 */
#include "engine/desktop/DockIconManager.h"
#include "engine/PrefsManager.h"
#include "engine/desktop/ApplicationActivation.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

namespace {

// Records what the manager asks of the desktop.
class RecordingActivation : public ApplicationActivation
{
public:
    void setActivationPolicy(Policy policy) override
    {
        calls << (policy == Policy::regular ? u"regular"_qs : u"accessory"_qs);
    }
    void activateIgnoringOtherApps() override { calls << u"activate"_qs; }

    // Both kinds of call go into one list, so a comparison checks their order too.
    QStringList calls;
};

class DockIconManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { wipe(); }
    void TearDown() override { wipe(); }

    static void wipe()
    {
        // The path is read while the defaults object is still in place. The file goes last, so
        // that anything the resets write to it is removed as well.
        PrefsManager::resetShared();
        const QString file = platform::UserDefaults::standard().filePath();
        platform::UserDefaults::resetStandard();
        QFile::remove(file);
    }

    // The queued activation runs once the event loop gets its turn.
    QStringList callsAfterEvents()
    {
        QCoreApplication::processEvents();
        // Empties the record, so that each check sees just the calls made since the one before.
        return std::exchange(activation.calls, {});
    }

    platform::ManualClock clock;
    RecordingActivation activation;
};

} // namespace

TEST_F(DockIconManagerTest, TheIconShowsAtLaunchUnlessHidden)
{
    PrefsManager::shared().setHideDockIcon(false);
    {
        DockIconManager manager(nullptr, activation);
        EXPECT_EQ(manager.mode(), DockIconMode::showDockIcon);
        // Reads the record without emptying it, which is why the policy appears again in the next
        // check, now followed by the queued activation.
        EXPECT_EQ(activation.calls, QStringList{u"regular"_qs}); // at once
        EXPECT_EQ(callsAfterEvents(), (QStringList{u"regular"_qs, u"activate"_qs}));
    }
    PrefsManager::shared().setHideDockIcon(true);
    DockIconManager manager(nullptr, activation);
    EXPECT_EQ(manager.mode(), DockIconMode::hideDockIcon);
    EXPECT_TRUE(callsAfterEvents().isEmpty()); // the policy the application started with stays
}

TEST_F(DockIconManagerTest, AQuickSeriesOfTogglesAppliesOnlyTheLast)
{
    PrefsManager::shared().setHideDockIcon(true);
    DockIconManager manager(nullptr, activation);
    PrefsManager::shared().setHideDockIcon(false);
    clock.advance(0.2);
    PrefsManager::shared().setHideDockIcon(true);
    clock.advance(0.2);
    PrefsManager::shared().setHideDockIcon(false);
    // The toggles came at 0, 0.2 and 0.4 s, and each restarts the wait. At 0.69 s the last is
    // still pending, although the first is long past its 0.3 s; the step to 0.7 s applies it.
    clock.advance(0.29);
    EXPECT_TRUE(callsAfterEvents().isEmpty());
    EXPECT_TRUE(manager.hasPendingChange());
    clock.advance(0.01);
    EXPECT_EQ(callsAfterEvents(), (QStringList{u"regular"_qs, u"activate"_qs}));
    EXPECT_EQ(manager.mode(), DockIconMode::showDockIcon);

    // Hiding activates too.
    PrefsManager::shared().setHideDockIcon(true);
    clock.advance(0.3);
    EXPECT_EQ(callsAfterEvents(), (QStringList{u"accessory"_qs, u"activate"_qs}));
    EXPECT_EQ(manager.mode(), DockIconMode::hideDockIcon);
}

TEST_F(DockIconManagerTest, NothingIsAppliedAfterTheManagerWent)
{
    PrefsManager::shared().setHideDockIcon(true);
    {
        DockIconManager manager(nullptr, activation);
        // Leaves a change pending when the block destroys the manager. The recorder outlives it,
        // so a late call would be seen once the clock is past the 0.3 s.
        PrefsManager::shared().setHideDockIcon(false);
    }
    clock.advance(1);
    EXPECT_TRUE(callsAfterEvents().isEmpty());
    EXPECT_EQ(dockIconModeFromRawValue(1), DockIconMode::hideDockIcon);
    // A number without a mode gives no value instead of falling back to one of the modes.
    EXPECT_EQ(dockIconModeFromRawValue(2), std::nullopt);
}

/*
 * Checks what the model gets from the rest of the program once the bindings are installed: tasks
 * add the timer's running session to their durations, and formatting an amount first sets up the
 * default preferences. Each test builds a store in a temporary folder, shares a data provider on
 * it and installs the bindings; TearDown takes these apart again.
 */
#include "engine/timer/ModelBindings.h"

#include "engine/PrefsManager.h"
#include "engine/timer/WDTimer.h"
#include "model/CoreDataManager.h"
#include "model/Currency.h"
#include "model/DataProvider.h"
#include "model/Session.h"
#include "model/Task.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/store/Context.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using platform::Date;
using platform::UserDefaults;

namespace {

// A launch as far as the model is concerned: a store, the shared data provider, the bindings.
class ModelBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = std::make_unique<CoreDataManager>(QStringLiteral("Wendro"), folder.path(),
                                                    QStringLiteral("wendro.storedata"));
        DataProvider::setShared(
                std::make_unique<DataProvider>(manager->mainManagedObjectContext(), manager.get()));
        ModelBindings::install();
    }

    void TearDown() override
    {
        // The bindings go first, so that the model no longer reaches the timer or the preferences
        // while those are reset. The provider holds a plain pointer to the manager and has to go
        // before it; the manager is destroyed later, with the members.
        ModelBindings::uninstall();
        WDTimer::resetShared();
        DataProvider::setShared(nullptr);
        PrefsManager::resetShared();
    }

    // Fixes where a day begins. In a zone eleven hours ahead the clock would stand at midnight,
    // and a session begun a minute earlier would not count as today's.
    tikora::test::ScopedEnvironment zone{"TZ", "UTC"};
    platform::ManualClock clock{Date(1709643600)}; // 5 March 2024 13:00 UTC
    QTemporaryDir folder;
    std::unique_ptr<CoreDataManager> manager;
};

} // namespace

TEST_F(ModelBindingsTest, TasksAddTheTimersRunningSession)
{
    platform::store::Context &context = manager->mainManagedObjectContext();
    auto *task = context.insert<Task>();
    task->setConfirmedDuration(100);
    auto *session = context.insert<Session>();
    session->setTask(task);
    session->setBegin(Date::now().addingTimeInterval(-60));
    task->setHasRunningSession(true);
    EXPECT_EQ(task->effectiveDuration(), 100.0); // the timer has no session yet

    // The flag on the task is not enough: the running time counts once the timer holds the
    // session, 100 + 60 = 160. The 100 were set directly, with no session of today behind them, so
    // today shows 60.
    WDTimer::shared().setCurrentSession(session);
    EXPECT_EQ(task->effectiveDuration(), 160.0);
    EXPECT_EQ(task->effectiveDurationToday(), 60.0);
}

TEST_F(ModelBindingsTest, AmountsWaitForTheFirstRunDefaults)
{
    tikora::test::ScopedEnvironment locale("LC_ALL", "en_US.UTF-8");
    // The file goes before the loaded object, so that the next use of the defaults finds nothing
    // stored.
    QFile::remove(UserDefaults::standard().filePath());
    UserDefaults::resetStandard(); // a fresh installation, before the preferences exist
    // This call alone must bring about the first-run defaults, with the currency taken from the
    // locale; the two checks below look at what it left in the settings.
    EXPECT_EQ(Float::currencyString(2.5f), QStringLiteral("$2.50"));
    EXPECT_EQ(UserDefaults::standard().stringForKey(QStringLiteral("Prefs.currentCurrency")),
              QStringLiteral("$"));
    EXPECT_TRUE(UserDefaults::standard().boolForKey(QStringLiteral("Prefs.defaultsInited")));
}

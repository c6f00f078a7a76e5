#pragma once

#include "engine/ColorSetManager.h"
#include "engine/PrefsManager.h"
#include "engine/timer/LaunchRepairs.h"
#include "engine/timer/ModelBindings.h"
#include "engine/timer/WDTimer.h"
#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/DateTestSupport.h"
#include "model/Folder.h"
#include "model/ManagedObjectContextChanges.h"
#include "model/Session.h"
#include "model/Task.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/store/Context.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

#include <memory>
#include <ostream>
#include <vector>

namespace tikora::test {

// A launch as far as the timer is concerned, on a manual clock: a fresh profile's preferences, a
// store in a temporary folder, the shared data provider, the bindings and the timer, and a record
// of every notice the timer and the data provider post.
class TimerFixture : public ::testing::Test
{
protected:
    static constexpr double start = 1709643600.0; // 5 March 2024 13:00 UTC, a whole second

    void SetUp() override
    {
        wipePreferences();
        openStore();
        recorder = platform::NotificationCenter::defaultCenter().addObserver(
                QString(), nullptr, [this](const platform::Notification &n) {
                    if (recorded.contains(n.name) || n.name == didChange)
                        notices.push_back(n);
                });
    }

    void TearDown() override
    {
        closeStore();
        wipePreferences();
    }

    static void wipePreferences()
    {
        PrefsManager::resetShared();
        ColorSetManager::resetShared();
        const QString file = platform::UserDefaults::standard().filePath();
        platform::UserDefaults::resetStandard();
        QFile::remove(file);
    }

    void openStore()
    {
        manager = std::make_unique<CoreDataManager>(QStringLiteral("Wendro"), folder.path(),
                                                    QStringLiteral("wendro.storedata"));
        DataProvider::setShared(
                std::make_unique<DataProvider>(manager->mainManagedObjectContext(), manager.get()));
        ModelBindings::install();
    }

    void closeStore()
    {
        ModelBindings::uninstall();
        WDTimer::resetShared();
        DataProvider::setShared(nullptr);
        manager.reset();
    }

    // Quit without pausing and launch again, as the application does: the store and the
    // settings are read anew, the session that ran is ended, the timer restores its state, and
    // the rest of the launch repairs run. `meanwhile` runs between the two, with the store closed
    // and the settings written.
    void relaunch(const std::function<void()> &meanwhile = {})
    {
        closeStore();
        PrefsManager::resetShared();
        platform::UserDefaults::resetStandard();
        if (meanwhile)
            meanwhile();
        openStore();
        LaunchRepairs::endSessionLeftRunning(*DataProvider::shared());
        timer().restoreState();
        LaunchRepairs::runAfterLaunch(*DataProvider::shared());
    }

    WDTimer &timer() { return WDTimer::shared(); }
    platform::Date now() const { return clock.now(); }
    platform::store::Context &context() { return manager->mainManagedObjectContext(); }
    PrefsManager &prefs() { return PrefsManager::shared(); }

    Folder *makeFolder(const char *name, Folder *parent = nullptr)
    {
        auto *f = context().insert<Folder>();
        f->setName(QString::fromUtf8(name));
        f->setParent(parent);
        return f;
    }

    Task *makeTask(const char *name, Folder *parent = nullptr)
    {
        auto *task = context().insert<Task>();
        task->setName(QString::fromUtf8(name));
        task->setParent(parent);
        return task;
    }

    void save() { manager->saveChanges(); }

    // The names of the notices since the last call (or the start), and forgets them.
    QStringList takeNames()
    {
        QStringList names;
        for (const platform::Notification &n : notices)
            names << n.name;
        notices.clear();
        return names;
    }

    const platform::Notification *lastNotice(const QString &name) const
    {
        for (auto it = notices.rbegin(); it != notices.rend(); ++it)
            if (it->name == name)
                return &*it;
        return nullptr;
    }

    static Session *sessionOf(const platform::Notification &n)
    {
        return n.userInfo.value(WDTimer::sessionKey).value<Session *>();
    }

    static inline const QString didChange = ManagedObjectContextChanges::didChangeNotification;
    const QStringList recorded{WDTimer::NotificationName::willSetCurrentSession,
                               WDTimer::NotificationName::didSetCurrentSession,
                               WDTimer::NotificationName::stateChanged,
                               WDTimer::NotificationName::started,
                               WDTimer::NotificationName::paused,
                               WDTimer::NotificationName::cleared,
                               WDTimer::NotificationName::willDropSession,
                               WDTimer::NotificationName::willRoundSession};

    ScopedEnvironment zone{"TZ", "UTC"};
    platform::ManualClock clock{platform::Date(start)};
    QTemporaryDir folder;
    std::unique_ptr<CoreDataManager> manager;
    std::vector<platform::Notification> notices;
    platform::ObservationToken recorder;
};

} // namespace tikora::test

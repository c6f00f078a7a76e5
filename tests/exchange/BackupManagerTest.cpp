// The automatic backups' schedule follows the preference.
#include "exchange/BackupManager.h"
#include "app/PrefsManager.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

TEST(BackupManager, ChecksAtOnceAndHourlyWhileAutomaticBackupsAreOn)
{
    platform::ManualClock clock;
    BackupManager &manager = BackupManager::shared();
    int checks = 0;
    manager.setBackupCheck([&] { ++checks; });
    PrefsManager::shared().setAutomaticBackupsEnabled(true);

    manager.updateBackupTimer();
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(manager.isTimerActive());
    manager.updateBackupTimer(); // running already: nothing changes
    EXPECT_EQ(checks, 1);
    clock.advance(BackupManager::checkInterval * 2);
    EXPECT_EQ(checks, 3);

    // The preference is followed from then on.
    PrefsManager::shared().setAutomaticBackupsEnabled(false);
    EXPECT_FALSE(manager.isTimerActive());
    clock.advance(BackupManager::checkInterval * 2);
    EXPECT_EQ(checks, 3);
    PrefsManager::shared().setAutomaticBackupsEnabled(true);
    EXPECT_EQ(checks, 4);
    EXPECT_TRUE(manager.isTimerActive());

    BackupManager::resetShared();
    PrefsManager::resetShared();
    const QString file = platform::UserDefaults::standard().filePath();
    platform::UserDefaults::resetStandard();
    QFile::remove(file);
}

} // namespace

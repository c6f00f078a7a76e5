#pragma once

#include "platform/Clock.h"
#include "platform/ObservationToken.h"

#include <functional>

// The automatic backups' schedule: while the preference automaticBackupsEnabled is on, one check
// at once and then one every hour; each check writes a backup when none is a day old. Created on
// first use, it follows the preference from then on. Main thread.
//
// What a check does is `backupCheck`: the backup files (writing, listing, pruning) plug in there.
class BackupManager
{
public:
    static constexpr double checkInterval = 3600.0;

    static BackupManager &shared();
    // Drops the shared instance (tests).
    static void resetShared();

    ~BackupManager();
    BackupManager(const BackupManager &) = delete;
    BackupManager &operator=(const BackupManager &) = delete;

    // Starts the hourly check (running one at once) when automatic backups are on and it is not
    // running yet; stops it when they are off.
    void updateBackupTimer();
    // One automatic-backup check.
    void backupIfNeeded();
    bool isTimerActive() const { return _backupTimer.isActive(); }

    void setBackupCheck(std::function<void()> check) { m_backupCheck = std::move(check); }

private:
    BackupManager();

    platform::Timer _backupTimer;
    platform::ObservationToken m_observation;
    std::function<void()> m_backupCheck;
};

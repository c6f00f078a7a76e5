#include "exchange/BackupManager.h"

#include "app/PrefsManager.h"
#include "platform/Observation.h"

#include <memory>

namespace {

std::unique_ptr<BackupManager> &sharedInstance()
{
    static std::unique_ptr<BackupManager> instance;
    return instance;
}

} // namespace

BackupManager &BackupManager::shared()
{
    std::unique_ptr<BackupManager> &instance = sharedInstance();
    if (!instance)
        instance.reset(new BackupManager());
    return *instance;
}

void BackupManager::resetShared()
{
    sharedInstance().reset();
}

BackupManager::BackupManager()
{
    m_observation
            = platform::observe(PrefsManager::shared(), "automaticBackupsEnabled",
                                [this](const platform::ObservedChange &) { updateBackupTimer(); });
}

BackupManager::~BackupManager() = default;

void BackupManager::updateBackupTimer()
{
    const bool enabled = PrefsManager::shared().automaticBackupsEnabled();
    if (enabled && _backupTimer.isActive())
        return;
    if (enabled) {
        _backupTimer.stop();
        backupIfNeeded();
        _backupTimer.start(checkInterval, true, [this] { backupIfNeeded(); });
        return;
    }
    _backupTimer.stop();
}

void BackupManager::backupIfNeeded()
{
    if (m_backupCheck)
        m_backupCheck();
}

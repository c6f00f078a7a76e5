#pragma once

#include "engine/PrefsManager.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QFile>

namespace tikora::test {

// Each test starts from a fresh settings file. restart() drops the preferences and the user
// defaults as quitting does, so the next reads come from the file.
class PrefsFixture : public ::testing::Test
{
protected:
    void SetUp() override { restart(/*wipe=*/true); }
    void TearDown() override { restart(/*wipe=*/true); }

    static void restart(bool wipe = false)
    {
        PrefsManager::resetShared();
        const QString file = platform::UserDefaults::standard().filePath();
        platform::UserDefaults::resetStandard();
        if (wipe)
            QFile::remove(file);
    }
    static PrefsManager &prefs() { return PrefsManager::shared(); }
};

} // namespace tikora::test

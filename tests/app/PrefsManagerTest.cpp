/*
 * Checks how preferences are first filled, migrated, read and written through to the defaults
 * file. PrefsManager and UserDefaults work on the same stored keys, so a test can write through
 * one and look through the other. The first PrefsManager::shared() call on a fresh profile fills
 * in the defaults, so tests that imitate an earlier state store it before that call. A restart()
 * in the middle of a test drops both shared instances, which separates what reached the file from
 * what was only in memory.
 */
#include "engine/PrefsManager.h"

#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QFile>

using platform::UserDefaults;

namespace {

// Each test starts from a profile without a defaults file, as on a fresh installation.
class PrefsManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { restart(/*wipe=*/true); }
    void TearDown() override { restart(true); }

    // Drops the shared instances as a quit would; the next shared() reads the file anew.
    static void restart(bool wipe = false)
    {
        // The path is taken before the reset: asking standard() afterwards would create a new
        // instance, which would outlive the removal of the file with the old values loaded.
        PrefsManager::resetShared();
        const QString file = UserDefaults::standard().filePath();
        UserDefaults::resetStandard();
        if (wipe)
            QFile::remove(file);
    }
    static QString key(const char *name) { return PrefsManager::keyFor(name); }
};

} // namespace

TEST_F(PrefsManagerTest, FreshInstallationWritesFirstRunDefaultsInOneWrite)
{
    // Called for its side effect: creating the instance runs the migration and the first run.
    PrefsManager::shared();
    // Two writes for the migration, one for the whole first-run block.
    EXPECT_EQ(UserDefaults::standard().writeCount(), 3u);

    restart(); // everything must have reached the file
    UserDefaults &defaults = UserDefaults::standard();
    const QVariantMap expected = {
            {key("hideDockIcon"), false},
            {key("launchAtLogin"), false},
            {key("statusBarLabelMode"), 0},
            {key("statusBarLabelShowSeconds"), true},
            {key("currentCurrency"), QStringLiteral("$")},
            {key("selectedLocaleCode"), QStringLiteral("USD")},
            {key("automaticBackupsEnabled"), true},
            {key("userIdlingTimeout"), 300.0},
            {key("dropSessionThreshold"), 7},
            {key("roundingEnabled"), false},
            {key("roundingTo"), 0},
            {key("roundingMethod"), 1},
            {key("autoTrackingEnabled"), false},
            {key("notifyOnTimerStartPause"), true},
            {key("notifyOnQuit"), true},
            {key("notifyOnSessionDropped"), true},
            {key("notifyOnPausedAutotrackingSession"), true},
            {key("autoTrackingHUDisHidden"), true},
            {key("defaultsInited"), true},
            {key("defaultsInited2"), true},
    };
    // Read before PrefsManager::shared() is called again, so the map holds what the file held and
    // nothing a second launch could add.
    const QVariantMap stored = defaults.persistentDomain();
    // Comparing the key lists also catches a key too many, which the loop over the expected ones
    // would miss. QVariantMap sorts its keys, so their order agrees.
    EXPECT_EQ(stored.keys(), expected.keys());
    // Compared as text because a value read from the file may have another numeric type; 300.0 and
    // 300 both give "300", while false and 0 still differ.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(stored.value(it.key()).toString(), it.value().toString()) << qPrintable(it.key());

    PrefsManager &again = PrefsManager::shared();
    EXPECT_EQ(again.roundingMethod(), RoundingMethodOption::up);
    EXPECT_DOUBLE_EQ(again.userIdlingTimeout(), 300.0);
    // The count belongs to the UserDefaults instance: it was 3 before the restart and begins at 0
    // with the new one.
    EXPECT_EQ(UserDefaults::standard().writeCount(), 0u); // nothing to do on a second launch
}

TEST_F(PrefsManagerTest, TheFirstRunFlagAloneDecides)
{
    UserDefaults &defaults = UserDefaults::standard();
    // Stored while defaultsInited is still unset, so the first run takes no notice of them: true
    // becomes false and 60.0 becomes 300.0.
    defaults.setValue(key("roundingEnabled"), true);
    defaults.setValue(key("userIdlingTimeout"), 60.0);
    EXPECT_FALSE(PrefsManager::shared().roundingEnabled()); // overwritten by the first run
    EXPECT_DOUBLE_EQ(PrefsManager::shared().userIdlingTimeout(), 300.0);

    PrefsManager::shared().setRoundingEnabled(true);
    restart();
    EXPECT_TRUE(PrefsManager::shared().roundingEnabled()); // the flag is set: kept
}

TEST_F(PrefsManagerTest, ReadingRulesAbsorbOutOfRangeValues)
{
    // Created before the loop stores its values; otherwise the first run would overwrite them.
    PrefsManager &prefs = PrefsManager::shared();
    UserDefaults &defaults = UserDefaults::standard();
    struct Case
    {
        const char *name;
        qint64 stored;
        int reads;
        // Lambdas without captures convert to this pointer, so one table can hold getters of
        // different preferences.
        int (*read)(const PrefsManager &);
    };
    auto drop = [](const PrefsManager &p) { return p.dropSessionThreshold(); };
    auto round = [](const PrefsManager &p) { return p.roundingTo(); };
    auto method = [](const PrefsManager &p) { return static_cast<int>(p.roundingMethod()); };
    auto mode = [](const PrefsManager &p) { return p.statusBarLabelMode(); };
    // A value out of range falls back to the first-run default, not to the nearest bound: a
    // threshold of -1 reads as 7, where clamping would give 0, and a rounding method of 5 reads as
    // 1.
    const Case cases[] = {
            {"dropSessionThreshold", -1, 7, drop}, {"dropSessionThreshold", 12, 7, drop},
            {"dropSessionThreshold", 6, 6, drop},  {"dropSessionThreshold", 0, 0, drop},
            {"roundingTo", 7, 0, round},           {"roundingTo", -1, 0, round},
            {"roundingTo", 6, 6, round},           {"roundingMethod", 0, 0, method},
            {"roundingMethod", 2, 2, method},      {"roundingMethod", 5, 1, method},
            {"roundingMethod", -1, 1, method},     {"statusBarLabelMode", 9, 0, mode},
            {"statusBarLabelMode", -1, 0, mode},   {"statusBarLabelMode", 6, 6, mode},
    };
    for (const Case &c : cases) {
        // Written past PrefsManager and read through the same instance, so the getter has to apply
        // its rule at the time of reading.
        defaults.setValue(key(c.name), c.stored);
        EXPECT_EQ(c.read(prefs), c.reads) << c.name << " stored as " << c.stored;
    }
    // Absent keys read as false, 0 or 0.0.
    defaults.removeObject(key("notifyOnQuit"));
    defaults.removeObject(key("userIdlingTimeout"));
    // The first run had stored true and 300.0 here, so a removed key does not bring those defaults
    // back.
    EXPECT_FALSE(prefs.notifyOnQuit());
    EXPECT_EQ(prefs.userIdlingTimeout(), 0.0);
}

TEST_F(PrefsManagerTest, SettersNotifyObserversAndReachTheFileAtOnce)
{
    PrefsManager &prefs = PrefsManager::shared();
    int launchChanges = 0;
    auto token = platform::observe(prefs, "launchAtLogin",
                                   [&](const platform::ObservedChange &) { ++launchChanges; });
    // The first run stored false, so this is a real change.
    prefs.setLaunchAtLogin(true);
    UserDefaults::standard().setValue(key("launchAtLogin"), false); // straight write: nobody told
    EXPECT_EQ(launchChanges, 1);

    // The value comes first here and the key second, the reverse of UserDefaults::setValue.
    prefs.setValue(QStringLiteral("€"), key("currentCurrency"));
    prefs.setCustomBackupDirectoryData(QByteArray("bookmark"));
    EXPECT_EQ(prefs.customBackupDirectoryData(), QByteArray("bookmark"));
    // No explicit save comes before this. From here on prefs refers to a dropped instance, so
    // shared() is asked again.
    restart();
    EXPECT_EQ(UserDefaults::standard().stringForKey(key("currentCurrency")), QStringLiteral("€"));
    EXPECT_EQ(PrefsManager::shared().customBackupDirectoryData(), QByteArray("bookmark"));

    // An empty optional removes the key instead of storing empty data, so the getter can tell
    // "none" from "empty".
    PrefsManager::shared().setCustomBackupDirectoryData(std::nullopt);
    EXPECT_FALSE(UserDefaults::standard().contains(
            QStringLiteral("Prefs.backup.customBackupDirectoryData")));
    EXPECT_EQ(PrefsManager::shared().customBackupDirectoryData(), std::nullopt);
}

TEST_F(PrefsManagerTest, MigrationRunsOnceOnAnEarlierInstallation)
{
    // An installation from before the migration: first-run defaults done, the HUD flag unset.
    UserDefaults &defaults = UserDefaults::standard();
    // Only the first-run flag is set; defaultsInited2 stays absent, so the migration is still due.
    defaults.setValue(key("defaultsInited"), true);
    defaults.setValue(key("roundingEnabled"), true);
    EXPECT_TRUE(PrefsManager::shared().autoTrackingHUDisHidden());
    EXPECT_TRUE(PrefsManager::shared().roundingEnabled()); // the first run did not run again
    EXPECT_TRUE(UserDefaults::standard().boolForKey(key("defaultsInited2")));

    // The opposite of what the migration sets, so a second migration would show as true after the
    // restart.
    PrefsManager::shared().setAutoTrackingHUDisHidden(false);
    restart();
    EXPECT_FALSE(PrefsManager::shared().autoTrackingHUDisHidden()); // not migrated twice
}

TEST_F(PrefsManagerTest, TrayIconDurationFollowsThePanelUntilTheUserChooses)
{
    PrefsManager &prefs = PrefsManager::shared();
    int announcements = 0;
    const platform::ObservationToken token
            = platform::observe(prefs, "statusBarIconShowsDuration",
                                [&](const platform::ObservedChange &) { ++announcements; });

    EXPECT_FALSE(prefs.statusBarIconShowsDurationIsSet());
    EXPECT_FALSE(prefs.statusBarIconShowsDuration());
    // The default takes effect while no choice is stored; the value goes from false to true, hence
    // one announcement.
    prefs.setStatusBarIconShowsDurationByDefault(true); // a panel that draws no label
    EXPECT_TRUE(prefs.statusBarIconShowsDuration());
    EXPECT_EQ(announcements, 1);

    prefs.setStatusBarIconShowsDuration(false);
    EXPECT_EQ(announcements, 2);
    // With a choice stored, moving the default either way leaves the value at false, so observers
    // hear nothing and the count stays at 2.
    prefs.setStatusBarIconShowsDurationByDefault(false);
    prefs.setStatusBarIconShowsDurationByDefault(true);
    EXPECT_FALSE(prefs.statusBarIconShowsDuration()) << "the user's choice stands";
    EXPECT_EQ(announcements, 2);

    restart();
    // A stored false is still a choice: it reads like an unset value, and only this query tells
    // them apart.
    EXPECT_TRUE(PrefsManager::shared().statusBarIconShowsDurationIsSet());
    EXPECT_FALSE(PrefsManager::shared().statusBarIconShowsDuration());
}

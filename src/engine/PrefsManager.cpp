/*
 * Gives typed access to the user settings stored under "Prefs." keys. Getters read the store on
 * each call and keep no copy; index getters replace numbers out of range. Setters go through
 * setProperty, which wraps the write in changeValueForKey, and then through setValue, which
 * synchronizes at once unless _pospondeSync is set. Creating the shared instance also writes the
 * starting values, each group guarded by its own marker key, so the first call of shared() can
 * change the settings.
 */
#include "engine/PrefsManager.h"

#include "engine/SharedInstance.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>

#include <memory>

using platform::UserDefaults;

namespace {

UserDefaults &defaults()
{
    return UserDefaults::standard();
}

bool readBool(const char *name)
{
    return defaults().boolForKey(PrefsManager::keyFor(name));
}

qint64 readInteger(const char *name)
{
    return defaults().integerForKey(PrefsManager::keyFor(name));
}

// An index stored outside `first`...`last` reads as `fallback`.
int readIndex(const char *name, int first, int last, int fallback)
{
    // Compared at full width before the cast: a stored 4294967297 would otherwise shrink to 1 and
    // pass as a valid index.
    const qint64 value = readInteger(name);
    return value < first || value > last ? fallback : static_cast<int>(value);
}

// Has an extra "backup." part and another ending, so keyFor cannot build it and the accessors
// below use it directly.
const QString customBackupDirectoryKey = QStringLiteral("Prefs.backup.customBackupDirectoryData");

} // namespace

PrefsManager &PrefsManager::shared()
{
    std::unique_ptr<PrefsManager> &instance = sharedInstanceSlot<PrefsManager>();
    if (!instance)
        instance.reset(new PrefsManager);
    return *instance;
}

// Destroys the instance, so references obtained from shared() before this call must not be used
// again.
void PrefsManager::resetShared()
{
    sharedInstanceSlot<PrefsManager>().reset();
}

// "hideDockIcon" becomes "Prefs.hideDockIcon". The property name is thus part of the stored
// format, and renaming one loses its saved value.
QString PrefsManager::keyFor(const char *propertyName)
{
    return QStringLiteral("Prefs.") + QString::fromLatin1(propertyName);
}

PrefsManager::PrefsManager()
{
    // The position in this list is the number stored for the threshold: 0 is "5 seconds", 4 is "1
    // minute" and 7 is "0".
    _dropSessionThresholdLabels = {
            QCoreApplication::translate("PrefsManager", "5 seconds"),
            QCoreApplication::translate("PrefsManager", "10 seconds"),
            QCoreApplication::translate("PrefsManager", "15 seconds"),
            QCoreApplication::translate("PrefsManager", "30 seconds"),
            QCoreApplication::translate("PrefsManager", "1 minute"),
            QCoreApplication::translate("PrefsManager", "3 minutes"),
            QCoreApplication::translate("PrefsManager", "5 minutes"),
            QStringLiteral("0"),
    };
    // In the order of the stored numbers 0, 1 and 2, as roundingMethod() reads them.
    _roundingMethodLabels
            = {QStringLiteral("nearest"), QStringLiteral("up"), QStringLiteral("down")};
    // Set before the two steps below, because the setters they call read it in setValue.
    _pospondeSync = false;
    runMigration();
    writeFirstRunDefaults();
}

// Runs once for new and existing settings alike, since its marker is separate from the first-run
// one. It hides the auto-tracking HUD even where it had been shown; a later choice by the user
// stays, as the marker then stops this step.
void PrefsManager::runMigration()
{
    if (defaults().boolForKey(keyFor("defaultsInited2")))
        return;
    setAutoTrackingHUDisHidden(true);
    defaults().setValue(keyFor("defaultsInited2"), true);
    defaults().synchronize();
}

// Does nothing once its marker is stored, so values the user has changed are not put back to
// these.
void PrefsManager::writeFirstRunDefaults()
{
    if (defaults().boolForKey(keyFor("defaultsInited")))
        return;
    // Stops each setter from synchronizing by itself, which would split the values over many
    // writes. The inner block ends the batch before the flag is cleared.
    _pospondeSync = true;
    {
        // The first run's values reach the file in one durable write.
        platform::UserDefaults::Batch batch(defaults());
        setHideDockIcon(false);
        setLaunchAtLogin(false);
        setStatusBarLabelMode(0);
        setStatusBarLabelShowSeconds(true);
        // The two currency keys have no setter here and are stored directly.
        setValue(QStringLiteral("$"), keyFor("currentCurrency"));
        setValue(QStringLiteral("USD"), keyFor("selectedLocaleCode"));
        setAutomaticBackupsEnabled(true);
        setUserIdlingTimeout(300.0);
        // Index 7 stands for "0". It lies outside the range the getter accepts, but the getter's
        // fallback is also 7, so it reads back unchanged.
        setDropSessionThreshold(7);
        setRoundingEnabled(false);
        setRoundingTo(0);
        setRoundingMethod(RoundingMethodOption::up);
        setAutoTrackingEnabled(false);
        setNotifyOnTimerStartPause(true);
        setNotifyOnQuit(true);
        setNotifyOnSessionDropped(true);
        setNotifyOnPausedAutotrackingSession(true);
        // The marker belongs to the same batch as the values, so it is not stored ahead of them.
        setValue(true, keyFor("defaultsInited"));
    }
    _pospondeSync = false;
}

// Takes the value first and the key second, the reverse of UserDefaults::setValue. With two
// strings a swapped call would still compile.
void PrefsManager::setValue(const QVariant &value, const QString &key)
{
    defaults().setValue(key, value);
    if (!_pospondeSync)
        defaults().synchronize();
}

// The one name serves both as the key given to changeValueForKey and, with its prefix, as the
// storage key. The write happens inside the callback, so it falls within the announced change.
template<typename T>
void PrefsManager::setProperty(const char *name, const T &value)
{
    changeValueForKey(name, [&] { setValue(QVariant::fromValue(value), keyFor(name)); });
}

bool PrefsManager::launchAtLogin() const
{
    return readBool("launchAtLogin");
}
void PrefsManager::setLaunchAtLogin(bool value)
{
    setProperty("launchAtLogin", value);
}
bool PrefsManager::hideDockIcon() const
{
    return readBool("hideDockIcon");
}
void PrefsManager::setHideDockIcon(bool value)
{
    setProperty("hideDockIcon", value);
}

int PrefsManager::statusBarLabelMode() const
{
    // A stored 9 or -1 reads as mode 0; the setter itself does not check the range.
    return readIndex("statusBarLabelMode", 0, 6, 0);
}
void PrefsManager::setStatusBarLabelMode(int value)
{
    setProperty("statusBarLabelMode", value);
}

bool PrefsManager::statusBarLabelShowSeconds() const
{
    return readBool("statusBarLabelShowSeconds");
}
void PrefsManager::setStatusBarLabelShowSeconds(bool value)
{
    setProperty("statusBarLabelShowSeconds", value);
}

bool PrefsManager::statusBarIconShowsDuration() const
{
    // Reads the raw value because boolForKey could not tell a stored false from a setting that was
    // never made, and only the latter follows the default.
    const QVariant stored = defaults().objectForKey(keyFor("statusBarIconShowsDuration"));
    return stored.isValid() ? stored.toBool() : m_iconShowsDurationByDefault;
}
void PrefsManager::setStatusBarIconShowsDuration(bool value)
{
    setProperty("statusBarIconShowsDuration", value);
}
bool PrefsManager::statusBarIconShowsDurationIsSet() const
{
    return defaults().contains(keyFor("statusBarIconShowsDuration"));
}
// The default shows through statusBarIconShowsDuration() only while the user has stored no choice.
// With a choice stored, the new default is just remembered; without one, the value that callers
// read changes, so the assignment runs inside changeValueForKey although nothing is written to the
// settings.
void PrefsManager::setStatusBarIconShowsDurationByDefault(bool value)
{
    if (value == m_iconShowsDurationByDefault)
        return;
    if (statusBarIconShowsDurationIsSet()) {
        m_iconShowsDurationByDefault = value;
        return;
    }
    changeValueForKey("statusBarIconShowsDuration", [&] { m_iconShowsDurationByDefault = value; });
}

bool PrefsManager::autoTrackingEnabled() const
{
    return readBool("autoTrackingEnabled");
}
void PrefsManager::setAutoTrackingEnabled(bool value)
{
    setProperty("autoTrackingEnabled", value);
}

double PrefsManager::userIdlingTimeout() const
{
    return defaults().doubleForKey(keyFor("userIdlingTimeout"));
}
void PrefsManager::setUserIdlingTimeout(double value)
{
    setProperty("userIdlingTimeout", value);
}

// Anything outside 0 to 6 reads as 7, the entry labelled "0": a stored 12 gives 7, and so does the
// 7 of the first run. Callers need a table of eight entries.
int PrefsManager::dropSessionThreshold() const
{
    return readIndex("dropSessionThreshold", 0, 6, 7);
}
void PrefsManager::setDropSessionThreshold(int value)
{
    setProperty("dropSessionThreshold", value);
}

bool PrefsManager::roundingEnabled() const
{
    return readBool("roundingEnabled");
}
void PrefsManager::setRoundingEnabled(bool value)
{
    setProperty("roundingEnabled", value);
}

int PrefsManager::roundingTo() const
{
    // Unlike the drop threshold, a number out of range falls back to the first entry.
    return readIndex("roundingTo", 0, 6, 0);
}
void PrefsManager::setRoundingTo(int value)
{
    setProperty("roundingTo", value);
}

// A stored 1 and any unknown number both mean up, the method the first run also sets.
RoundingMethodOption PrefsManager::roundingMethod() const
{
    switch (readInteger("roundingMethod")) {
    case 0:
        return RoundingMethodOption::nearest;
    case 2:
        return RoundingMethodOption::down;
    default:
        return RoundingMethodOption::up;
    }
}
void PrefsManager::setRoundingMethod(RoundingMethodOption value)
{
    // The enum's number is what gets stored, so it must keep matching the cases in
    // roundingMethod().
    setProperty("roundingMethod", static_cast<int>(value));
}

bool PrefsManager::notifyOnTimerStartPause() const
{
    return readBool("notifyOnTimerStartPause");
}
void PrefsManager::setNotifyOnTimerStartPause(bool value)
{
    setProperty("notifyOnTimerStartPause", value);
}
bool PrefsManager::notifyOnQuit() const
{
    return readBool("notifyOnQuit");
}
void PrefsManager::setNotifyOnQuit(bool value)
{
    setProperty("notifyOnQuit", value);
}
bool PrefsManager::notifyOnSessionDropped() const
{
    return readBool("notifyOnSessionDropped");
}
void PrefsManager::setNotifyOnSessionDropped(bool value)
{
    setProperty("notifyOnSessionDropped", value);
}
bool PrefsManager::notifyOnPausedAutotrackingSession() const
{
    return readBool("notifyOnPausedAutotrackingSession");
}
void PrefsManager::setNotifyOnPausedAutotrackingSession(bool value)
{
    setProperty("notifyOnPausedAutotrackingSession", value);
}
bool PrefsManager::autoTrackingHUDisHidden() const
{
    return readBool("autoTrackingHUDisHidden");
}
void PrefsManager::setAutoTrackingHUDisHidden(bool value)
{
    setProperty("autoTrackingHUDisHidden", value);
}
bool PrefsManager::automaticBackupsEnabled() const
{
    return readBool("automaticBackupsEnabled");
}
void PrefsManager::setAutomaticBackupsEnabled(bool value)
{
    setProperty("automaticBackupsEnabled", value);
}

// A value of another type, as a damaged settings file could hold, reads as no directory at all.
std::optional<QByteArray> PrefsManager::customBackupDirectoryData() const
{
    const QVariant value = defaults().objectForKey(customBackupDirectoryKey);
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

void PrefsManager::setCustomBackupDirectoryData(const std::optional<QByteArray> &value)
{
    changeValueForKey("customBackupDirectoryData", [&] {
        // No directory is passed on as an invalid QVariant, which the getter's type check does not
        // take for a byte array.
        setValue(value ? QVariant(*value) : QVariant(), customBackupDirectoryKey);
    });
}

#pragma once

#include "platform/Observation.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>

enum class RoundingMethodOption : int { nearest = 0, up = 1, down = 2 };

// The user's settings. Each property reads and writes one key of the standard user defaults
// ("Prefs." + its name) with no cache, and announces its changes to key observers under its own
// name. Creating the shared instance writes the first-run defaults and runs the one migration.
class PrefsManager : public platform::Observable
{
public:
    static PrefsManager &shared();
    // Forgets the shared instance so the next shared() initialises anew (tests of first runs).
    static void resetShared();

    // Stores `value` under `key` (an invalid value removes the key) and flushes the user
    // defaults, unless the first-run block is being written.
    void setValue(const QVariant &value, const QString &key);

    bool launchAtLogin() const;
    void setLaunchAtLogin(bool value);
    bool hideDockIcon() const;
    void setHideDockIcon(bool value);
    int statusBarLabelMode() const; // a DurationLabelMode raw value, 0 to 6
    void setStatusBarLabelMode(int value);
    bool statusBarLabelShowSeconds() const;
    void setStatusBarLabelShowSeconds(bool value);
    // Whether the tray icon itself reads "H:MM", for panels that draw no text beside icons.
    // Until the user chooses, it follows the panel: on where the tray draws no label.
    bool statusBarIconShowsDuration() const;
    void setStatusBarIconShowsDuration(bool value);
    bool statusBarIconShowsDurationIsSet() const;
    // What the tray item learnt of the panel: the value while the user has not chosen. Not
    // stored; observers of "statusBarIconShowsDuration" hear of a change that shows.
    void setStatusBarIconShowsDurationByDefault(bool value);
    bool autoTrackingEnabled() const;
    void setAutoTrackingEnabled(bool value);
    double userIdlingTimeout() const; // seconds; 0 turns idle detection off
    void setUserIdlingTimeout(double value);
    int dropSessionThreshold() const; // index into _dropSessionThresholdValues
    void setDropSessionThreshold(int value);
    bool roundingEnabled() const;
    void setRoundingEnabled(bool value);
    int roundingTo() const; // index into _roundingToValues
    void setRoundingTo(int value);
    RoundingMethodOption roundingMethod() const;
    void setRoundingMethod(RoundingMethodOption value);
    bool notifyOnTimerStartPause() const;
    void setNotifyOnTimerStartPause(bool value);
    bool notifyOnQuit() const;
    void setNotifyOnQuit(bool value);
    bool notifyOnSessionDropped() const;
    void setNotifyOnSessionDropped(bool value);
    bool notifyOnPausedAutotrackingSession() const;
    void setNotifyOnPausedAutotrackingSession(bool value);
    bool autoTrackingHUDisHidden() const;
    void setAutoTrackingHUDisHidden(bool value);
    bool automaticBackupsEnabled() const;
    void setAutomaticBackupsEnabled(bool value);
    std::optional<QByteArray> customBackupDirectoryData() const;
    void setCustomBackupDirectoryData(const std::optional<QByteArray> &value);

    // Option tables, read with an index obtained through the matching property.
    static constexpr std::array<double, 8> _dropSessionThresholdValues
            = {5, 10, 15, 30, 60, 180, 300, 0};
    static constexpr std::array<double, 7> _roundingToValues = {60, 300, 360, 600, 900, 1800, 3600};
    QStringList _dropSessionThresholdLabels;
    QStringList _roundingMethodLabels;

    static QString keyFor(const char *propertyName);

private:
    PrefsManager();
    void runMigration();
    void writeFirstRunDefaults();
    template<typename T>
    void setProperty(const char *name, const T &value);

    bool _pospondeSync = false;
    bool m_iconShowsDurationByDefault = false;
};

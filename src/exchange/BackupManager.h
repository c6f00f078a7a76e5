#pragma once

#include "platform/Clock.h"
#include "platform/Date.h"
#include "platform/ErrorPresentation.h"
#include "platform/ObservationToken.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Alert;
class NodeVO;
class QWidget;

// Backups of the whole task tree: every folder and task with its sessions and rule set, as their
// value objects' records, in a keyed archive (a binary property list that any keyed-archive
// reader understands) with the extension "tikbak".
//
// Automatic backups: while the preference automaticBackupsEnabled is on, one check at once and
// then one every hour (on the current clock); a check writes a backup when there is none or the
// newest is a day old, then keeps the 30 newest. Backups are also written on demand, into the
// backup folder or to a file the user picks, and restored (which replaces all data).
//
// The backup folder is "Backups" in the application's data folder, or a folder the user picked
// (its absolute path kept under "Prefs.backup.customBackupDirectoryData"). A picked folder that
// is gone or can no longer be written to is reported once and the default folder is used again.
//
// A backup's date is its file's modification time, set to the clock's time when it is written.
// Notices on the default centre, without sender: "WDBackupCreated" (a file was written),
// "WDBackupRemoved" (once per deleted file), "WDBackupLocationChanged".
//
// Created on first use, it follows the preference from then on. Main thread.
class BackupManager
{
public:
    static constexpr double checkInterval = 3600.0;
    static constexpr double backupInterval = 86400.0;
    static constexpr int keptBackups = 30;

    static inline const QString backupCreatedNotification = QStringLiteral("WDBackupCreated");
    static inline const QString backupRemovedNotification = QStringLiteral("WDBackupRemoved");
    static inline const QString backupLocationChangedNotification
            = QStringLiteral("WDBackupLocationChanged");
    static inline const QString fileExtension = QStringLiteral("tikbak");
    static inline const QString legacyFileExtension = QStringLiteral("wdbackup");

    static inline const QString errorDomain = QStringLiteral("WDErrorDomain.backup");
    enum ErrorCode {
        invalidFile = 1,
        cannotEncode = 2,
        cannotWrite = 3,
        cannotRemove = 4,
        cannotCreateFolder = 5,
        unusableFolder = 6,
    };

    static BackupManager &shared();
    // Drops the shared instance (tests).
    static void resetShared();

    ~BackupManager();
    BackupManager(const BackupManager &) = delete;
    BackupManager &operator=(const BackupManager &) = delete;

    // --- Folders ---------------------------------------------------------------------------

    // "Backups" in the application's data folder, created when missing (a failure is shown; the
    // path is used all the same, so that later writes report it).
    QString defaultBackupDirectory();
    // The folder the user picked, when it is still there and writable; otherwise none (one that
    // is gone or unwritable is reported and forgotten).
    std::optional<QString> customBackupDirectory();
    // The custom folder, else the default one.
    QString backupDirectory();
    // Makes `folder` the backup folder. A folder that does not exist or cannot be written to is
    // refused with the error, and nothing changes.
    std::optional<platform::ErrorReport> setCustomBackupDirectory(const QString &folder);
    void resetCustomBackupDirectory();

    // --- Backups ---------------------------------------------------------------------------

    // Writes a backup of the current data to `destination`, or under a new automatic name into
    // the backup folder ("yyyy-MM-dd-hh-mm-ss.tikbak" of the local time; a name that is taken
    // gets "-2", "-3"... so that a backup never replaces another). The file is replaced at once
    // or not at all. A failure is shown and returned; "WDBackupCreated" follows only a file that
    // was written.
    std::optional<platform::ErrorReport> createBackup(const std::optional<QString> &destination
                                                      = std::nullopt);
    // Asks where to save a backup ("Tikora Backup <date>.tikbak"), then writes it there.
    void exportBackup(QWidget *parent = nullptr);
    // Deletes a backup file; a failure is recorded as an unexpected error and shown.
    bool removeBackup(const QString &file);
    // The ".tikbak" files of the backup folder, newest first. Kept until the next write, removal
    // or change of folder.
    const QStringList &backupFiles();
    std::optional<platform::Date> lastBackupDate();
    static std::optional<platform::Date> creationDate(const QString &file);

    // --- Automatic backups -----------------------------------------------------------------

    // Starts the hourly check (running one at once) when automatic backups are on and it is not
    // running yet; stops it when they are off.
    void updateBackupTimer();
    // One check: a backup when none is younger than a day, then the pruning.
    void backupIfNeeded();
    // Deletes all but the 30 newest backups.
    void pruneBackups();
    bool isTimerActive() const { return _backupTimer.isActive(); }

    // --- Restore ---------------------------------------------------------------------------

    // Asks for a backup file (".tikbak" or ".wdbackup") and for confirmation, then restores it.
    void restoreBackup(QWidget *parent = nullptr);
    // Replaces all data with the file's contents, after writing a backup of the current data (so
    // a restore can be undone from the list). A file that is not a backup is refused with the
    // error "Selected file is not a valid Tikora backup file"; then nothing changes. Failures
    // are shown; true when the data was replaced.
    bool restoreBackupFile(const QString &file);

    // The records of the current data as a backup file's bytes; empty with `error` set when they
    // cannot be encoded.
    static QByteArray backupData(platform::ErrorReport *error = nullptr);
    // The trees of a backup file's bytes. Only plain arrays, dictionaries, strings, numbers,
    // dates and data are read, within the keyed-archive reader's limits of depth, size and
    // references; anything else is the invalid-file error.
    static std::optional<std::vector<std::unique_ptr<NodeVO>>>
    nodesFromBackupData(const QByteArray &data, platform::ErrorReport *error = nullptr);

    // The confirmation of a restore: critical, "Cancel" (the default) then "Restore". True for
    // "Restore".
    static std::unique_ptr<Alert> makeRestoreConfirmation();
    static bool confirmRestore(QWidget *parent);
    static void beginConfirmRestore(QWidget *window, std::function<void(bool)> completion);

    // The file panels, replaceable where no user can answer them (tests). `save` gets the
    // proposed file name, `open` the accepted extensions, `folder` the starting folder; each
    // answers a path or none for a cancel.
    struct FilePanels
    {
        std::function<std::optional<QString>(QWidget *, const QString &)> save;
        std::function<std::optional<QString>(QWidget *, const QStringList &)> open;
        std::function<std::optional<QString>(QWidget *, const QString &)> folder;
    };
    static FilePanels setFilePanels(FilePanels panels);
    static FilePanels &filePanels();

private:
    BackupManager();

    QString automaticBackupPath();
    void invalidateList();
    // Writes `data` (backupData's answer, with its `encodeError`) as createBackup does.
    std::optional<platform::ErrorReport>
    writeBackup(const QByteArray &data, const platform::ErrorReport &encodeError,
                const std::optional<QString> &destination);

    std::optional<QStringList> _backupFiles;
    std::optional<QString> m_defaultBackupDirectory;
    platform::Timer _backupTimer;
    std::optional<QString> _cachedCustomBackupDirectory;
    platform::ObservationToken m_observation;
};

#pragma once

#include "engine/exchange/ExchangePresenter.h"
#include "platform/Clock.h"
#include "platform/Date.h"
#include "platform/ErrorPresentation.h"
#include "platform/ObservationToken.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class NodeVO;
class QObject;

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
// A backup's date is its file's modification time, set to the clock's time when its records were
// taken. Notices on the default centre, without sender: "WDBackupCreated" (a file was written),
// "WDBackupRemoved" (once per deleted file), "WDBackupLocationChanged".
//
// Writing a backup never holds up the main thread for longer than it takes to copy the records
// out of the store (the snapshot): encoding and writing run on a worker thread, and the result
// (the notice, or the error shown) comes back on the main thread. One backup is written at a
// time; one asked for meanwhile waits for it, an automatic one is skipped. Destroying the manager
// waits for the backup being written, so a quit never leaves part of a file behind.
//
// What it asks and shows (file panels, questions, progress) goes through the installed
// ExchangePresenter. Created on first use, it follows the preference from then on. Main thread.
class BackupManager
{
public:
    static constexpr double checkInterval = 3600.0;
    static constexpr double backupInterval = 86400.0;
    static constexpr int keptBackups = 30;
    // The largest file a restore reads: about ten times a backup of a million sessions.
    static constexpr qint64 maximumBackupFileSize = qint64(4) << 30;
    // The largest XML property list a restore reads: read whole as a tree, it takes several
    // times its size; backups are written binary, an XML one is a rare hand-made file.
    static constexpr qint64 maximumXmlBackupFileSize = qint64(64) << 20;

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
        // Stopped on request; nothing was written and nothing is shown.
        cancelled = 7,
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

    // The records of the data at one moment, detached from the store: what a backup holds.
    struct Snapshot
    {
        std::vector<std::unique_ptr<NodeVO>> roots;
        std::size_t sessions = 0;
    };
    using Completion = std::function<void(const std::optional<platform::ErrorReport> &)>;

    // Writes a backup of the current data to `destination`, or under a new automatic name into
    // the backup folder ("yyyy-MM-dd-hh-mm-ss.tikbak" of the local time; a name that is taken
    // gets "-2", "-3"... so that a backup never replaces another). The file is replaced at once
    // or not at all. The records are taken now (or, when another backup is being written, as
    // soon as it is done); the file is written on a worker thread. A failure is shown; then
    // `completion` gets it (none: written). "WDBackupCreated" follows only a file that was
    // written.
    void startBackup(const std::optional<QString> &destination = std::nullopt,
                     Completion completion = {});
    // startBackup, waiting for its end while the events of the main thread keep being handled
    // (input to the windows aside). Returns the failure that was shown.
    std::optional<platform::ErrorReport> createBackup(const std::optional<QString> &destination
                                                      = std::nullopt);
    // Whether a backup is being written or waits to be.
    bool isWritingBackup() const { return m_job != nullptr || !m_pending.empty(); }
    // Blocks until the backups being written and those waiting are done (the quit).
    void waitForBackups();
    // How far the backup being written has come, 0 to 1; and a stop that leaves no file.
    double backupProgress() const;
    void cancelBackup();
    // Asks where to save a backup ("Tikora Backup <date>.tikbak"), then writes it there behind a
    // progress window with Cancel. Refused with a message while an import, restore or backup
    // runs, before the panel and once it answers: only the writing holds the others off.
    void exportBackup(QObject *parent = nullptr);
    // Deletes a backup file; a failure is recorded as an unexpected error and shown.
    bool removeBackup(const QString &file);
    // The ".tikbak" files of the backup folder that are backups (looksLikeBackup), newest first.
    // Kept until the next write, removal or change of folder.
    const QStringList &backupFiles();
    // The date of the newest backup, dates still to come left out.
    std::optional<platform::Date> lastBackupDate();
    // Whether the file is a backup by its top level: a binary keyed archive whose root is a
    // list, read from the few objects that lead there.
    static bool looksLikeBackup(const QString &file);
    static std::optional<platform::Date> creationDate(const QString &file);

    // --- Automatic backups -----------------------------------------------------------------

    // Starts the hourly check (running one at once) when automatic backups are on and it is not
    // running yet; stops it when they are off.
    void updateBackupTimer();
    // One check: a backup when none is younger than a day, then the pruning.
    void backupIfNeeded();
    // Deletes all but the 30 newest backups, never the newest one made so far.
    void pruneBackups();
    bool isTimerActive() const { return _backupTimer.isActive(); }

    // --- Restore ---------------------------------------------------------------------------

    // Asks for a backup file (".tikbak" or ".wdbackup"), checks it and asks for confirmation,
    // then restores it. Refused with a message while an import, restore or backup runs.
    void restoreBackup(QObject *parent = nullptr);
    // Replaces all data with the file's contents, after writing a backup of the current data (so
    // a restore can be undone from the list). A file that is not a backup is refused with the
    // error "Selected file is not a valid Tikora backup file", saying why; then nothing changes.
    // Failures are shown; true when the data was replaced.
    // The caller holds the restore's ExchangeGuard. What costs nothing is looked at first
    // (problemBeforeReading), before any window. Then a progress window over `parent` shows while
    // the file is checked, and, with `confirm`, the restore asks (restoreConfirmation) only about
    // a file that passed; then the current data is written out, the file read (each on a
    // worker, one after the other, so that their memory does not add up) and the data replaced.
    // Until the data is replaced, Cancel or the end of the program (ExchangeGuard::setEnding)
    // stops it within a second, with the data as it was.
    bool restoreBackupFile(const QString &file, QObject *parent = nullptr, bool confirm = false);
    // Why the file cannot be restored, told from what costs nothing, before anything more of it
    // is read: it is no regular file (a named pipe, a device, a folder) or too large; it is no
    // property list; a binary one's trailer does not hold, claims more objects than are read, or
    // leaves bytes between its offset table and itself; its top level is no list of records; an
    // XML one is larger than is read. None when the file may be a backup.
    static std::optional<platform::ErrorReport> problemBeforeReading(const QString &file);
    // The whole check on this thread, as a restore makes it before it asks: the above, then the
    // file read and every record decoded and dropped. Once `cancel` is set it stops within a
    // second with the error `cancelled`. `progress` (0 to 1) follows the records.
    static std::optional<platform::ErrorReport>
    checkBackupFile(const QString &file, const std::atomic<bool> *cancel = nullptr,
                    std::atomic<double> *progress = nullptr);

    // Main thread: the records of the current data.
    static Snapshot takeSnapshot();
    // Any thread: the snapshot as a backup file's bytes (the snapshot is used up on the way);
    // empty with `error` set when they cannot be encoded or `cancel` was set. `progress` (0 to 1)
    // is updated as the sessions go out.
    static QByteArray encodeSnapshot(Snapshot snapshot, platform::ErrorReport *error = nullptr,
                                     const std::atomic<bool> *cancel = nullptr,
                                     std::atomic<double> *progress = nullptr);
    // The records of the current data as a backup file's bytes, encoded on this thread; empty
    // with `error` set when they cannot be encoded.
    static QByteArray backupData(platform::ErrorReport *error = nullptr);
    // The trees of a backup file's bytes. Only plain arrays, dictionaries, strings, numbers,
    // dates and data are read, within the keyed-archive reader's limits of depth, size and
    // references; anything else is the invalid-file error.
    // Read record by record: the decoded tree of one root at a time exists beside the value
    // objects. `progress` (0 to 1) follows the records.
    static std::optional<std::vector<std::unique_ptr<NodeVO>>>
    nodesFromBackupData(const QByteArray &data, platform::ErrorReport *error = nullptr,
                        std::atomic<double> *progress = nullptr);

    // The confirmation of a restore: critical, "Cancel" (the default) then "Restore". True for
    // "Restore".
    static ExchangePresenter::Message restoreConfirmation();
    static bool confirmRestore(QObject *parent);
    static void beginConfirmRestore(QObject *window, std::function<void(bool)> completion);

    // The file panels, replaceable where no user can answer them (tests); by default those of
    // the installed ExchangePresenter. `save` gets the proposed file name, `open` the accepted
    // extensions, `folder` the starting folder; each answers a path or none for a cancel.
    struct FilePanels
    {
        std::function<std::optional<QString>(QObject *, const QString &)> save;
        std::function<std::optional<QString>(QObject *, const QStringList &)> open;
        std::function<std::optional<QString>(QObject *, const QString &)> folder;
    };
    static FilePanels setFilePanels(FilePanels panels);
    static FilePanels &filePanels();

private:
    BackupManager();

    struct Request
    {
        std::optional<QString> destination;
        Completion completion;
    };
    struct Job;

    QString automaticBackupPath();
    void invalidateList();
    void startNextBackup();
    void finishBackup(std::shared_ptr<Job> job);

    std::optional<QStringList> _backupFiles;
    std::optional<QString> m_defaultBackupDirectory;
    platform::Timer _backupTimer;
    std::optional<QString> _cachedCustomBackupDirectory;
    platform::ObservationToken m_observation;
    std::deque<Request> m_pending;
    std::shared_ptr<Job> m_job;
    std::thread m_worker;
    // Receives the workers' results on the main thread; gone with the manager.
    std::unique_ptr<QObject> m_receiver;
};

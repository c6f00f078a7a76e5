/*
 * Encodes the task tree into keyed archives, keeps those archives as files in a backup folder, and
 * replaces the tree from one of them. A backup goes from DataProvider's nodes through value
 * objects and streamNode into bytes, which writeBackup puts on disk. A restore runs the other way,
 * through nodesFromBackupData into NodesImporter, and first saves the current data the same way.
 * The file list and the chosen folder are cached, so code that writes, removes or changes folder
 * drops the list before it posts its notice. The timer joins these parts by running
 * backupIfNeeded, which writes and then prunes.
 */
#include "exchange/BackupManager.h"

#include "app/AppAnalytics.h"
#include "app/PrefsManager.h"
#include "app/SharedInstance.h"
#include "exchange/NodesImporter.h"
#include "model/DataProvider.h"
#include "model/DateFormatterCache.h"
#include "model/Folder.h"
#include "model/FolderVO.h"
#include "model/RecordReader.h"
#include "model/Session.h"
#include "model/Task.h"
#include "model/TaskVO.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Locale.h"
#include "platform/NotificationCenter.h"
#include "platform/Observation.h"
#include "platform/Paths.h"
#include "platform/TimeZone.h"
#include "platform/store/Context.h"
#include "ui/Alert.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <future>
#include <utility>

namespace {

// The class is no QObject and has no tr() of its own, so the translation context is given by hand.
// It must stay "BackupManager" for existing translations to be found.
QString tr(const char *text)
{
    return QCoreApplication::translate("BackupManager", text);
}

platform::ErrorReport backupError(BackupManager::ErrorCode code, const QString &text)
{
    platform::ErrorReport error;
    error.domain = BackupManager::errorDomain;
    error.code = code;
    error.localizedDescription = text;
    error.userInfo.insert(QStringLiteral("localizedDescription"), text);
    return error;
}

// The reader's detail goes into userInfo and not into the message, so the user sees the same
// sentence whatever was wrong with the file.
platform::ErrorReport invalidFileError(const QString &detail)
{
    platform::ErrorReport error = backupError(
            BackupManager::invalidFile, tr("Selected file is not a valid Tikora backup file"));
    if (!detail.isEmpty())
        error.userInfo.insert(QStringLiteral("detail"), detail);
    return error;
}

void post(const QString &name)
{
    platform::NotificationCenter::defaultCenter().post(name);
}

// Whether a file can be made in `folder`: the one answer that holds for every kind of folder
// (permissions, read-only mounts, a full disk aside).
bool isWritableFolder(const QString &folder)
{
    // The test also turns away an empty path. QDir("") means the current directory, so the probe
    // below could otherwise succeed in a folder nobody named.
    if (!QFileInfo(folder).isDir())
        return false;
    // The X's are replaced by a unique ending, so the probe cannot hit an existing file, and
    // QTemporaryFile deletes it when the function returns.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".tikora-probe-XXXXXX")));
    return probe.open();
}

QString formatted(platform::Date date, const QString &pattern)
{
    return DateFormatterCache::shared()
            .formatter(pattern, platform::TimeZone::current(), platform::Locale::current())
            .format(date);
}

std::optional<QString> runFileDialog(QWidget *parent, QFileDialog::AcceptMode mode,
                                     QFileDialog::FileMode fileMode, const QString &title,
                                     const QString &directory, const QString &file,
                                     const QStringList &nameFilters)
{
    QFileDialog dialog(parent, title, directory);
    // Set before the other properties, because it decides which kind of dialog they apply to.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(fileMode);
    // ShowDirsOnly has an effect only in Directory mode, hence the condition.
    if (fileMode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    if (!nameFilters.isEmpty())
        dialog.setNameFilters(nameFilters);
    if (!file.isEmpty())
        dialog.selectFile(file);
    if (mode == QFileDialog::AcceptSave)
        dialog.setDefaultSuffix(BackupManager::fileExtension);
    // Cancelling and accepting without a selection both come back as none, so callers have a
    // single case to handle.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

BackupManager::FilePanels defaultPanels()
{
    BackupManager::FilePanels panels;
    panels.save = [](QWidget *parent, const QString &proposedName) {
        return runFileDialog(parent, QFileDialog::AcceptSave, QFileDialog::AnyFile,
                             tr("Create Backup"), platform::paths::homeDirectory(), proposedName,
                             {tr("Tikora backups (*.tikbak)")});
    };
    panels.open = [](QWidget *parent, const QStringList &extensions) {
        // Turns bare extensions into one name filter: "wdbackup" and "tikbak" give "Tikora backups
        // (*.wdbackup *.tikbak)". The starting folder is asked for when the panel opens, so it
        // follows a folder change made after the panels were built.
        QStringList patterns;
        for (const QString &extension : extensions)
            patterns << QStringLiteral("*.") + extension;
        return runFileDialog(parent, QFileDialog::AcceptOpen, QFileDialog::ExistingFile,
                             tr("Restore Backup"), BackupManager::shared().backupDirectory(),
                             QString(),
                             {tr("Tikora backups (%1)").arg(patterns.join(QLatin1Char(' ')))});
    };
    panels.folder = [](QWidget *parent, const QString &start) {
        return runFileDialog(parent, QFileDialog::AcceptOpen, QFileDialog::Directory,
                             tr("Choose a Backup Folder"), start, QString(), {});
    };
    return panels;
}

} // namespace

BackupManager &BackupManager::shared()
{
    // The slot owns the instance, and resetShared() empties it, so references taken before a reset
    // must not be used afterwards. The constructor is private, which std::make_unique could not
    // reach, hence the plain new.
    std::unique_ptr<BackupManager> &instance = sharedInstanceSlot<BackupManager>();
    if (!instance)
        instance.reset(new BackupManager());
    return *instance;
}

void BackupManager::resetShared()
{
    sharedInstanceSlot<BackupManager>().reset();
}

BackupManager::BackupManager()
{
    // The callback captures this, so the token is held as a member. It is declared last in the
    // class and is therefore destroyed first, before the timer and caches that updateBackupTimer
    // uses.
    m_observation
            = platform::observe(PrefsManager::shared(), "automaticBackupsEnabled",
                                [this](const platform::ObservedChange &) { updateBackupTimer(); });
}

BackupManager::~BackupManager() = default;

BackupManager::FilePanels &BackupManager::filePanels()
{
    static FilePanels panels = defaultPanels();
    return panels;
}

BackupManager::FilePanels BackupManager::setFilePanels(FilePanels panels)
{
    // Copied before the assignment, so a test can hand the answer back later to restore what was
    // there. An empty function in the argument selects the default panel, not the one currently
    // set: passing just `save` also puts `open` and `folder` back to their defaults.
    FilePanels previous = filePanels();
    const FilePanels defaults = defaultPanels();
    filePanels() = {panels.save ? panels.save : defaults.save,
                    panels.open ? panels.open : defaults.open,
                    panels.folder ? panels.folder : defaults.folder};
    return previous;
}

// --- Folders ------------------------------------------------------------------------------------

QString BackupManager::defaultBackupDirectory()
{
    if (!m_defaultBackupDirectory) {
        const QString folder
                = QDir(platform::paths::applicationSupportDirectory()).filePath(QStringLiteral("Backups"));
        // Remembered before the folder is made, so a failure is shown once for this instance and
        // later calls return the path without trying again. mkpath also succeeds when the folder
        // already exists.
        m_defaultBackupDirectory = folder;
        if (!QDir().mkpath(folder)) {
            platform::presentError(backupError(
                    cannotCreateFolder,
                    tr("The backup folder “%1” could not be created.").arg(folder)));
        }
    }
    return *m_defaultBackupDirectory;
}

std::optional<QString> BackupManager::customBackupDirectory()
{
    // A folder that has passed the probe is answered from here, without another probe file, until
    // it is set or reset.
    if (_cachedCustomBackupDirectory)
        return _cachedCustomBackupDirectory;
    const std::optional<QByteArray> data = PrefsManager::shared().customBackupDirectoryData();
    if (!data)
        return std::nullopt;
    // A value that names no folder (empty, relative) stands for nothing and is kept as it is.
    const QString folder = QString::fromUtf8(*data);
    // This leaves the cache empty as well, so the preference is read again on the next call.
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        return std::nullopt;
    if (!isWritableFolder(folder)) {
        Alert alert;
        alert.messageText = tr("The backup folder is no longer available");
        alert.informativeText
                = tr("Tikora cannot write backups to “%1”: the folder is gone or cannot be "
                     "written to. Backups go to the default folder again; you can choose another "
                     "folder in Preferences → Backup.")
                          .arg(QDir::toNativeSeparators(folder));
        alert.addButton(tr("OK"));
        alert.runModal();
        // Forgetting the folder clears the preference, so the next call finds no data and the
        // alert is not repeated. It also drops the file list, which may have been read from that
        // folder.
        resetCustomBackupDirectory();
        return std::nullopt;
    }
    _cachedCustomBackupDirectory = QDir::cleanPath(folder);
    return _cachedCustomBackupDirectory;
}

QString BackupManager::backupDirectory()
{
    if (std::optional<QString> custom = customBackupDirectory())
        return *custom;
    return defaultBackupDirectory();
}

std::optional<platform::ErrorReport> BackupManager::setCustomBackupDirectory(const QString &folder)
{
    // Made absolute because customBackupDirectory() ignores relative paths when it reads the
    // preference back. cleanPath removes detours: "/data/a/../b/" is stored as "/data/b".
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // Probed before anything is stored, so a refusal leaves the preference, the cache and the list
    // as they were. The error is returned without being shown; that is left to the caller.
    if (!isWritableFolder(absolute)) {
        platform::ErrorReport error = backupError(
                unusableFolder,
                tr("Tikora cannot write backups to “%1”: the folder does not exist or cannot be "
                   "written to.")
                        .arg(QDir::toNativeSeparators(absolute)));
        return error;
    }
    // Preference, cache and list are all changed before the notice goes out, so an observer that
    // asks for backupDirectory() or backupFiles() gets the new folder.
    PrefsManager::shared().setCustomBackupDirectoryData(absolute.toUtf8());
    _cachedCustomBackupDirectory = absolute;
    invalidateList();
    post(backupLocationChangedNotification);
    return std::nullopt;
}

void BackupManager::resetCustomBackupDirectory()
{
    PrefsManager::shared().setCustomBackupDirectoryData(std::nullopt);
    _cachedCustomBackupDirectory.reset();
    invalidateList();
    post(backupLocationChangedNotification);
}

void BackupManager::invalidateList()
{
    // Ends the life of the list that backupFiles() returned by reference. Code that writes or
    // removes backups while walking that list has to walk a copy, as pruneBackups() does.
    _backupFiles.reset();
}

// --- Backups ------------------------------------------------------------------------------------

namespace {

// What a session adds to a backup, a little more than in the sample stores (about 333 bytes of
// objects, 22 property-list objects and 12 archived objects): the buffers are reserved from
// these. Memory reserved and never written costs nothing.
constexpr qsizetype backupBytesPerSession = 352;
constexpr std::size_t backupPlistObjectsPerSession = 24;
// These three figures only size the buffers; a wrong estimate costs memory or regrowth and does
// not change the archive's content.
constexpr std::size_t backupArchiveObjectsPerSession = 13;

// Writes a node's record as its dictionary() would be archived, but with its sessions and
// children written one record at a time: the records of a large store never live in memory all
// at once. Takes the node's sessions and children.
void streamNode(platform::KeyedArchiveStream &stream, NodeVO &node)
{
    // The lists are moved out before dictionary() is called, since it would otherwise build the
    // records of every session and the whole subtree at once. The node is left without them, so it
    // must not be used for its contents afterwards.
    std::vector<SessionVO> sessions;
    std::vector<std::unique_ptr<NodeVO>> children;
    if (auto *task = dynamic_cast<TaskVO *>(&node))
        sessions = std::exchange(task->sessions, {});
    else if (auto *folder = dynamic_cast<FolderVO *>(&node))
        children = std::exchange(folder->children, {});
    // The record with an empty list in place of the sessions or children; its entries go out
    // in its own (key) order, the lists filled in as they come.
    const QVariantMap record = node.dictionary();
    // Each begin call needs its matching end, and each key must be followed by exactly one value
    // or container. A task with two sessions gives one dictionary whose "sessions" key holds an
    // array of two records.
    stream.beginDictionary();
    for (auto it = record.cbegin(); it != record.cend(); ++it) {
        stream.key(it.key());
        // Key and type are both checked, so a value under the same name that is not a list is
        // written unchanged by the last branch.
        if (it.key() == u"sessions" && it.value().typeId() == QMetaType::QVariantList) {
            stream.beginArray();
            for (const SessionVO &session : sessions)
                stream.value(session.dictionary());
            stream.end();
        } else if (it.key() == u"children" && it.value().typeId() == QMetaType::QVariantList) {
            stream.beginArray();
            for (const std::unique_ptr<NodeVO> &child : children) {
                // A null child is left out entirely, so the array has no empty entry for the
                // reader to refuse. The recursion goes as deep as the folders are nested.
                if (child)
                    streamNode(stream, *child);
            }
            stream.end();
        } else {
            stream.value(it.value());
        }
    }
    stream.end();
}

} // namespace

QByteArray BackupManager::backupData(platform::ErrorReport *error)
{
    // Works on the live store, so it belongs on the main thread; restoreBackupFile() keeps this
    // call there while its file is read elsewhere. Without a provider the archive holds an empty
    // list.
    platform::KeyedArchiveStream stream;
    DataProvider *provider = DataProvider::shared();
    if (provider) {
        // Sessions make nearly all of a large backup: its buffers are sized for them at once.
        const std::size_t sessions = provider->context().count(Session::fetchRequest());
        // For 1000 sessions this reserves 352,000 bytes, 24,000 property-list objects and 13,000
        // archived objects. Folders and tasks are not counted.
        stream.reserve(qsizetype(sessions) * backupBytesPerSession,
                       sessions * backupPlistObjectsPerSession,
                       sessions * backupArchiveObjectsPerSession);
    }
    stream.beginArray();
    if (provider) {
        for (Node *node : provider->childNodes(nullptr)) {
            // One root at a time: only its records live beside the archive being written.
            if (node->isTask()) {
                TaskVO task = TaskVO::initFromTask(static_cast<const Task &>(*node));
                streamNode(stream, task);
            } else if (node->isFolder()) {
                FolderVO folder = FolderVO::initFromFolder(static_cast<const Folder &>(*node));
                streamNode(stream, folder);
            }
        }
    }
    stream.end();
    QString problem;
    QByteArray data = stream.finish(&problem);
    // Empty bytes are the sign of failure, which writeBackup() relies on. A caller that passes no
    // `error` still learns of it that way.
    if (data.isEmpty() && error) {
        *error = backupError(cannotEncode, tr("The backup could not be written: %1").arg(problem));
    }
    return data;
}

QString BackupManager::automaticBackupPath()
{
    // "hh" without AM/PM: 01:30 and 13:30 share a name, and a backup must not replace another.
    const QDir folder(backupDirectory());
    const QString stem = formatted(platform::Clock::current().now(),
                                   QStringLiteral("yyyy-MM-dd-hh-mm-ss"));
    QString path = folder.filePath(stem + QLatin1Char('.') + fileExtension);
    // With the plain name and "-2" both taken, the loop passes n = 2 and stops at n = 3. The first
    // extra name is "-2" because the plain one counts as the first.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.filePath(QStringLiteral("%1-%2.%3").arg(stem).arg(n).arg(fileExtension));
    return path;
}

std::optional<platform::ErrorReport>
BackupManager::createBackup(const std::optional<QString> &destination)
{
    platform::ErrorReport error;
    // Encoding and writing are separate steps so that restoreBackupFile() can encode early and
    // write later.
    const QByteArray data = backupData(&error);
    return writeBackup(data, error, destination);
}

std::optional<platform::ErrorReport>
BackupManager::writeBackup(const QByteArray &data, const platform::ErrorReport &encodeError,
                           const std::optional<QString> &destination)
{
    platform::ErrorReport error = encodeError;
    // Tested before a path is chosen or a file opened, so a failed encoding leaves the disk and
    // the list untouched.
    if (data.isEmpty()) {
        platform::presentError(error);
        return error;
    }
    const QString path = destination ? *destination : automaticBackupPath();
    QSaveFile file(path);
    // QSaveFile writes to a temporary file, and commit() moves it into place. A failed open or a
    // short write stops the chain before commit(), the temporary file is discarded, and a file
    // already at `path` keeps its contents.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(data) == data.size()
            && file.commit();
    if (!written) {
        // Both values go into one arg() call, which fills the places together. With two chained
        // calls, a path containing "%2" would be taken for the second place.
        error = backupError(cannotWrite,
                            tr("The backup could not be written to “%1”: %2")
                                    .arg(QDir::toNativeSeparators(path), file.errorString()));
        platform::presentError(error);
        return error;
    }
    // The backup's date is the clock's, so that the daily check and the list agree with it.
    QFile stamp(path);
    // Done after commit(), because the time has to be set on the final file. Append opens it
    // without emptying it, which WriteOnly would do. If this step fails the backup still counts,
    // with the time the file system gave it.
    if (stamp.open(QIODevice::Append))
        stamp.setFileTime(platform::Clock::current().now().toQDateTime(),
                          QFileDevice::FileModificationTime);
    invalidateList();
    post(backupCreatedNotification);
    return std::nullopt;
}

void BackupManager::exportBackup(QWidget *parent)
{
    // "HH" is the 24-hour form, and dots part the time because colons are not allowed in Windows
    // file names.
    const QString proposed = tr("Tikora Backup %1.%2")
                                     .arg(formatted(platform::Clock::current().now(),
                                                    QStringLiteral("yyyy-MM-dd HH.mm.ss")),
                                          fileExtension);
    const std::optional<QString> path = filePanels().save(parent, proposed);
    if (!path)
        return;
    QString file = *path;
    // A panel set through setFilePanels() may answer without the extension. suffix() is the text
    // after the last dot, so "notes.v2" becomes "notes.v2.tikbak", while "notes.tikbak" stays as
    // it is.
    if (QFileInfo(file).suffix() != fileExtension)
        file += QLatin1Char('.') + fileExtension;
    // The returned error can be dropped here, since writeBackup() has already shown it.
    createBackup(file);
}

bool BackupManager::removeBackup(const QString &file)
{
    QFile target(file);
    // A failure returns before the list is dropped and the notice is posted, so observers hear
    // just of files that are really gone.
    if (!target.remove()) {
        AppAnalytics::trackUnexpectedError(QStringLiteral("BackupManager"),
                                           QStringLiteral("removeBackup"), target.errorString());
        platform::presentError(backupError(
                cannotRemove, tr("The backup “%1” could not be deleted: %2")
                                      .arg(QFileInfo(file).fileName(), target.errorString())));
        return false;
    }
    invalidateList();
    post(backupRemovedNotification);
    return true;
}

std::optional<platform::Date> BackupManager::creationDate(const QString &file)
{
    // A file that does not exist has no valid time, so it gives none instead of an error.
    const QDateTime modified = QFileInfo(file).lastModified();
    if (!modified.isValid())
        return std::nullopt;
    return platform::Date::fromQDateTime(modified);
}

const QStringList &BackupManager::backupFiles()
{
    if (_backupFiles)
        return *_backupFiles;
    const QDir folder(backupDirectory());
    std::vector<std::pair<std::optional<platform::Date>, QString>> entries;
    for (const QFileInfo &info :
         folder.entryInfoList({QStringLiteral("*.") + fileExtension}, QDir::Files)) {
        // QDir matches name filters without regard to case, so "A.TIKBAK" gets through the filter
        // above. This exact comparison leaves it out.
        if (info.suffix() != fileExtension)
            continue;
        const QDateTime modified = info.lastModified();
        // The dates are read once, before sorting, so the comparison cannot change its answer
        // midway if a file is touched meanwhile.
        entries.emplace_back(modified.isValid()
                                     ? std::optional(platform::Date::fromQDateTime(modified))
                                     : std::nullopt,
                             info.absoluteFilePath());
    }
    // Newest first; a file without a date never comes before another; equal dates by name.
    std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
        // No two entries share a path, so the last rule settles every tie and the order is the
        // same at each reading. pruneBackups() depends on this order, as it deletes by position.
        if (a.first && b.first && *a.first != *b.first)
            return *a.first > *b.first;
        if (a.first.has_value() != b.first.has_value())
            return a.first.has_value();
        return a.second > b.second;
    });
    QStringList files;
    for (const auto &entry : entries)
        files << entry.second;
    _backupFiles = files;
    return *_backupFiles;
}

std::optional<platform::Date> BackupManager::lastBackupDate()
{
    // The dates are read from disk again instead of trusting the first entry, because the list may
    // be older than the files. A listed file that has since disappeared gives no date and is
    // passed over.
    std::optional<platform::Date> last;
    for (const QString &file : backupFiles()) {
        const std::optional<platform::Date> date = creationDate(file);
        if (date && (!last || *date > *last))
            last = date;
    }
    return last;
}

// --- Automatic backups --------------------------------------------------------------------------

void BackupManager::updateBackupTimer()
{
    const bool enabled = PrefsManager::shared().automaticBackupsEnabled();
    // A running timer is left alone, so a repeated call neither causes an extra check nor shifts
    // the hourly rhythm.
    if (enabled && _backupTimer.isActive())
        return;
    if (enabled) {
        _backupTimer.stop();
        // The first check runs directly; the timer alone would bring it an hour later.
        backupIfNeeded();
        _backupTimer.start(checkInterval, true, [this] { backupIfNeeded(); });
        return;
    }
    _backupTimer.stop();
}

void BackupManager::backupIfNeeded()
{
    const std::optional<platform::Date> last = lastBackupDate();
    // With checks an hour apart, a newest backup aged 23 h 59 min (86,340 s) is below 86,400 and
    // nothing is written; the next check, at 24 h 59 min, writes one. createBackup() shows its own
    // failure, and since the newest date then stays as it was, the next check tries again.
    if (!last || platform::Clock::current().now() - *last >= backupInterval)
        createBackup();
    // Comes after the write, so the new file counts among those kept: 30 old ones and a new one
    // make 31, and the oldest goes.
    pruneBackups();
}

void BackupManager::pruneBackups()
{
    // Must be a copy, because the first removeBackup() resets the list that backupFiles() refers
    // to. The newest come first, so with 32 files the ones at index 30 and 31 are deleted. Files
    // exported into the backup folder count too.
    const QStringList files = backupFiles();
    for (qsizetype i = keptBackups; i < files.size(); ++i)
        removeBackup(files[i]);
}

// --- Restore ------------------------------------------------------------------------------------

std::optional<std::vector<std::unique_ptr<NodeVO>>>
BackupManager::nodesFromBackupData(const QByteArray &data, platform::ErrorReport *error)
{
    // All or nothing: the first bad record returns none and drops the nodes built so far. It runs
    // on a worker thread in restoreBackupFile(), so it must keep away from the store, the user
    // interface and the shared instance.
    QString problem;
    const std::optional<QVariant> root = platform::KeyedUnarchiver::unarchive(data, &problem);
    if (!root) {
        if (error)
            *error = invalidFileError(problem);
        return std::nullopt;
    }
    // The type is checked because toList() gives an empty list for a value it cannot convert. That
    // would pass for a valid backup without nodes, and restoring it would remove all data.
    if (root->metaType().id() != QMetaType::QVariantList) {
        if (error)
            *error = invalidFileError(QStringLiteral("The archive holds no list of records."));
        return std::nullopt;
    }
    std::vector<std::unique_ptr<NodeVO>> nodes;
    const QVariantList records = root->toList();
    nodes.reserve(std::size_t(records.size()));
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QVariant &record = records[i];
        if (record.metaType().id() != QMetaType::QVariantMap) {
            if (error)
                *error = invalidFileError(
                        QStringLiteral("Entry %1 of the archive is not a record.").arg(i));
            return std::nullopt;
        }
        const QVariantMap dictionary = record.toMap();
        // Names the position of this top-level record, so that a problem found inside it can be
        // traced to its place in the archive.
        const QString path = RecordReader::elementPath(QString(), i);
        QString readProblem;
        // Anything not marked "task", including a record without a type, goes to the folder
        // reader, which accepts or refuses it.
        if (RecordReader(dictionary).string(QStringLiteral("type")) == QStringLiteral("task")) {
            std::optional<TaskVO> task = TaskVO::initFromDictionary(dictionary, &readProblem, path);
            if (!task) {
                if (error)
                    *error = invalidFileError(readProblem);
                return std::nullopt;
            }
            nodes.push_back(std::make_unique<TaskVO>(std::move(*task)));
        } else {
            std::optional<FolderVO> folder
                    = FolderVO::initFromDictionary(dictionary, &readProblem, path);
            if (!folder) {
                if (error)
                    *error = invalidFileError(readProblem);
                return std::nullopt;
            }
            nodes.push_back(std::make_unique<FolderVO>(std::move(*folder)));
        }
    }
    // An empty archive list gives an empty vector, not none, so a backup of an empty tree is
    // valid.
    return nodes;
}

bool BackupManager::restoreBackupFile(const QString &path)
{
    using Nodes = std::vector<std::unique_ptr<NodeVO>>;
    // Reading the file needs only its bytes, and the backup of the data it replaces only the
    // store (on this thread): the two run side by side. The backup is written only once the
    // file has proved valid, as before, so a refused file still leaves no trace.
    struct Reading
    {
        std::optional<Nodes> nodes;
        platform::ErrorReport error;
    };
    // The async policy forces a second thread; the default one may wait until get() and lose the
    // overlap. `path` is captured by value, so the worker does not depend on the caller's string.
    std::future<Reading> reading = std::async(std::launch::async, [path] {
        Reading result;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            result.error = invalidFileError(file.errorString());
            return result;
        }
        const QByteArray data = file.readAll();
        file.close();
        result.nodes = nodesFromBackupData(data, &result.error);
        return result;
    });
    platform::ErrorReport encodeError;
    const QByteArray backup = backupData(&encodeError);
    // Waits for the worker. The file's result is looked at before `encodeError`, so when both fail
    // the user is told about the chosen file.
    Reading read = reading.get();
    if (!read.nodes) {
        platform::presentError(read.error);
        return false;
    }
    // The data it replaces goes into the list first: a wrong file can always be undone.
    if (writeBackup(backup, encodeError, std::nullopt))
        return false;
    // Reached once the old data is safely on disk; writeBackup() has already shown any failure
    // that ended the restore earlier. importNodes() answers with an error or nothing, hence the
    // negation.
    NodesImporter importer;
    return !importer.importNodes(*read.nodes, true, false);
}

std::unique_ptr<Alert> BackupManager::makeRestoreConfirmation()
{
    auto alert = std::make_unique<Alert>();
    alert->alertStyle = Alert::Style::critical;
    alert->messageText = tr("Are you sure you want to restore this backup?");
    alert->informativeText = tr("Tikora will replace all your existing data with the contents "
                                "of the selected backup.");
    // The order of the buttons is part of the logic: answers count up from firstButtonReturn, so
    // "Restore", added second, is firstButtonReturn + 1. Both confirmation functions compare with
    // that value, and swapping these lines would make "Cancel" start the restore.
    alert->addButton(tr("Cancel"));
    alert->addButton(tr("Restore"));
    return alert;
}

bool BackupManager::confirmRestore(QWidget *parent)
{
    return makeRestoreConfirmation()->runModal(parent) == Alert::firstButtonReturn + 1;
}

void BackupManager::beginConfirmRestore(QWidget *window, std::function<void(bool)> completion)
{
    // Shared so that the callback can hold the alert, which must outlive this function while the
    // sheet is open. `completion` is called for either answer, with false for "Cancel", and must
    // not be empty.
    std::shared_ptr<Alert> alert = makeRestoreConfirmation();
    alert->beginSheetModal(window, [alert, completion = std::move(completion)](int response) {
        completion(response == Alert::firstButtonReturn + 1);
    });
}

void BackupManager::restoreBackup(QWidget *parent)
{
    const std::optional<QString> path
            = filePanels().open(parent, {legacyFileExtension, fileExtension});
    // The confirmation is asked only after a file was picked, and a no at either step leaves
    // everything unchanged. The extension is not checked here; the file's contents decide whether
    // it is accepted.
    if (!path || !confirmRestore(parent))
        return;
    restoreBackupFile(*path);
}

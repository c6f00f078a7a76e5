#include "engine/exchange/BackupManager.h"

#include "engine/AppAnalytics.h"
#include "engine/PrefsManager.h"
#include "engine/SharedInstance.h"
#include "engine/exchange/ExchangeGuard.h"
#include "engine/exchange/NodesImporter.h"
#include "model/DataProvider.h"
#include "model/DateFormatterCache.h"
#include "model/Folder.h"
#include "model/FolderVO.h"
#include "model/RecordReader.h"
#include "model/Session.h"
#include "model/Task.h"
#include "model/TaskVO.h"
#include "platform/FileErrors.h"
#include "platform/KeyedArchiveFormat.h"
#include "platform/KeyedArchiveRoot.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/Locale.h"
#include "platform/NotificationCenter.h"
#include "platform/Observation.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"
#include "platform/TimeZone.h"
#include "platform/store/Context.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

Q_LOGGING_CATEGORY(lcBackup, "tikora.exchange.backup")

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
    if (!QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".tikora-probe-XXXXXX")));
    return probe.open();
}

QString formatted(platform::Date date, const QString &pattern)
{
    return DateFormatterCache::shared()
            .formatter(pattern, platform::TimeZone::current(), platform::Locale::current())
            .format(date);
}

BackupManager::FilePanels defaultPanels()
{
    BackupManager::FilePanels panels;
    panels.save = [](QObject *parent, const QString &proposedName) {
        ExchangePresenter::SaveFile request;
        request.title = tr("Create Backup");
        request.directory = platform::paths::homeDirectory();
        request.proposedName = proposedName;
        request.extension = BackupManager::fileExtension;
        request.nameFilters = QStringList{tr("Tikora backups (*.tikbak)")};
        return ExchangePresenter::current().chooseFileToSave(parent, request);
    };
    panels.open = [](QObject *parent, const QStringList &extensions) {
        QStringList patterns;
        for (const QString &extension : extensions)
            patterns << QStringLiteral("*.") + extension;
        ExchangePresenter::OpenFile request;
        request.title = tr("Restore Backup");
        request.directory = BackupManager::shared().backupDirectory();
        request.nameFilters
                = QStringList{tr("Tikora backups (%1)").arg(patterns.join(QLatin1Char(' ')))};
        return ExchangePresenter::current().chooseFileToOpen(parent, request);
    };
    panels.folder = [](QObject *parent, const QString &start) {
        ExchangePresenter::OpenFile request;
        request.title = tr("Choose a Backup Folder");
        request.directory = start;
        request.folder = true;
        return ExchangePresenter::current().chooseFileToOpen(parent, request);
    };
    return panels;
}

} // namespace

BackupManager &BackupManager::shared()
{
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
    m_observation
            = platform::observe(PrefsManager::shared(), "automaticBackupsEnabled",
                                [this](const platform::ObservedChange &) { updateBackupTimer(); });
}

BackupManager::~BackupManager()
{
    // Those not started yet are dropped; the one being written is finished, not cut short.
    std::deque<Request> dropped = std::exchange(m_pending, {});
    waitForBackups();
    for (Request &request : dropped) {
        if (request.completion)
            request.completion(backupError(cancelled, tr("The backup was not written.")));
    }
}

BackupManager::FilePanels &BackupManager::filePanels()
{
    static FilePanels panels = defaultPanels();
    return panels;
}

BackupManager::FilePanels BackupManager::setFilePanels(FilePanels panels)
{
    FilePanels previous = filePanels();
    const FilePanels defaults = defaultPanels();
    filePanels()
            = {panels.save ? panels.save : defaults.save, panels.open ? panels.open : defaults.open,
               panels.folder ? panels.folder : defaults.folder};
    return previous;
}

// --- Folders ------------------------------------------------------------------------------------

QString BackupManager::defaultBackupDirectory()
{
    if (!m_defaultBackupDirectory) {
        const QString folder = QDir(platform::paths::applicationSupportDirectory())
                                       .filePath(QStringLiteral("Backups"));
        m_defaultBackupDirectory = folder;
        if (!QDir().mkpath(folder)) {
            platform::presentError(
                    backupError(cannotCreateFolder,
                                tr("The backup folder “%1” could not be created.").arg(folder)));
        }
    }
    return *m_defaultBackupDirectory;
}

std::optional<QString> BackupManager::customBackupDirectory()
{
    if (_cachedCustomBackupDirectory)
        return _cachedCustomBackupDirectory;
    const std::optional<QByteArray> data = PrefsManager::shared().customBackupDirectoryData();
    if (!data)
        return std::nullopt;
    // A value that names no folder (empty, relative) stands for nothing and is kept as it is.
    const QString folder = QString::fromUtf8(*data);
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        return std::nullopt;
    if (!isWritableFolder(folder)) {
        ExchangePresenter::current().ask(
                nullptr,
                {ExchangePresenter::Message::Style::warning,
                 tr("The backup folder is no longer available"),
                 tr("Tikora cannot write backups to “%1”: the folder is gone or cannot be "
                    "written to. Backups go to the default folder again; you can choose another "
                    "folder in Preferences → Backup.")
                         .arg(QDir::toNativeSeparators(folder)),
                 {tr("OK")}});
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
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (!isWritableFolder(absolute)) {
        platform::ErrorReport error = backupError(
                unusableFolder,
                tr("Tikora cannot write backups to “%1”: the folder does not exist or cannot be "
                   "written to.")
                        .arg(QDir::toNativeSeparators(absolute)));
        return error;
    }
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
    _backupFiles.reset();
}

// --- Backups ------------------------------------------------------------------------------------

namespace {

// What a session adds to a backup, a little more than in the sample stores (about 333 bytes of
// objects, 22 property-list objects and 12 archived objects): the buffers are reserved from
// these. Memory reserved and never written costs nothing.
constexpr qsizetype backupBytesPerSession = 352;
constexpr std::size_t backupPlistObjectsPerSession = 24;
constexpr std::size_t backupArchiveObjectsPerSession = 13;

// Writes a node's record as its dictionary() would be archived, but with its sessions and
// children written one record at a time: the records of a large store never live in memory all
// at once. Takes the node's sessions and children, which are freed as they go out.
struct BackupStreamProgress
{
    const std::atomic<bool> *cancel = nullptr;
    std::atomic<double> *progress = nullptr;
    std::size_t total = 0;
    std::size_t written = 0;

    // False once the writing is to stop.
    bool advance(std::size_t sessions)
    {
        written += sessions;
        if (progress && total > 0)
            progress->store(double(written) / double(total), std::memory_order_relaxed);
        return !cancel || !cancel->load(std::memory_order_relaxed);
    }
};

bool streamNode(platform::KeyedArchiveStream &stream, NodeVO &node, BackupStreamProgress &counter)
{
    std::vector<SessionVO> sessions;
    std::vector<std::unique_ptr<NodeVO>> children;
    if (auto *task = dynamic_cast<TaskVO *>(&node))
        sessions = std::exchange(task->sessions, {});
    else if (auto *folder = dynamic_cast<FolderVO *>(&node))
        children = std::exchange(folder->children, {});
    // The record with an empty list in place of the sessions or children; its entries go out
    // in its own (key) order, the lists filled in as they come.
    const QVariantMap record = node.dictionary();
    stream.beginDictionary();
    for (auto it = record.cbegin(); it != record.cend(); ++it) {
        stream.key(it.key());
        if (it.key() == u"sessions" && it.value().typeId() == QMetaType::QVariantList) {
            stream.beginArray();
            constexpr std::size_t step = 4096;
            for (std::size_t i = 0; i < sessions.size(); ++i) {
                stream.value(sessions[i].dictionary());
                if ((i + 1) % step == 0 && !counter.advance(step))
                    return false;
            }
            if (!counter.advance(sessions.size() % step))
                return false;
            stream.end();
        } else if (it.key() == u"children" && it.value().typeId() == QMetaType::QVariantList) {
            stream.beginArray();
            for (std::unique_ptr<NodeVO> &child : children) {
                if (child && !streamNode(stream, *child, counter))
                    return false;
                child.reset();
            }
            stream.end();
        } else {
            stream.value(it.value());
        }
    }
    stream.end();
    return true;
}

std::size_t sessionsOf(const NodeVO &node)
{
    if (const auto *task = dynamic_cast<const TaskVO *>(&node))
        return task->sessions.size();
    std::size_t count = 0;
    if (const auto *folder = dynamic_cast<const FolderVO *>(&node)) {
        for (const std::unique_ptr<NodeVO> &child : folder->children)
            count += child ? sessionsOf(*child) : 0;
    }
    return count;
}

} // namespace

BackupManager::Snapshot BackupManager::takeSnapshot()
{
    Snapshot snapshot;
    DataProvider *provider = DataProvider::shared();
    if (!provider)
        return snapshot;
    for (Node *node : provider->childNodes(nullptr)) {
        if (node->isTask()) {
            snapshot.roots.push_back(std::make_unique<TaskVO>(
                    TaskVO::initFromTask(static_cast<const Task &>(*node))));
        } else if (node->isFolder()) {
            snapshot.roots.push_back(std::make_unique<FolderVO>(
                    FolderVO::initFromFolder(static_cast<const Folder &>(*node))));
        } else {
            continue;
        }
        snapshot.sessions += sessionsOf(*snapshot.roots.back());
    }
    return snapshot;
}

QByteArray BackupManager::encodeSnapshot(Snapshot snapshot, platform::ErrorReport *error,
                                         const std::atomic<bool> *cancel,
                                         std::atomic<double> *progress)
{
    platform::KeyedArchiveStream stream;
    // Sessions make nearly all of a large backup: its buffers are sized for them at once.
    stream.reserve(qsizetype(snapshot.sessions) * backupBytesPerSession,
                   snapshot.sessions * backupPlistObjectsPerSession,
                   snapshot.sessions * backupArchiveObjectsPerSession);
    BackupStreamProgress counter{cancel, progress, snapshot.sessions, 0};
    stream.beginArray();
    for (std::unique_ptr<NodeVO> &root : snapshot.roots) {
        // One root at a time, freed once written: its records and the archive share the memory.
        if (!streamNode(stream, *root, counter)) {
            if (error)
                *error = backupError(cancelled, tr("The backup was cancelled."));
            return {};
        }
        root.reset();
    }
    stream.end();
    QString problem;
    QByteArray data = stream.finish(&problem);
    if (data.isEmpty() && error) {
        *error = backupError(cannotEncode, tr("The backup could not be written: %1").arg(problem));
    }
    if (progress)
        progress->store(1.0, std::memory_order_relaxed);
    return data;
}

QByteArray BackupManager::backupData(platform::ErrorReport *error)
{
    return encodeSnapshot(takeSnapshot(), error);
}

QString BackupManager::automaticBackupPath()
{
    // "hh" without AM/PM: 01:30 and 13:30 share a name, and a backup must not replace another.
    const QDir folder(backupDirectory());
    const QString stem
            = formatted(platform::Clock::current().now(), QStringLiteral("yyyy-MM-dd-hh-mm-ss"));
    QString path = folder.filePath(stem + QLatin1Char('.') + fileExtension);
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.filePath(QStringLiteral("%1-%2.%3").arg(stem).arg(n).arg(fileExtension));
    return path;
}

// One backup from its records to its file: made on the main thread, written on a worker, and
// back on the main thread with its outcome.
struct BackupManager::Job
{
    Snapshot snapshot;
    QString path;
    platform::Date date;
    Completion completion;
    std::atomic<bool> cancelled = false;
    std::atomic<double> progress = 0.0;
    // Set by the worker.
    std::optional<platform::ErrorReport> error;
};

namespace {

// Worker thread: encodes the job's records and writes them. Never throws: a failure, running
// out of memory included, becomes the job's error.
void writeBackupJob(BackupManager::Snapshot snapshot, const QString &path, platform::Date date,
                    const std::atomic<bool> &cancelled, std::atomic<double> &progress,
                    std::optional<platform::ErrorReport> &result)
{
    try {
        platform::ErrorReport error;
        const QByteArray data
                = BackupManager::encodeSnapshot(std::move(snapshot), &error, &cancelled, &progress);
        if (data.isEmpty()) {
            result = error;
            return;
        }
        QSaveFile file(path);
        const auto writeFailure = [&path](const QString &cause) {
            return backupError(BackupManager::cannotWrite,
                               tr("The backup could not be written to “%1”: %2")
                                       .arg(QDir::toNativeSeparators(path), cause));
        };
        if (!file.open(QIODevice::WriteOnly)) {
            result = writeFailure(file.errorString());
            return;
        }
        errno = 0;
        if (file.write(data) != data.size()) {
            // A write cut short by a full disk is no error to the file: errno says why.
            result = writeFailure(platform::fileWriteErrorText(file, errno));
            file.cancelWriting();
            return;
        }
        if (cancelled.load()) {
            file.cancelWriting();
            result = backupError(BackupManager::cancelled, tr("The backup was cancelled."));
            return;
        }
        if (const std::optional<QString> cause = platform::commitSaveFile(file)) {
            result = writeFailure(*cause);
            return;
        }
        // The backup's date is the clock's, so that the daily check and the list agree with it.
        QFile stamp(path);
        if (stamp.open(QIODevice::Append))
            stamp.setFileTime(date.toQDateTime(), QFileDevice::FileModificationTime);
    } catch (const std::bad_alloc &) {
        result = backupError(BackupManager::cannotEncode,
                             tr("There is not enough memory to write the backup."));
    } catch (const std::exception &exception) {
        result = backupError(BackupManager::cannotEncode,
                             tr("The backup could not be written: %1")
                                     .arg(QString::fromLocal8Bit(exception.what())));
    }
}

} // namespace

void BackupManager::startBackup(const std::optional<QString> &destination, Completion completion)
{
    m_pending.push_back({destination, std::move(completion)});
    if (!m_job)
        startNextBackup();
}

void BackupManager::startNextBackup()
{
    if (m_job || m_pending.empty())
        return;
    Request request = std::move(m_pending.front());
    m_pending.pop_front();
    auto job = std::make_shared<Job>();
    job->completion = std::move(request.completion);
    job->date = platform::Clock::current().now();
    job->path = request.destination ? *request.destination : automaticBackupPath();
    job->snapshot = takeSnapshot();
    qCInfo(lcBackup).noquote() << "writing a backup:" << QFileInfo(job->path).fileName();
    m_job = job;
    if (!m_receiver)
        m_receiver = std::make_unique<QObject>();
    QPointer<QObject> receiver = m_receiver.get();
    m_worker = std::thread([this, job, receiver] {
        writeBackupJob(std::move(job->snapshot), job->path, job->date, job->cancelled,
                       job->progress, job->error);
        QMetaObject::invokeMethod(
                receiver.data(), [this, job] { finishBackup(job); }, Qt::QueuedConnection);
    });
}

void BackupManager::finishBackup(std::shared_ptr<Job> job)
{
    // Already finished by a wait.
    if (job != m_job)
        return;
    if (m_worker.joinable())
        m_worker.join();
    m_job.reset();
    if (job->error) {
        // A stop that was asked for is no failure to tell about.
        if (job->error->code != cancelled)
            platform::presentError(*job->error);
    } else {
        qCInfo(lcBackup).noquote() << "backup written:" << QFileInfo(job->path).fileName();
        invalidateList();
        post(backupCreatedNotification);
    }
    if (job->completion)
        job->completion(job->error);
    startNextBackup();
}

std::optional<platform::ErrorReport>
BackupManager::createBackup(const std::optional<QString> &destination)
{
    std::optional<platform::ErrorReport> result;
    bool finished = false;
    QEventLoop loop;
    startBackup(destination, [&](const std::optional<platform::ErrorReport> &error) {
        result = error;
        finished = true;
        loop.quit();
    });
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return result;
}

void BackupManager::waitForBackups()
{
    while (m_job) {
        if (m_worker.joinable())
            m_worker.join();
        finishBackup(m_job);
    }
}

double BackupManager::backupProgress() const
{
    return m_job ? m_job->progress.load() : 0.0;
}

void BackupManager::cancelBackup()
{
    if (m_job)
        m_job->cancelled = true;
}

void BackupManager::exportBackup(QObject *parent)
{
    // The panel comes before the guard: nothing is written while it is up, so a quit closes it
    // and goes rather than waiting for the user's answer.
    if (ExchangeGuard::tellIfRunning(parent))
        return;
    const QString proposed = tr("Tikora Backup %1.%2")
                                     .arg(formatted(platform::Clock::current().now(),
                                                    QStringLiteral("yyyy-MM-dd HH.mm.ss")),
                                          fileExtension);
    const std::optional<QString> path = filePanels().save(parent, proposed);
    if (!path)
        return;
    // Something may have begun while it was up (or the program is ending).
    auto guard = std::make_shared<ExchangeGuard>(
            ExchangeGuard::begin(ExchangeGuard::Activity::backup, parent));
    if (!*guard)
        return;
    const QString file = ExchangePresenter::withExtension(*path, fileExtension);
    // The windows stay alive while it is written; Cancel leaves no file.
    std::shared_ptr<ExchangePresenter::Progress> window
            = ExchangePresenter::current().backupProgress(
                    parent, tr("Writing the backup…"), [this] { return backupProgress(); },
                    [this] { cancelBackup(); }, false);
    startBackup(file, [guard, window](const std::optional<platform::ErrorReport> &) {
        guard->release();
        window->finish();
    });
    window->show();
}

bool BackupManager::removeBackup(const QString &file)
{
    QFile target(file);
    if (!target.remove()) {
        AppAnalytics::trackUnexpectedError(QStringLiteral("BackupManager"),
                                           QStringLiteral("removeBackup"), target.errorString());
        platform::presentError(
                backupError(cannotRemove,
                            tr("The backup “%1” could not be deleted: %2")
                                    .arg(QFileInfo(file).fileName(), target.errorString())));
        return false;
    }
    invalidateList();
    post(backupRemovedNotification);
    return true;
}

std::optional<platform::Date> BackupManager::creationDate(const QString &file)
{
    const QDateTime modified = QFileInfo(file).lastModified();
    if (!modified.isValid())
        return std::nullopt;
    return platform::Date::fromQDateTime(modified);
}

namespace {

// A keyed archive's root as every backup has it: a list of records, its first record (if any) a
// dictionary.
bool isListOfRecords(const std::optional<platform::KeyedArchiveRoot> &root)
{
    const auto isOneOf
            = [](const QString &name, QLatin1StringView plain, QLatin1StringView mutableForm) {
                  return name == plain || name == mutableForm;
              };
    return root
            && isOneOf(root->className, QLatin1StringView("NSArray"),
                       QLatin1StringView("NSMutableArray"))
            && (!root->firstElementClassName
                || isOneOf(*root->firstElementClassName, QLatin1StringView("NSDictionary"),
                           QLatin1StringView("NSMutableDictionary")));
}

} // namespace

bool BackupManager::looksLikeBackup(const QString &path)
{
    // A keyed archive whose root is a list of records, as every backup's is: neither stray
    // bytes under the extension nor another property list pass. Only the few objects on the way
    // to the root's class are read, never the whole file, since listing the backups reads every
    // file of the folder. Only a regular file is opened: a pipe or a device under the name could
    // keep the listing waiting for good; and it is read, not mapped, so that a file rewritten in
    // place meanwhile reads as damaged rather than ending the program.
    const platform::RegularFile file(path);
    return isListOfRecords(platform::keyedArchiveRoot(file));
}

const QStringList &BackupManager::backupFiles()
{
    if (_backupFiles)
        return *_backupFiles;
    const QDir folder(backupDirectory());
    std::vector<std::pair<std::optional<platform::Date>, QString>> entries;
    for (const QFileInfo &info :
         folder.entryInfoList({QStringLiteral("*.") + fileExtension}, QDir::Files)) {
        // Only backups: another file under the name neither counts as one nor is pruned.
        if (info.suffix() != fileExtension || !looksLikeBackup(info.absoluteFilePath()))
            continue;
        const QDateTime modified = info.lastModified();
        entries.emplace_back(modified.isValid()
                                     ? std::optional(platform::Date::fromQDateTime(modified))
                                     : std::nullopt,
                             info.absoluteFilePath());
    }
    // Newest first; a file without a date never comes before another; equal dates by name.
    std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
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
    // A date still to come (a clock set wrong, a file copied from elsewhere) says nothing of when
    // the last backup was made; counting it would stop the daily backups until then.
    const platform::Date now = platform::Clock::current().now();
    std::optional<platform::Date> last;
    for (const QString &file : backupFiles()) {
        const std::optional<platform::Date> date = creationDate(file);
        if (date && *date <= now && (!last || *date > *last))
            last = date;
    }
    return last;
}

// --- Automatic backups --------------------------------------------------------------------------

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
    // A backup being written is as new as this check's would be; an import or a restore
    // writes its own. The next check comes within the hour.
    auto guard = std::make_shared<ExchangeGuard>(
            ExchangeGuard::tryBegin(ExchangeGuard::Activity::backup));
    if (isWritingBackup() || !*guard) {
        qCInfo(lcBackup) << "automatic backup skipped: a backup, import or restore is running";
        return;
    }
    const std::optional<platform::Date> last = lastBackupDate();
    if (!last || platform::Clock::current().now() - *last >= backupInterval) {
        startBackup(std::nullopt, [this, guard](const std::optional<platform::ErrorReport> &) {
            pruneBackups();
            guard->release();
        });
        return;
    }
    pruneBackups();
}

void BackupManager::pruneBackups()
{
    // The list holds backups only, newest first; the newest backup made so far (not one dated
    // in the future) is kept whatever its place.
    const QStringList files = backupFiles();
    const std::optional<platform::Date> last = lastBackupDate();
    for (qsizetype i = keptBackups; i < files.size(); ++i) {
        if (last && creationDate(files[i]) == last)
            continue;
        removeBackup(files[i]);
    }
}

// --- Restore ------------------------------------------------------------------------------------

namespace {

using RootSink = std::function<void(std::unique_ptr<NodeVO>, std::size_t)>;

// Makes the value objects of a backup's records as the archive hands them over: a folder's
// children one by one, so that beside the value objects only one task's decoded record exists
// at a time, never the tree of a whole folder. Each root goes to `take` once it is complete.
class BackupRecordSink final : public platform::KeyedUnarchiver::RecordSink
{
public:
    BackupRecordSink(const RootSink &take, std::atomic<double> *progress,
                     const std::atomic<bool> *cancel)
        : m_take(take), m_progress(progress), m_cancel(cancel)
    { }

    // Set when a record is no backup's; none when the reading was cancelled.
    std::optional<platform::ErrorReport> error;

    bool record(QVariant &&value, std::size_t index, std::size_t count) override
    {
        if (cancelled())
            return false;
        if (m_open.empty()) {
            if (value.metaType().id() != QMetaType::QVariantMap) {
                return failed(invalidFileError(
                        QStringLiteral("Entry %1 of the archive is not a record.").arg(index)));
            }
            std::unique_ptr<NodeVO> root
                    = makeRoot(std::exchange(value, QVariant()).toMap(), rootPath(index));
            return root && took(std::move(root), index, count);
        }
        Level &level = m_open.back();
        if (!level.folder)
            return true;
        const QString path = RecordReader::elementPath(level.childrenPath, qsizetype(index));
        if (value.metaType().id() != QMetaType::QVariantMap) {
            return failed(invalidFileError(RecordReader::errorText(
                    path,
                    QCoreApplication::translate("RecordReader", "is not a list of records"))));
        }
        return addChild(*level.folder, std::exchange(value, QVariant()).toMap(), path) != nullptr
                || !error;
    }

    bool open(QVariantMap &&dictionary, std::size_t index, std::size_t count) override
    {
        if (cancelled())
            return false;
        if (m_open.empty()) {
            const QString path = rootPath(index);
            const QString childrenPath
                    = RecordReader(dictionary, path).keyPath(QStringLiteral("children"));
            std::unique_ptr<NodeVO> root = makeRoot(dictionary, path);
            if (!root)
                return false;
            Level opened;
            opened.folder = dynamic_cast<FolderVO *>(root.get());
            opened.childrenPath = childrenPath;
            opened.root = std::move(root);
            opened.index = index;
            opened.count = count;
            m_open.push_back(std::move(opened));
            return true;
        }
        Level &level = m_open.back();
        if (!level.folder) {
            m_open.push_back({});
            return true;
        }
        const QString path = RecordReader::elementPath(level.childrenPath, qsizetype(index));
        NodeVO *child = addChild(*level.folder, dictionary, path);
        if (!child && error)
            return false;
        Level opened;
        opened.folder = dynamic_cast<FolderVO *>(child);
        opened.childrenPath = RecordReader(dictionary, path).keyPath(QStringLiteral("children"));
        m_open.push_back(std::move(opened));
        return true;
    }

    bool close() override
    {
        Level level = std::move(m_open.back());
        m_open.pop_back();
        if (!m_open.empty() || !level.root)
            return true;
        return took(std::move(level.root), level.index, level.count);
    }

private:
    struct Level
    {
        FolderVO *folder = nullptr; // none: its children are not read (a task's, or a skipped one)
        QString childrenPath;
        std::unique_ptr<NodeVO> root; // the root level's record, until it is complete
        std::size_t index = 0;
        std::size_t count = 0;
    };

    bool cancelled() const { return m_cancel && m_cancel->load(std::memory_order_relaxed); }

    static QString rootPath(std::size_t index)
    {
        return RecordReader::elementPath(QString(), qsizetype(index));
    }

    bool failed(platform::ErrorReport report)
    {
        error = std::move(report);
        return false;
    }

    bool took(std::unique_ptr<NodeVO> root, std::size_t index, std::size_t count)
    {
        m_take(std::move(root), count);
        if (m_progress)
            m_progress->store(double(index + 1) / double(count), std::memory_order_relaxed);
        return true;
    }

    // A root record: a task when its "type" says so, otherwise a folder.
    std::unique_ptr<NodeVO> makeRoot(const QVariantMap &dictionary, const QString &path)
    {
        QString problem;
        if (RecordReader(dictionary).string(QStringLiteral("type")) == QStringLiteral("task")) {
            std::optional<TaskVO> task = TaskVO::initFromDictionary(dictionary, &problem, path);
            if (task)
                return std::make_unique<TaskVO>(std::move(*task));
        } else {
            std::optional<FolderVO> folder
                    = FolderVO::initFromDictionary(dictionary, &problem, path);
            if (folder)
                return std::make_unique<FolderVO>(std::move(*folder));
        }
        failed(invalidFileError(problem));
        return nullptr;
    }

    // A child record of a folder, added to it: a folder or a task by its "type"; anything else
    // is no node and skipped (none, without an error).
    NodeVO *addChild(FolderVO &parent, const QVariantMap &dictionary, const QString &path)
    {
        const std::optional<QString> type = RecordReader(dictionary).string(QStringLiteral("type"));
        QString problem;
        if (type == QStringLiteral("folder")) {
            std::optional<FolderVO> folder
                    = FolderVO::initFromDictionary(dictionary, &problem, path);
            if (!folder) {
                failed(invalidFileError(problem));
                return nullptr;
            }
            parent.children.push_back(std::make_unique<FolderVO>(std::move(*folder)));
            return parent.children.back().get();
        }
        if (type == QStringLiteral("task")) {
            std::optional<TaskVO> task = TaskVO::initFromDictionary(dictionary, &problem, path);
            if (!task) {
                failed(invalidFileError(problem));
                return nullptr;
            }
            parent.children.push_back(std::make_unique<TaskVO>(std::move(*task)));
            return parent.children.back().get();
        }
        return nullptr;
    }

    const RootSink &m_take;
    std::atomic<double> *m_progress;
    const std::atomic<bool> *m_cancel;
    std::vector<Level> m_open;
};

// Hands the value object of each root record of a backup file's bytes to `take`, record by
// record (see BackupRecordSink). False with `error` set for a file that is no backup, and once
// `cancel` is set.
bool readBackupRecords(const QByteArray &data, platform::ErrorReport &error,
                       std::atomic<double> *progress, const RootSink &take,
                       const std::atomic<bool> *cancel = nullptr)
{
    BackupRecordSink sink(take, progress, cancel);
    QString problem;
    switch (platform::KeyedUnarchiver::unarchiveEach(data, sink, QLatin1StringView("children"),
                                                     &problem, cancel)) {
    case platform::KeyedUnarchiver::EachResult::done:
        return true;
    case platform::KeyedUnarchiver::EachResult::stopped:
        error = sink.error.value_or(invalidFileError(QString()));
        return false;
    case platform::KeyedUnarchiver::EachResult::notArray:
        error = invalidFileError(QStringLiteral("The archive holds no list of records."));
        return false;
    case platform::KeyedUnarchiver::EachResult::refused:
        break;
    }
    error = invalidFileError(problem);
    return false;
}

// Why `file` cannot be restored, from what costs nothing: what the name stands for, the size, the
// first bytes, and for a binary property list its trailer and the few objects that lead to its
// root. Nothing more is read, so that a file of gigabytes of anything is refused at once. With
// `cancel` (on a worker) its offset table is read too, a piece at a time with `cancel` looked at
// between pieces, and the header of its last object: the table grows with the objects (about
// 100 MB at 24 million), which the main thread does not read.
std::optional<platform::ErrorReport> problemSeenBeforeReading(const platform::RegularFile &file,
                                                              const std::atomic<bool> *cancel
                                                              = nullptr)
{
    if (!file.isOpen()) {
        if (file.systemError() == 0) {
            // A named pipe, a device, a folder (itself or behind a link): never opened.
            QString why = file.errorString();
            why[0] = why[0].toUpper();
            return invalidFileError(why + QLatin1Char('.'));
        }
        return invalidFileError(tr("The file cannot be opened: %1.").arg(file.errorString()));
    }
    if (file.size() > BackupManager::maximumBackupFileSize) {
        // Read whole, a file this large could take all the memory there is.
        return invalidFileError(tr("The file is %1 bytes long; a backup is read up to %2 bytes.")
                                        .arg(file.size())
                                        .arg(BackupManager::maximumBackupFileSize));
    }
    const auto damaged = [](const QString &why) {
        return invalidFileError(tr("The file is damaged: %1").arg(why));
    };
    constexpr qint64 headerSize = 8;
    constexpr qint64 trailerSize = 32;
    char start[64] = {};
    const qint64 got = file.read(0, start, qint64(sizeof start));
    if (got < 0)
        return invalidFileError(tr("The file cannot be read: %1.")
                                        .arg(QString::fromLocal8Bit(std::strerror(errno))));
    const QByteArrayView head(start, qsizetype(got));
    if (head.startsWith("bplist00")) {
        uchar trailer[trailerSize];
        if (file.size() < headerSize + 1 + trailerSize
            || file.read(file.size() - trailerSize, reinterpret_cast<char *>(trailer), trailerSize)
                    != trailerSize)
            return damaged(tr("it is cut short."));
        if (const std::optional<QString> problem
            = platform::BinaryPlistView::problemInTrailer(trailer, quint64(file.size())))
            return damaged(*problem);
        const platform::BinaryPlistView::Trailer fields
                = platform::BinaryPlistView::trailerFields(trailer);
        if (fields.objectCount > platform::keyedarchive::maxObjects) {
            return invalidFileError(tr("The file claims %1 objects; a backup is read up to %2.")
                                            .arg(fields.objectCount)
                                            .arg(platform::keyedarchive::maxObjects));
        }
        // Writers put the trailer right after the offset table: what lies between them belongs
        // to no object, and reading it could take gigabytes for nothing.
        const quint64 trailerStart = quint64(file.size() - trailerSize);
        if (fields.tableEnd() != trailerStart) {
            return damaged(tr("%1 bytes between its offset table and its end belong to no object.")
                                   .arg(trailerStart - fields.tableEnd()));
        }
        if (!isListOfRecords(platform::keyedArchiveRoot(file))) {
            return invalidFileError(tr("It is damaged, or a property list of another program: it "
                                       "holds no list of records."));
        }
        if (!cancel)
            return std::nullopt;
        // Nor between the last object and the table: the offsets bound what the objects take.
        using End = platform::ObjectsEnd::Result;
        const platform::ObjectsEnd end = platform::binaryPlistObjectsEnd(file, cancel);
        switch (end.result) {
        case End::dense:
            break;
        case End::gap:
            return damaged(tr("%1 bytes between its last object and its offset table belong to "
                              "no object.")
                                   .arg(end.gap));
        case End::offsetOutside:
            return damaged(
                    tr("its offset table places object %1 outside the objects.").arg(end.object));
        case End::malformedObject:
            return damaged(tr("its last object (%1) is malformed.").arg(end.object));
        case End::unreadable:
            return damaged(tr("it is cut short."));
        case End::cancelled: // the caller tells a cancel apart by `cancel` itself
            return invalidFileError(QString::fromLocal8Bit(std::strerror(ECANCELED)));
        }
        return std::nullopt;
    }
    if (head.startsWith("bplist"))
        return invalidFileError(tr("It is a binary property list of a version Tikora does not "
                                   "read."));
    // An XML property list: its first character, after a byte order mark and white space, opens
    // a tag.
    QByteArrayView text = head;
    if (text.startsWith("\xef\xbb\xbf"))
        text = text.sliced(3);
    while (!text.isEmpty() && QChar::isSpace(uchar(text.front())))
        text = text.sliced(1);
    if (!text.startsWith('<'))
        return invalidFileError(tr("It is neither a binary nor an XML property list."));
    if (file.size() > BackupManager::maximumXmlBackupFileSize) {
        return invalidFileError(
                tr("It is an XML property list of %1 bytes; one is read up to %2 bytes.")
                        .arg(file.size())
                        .arg(BackupManager::maximumXmlBackupFileSize));
    }
    return std::nullopt;
}

// The backup file at `path`, read on this thread, with each root's value object handed to
// `take`. False with `error` set when it cannot be read or is no backup, and once `cancel` is set
// (within a second).
bool readBackupFile(const QString &path, platform::ErrorReport &error,
                    std::atomic<double> *progress, const RootSink &take,
                    const std::atomic<bool> &cancel)
{
    try {
        // Only a regular file: a pipe or a device could keep the worker waiting for good (and
        // Cancel with it), or hand over bytes without end.
        const platform::RegularFile file(path);
        if (std::optional<platform::ErrorReport> problem
            = problemSeenBeforeReading(file, &cancel)) {
            error = *problem;
            return false;
        }
        // Up to the size it had when opened: a file that shrinks meanwhile reads as damaged.
        const std::optional<QByteArray> data = file.readAll(&cancel);
        if (!data) {
            error = invalidFileError(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        return readBackupRecords(*data, error, progress, take, &cancel);
    } catch (const std::bad_alloc &) {
        error = invalidFileError(tr("There is not enough memory to read the file."));
        return false;
    }
}

// Gives the memory a finished step freed back to the system, so that the next step's peak does not
// come on top of it: glibc keeps what worker threads free in their arenas otherwise.
void releaseFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

std::optional<std::vector<std::unique_ptr<NodeVO>>>
BackupManager::nodesFromBackupData(const QByteArray &data, platform::ErrorReport *error,
                                   std::atomic<double> *progress)
{
    std::vector<std::unique_ptr<NodeVO>> nodes;
    platform::ErrorReport problem;
    const bool read = readBackupRecords(data, problem, progress,
                                        [&nodes](std::unique_ptr<NodeVO> node, std::size_t count) {
                                            if (nodes.empty())
                                                nodes.reserve(count);
                                            nodes.push_back(std::move(node));
                                        });
    if (!read) {
        if (error)
            *error = problem;
        return std::nullopt;
    }
    return nodes;
}

namespace {

// What the objects of a tree take in the store's memory.
std::size_t objectBytes(const std::vector<std::unique_ptr<NodeVO>> &nodes)
{
    std::size_t bytes = 0;
    for (const std::unique_ptr<NodeVO> &node : nodes) {
        if (const auto *folder = dynamic_cast<const FolderVO *>(node.get())) {
            bytes += Folder::entity().objectSize() + objectBytes(folder->children);
        } else if (const auto *task = dynamic_cast<const TaskVO *>(node.get())) {
            bytes += Task::entity().objectSize()
                    + task->sessions.size() * Session::entity().objectSize();
        }
    }
    return bytes;
}

} // namespace

std::optional<platform::ErrorReport> BackupManager::problemBeforeReading(const QString &file)
{
    return problemSeenBeforeReading(platform::RegularFile(file));
}

std::optional<platform::ErrorReport> BackupManager::checkBackupFile(const QString &file,
                                                                    const std::atomic<bool> *cancel,
                                                                    std::atomic<double> *progress)
{
    const std::atomic<bool> never = false;
    platform::ErrorReport error;
    if (readBackupFile(
                file, error, progress, [](std::unique_ptr<NodeVO>, std::size_t) {},
                cancel ? *cancel : never))
        return std::nullopt;
    if (cancel && cancel->load())
        return backupError(cancelled, tr("The check of the backup was cancelled."));
    return error;
}

bool BackupManager::restoreBackupFile(const QString &path, QObject *parent, bool confirm)
{
    using Nodes = std::vector<std::unique_ptr<NodeVO>>;
    // The path may be an entry of the list of backups, which the backup written in between
    // replaces: the workers read their own copy.
    const QString file = path;
    // What costs nothing first, before any window: a file that cannot be a backup (a named pipe,
    // gigabytes of anything, a trailer that does not hold) is refused at once, saying why, and
    // the user is asked nothing about it.
    if (const std::optional<platform::ErrorReport> problem = problemBeforeReading(file)) {
        platform::presentError(*problem);
        return false;
    }
    // Three steps on workers while the main thread goes on handling events, one after the other
    // so that no two of them take memory at the same time: the file is checked (read and
    // dropped record by record), then the data it replaces is written out (only now: a refused
    // file leaves no trace), then the file is read into value objects. Then they take the place
    // of the current data, in one save.
    enum class Step { checking, backingUp, reading, replacing };
    Step step = Step::checking;
    std::atomic<double> readProgress = 0.0;
    // The windows stay alive meanwhile. Nothing changes before the last step, so until then
    // Cancel stops the restore with the data as it was (and the backup it was writing
    // discarded); the last step cannot stop halfway.
    std::atomic<bool> cancelled = false;
    const auto cancel = [this, &step, &cancelled] {
        cancelled = true;
        if (step == Step::backingUp)
            cancelBackup();
    };
    // So does the end of the program: it need not wait for a restore that has changed nothing.
    struct StopWhileNothingChanged
    {
        explicit StopWhileNothingChanged(std::function<void()> stop)
        {
            ExchangeGuard::setStop(std::move(stop));
        }
        ~StopWhileNothingChanged() { ExchangeGuard::setStop(nullptr); }
        StopWhileNothingChanged(const StopWhileNothingChanged &) = delete;
        StopWhileNothingChanged &operator=(const StopWhileNothingChanged &) = delete;
    } stopAtTheEnd(cancel);
    // With the question to come, the window first says that the file is being checked.
    const double checkingShare = confirm ? 1.0 : 0.3;
    const auto progressWindow = [&](const QString &text) {
        std::unique_ptr<ExchangePresenter::Progress> shown
                = ExchangePresenter::current().backupProgress(
                        parent, text,
                        [this, &step, &readProgress, checkingShare] {
                            switch (step) {
                            case Step::checking:
                                return checkingShare * readProgress.load();
                            case Step::backingUp:
                                return 0.3 + 0.4 * backupProgress();
                            case Step::reading:
                                return 0.7 + 0.3 * readProgress.load();
                            case Step::replacing:
                                return 1.0;
                            }
                            return 0.0;
                        },
                        cancel, true);
        shown->show();
        return shown;
    };
    std::unique_ptr<ExchangePresenter::Progress> window
            = progressWindow(confirm ? tr("Checking the backup…") : tr("Restoring the backup…"));

    QEventLoop loop;
    std::optional<Nodes> nodes;
    platform::ErrorReport readError;
    // Reads the file on a worker, waiting for it with the events handled; each root to `take`.
    platform::store::Arena::Reserve objectMemory;
    const auto readOnWorker = [&](std::function<void(std::unique_ptr<NodeVO>, std::size_t)> take) {
        readProgress = 0.0;
        bool read = false;
        std::atomic<bool> finished = false;
        std::thread reader([&] {
            read = readBackupFile(file, readError, &readProgress, take, cancelled);
            // The memory of the objects to be made, made ready here rather than in the last step
            // (which, should the system refuse it now, asks for it again itself).
            if (read && nodes && !cancelled) {
                try {
                    objectMemory = platform::store::Arena::Reserve(objectBytes(*nodes));
                } catch (const std::bad_alloc &) { }
            }
            finished = true;
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        // The window is modal: of the user's input, only its Cancel gets through.
        loop.exec();
        // The event loops end before the worker does only when the program ends at once (a
        // second signal): the worker stops within a second rather than reading on.
        if (!finished)
            cancelled = true;
        reader.join();
        releaseFreedMemory();
        return read;
    };
    if (!readOnWorker([](std::unique_ptr<NodeVO>, std::size_t) {})) {
        if (!cancelled)
            platform::presentError(readError);
        return false;
    }
    if (cancelled)
        return false;
    if (confirm) {
        // Asked only about a file that can be restored; nothing has changed yet.
        window->finish();
        window.reset();
        if (!confirmRestore(parent) || cancelled)
            return false;
        window = progressWindow(tr("Restoring the backup…"));
    }
    // The data it replaces goes into the list first: a wrong file can always be undone.
    step = Step::backingUp;
    std::optional<platform::ErrorReport> backupFailure;
    bool backedUp = false;
    startBackup(std::nullopt, [&](const std::optional<platform::ErrorReport> &error) {
        backupFailure = error;
        backedUp = true;
        loop.quit();
    });
    if (!backedUp)
        loop.exec();
    if (backupFailure || cancelled)
        return false;
    releaseFreedMemory();
    step = Step::reading;
    nodes.emplace();
    if (!readOnWorker([&nodes](std::unique_ptr<NodeVO> node, std::size_t count) {
            if (nodes->empty())
                nodes->reserve(count);
            nodes->push_back(std::move(node));
        })) {
        // Changed since it was checked; the data is still as it was.
        if (!cancelled)
            platform::presentError(readError);
        return false;
    }
    if (cancelled)
        return false;
    // The store takes the objects on this thread, in one save: the window says so before. From
    // here on the restore is finished, not stopped, by the end of the program.
    ExchangeGuard::setStop(nullptr);
    step = Step::replacing;
    window->setCancellable(false);
    window->setText(tr("Replacing your data…"));
    window->setProgress(1.0);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    platform::store::Context &context = DataProvider::shared()->context();
    context.adoptMemory(std::move(objectMemory));
    NodesImporter importer;
    const bool restored = !importer.importNodes(*nodes, true, false);
    // From here on the timer and auto-tracking act on the restored tree.
    if (restored)
        qCInfo(lcBackup) << "restore written";
    context.releaseUnusedMemory();
    return restored;
}

ExchangePresenter::Message BackupManager::restoreConfirmation()
{
    return {ExchangePresenter::Message::Style::critical,
            tr("Are you sure you want to restore this backup?"),
            tr("Tikora will replace all your existing data with the contents of the selected "
               "backup."),
            {tr("Cancel"), tr("Restore")}};
}

bool BackupManager::confirmRestore(QObject *parent)
{
    return ExchangePresenter::current().ask(parent, restoreConfirmation()) == 1;
}

void BackupManager::beginConfirmRestore(QObject *window, std::function<void(bool)> completion)
{
    ExchangePresenter::current().show(
            window, restoreConfirmation(),
            [completion = std::move(completion)](int answer) { completion(answer == 1); });
}

void BackupManager::restoreBackup(QObject *parent)
{
    // The file panel comes before the guard: nothing has changed while it is up, so a quit
    // closes it and goes rather than waiting for the user's answer.
    if (ExchangeGuard::tellIfRunning(parent))
        return;
    const std::optional<QString> path
            = filePanels().open(parent, {legacyFileExtension, fileExtension});
    if (!path)
        return;
    // Something may have begun while it was up (or the program is ending). The file is checked
    // before the question: a file that cannot be restored is refused saying why, and not asked
    // about. The end of the program stops the check and closes the question.
    const ExchangeGuard guard = ExchangeGuard::begin(ExchangeGuard::Activity::restore, parent);
    if (!guard)
        return;
    restoreBackupFile(*path, parent, true);
}

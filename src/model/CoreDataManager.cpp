#include "model/CoreDataManager.h"

#include "model/WendroModel.h"
#include "platform/Paths.h"
#include "platform/store/Store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using platform::ErrorReport;
using platform::store::Context;

namespace {

// The compiled models the application knows, by name.
const platform::store::Model *modelNamed(const QString &name)
{
    if (name == QStringLiteral("Wendro"))
        return &wendroModel();
    return nullptr;
}

} // namespace

CoreDataManager::CoreDataManager(const QString &modelName, const QString &storeDirectoryURL,
                                 const QString &storeName)
    : modelName(modelName), storeDirectoryURL(storeDirectoryURL), storeName(storeName)
{
    m_model = modelNamed(modelName);
    if (!m_model)
        fail(QStringLiteral("[CoreDataManager] Unable to Find Data Model"));
    addPersistentStore();
}

CoreDataManager::~CoreDataManager()
{
    // The forms' drafts are child contexts of the main context, which goes with the store.
    const auto forms = m_editForms; // a form may end its registration as it lets go
    for (const auto &form : forms) {
        if (std::find(m_editForms.begin(), m_editForms.end(), form) != m_editForms.end())
            form->release();
    }
    m_editForms.clear();
}

QString CoreDataManager::applicationStoreDirectory()
{
    return platform::paths::applicationSupportDirectory() + QStringLiteral("/Data");
}

QString CoreDataManager::storeNameForArguments(const QStringList &arguments)
{
    return arguments.contains(QStringLiteral("UITest")) ? QStringLiteral("wendro-ui-test.storedata")
                                                        : QStringLiteral("wendro.storedata");
}

std::unique_ptr<CoreDataManager> CoreDataManager::createForLaunch(const QStringList &arguments)
{
    const QString directory = applicationStoreDirectory();
    const QString name = storeNameForArguments(arguments);
    if (arguments.contains(QStringLiteral("UITest"))) {
        // The test store and its journal files: a test run starts with empty data.
        const QString path = directory + u'/' + name;
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(path + suffix);
    }
    return std::make_unique<CoreDataManager>(QStringLiteral("Wendro"), directory, name);
}

void CoreDataManager::fail(const QString &message)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(message));
    std::fflush(stdout);
    std::fflush(stderr);
    // A failure, not a crash: the user has seen the alert, and a desktop's crash reporter would
    // log an abort as one. Nothing of this run is left to keep (the settings are written through
    // and no store is open), so the program ends here, with status 1.
    std::_Exit(1);
}

void CoreDataManager::addPersistentStore()
{
    const QFileInfo folder(storeDirectoryURL);
    if (!folder.exists()) {
        if (!QDir().mkpath(storeDirectoryURL)) {
            const ErrorReport error{
                    errorDomain,
                    0,
                    QCoreApplication::translate("CoreDataManager",
                                                "The folder “%1” could not be created.")
                            .arg(storeDirectoryURL),
                    {{QStringLiteral("path"), storeDirectoryURL}}};
            platform::presentError(error);
            fail(QStringLiteral("[CoreDataManager] Unresolved error: ") + error.localizedDescription
                 + QStringLiteral(", {path = ") + storeDirectoryURL + u'}');
        }
    } else if (!folder.isDir()) {
        const ErrorReport error{
                errorDomain,
                folderIsAFile,
                QCoreApplication::translate(
                        "CoreDataManager",
                        "Expected a folder to store application data, found a file %1.")
                        .arg(storeDirectoryURL),
                {}};
        platform::presentError(error);
        fail(QStringLiteral("[CoreDataManager] Unsresolved error: ") + error.localizedDescription);
    }

    platform::store::Error storeError;
    m_store = platform::store::Store::open(storeDirectoryURL + u'/' + storeName, *m_model,
                                           &storeError);
    if (!m_store) {
        const ErrorReport error{errorDomain,
                                0,
                                storeError.message,
                                {{QStringLiteral("path"), storeDirectoryURL + u'/' + storeName}}};
        platform::presentError(error);
        fail(QStringLiteral("[CoreDataManager] Unresolved error: ") + error.localizedDescription
             + QStringLiteral(", {path = ") + storeDirectoryURL + u'/' + storeName + u'}');
    }
}

Context &CoreDataManager::mainManagedObjectContext() const
{
    return m_store->mainContext();
}

const platform::store::Model &CoreDataManager::managedObjectModel() const
{
    return *m_model;
}

platform::store::Store &CoreDataManager::persistentStoreCoordinator() const
{
    return *m_store;
}

std::unique_ptr<Context> CoreDataManager::newPrivateQueueContext() const
{
    return std::make_unique<Context>(mainManagedObjectContext());
}

std::unique_ptr<Context> CoreDataManager::newMainQueueContext() const
{
    return std::make_unique<Context>(mainManagedObjectContext());
}

platform::ObservationToken CoreDataManager::addEditor(std::function<bool()> commitEditing)
{
    auto editor = std::make_shared<std::function<bool()>>(std::move(commitEditing));
    m_editors.push_back(editor);
    return platform::ObservationToken([this, weak = std::weak_ptr(editor)] {
        if (auto registered = weak.lock())
            std::erase(m_editors, registered);
    });
}

platform::ObservationToken CoreDataManager::addEditForm(std::function<void()> cancel,
                                                        std::function<void()> release)
{
    auto form = std::make_shared<EditForm>(EditForm{std::move(cancel), std::move(release)});
    m_editForms.push_back(form);
    return platform::ObservationToken([this, weak = std::weak_ptr(form)] {
        if (auto registered = weak.lock())
            std::erase(m_editForms, registered);
    });
}

void CoreDataManager::cancelEditForms()
{
    // Newest first: a younger form's checkpoint in the main context was made after an older
    // one's, and rolling the older one back closes every checkpoint made since, so the younger
    // form could no longer take its own edits back and the last save would write them.
    // A form that closes may take others with it (its list closes the popovers it opened):
    // only those still registered are asked.
    const auto forms = m_editForms;
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        const auto &form = *it;
        if (std::find(m_editForms.begin(), m_editForms.end(), form) != m_editForms.end())
            form->cancel();
    }
}

bool CoreDataManager::commitEditing()
{
    const auto editors = m_editors; // an editor may end its registration while committing
    for (const auto &editor : editors) {
        if (!(*editor)())
            return false;
    }
    return true;
}

void CoreDataManager::saveChanges(const Completion &completion, Shown shown)
{
    save(completion, false, shown);
}

void CoreDataManager::saveChangesAnsweringEvents(const Completion &completion)
{
    save(completion, true, Shown::once);
}

void CoreDataManager::save(const Completion &completion, bool answeringEvents, Shown shown)
{
    if (!commitEditing()) {
        if (completion)
            completion({errorDomain,
                        cannotCommitEditing,
                        QCoreApplication::translate("CoreDataManager",
                                                    "Unable to commit editing before saving"),
                        {}});
        return;
    }
    write(completion, answeringEvents, shown);
}

void CoreDataManager::write(const Completion &completion, bool answeringEvents, Shown shown)
{
    Context &context = mainManagedObjectContext();
    if (!context.hasChanges()) {
        m_retryTimer.stop();
        return;
    }
    const std::optional<platform::store::Error> error = answeringEvents
            ? context.saveAnsweringEvents(QEventLoop::ExcludeUserInputEvents)
            : context.save();
    if (!error) {
        m_retryTimer.stop();
        // Every change is written, those of a failure still shown among them: it no longer
        // holds (a quit waiting in its alert ends now).
        if (!m_lastPresentedSaveError.isEmpty()) {
            m_lastPresentedSaveError.clear();
            platform::withdrawErrors(errorDomain, saveFailed);
        }
        return;
    }
    // The changes stay in the context and the next save writes them; the user must know that
    // they are not on disk yet.
    const ErrorReport report{
            errorDomain,
            saveFailed,
            QCoreApplication::translate("CoreDataManager", "Your changes could not be saved: %1")
                    .arg(error->message),
            {}};
    qWarning("[CoreDataManager] Save failed: %s", qUtf8Printable(error->message));
    if (m_retryInterval > 0 && !m_retryTimer.isActive() && context.hasChanges())
        m_retryTimer.start(m_retryInterval, true, [this] { retryFailedSave(); });
    if (completion)
        completion(report);
    if (shown == Shown::once && *m_saveErrorsShown > 0) {
        // The alert up says it already; this one is the failure the user has now been told of.
        m_lastPresentedSaveError = report.localizedDescription;
        return;
    }
    if (shown == Shown::everyTime || report.localizedDescription != m_lastPresentedSaveError) {
        m_lastPresentedSaveError = report.localizedDescription;
        const std::shared_ptr<int> shownNow = m_saveErrorsShown;
        ++*shownNow;
        platform::presentError(report);
        --*shownNow;
    }
}

void CoreDataManager::retryFailedSave()
{
    // What the failed save left, as it is: an edit still being typed is not the retry's to take.
    // A failure that stays the same is not shown again.
    Context &context = mainManagedObjectContext();
    if (context.hasOpenCheckpoints() && !m_ending && context.hasChanges()) {
        // Someone may still take changes back: a save under way further down the call stack
        // (its rows being written while events are handled) whose caller rolls back should it
        // fail. A save now would write them for good: the retry waits (it comes again at its
        // pace) until they are decided.
        return;
    }
    const bool left = context.hasChanges();
    write({}, false, Shown::once);
    if (left && !context.hasChanges())
        qInfo("[CoreDataManager] Saved what an earlier save could not write");
}

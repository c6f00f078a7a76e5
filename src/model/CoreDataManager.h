#pragma once

#include "platform/Clock.h"
#include "platform/ErrorPresentation.h"
#include "platform/ObservationToken.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace platform::store {
class Context;
class Model;
class Store;
} // namespace platform::store

// Owns the application's one store: loads the model, opens (or creates) the store file in its
// folder and hands out the main context on which the whole application works, and the save that
// every change goes through. A store that cannot be set up is shown to the user and ends the
// program, since nothing can work without it.
class CoreDataManager
{
public:
    static inline const QString errorDomain = QStringLiteral("CoreDataManagerError");
    enum ErrorCode { folderIsAFile = 1, cannotCommitEditing = 2, saveFailed = 3 };

    CoreDataManager(const QString &modelName, const QString &storeDirectoryURL,
                    const QString &storeName);
    ~CoreDataManager();
    CoreDataManager(const CoreDataManager &) = delete;
    CoreDataManager &operator=(const CoreDataManager &) = delete;

    // The store the application opens at launch: the model "Wendro" in the "Data" folder of
    // the application-support folder, "wendro.storedata", or with the "UITest" argument the test
    // store "wendro-ui-test.storedata", deleted first so that each test run starts empty.
    static std::unique_ptr<CoreDataManager> createForLaunch(const QStringList &arguments);
    static QString applicationStoreDirectory();
    static QString storeNameForArguments(const QStringList &arguments);

    const QString modelName;
    const QString storeDirectoryURL;
    const QString storeName;
    // A slot for a private-queue context; nothing creates or reads it.
    platform::store::Context *privateManagedObjectContext = nullptr;

    platform::store::Context &mainManagedObjectContext() const;
    const platform::store::Model &managedObjectModel() const;
    platform::store::Store &persistentStoreCoordinator() const;

    // Child contexts of the main context (nothing in the application uses them: edit forms make
    // their own).
    std::unique_ptr<platform::store::Context> newPrivateQueueContext() const;
    std::unique_ptr<platform::store::Context> newMainQueueContext() const;

    // Saves the main context when it has changes. First every registered editor must commit its
    // pending edit (else nothing is saved: CoreDataManagerError 2). A failed save keeps the
    // changes in the context for the next save; it is logged, handed to the completion, and
    // then shown to the user once (not again for the same error until a save succeeds). The
    // completion comes first so that a caller takes back its own changes there, before the alert
    // waits for the user: nobody keeps a checkpoint open while a person decides. Once a later
    // save (a retry or any other) has written them, what is still shown of such failures
    // (CoreDataManagerError 3) is withdrawn: it no longer holds.
    //
    // A save the user asked for whose refusal takes its changes back (an editor's Save, a
    // deletion in the session list, sessions marked billed or paid) passes `Shown::everyTime`:
    // its failure is shown each time, the same error or not, since the user would otherwise see
    // the change vanish (or Save do nothing) without a word. The others (the timer's starts and
    // pauses, auto-tracking, the retries) keep their changes for the next save and stay quiet
    // after the first alert. While a failed save's alert is up, waiting for the user, such a
    // failure is not shown on top of it even when its error reads otherwise (a full disk fails
    // one write as "full" and the next as an I/O error): a second alert over the first, alike
    // but for a word, would take the user's next key and leave the first up, as if the key had
    // been lost.
    enum class Shown { once, everyTime };
    using Completion = std::function<void(const platform::ErrorReport &)>;
    void saveChanges(const Completion &completion = {}, Shown shown = Shown::once);
    // saveChanges() for one save that grows with the data (an import that replaces the tree):
    // the rows are written on a worker while this thread goes on handling events other than the
    // user's input (timers, the tray, repaints), and it returns once they are written.
    void saveChangesAnsweringEvents(const Completion &completion = {});
    // From a failed save on, what it left in the context is saved again by itself every
    // `seconds` until a save succeeds (or nothing is left to save), so that a change nobody
    // saves again (a pause made while the disk was full) reaches the file once there is room.
    // While a checkpoint of the main context is open (a save still under way, whose caller may
    // yet take its changes back) the retry writes nothing and comes again at its pace. Nothing is
    // retried before this is called; the application calls it at launch.
    void retryFailedSavesEvery(double seconds) { m_retryInterval = seconds; }
    // Whether a retry of a failed save is waiting for its time.
    bool retryPending() const { return m_retryTimer.isActive(); }

    // An editor with a pending edit (a text field being typed in) that saveChanges asks to
    // commit first; returning false refuses. Registered until the token goes.
    [[nodiscard]] platform::ObservationToken addEditor(std::function<bool()> commitEditing);

    // An edit form open on a draft of the main context (a child context), from its opening to
    // its end. `cancel` gives its edits back as Escape does and closes it: a quit cancels every
    // open form before its last save. `release` lets go of the draft and of whatever the form
    // holds of the main context, telling nobody: the store goes with this manager, and no child
    // context may outlive it. Registered until the token goes.
    [[nodiscard]] platform::ObservationToken addEditForm(std::function<void()> cancel,
                                                         std::function<void()> release);
    // Every open edit form cancels, as Escape does, the newest first.
    void cancelEditForms();
    // The program ends: nobody takes changes back any more (the edit forms are cancelled, the
    // jobs have ended), so the retry writes whatever is left, as the quit's own save did, even
    // under a checkpoint that is still open further down the call stack.
    void setEnding() { m_ending = true; }

private:
    void save(const Completion &completion, bool answeringEvents, Shown shown);
    // Writes the context's changes and reports a failure (without asking the editors first).
    void write(const Completion &completion, bool answeringEvents, Shown shown);
    void retryFailedSave();
    void addPersistentStore();
    bool commitEditing();
    [[noreturn]] static void fail(const QString &message);

    const platform::store::Model *m_model = nullptr;
    std::unique_ptr<platform::store::Store> m_store;
    std::vector<std::shared_ptr<std::function<bool()>>> m_editors;
    struct EditForm
    {
        std::function<void()> cancel;
        std::function<void()> release;
    };
    std::vector<std::shared_ptr<EditForm>> m_editForms;
    bool m_ending = false;
    QString m_lastPresentedSaveError;
    // How many failed saves' alerts are up now (each waits for the user in an event loop of its
    // own); shared, so that an alert that ends after this manager (the program ended meanwhile)
    // counts into nothing that has gone.
    std::shared_ptr<int> m_saveErrorsShown = std::make_shared<int>(0);
    double m_retryInterval = 0; // none: failed saves are not retried
    platform::Timer m_retryTimer;
};

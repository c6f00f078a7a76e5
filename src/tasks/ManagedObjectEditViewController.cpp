#include "tasks/ManagedObjectEditViewController.h"

#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/Folder.h"
#include "model/Session.h"
#include "model/Task.h"
#include "platform/store/Context.h"
#include "platform/store/EntityDescription.h"
#include "platform/store/ManagedObject.h"
#include "tasks/ManagedObjectEditViewControllerDelegate.h"

#include <QCoreApplication>
#include <QScopedValueRollback>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using platform::ErrorReport;
using platform::store::Context;
using platform::store::ManagedObject;

std::optional<ManagedObjectEditViewController::EditMode>
ManagedObjectEditViewController::editModeFromRaw(int raw)
{
    switch (raw) {
    case int(EditMode::newObject):
        return EditMode::newObject;
    case int(EditMode::edit):
        return EditMode::edit;
    default:
        return std::nullopt;
    }
}

ManagedObjectEditViewController::ManagedObjectEditViewController(
        std::optional<platform::store::ObjectID> managedObjectId, const QString &entityName,
        QWidget *parent)
    : QWidget(parent), m_entityName(entityName), m_managedObjectId(managedObjectId)
{
    DataProvider *shared = DataProvider::shared();
    if (!shared) {
        std::fputs("An edit form was made before the data provider was set up\n", stderr);
        std::abort();
    }
    m_moc = std::make_unique<Context>(shared->context());
    if (managedObjectId) {
        m_mode = EditMode::edit;
        m_managedObject = m_moc->existingObject(*managedObjectId);
    } else {
        m_managedObject = m_moc->insertObject(entityName.toStdString());
    }
    if (CoreDataManager *manager = shared->coreDataManager()) {
        m_editFormRegistration
                = manager->addEditForm([this] { abandon(); }, [this] { releaseDraft(); });
    }
}

ManagedObjectEditViewController::~ManagedObjectEditViewController()
{
    m_editFormRegistration.reset();
    m_beforePush.reset();
    // The provider subscribes to the context: it goes first.
    m_dataProvider.reset();
    m_valuesObject.reset();
    m_moc.reset();
}

DataProvider &ManagedObjectEditViewController::dataProvider()
{
    if (!m_dataProvider)
        m_dataProvider = std::make_unique<DataProvider>(*m_moc);
    return *m_dataProvider;
}

QObject *ManagedObjectEditViewController::valuesObject()
{
    if (!m_valuesMade) {
        m_valuesMade = true;
        makeValuesObject();
        if (!m_valuesObject)
            m_valuesObject = std::make_unique<QObject>();
    }
    return m_valuesObject.get();
}

void ManagedObjectEditViewController::setValuesObject(std::unique_ptr<QObject> values)
{
    m_valuesMade = true;
    m_valuesObject = std::move(values);
}

void ManagedObjectEditViewController::loadView()
{
    if (m_viewLoaded)
        return;
    m_viewLoaded = true;
    valuesObject();
    viewDidLoad();
}

void ManagedObjectEditViewController::endEditing()
{
    if (QWidget *focused = window()->focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
}

bool ManagedObjectEditViewController::failSave(const ErrorReport &error, bool present)
{
    m_saveError = error;
    if (present)
        platform::presentError(error);
    if (m_delegate)
        m_delegate->editViewControllerDidFailToSave(this, error);
    return false;
}

bool ManagedObjectEditViewController::save()
{
    if (m_abandoned)
        return false;
    const QScopedValueRollback saving(m_saving, true);
    m_saveError.reset();
    endEditing();
    // Checked before anything is written, so that nothing half-done (or a question about it)
    // comes of values that cannot be saved.
    if (!validateValues()) {
        showInvalidValues();
        return false;
    }
    if (std::optional<ErrorReport> error = applyValues())
        return failSave(*error, true);
    // A question asked on the way (a changed rate) waits in an event loop of its own, where the
    // program's end may come: then nothing is pushed.
    if (m_abandoned)
        return false;
    // The checkpoint takes back the push alone, should the save fail: it is sealed at once,
    // so that what others change meanwhile stays.
    m_beforePush = std::make_unique<Context::Checkpoint>(*m_moc->parent());
    m_moc->pushKeepingChanges();
    recountPushedTotals();
    m_beforePush->seal();
    if (CoreDataManager *manager = DataProvider::shared()->coreDataManager()) {
        // The manager hands the failure over before it shows it, in an event loop of its own
        // that waits for the user. The main context gives the edits back right then, so that
        // nothing it holds can still be taken back while the alert is up: the store's retry of
        // the failed save goes on writing what others change meanwhile (a pause from the tray),
        // and never the form's edits, which wait in the draft (still pending there) for the
        // next Save.
        std::optional<ErrorReport> failure;
        // Shown every time: the form stays with its edits, and a Save that the alert did not
        // answer would seem to do nothing.
        manager->saveChanges(
                [this, &failure](const ErrorReport &report) {
                    failure = report;
                    if (m_beforePush) {
                        m_beforePush->rollback();
                        m_beforePush.reset();
                    }
                },
                CoreDataManager::Shown::everyTime);
        // The program's end may have come while the failure was shown.
        if (m_abandoned)
            return false;
        if (failure)
            return failSave(*failure, false);
    }
    // On disk: nothing left to take back.
    m_beforePush.reset();
    m_moc->acceptPushedChanges();
    if (m_delegate)
        m_delegate->editViewControllerDidSave(this);
    return true;
}

void ManagedObjectEditViewController::recountPushedTotals()
{
    // The draft worked its counted times out from what it saw when the values were applied,
    // which may be at an earlier Save the store refused: a pause from the tray since then (the
    // form stayed open) ended a session the draft still sees running, or added one to a task
    // the draft's total misses. The main context counts them again from what it holds, as part
    // of the push, so that a refusal takes the recount back with it.
    DataProvider *shared = DataProvider::shared();
    Context &main = *m_moc->parent();
    std::vector<Task *> tasks;
    std::vector<Folder *> folders;
    const auto addOnce = []<typename T>(std::vector<T *> &nodes, T *node) {
        if (node && std::find(nodes.begin(), nodes.end(), node) == nodes.end())
            nodes.push_back(node);
    };
    for (ManagedObject *object : m_moc->changedObjects()) {
        if (object->isDeleted())
            continue;
        const std::vector<std::string> keys = object->changedKeys();
        const auto changed = [&keys](const char *key) {
            return std::find(keys.begin(), keys.end(), key) != keys.end();
        };
        ManagedObject *here = main.counterpart(object);
        if (!here)
            continue;
        if (here->isKindOf(Session::entity())) {
            if (!changed("begin") && !changed("end") && !changed("confirmedDuration"))
                continue;
            auto *session = static_cast<Session *>(here);
            shared->updateConfirmedDuration(session);
            addOnce(tasks, session->task());
        } else if (!changed("confirmedDuration")) {
            continue;
        } else if (here->isKindOf(Task::entity())) {
            addOnce(tasks, static_cast<Task *>(here));
        } else if (here->isKindOf(Folder::entity())) {
            addOnce(folders, static_cast<Folder *>(here));
        }
    }
    // What the draft queued for a recount (the folders a task left and came to) is counted in
    // the main context too: the draft's own recount, after its push, reaches no further.
    if (m_dataProvider) {
        for (Node *queued : m_dataProvider->_nodesWantUpdateConfirmedDuration) {
            ManagedObject *here = queued->isDeleted() ? nullptr : main.counterpart(queued);
            if (here && here->isKindOf(Task::entity()))
                addOnce(tasks, static_cast<Task *>(here));
            else if (here && here->isKindOf(Folder::entity()))
                addOnce(folders, static_cast<Folder *>(here));
        }
    }
    // A task's recount goes on up through its folders; a folder's, taken after, adds its
    // children as they are then.
    for (Task *task : tasks)
        shared->updateTaskConfirmedDuration(task);
    for (Folder *folder : folders)
        shared->updateFolderConfirmedDuration(folder);
}

void ManagedObjectEditViewController::abandon()
{
    if (m_abandoned)
        return;
    m_abandoned = true;
    if (m_saving) {
        // Its save goes on once what it waits for returns (the program's end closes it), and
        // then writes nothing; what it pushed before goes back now, ahead of the last save.
        if (m_beforePush) {
            m_beforePush->rollback();
            m_beforePush.reset();
        }
        return;
    }
    closeAsCancelled();
}

void ManagedObjectEditViewController::releaseDraft()
{
    // Nothing of it saves or cancels any more.
    m_abandoned = true;
    m_editFormRegistration.reset();
    m_beforePush.reset();
    // The provider subscribes to the draft: it goes first.
    m_dataProvider.reset();
    m_managedObject = nullptr;
    m_moc.reset();
}

void ManagedObjectEditViewController::cancel()
{
    if (!m_moc)
        return; // its draft is gone with the store
    // Only while its own save is under way does the main context hold the form's edits.
    if (m_beforePush) {
        m_beforePush->rollback();
        m_beforePush.reset();
    }
    m_moc->reset();
    // The child context forgot its objects; an edited object is copied in again on the next
    // access, a new one is gone with the rest.
    m_managedObject = m_managedObjectId ? m_moc->existingObject(*m_managedObjectId) : nullptr;
    if (m_delegate)
        m_delegate->editViewControllerDidCancel(this);
}

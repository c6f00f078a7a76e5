#pragma once

#include "platform/ErrorPresentation.h"
#include "platform/ObservationToken.h"
#include "platform/store/Context.h"
#include "platform/store/ObjectID.h"
#include "platform/store/Value.h"

#include <QObject>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class DataProvider;
class ManagedObjectEditViewControllerDelegate;

namespace platform::store {
class ManagedObject;
} // namespace platform::store

// The base of every form that creates or edits one stored object. The form works in a child
// context of the shared provider's main context (`moc`), on a values object that its controls
// change; only save() writes the values into the object, pushes the child context into the main
// context and saves that to the store. cancel() throws the child's changes away.
//
// A save that cannot happen is never reported as done: with invalid values the form shows what
// is wrong; when the store refuses the save the error is shown; either way save() answers false,
// the delegate hears no save, and the form keeps its edits for another try. A refused save takes
// its edits back out of the main context at once, before its failure is shown (only them: what
// others changed meanwhile stays), and keeps them pending in the draft, which the next save
// pushes again: while the form stays open, its alert up or not, the main context holds none of
// them, so the store's retry of the failed save writes what others changed (a timer's start or
// pause) and never the form's edits, and a cancel only throws the draft away.
//
// Every open form is registered with the application's CoreDataManager: a quit cancels it as
// Escape does (abandon()) before its last save, and it lets go of its draft before the store
// goes.
//
// The shared DataProvider must exist before a form is made. The view is built by loadView()
// (once), which runs viewDidLoad(); the values object is made on first use, before the view.
class ManagedObjectEditViewController : public QWidget
{
    Q_OBJECT
public:
    enum class EditMode : int { newObject = 0, edit = 1 };
    static std::optional<EditMode> editModeFromRaw(int raw);

    // Edits the object `managedObjectId` (edit mode) or, without one, a new object of
    // `entityName` inserted into the child context at once (new mode).
    ManagedObjectEditViewController(std::optional<platform::store::ObjectID> managedObjectId,
                                    const QString &entityName, QWidget *parent = nullptr);
    ~ManagedObjectEditViewController() override;

    ManagedObjectEditViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(ManagedObjectEditViewControllerDelegate *delegate) { m_delegate = delegate; }
    QString entityName() const { return m_entityName; }
    std::optional<platform::store::ObjectID> managedObjectId() const { return m_managedObjectId; }
    // The object edited, in the child context; none after a cancel in new mode.
    platform::store::ManagedObject *managedObject() const { return m_managedObject; }
    EditMode mode() const { return m_mode; }
    platform::store::Context &moc() const { return *m_moc; }
    // A provider over the child context, made on first use.
    DataProvider &dataProvider();

    // The form's working copy of the values; made by makeValuesObject() on first use.
    QObject *valuesObject();
    void setValuesObject(std::unique_ptr<QObject> values);

    // Builds the view once: viewDidLoad().
    void loadView();
    bool isViewLoaded() const { return m_viewLoaded; }

    // Writes the values and saves; false (and the form keeps its edits) when the values are
    // invalid or the store refused the save.
    virtual bool save();
    virtual void cancel();
    virtual bool validateValues() { return true; }
    virtual void showInvalidValues() { }

    // The last save's failure, if any.
    const std::optional<platform::ErrorReport> &saveError() const { return m_saveError; }

protected:
    // Closes the form as Escape does: cancel(), and what shows the form closes.
    virtual void closeAsCancelled() { cancel(); }
    virtual void makeValuesObject() { }
    // Writes the values into the object (or through dataProvider()); an error stops the save.
    virtual std::optional<platform::ErrorReport> applyValues() { return std::nullopt; }
    virtual void viewDidLoad() { }
    // Ends the editing in the form's fields, so that a field being typed in hands over its text.
    void endEditing();

private:
    bool failSave(const platform::ErrorReport &error, bool present);
    // After a push into the main context: the counted time of the sessions whose times the
    // draft changed, and the totals of the tasks and folders it changed, are counted again
    // there, from what the main context holds.
    void recountPushedTotals();
    // The program ends: the form gives its edits back and closes, as Escape does. One in the
    // middle of its own save (a question it asked, or the failure it shows, is still up) takes
    // back at once what it pushed into the main context, and that save then writes nothing.
    void abandon();
    // Lets go of the draft and of the checkpoint in the main context, telling nobody: the store
    // goes next. The form is no more than widgets afterwards.
    void releaseDraft();

    ManagedObjectEditViewControllerDelegate *m_delegate = nullptr;
    QString m_entityName;
    std::optional<platform::store::ObjectID> m_managedObjectId;
    platform::store::ManagedObject *m_managedObject = nullptr;
    EditMode m_mode = EditMode::newObject;
    std::unique_ptr<platform::store::Context> m_moc;
    std::unique_ptr<DataProvider> m_dataProvider;
    std::unique_ptr<QObject> m_valuesObject;
    bool m_valuesMade = false;
    bool m_viewLoaded = false;
    std::optional<platform::ErrorReport> m_saveError;
    // Made right before the form pushes its edits into the main context and sealed after the
    // push; open only while its save writes (never while its failure is shown). A refused save,
    // or the program's end meanwhile, rolls the main context back to it, so that edits not saved
    // (deletions included) are not written by the next save, the store's retry's included.
    std::unique_ptr<platform::store::Context::Checkpoint> m_beforePush;
    platform::ObservationToken m_editFormRegistration;
    bool m_saving = false;
    bool m_abandoned = false;
};

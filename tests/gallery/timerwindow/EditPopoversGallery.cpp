/*
 * Builds pictures of the task and folder edit forms, the hourly rate question and the colour
 * picker, each with a text saying what should be seen. The edit form entries first put folders and
 * tasks into one common store, which also serves as the shared data provider. popoverItem then
 * saves that store, opens the editor in a popover, lets the entry type or close, and hands the
 * popover over. The store is not emptied between pictures, so nodes of earlier ones remain in it.
 * The rate question, its options form and the colour picker use no store.
 */
#include "Gallery.h"

#include "engine/ColorSetManager.h"
#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/Folder.h"
#include "model/Session.h"
#include "model/Task.h"
#include "platform/store/Context.h"
#include "tasks/FolderEditViewController.h"
#include "tasks/HourlyRateChangeOptionsViewController.h"
#include "tasks/TaskEditViewController.h"
#include "ui/Alert.h"
#include "ui/LumoColorPicker.h"
#include "ui/Popover.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <memory>

namespace {

// A store of the gallery's own, behind the shared data provider that edit forms work over.
class PopoverStore
{
public:
    // The provider that was shared before is not kept, so from here on this store stays the shared
    // one until the destructor clears it.
    PopoverStore()
        : m_manager(std::make_unique<CoreDataManager>(QStringLiteral("Wendro"), m_folder.path(),
                                                      QStringLiteral("wendro.storedata")))
    {
        DataProvider::setShared(std::make_unique<DataProvider>(context(), m_manager.get()));
    }
    // Clears the shared provider while m_manager is still alive, since the body runs before the
    // members are destroyed. Nothing can then reach the context through a provider that outlived
    // it.
    ~PopoverStore() { DataProvider::setShared(nullptr); }

    platform::store::Context &context() { return m_manager->mainManagedObjectContext(); }

    Folder *folder(const char *name, int colorId, Folder *parent = nullptr)
    {
        auto *folder = context().insert<Folder>();
        folder->setName(QString::fromUtf8(name));
        // Takes an int for short calls and narrows it; the ids used in these pictures run from 1
        // to 18, well within 16 bits.
        folder->setColorId(std::int16_t(colorId));
        folder->setParent(parent);
        return folder;
    }

    Task *task(const char *name, int colorId, Folder *parent = nullptr)
    {
        auto *task = context().insert<Task>();
        task->setName(QString::fromUtf8(name));
        task->setColorId(std::int16_t(colorId));
        task->setParent(parent);
        return task;
    }

    // Sets the three billing fields together, for folders and tasks alike. A rate of 45 gives
    // billable, own rate set, 45; std::nullopt gives billable, no own rate, 0, which is how a task
    // that inherits its folder's rate is made.
    void billable(Node *node, std::optional<float> rate)
    {
        node->setIsBillable(true);
        // The flag and not the number tells an own rate from an inherited one, because 0 could
        // also be a rate somebody chose.
        node->setHourlyRateIsSet(rate.has_value());
        node->setHourlyRate(rate.value_or(0.0f));
    }

    void save() { context().save(); }

private:
    // Declared before m_manager: its path is needed to construct the manager, and the directory
    // must not be removed until the manager is gone.
    QTemporaryDir m_folder;
    std::unique_ptr<CoreDataManager> m_manager;
};

// A key typed into `widget`, as the user would.
void typeKey(QWidget &widget, int key, const QString &text = {})
{
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and the widget has dealt with it on return. The text matters for characters, because a line
    // edit inserts the event's text and not its key code; Backspace works by key alone.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &release);
}

// Built on the first call, which comes from a factory, and not while the registrations are set up
// at program start. It then lives until the program ends, so the nodes handed to editors stay
// valid.
PopoverStore &popoverStore()
{
    static PopoverStore instance;
    return instance;
}

// The editor in its popover, shown (so that it has loaded and appeared) and handed over whole.
template<class Editor, class NodeType>
GalleryItem popoverItem(NodeType *node, std::function<void(Editor &)> change = {})
{
    // Every editor opened here works on saved nodes, so the factories that end in popoverItem need
    // no save of their own.
    popoverStore().save();
    auto popover = std::make_unique<Popover>();
    auto *editor = new Editor(node, popover.get());
    popover->setContentViewController(editor);
    popover->show(QRect(0, 0, 10, 10), nullptr, Qt::BottomEdge);
    // Has to come after show, because the entries that pass a change type into the form's fields
    // or ask the popover to close.
    if (change)
        change(*editor);
    // Fitted again at the end because the change may have added to the form, for instance the line
    // about a missing name.
    popover->adjustSize();
    return {std::move(popover), {}, {}};
}

// Must stay above the registration, which copies it during static initialisation.
const QString editPopoversArea = QStringLiteral("timerwindow");

const GalleryRegistration editPopoversRegistration{
        // --- TaskEditViewController -----------------------------------------------------------
        {editPopoversArea, QStringLiteral("TaskEditViewController"), QStringLiteral("top-level task"),
         QStringLiteral("300 wide: \"Edit task\", the name, \"All tasks\" chosen, the colour "
                        "row (19 swatches of 17 px in two rows, colour 6 selected), the notes 64 "
                        "px below the folder row, \"Billable\" on, the rate 45.00 and \"$\""),
         [] {
             // A task without a parent and with a rate of its own, so nothing is inherited and no
             // banner is expected.
             Task *task = popoverStore().task("Design review", 6);
             task->setNotes(QStringLiteral("Weekly with the design team"));
             popoverStore().billable(task, 45.0f);
             return popoverItem<TaskEditViewController>(task);
         }},
        {editPopoversArea, QStringLiteral("TaskEditViewController"), QStringLiteral("in a billable folder"),
         QStringLiteral("A task inside a billable folder: no colour row, the notes 10 px below "
                        "the folder row; the disabled banner \"Billing conditions inherited\" "
                        "and the folder's 80.00 as the rate's placeholder"),
         [] {
             Folder *client = popoverStore().folder("Client work", 3);
             popoverStore().billable(client, 80.0f);
             Task *task = popoverStore().task("Sprint planning", 3, client);
             // Billable but without an own rate, so the 80 in the picture can only come from the
             // folder.
             popoverStore().billable(task, std::nullopt);
             return popoverItem<TaskEditViewController>(task);
         }},
        {editPopoversArea, QStringLiteral("TaskEditViewController"), QStringLiteral("rate overwritten"),
         QStringLiteral("The same task with 95 typed: the banner reads \"Billing conditions "
                        "overwritten · Reset\" with \"Reset\" underlined, enabled"),
         [] {
             // Creates its own folder and task instead of reusing those of the previous entry, so
             // that the rate typed here cannot show up in that picture.
             Folder *client = popoverStore().folder("Agency", 9);
             popoverStore().billable(client, 80.0f);
             Task *task = popoverStore().task("Workshop", 9, client);
             popoverStore().billable(task, std::nullopt);
             return popoverItem<TaskEditViewController>(task, [](TaskEditViewController &e) {
                 // The field starts empty, with the inherited 80 merely as its placeholder, so the
                 // two keys make 95. Real key events are used because QLineEdit reports textEdited
                 // for typing but not for setText.
                 typeKey(*e.rateField(), Qt::Key_9, QStringLiteral("9"));
                 typeKey(*e.rateField(), Qt::Key_5, QStringLiteral("5"));
             });
         }},
        {editPopoversArea, QStringLiteral("TaskEditViewController"), QStringLiteral("not billable"),
         QStringLiteral("\"Not billable\" on: no banner, no rate row"),
         [] { return popoverItem<TaskEditViewController>(popoverStore().task("Emails", 12)); }},
        {editPopoversArea, QStringLiteral("TaskEditViewController"), QStringLiteral("name missing"),
         QStringLiteral("Closed with an empty name: the popover stays, the name field outlined "
                        "in red and \"A name is needed.\" above Done"),
         [] {
             Task *task = popoverStore().task("Research", 1);
             return popoverItem<TaskEditViewController>(task, [](TaskEditViewController &e) {
                 // With the whole name selected, a single Backspace empties the field.
                 e.nameField()->selectAll();
                 typeKey(*e.nameField(), Qt::Key_Backspace);
                 // Asking to close is what triggers the check of the name. The form refuses, so
                 // the popover is still there to be pictured.
                 e.popover()->performClose();
             });
         }},
        {editPopoversArea, QStringLiteral("TaskEditViewController"), QStringLiteral("Jira task"),
         QStringLiteral("Linked to an issue: name, folder and notes disabled (the name still in "
                        "the label colour), the colour row at 0.4 with colour 18 selected"),
         [] {
             Task *task = popoverStore().task("TIK-42 Fix the export", 18);
             // The issue id is what marks the task as linked, and it has to be set before the
             // editor is made in order to open with the fields disabled.
             task->setIssueId(QStringLiteral("TIK-42"));
             return popoverItem<TaskEditViewController>(task);
         }},
        // --- FolderEditViewController ---------------------------------------------------------
        {editPopoversArea, QStringLiteral("FolderEditViewController"), QStringLiteral("folder"),
         QStringLiteral("\"Edit folder\": name, its parent folder chosen, the colour row, no "
                        "notes; billable with its own rate 60.00"),
         [] {
             Folder *parent = popoverStore().folder("Clients", 4);
             Folder *folder = popoverStore().folder("Acme", 7, parent);
             // The folder has its own 60 and its parent is given no billing, so nothing here is
             // inherited.
             popoverStore().billable(folder, 60.0f);
             return popoverItem<FolderEditViewController>(folder);
         }},
        {editPopoversArea, QStringLiteral("FolderEditViewController"), QStringLiteral("folder list"),
         QStringLiteral("The parent list of \"Lumo\": \"All tasks\", then each folder with its "
                        "dot indented 10 px a level; \"Lumo\" and \"Inner\" (itself and inside "
                        "it) greyed out; a 31-character name cut to 30 and \"...\""),
         [] {
             // Studio contains Lumo and Lumo contains Inner, which gives three levels of indent
             // and both cases that cannot be chosen as parent: the folder itself and one inside
             // it. Folders left in the store by earlier pictures may be listed as well.
             Folder *parent = popoverStore().folder("Studio", 4);
             Folder *folder = popoverStore().folder("Lumo", 7, parent);
             popoverStore().folder("Inner", 7, folder);
             popoverStore().folder("Home", 15);
             // Exactly 31 characters, one more than the 30 that are kept, so it is the shortest
             // name that gets cut.
             popoverStore().folder("A folder name of thirty-one chr", 10);
             // Saved by hand because this entry does not go through popoverItem.
             popoverStore().save();
             auto popover = std::make_unique<Popover>();
             // Only the editor's list model is wanted, so the editor is a local that ends with the
             // factory. Declared after the popover, it is destroyed before it.
             FolderEditViewController editor(folder, popover.get());
             // Nothing is shown here, so the form has to be loaded explicitly before folderPopup()
             // can be used.
             editor.loadView();
             auto list = std::make_unique<QListView>();
             list->setModel(editor.folderPopup()->model());
             list->setIconSize(editor.folderPopup()->iconSize());
             // The list keeps the model: it outlives the editor.
             editor.folderPopup()->model()->setParent(list.get());
             // Has to follow the change of parent above: QComboBox::setModel deletes the old model
             // if the combo box is its parent, which would leave the list without one. The empty
             // replacement belongs to the combo box and goes with it.
             editor.folderPopup()->setModel(new QStandardItemModel(editor.folderPopup()));
             list->resize(260, 150);
             return GalleryItem{std::move(list), {}, {}};
         }},
        {editPopoversArea, QStringLiteral("NodeEditViewContoller"), QStringLiteral("rate question"),
         QStringLiteral("The alert a changed rate of a task with sessions asks: \"update on this "
                        "task?\", the three choices and the date below it, the buttons \"OK\" "
                        "(default) and \"Discard changes\""),
         [] {
             // On the heap because the form sits in the message box, which outlives this factory,
             // while the alert is a local that ends with it.
             auto *options = new HourlyRateChangeOptionsViewController;
             Alert alert;
             NodeEditViewContoller::prepareRateQuestion(alert, *options, false);
             // The box is made but not run; running it would wait for an answer.
             std::unique_ptr<QMessageBox> box = alert.makeMessageBox();
             box->adjustSize();
             return GalleryItem{std::move(box), {}, {}};
         }},
        // --- HourlyRateChangeOptionsViewController --------------------------------------------
        {editPopoversArea, QStringLiteral("HourlyRateChangeOptionsViewController"), QStringLiteral("task"),
         QStringLiteral("The question's form for a task: \"Do not update existing sessions\" "
                        "chosen, \"Update all existing sessions on this task\", \"Update sessions "
                        "since\" and the date picker at half opacity, disabled"),
         [] {
             // No setter is called: the wording for a task and "Do not update existing sessions"
             // are how the form starts out.
             auto form = std::make_unique<HourlyRateChangeOptionsViewController>();
             form->resize(300, form->sizeHint().height());
             return GalleryItem{std::move(form), {}, {}};
         }},
        {editPopoversArea, QStringLiteral("HourlyRateChangeOptionsViewController"),
         QStringLiteral("folder, since a date"),
         QStringLiteral("For a folder (\"… in this folder\") with \"Update sessions since\" "
                        "chosen: the date picker enabled at full opacity"),
         [] {
             auto form = std::make_unique<HourlyRateChangeOptionsViewController>();
             form->setIsFolder(true);
             // click() and not setChecked(), because only a click emits the clicked signal, just
             // as when a user picks the option.
             form->applyToSessionsSince()->click();
             // Measured last, so that the height fits the folder wording and the chosen option.
             form->resize(300, form->sizeHint().height());
             return GalleryItem{std::move(form), {}, {}};
         }},
};

const GalleryRegistration picker{
        {QStringLiteral("ui"), QStringLiteral("LumoColorPicker"), QStringLiteral("19 colours"),
         QStringLiteral("220 × 80: the 19 task colours in rows of 9, 9 and 1, 25 px apart (gaps "
                        "of 8), colour 4 selected (its dark centre dot)"),
         [] {
             auto picker = std::make_unique<LumoColorPicker>();
             // Nine swatches of 17 with eight gaps of 8 take 217 of the 220 px; a tenth would need
             // 242 and wraps. Three rows take 3 × 17 + 2 × 8 = 67 of the 80.
             picker->resize(220, 80);
             picker->setColors(ColorSetManager::shared().baseColors());
             picker->setSelectedIndex(4);
             // Called after the colours and the selection are set, so that the items are built
             // from both.
             picker->reloadItems();
             return GalleryItem{std::move(picker), {}, {}};
         }},
};

} // namespace

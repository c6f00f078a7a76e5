/*
 * Builds pictures of the forms for editing a session and its notes, over a temporary store whose
 * one session has a fixed date and time. A registered function calls editorItem, which creates a
 * popover, then an EditorWorld that replaces the shared DataProvider, and then the form through a
 * callback that can read the world's objects. The popover owns both and is shown before the item
 * is returned, so changes a form needs while loading belong in that callback and later ones in
 * `afterShow`. The task list picture goes its own way: it takes the model out of a short-lived
 * form and shows it in a plain list.
 */
#include "Gallery.h"

#include "engine/sessions/SessionEditValues.h"
#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/Folder.h"
#include "model/Session.h"
#include "model/Task.h"
#include "platform/store/Context.h"
#include "sessions/SessionEditViewController.h"
#include "sessions/SessionNotesEditViewController.h"
#include "ui/LumoDatePicker.h"
#include "ui/Popover.h"
#include "ui/WindowShake.h"

#include <QComboBox>
#include <QListView>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <memory>

using platform::Date;

namespace {

const QString sessionEditorsArea = QStringLiteral("sessions");

// A store of the picture's own, installed as the shared one while the picture lives (it is a
// child of the popover, which deletes its form first) and given back afterwards.
class EditorWorld : public QObject
{
public:
    EditorWorld()
        : m_manager(std::make_unique<CoreDataManager>(QStringLiteral("Wendro"), m_folder.path(),
                                                      QStringLiteral("wendro.storedata")))
    {
        // Precedes the inserts below, which use the manager's context directly. The former
        // provider is kept for the destructor.
        m_previous = DataProvider::setShared(
                std::make_unique<DataProvider>(context(), m_manager.get()));
        Folder *clients = folder("Clients", 4);
        Folder *acme = folder("Acme", 7, clients);
        // Lies two levels deep, under Clients and then Acme, which gives the indentation of 20 px
        // at 10 px a level.
        design = task("Design review", 7, acme);
        task("Sprint planning", 7, acme);
        // The name is 30 characters long, over the limit of 25 that the task popup applies; the
        // cut falls right after "for the ". A shorter name would leave that case out of the
        // picture.
        task("Quarterly report for the board", 3, clients);
        // Has no parent and so stands at the root, beside the Clients folder.
        emails = task("Emails", 12);
        session = m_context().insert<Session>();
        session->setTask(design);
        // From 9:15 to 10:45 are 90 minutes, the 01:30:00 of the edit picture. The day comes from
        // at() and not from the clock, so the displayed date is the same in any run.
        session->setBegin(at(9, 15));
        session->setEnd(at(10, 45));
        session->setNotes(QStringLiteral("Went through the new onboarding screens"));
        m_manager->saveChanges();
    }
    // Runs before the members are destroyed, so the provider made here is replaced and released
    // while its manager still exists.
    ~EditorWorld() override { DataProvider::setShared(std::move(m_previous)); }

    // 5 March 2024 at the time, in the gallery's zone.
    static Date at(int hour, int minute)
    {
        return Date::fromQDateTime(QDateTime(QDate(2024, 3, 5), QTime(hour, minute)));
    }

    Task *design = nullptr;
    Task *emails = nullptr;
    Session *session = nullptr;

private:
    // A function, though spelt like a member variable; context() returns the same object.
    platform::store::Context &m_context() { return m_manager->mainManagedObjectContext(); }
    platform::store::Context &context() { return m_context(); }

    Folder *folder(const char *name, int colorId, Folder *parent = nullptr)
    {
        auto *folder = context().insert<Folder>();
        folder->setName(QString::fromUtf8(name));
        // Callers pass plain int literals and the cast narrows them to the stored type. The ids
        // used here, 3 to 12, fit easily.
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

    // Has to stay above m_manager: members are built from top to bottom and destroyed in reverse,
    // and the manager needs the directory for its whole life.
    QTemporaryDir m_folder;
    std::unique_ptr<CoreDataManager> m_manager;
    std::unique_ptr<DataProvider> m_previous;
};

// The editor `make` builds in a popover of its own, shown so that it has loaded and appeared.
template<class Editor>
GalleryItem editorItem(const std::function<Editor *(EditorWorld &, Popover *)> &make,
                       std::function<void(QWidget &)> afterShow = {})
{
    auto popover = std::make_unique<Popover>();
    // Exists before `make` runs, since the callback reads its session or tasks and the form is
    // constructed with its provider shared.
    auto *world = new EditorWorld;
    world->setParent(popover.get());
    Editor *editor = make(*world, popover.get());
    popover->setContentViewController(editor);
    // The rectangle is a mere anchor without a parent widget. The size is adjusted after this
    // call, when the form has been loaded and its content can determine the height.
    popover->show(QRect(0, 0, 10, 10), nullptr, Qt::BottomEdge);
    popover->adjustSize();
    return {std::move(popover), {}, std::move(afterShow)};
}

const GalleryRegistration sessionEditorsRegistration{
        {sessionEditorsArea, QStringLiteral("SessionEditViewController"), QStringLiteral("edit"),
         QStringLiteral("320 wide: \"Edit session\"; Task \"Design review\" with its dot "
                        "indented two levels; Begin 3/5/2024 9:15 AM, End 10:45 AM, Duration "
                        "01:30:00; the notes; no Create button (30 px below the notes)"),
         [] {
             // The editor type is named explicitly because it can't be deduced from a lambda; once
             // it is given, the lambda converts to the std::function parameter.
             return editorItem<SessionEditViewController>([](EditorWorld &w, Popover *p) {
                 return new SessionEditViewController(w.session, p);
             });
         }},
        {sessionEditorsArea, QStringLiteral("SessionEditViewController"), QStringLiteral("new on a day"),
         QStringLiteral("The \"+\" of 5 March: \"New Session\", the popup on the disabled "
                        "\"Select task...\", begin and end both 9:00 AM, 00:00:00, the notes' "
                        "placeholder, Create disabled at the bottom right"),
         [] {
             return editorItem<SessionEditViewController>([](EditorWorld &, Popover *p) {
                 // Any time on the day gives the same result: 17:00 on 5 March becomes 9:00 on 5
                 // March. Used as both begin and end, it makes the duration zero, and the null
                 // task leaves the popup without a choice.
                 const Date nine = SessionEditViewController::nineOClockOf(EditorWorld::at(17, 0));
                 return new SessionEditViewController(nullptr, nine, nine, p);
             });
         }},
        {sessionEditorsArea, QStringLiteral("SessionEditViewController"), QStringLiteral("new for a task"),
         QStringLiteral("From a task row: \"Emails\" chosen, now to now (2:00 PM), Create "
                        "enabled"),
         [] {
             return editorItem<SessionEditViewController>([](EditorWorld &w, Popover *p) {
                 // Read once and passed twice, so that begin and end are the same instant and the
                 // duration is exactly zero.
                 const Date now = Date::now();
                 return new SessionEditViewController(w.emails, now, now, p);
             });
         }},
        {sessionEditorsArea, QStringLiteral("SessionEditViewController"), QStringLiteral("invalid, shaking"),
         QStringLiteral("The begin dialled to 3:30 PM, after now (2:00 PM), and the end moved "
                        "along; closed: \"The session cannot begin in the future.\" in red under "
                        "the notes, the form caught mid-shake (its contents shifted left by up to "
                        "3 % of its width)"),
         [] {
             return editorItem<SessionEditViewController>(
                     [](EditorWorld &w, Popover *p) {
                         auto *editor = new SessionEditViewController(w.session, p);
                         // Loads the form ahead of the popover, because the date picker must exist
                         // before it can be changed. The change goes through the picker, as a
                         // user's would, and not into the session.
                         editor->loadView();
                         // 15:30 lies after the session's old end of 10:45 as well as after now,
                         // so the end has to follow and the begin is still in the future when the
                         // values are checked.
                         editor->beginDatePicker()->setDateTime(
                                 EditorWorld::at(15, 30).toLocalQDateTime());
                         editor->showInvalidValues();
                         return editor;
                     },
                     [](QWidget &popover) {
                         // Neither cast is checked at run time. They hold because editorItem made
                         // this widget as a Popover and gave it the editor built just above as its
                         // content.
                         auto *editor = static_cast<SessionEditViewController *>(
                                 static_cast<Popover &>(popover).contentViewController());
                         // The 0.03 here is a share of the width, at most 9.6 px for a form 320
                         // wide; the 0.03 on the next line is a time. Moving the clock on after
                         // the start catches the form off its resting place.
                         WindowShake::shake(editor, 2, 0.03, 0.3, WindowShake::Mode::contents);
                         Gallery::clock().advance(0.03);
                     });
         }},
        {sessionEditorsArea, QStringLiteral("SessionEditViewController"), QStringLiteral("task list"),
         QStringLiteral("The popup's rows: \"Select task...\" greyed, a separator, the folders "
                        "greyed with their dots, tasks indented 10 px a level; a 30-character "
                        "name cut to 25 and \"…\""),
         [] {
             auto list = std::make_unique<QListView>();
             auto *world = new EditorWorld;
             world->setParent(list.get());
             // Popover and editor last just until this function returns. The editor is declared
             // second and is therefore destroyed first, before the popover it was given.
             auto popover = std::make_unique<Popover>();
             const Date nine = EditorWorld::at(9, 0);
             SessionEditViewController editor(nullptr, nine, nine, popover.get());
             editor.loadView();
             QComboBox *popup = editor.taskPopupButton();
             list->setModel(popup->model());
             list->setIconSize(popup->iconSize());
             // The list keeps the model: it outlives the editor.
             popup->model()->setParent(list.get());
             // A combo box deletes its old model on setModel when it is that model's parent.
             // Passing the model to the list one line earlier prevents this, so the two lines must
             // keep their order. The new empty model belongs to the combo box and goes with it.
             popup->setModel(new QStandardItemModel(popup));
             list->resize(260, 150);
             return GalleryItem{std::move(list), {}, {}};
         }},
        {sessionEditorsArea, QStringLiteral("SessionNotesEditViewController"), QStringLiteral("with notes"),
         QStringLiteral("280 wide: the session's notes in the field, Done at the bottom right"),
         [] {
             return editorItem<SessionNotesEditViewController>([](EditorWorld &w, Popover *p) {
                 return new SessionNotesEditViewController(w.session, p);
             });
         }},
        {sessionEditorsArea, QStringLiteral("SessionNotesEditViewController"), QStringLiteral("empty"),
         QStringLiteral("A session without notes: the placeholder \"Notes\" in the field"),
         [] {
             return editorItem<SessionNotesEditViewController>([](EditorWorld &w, Popover *p) {
                 // Cleared before the form is constructed, so that it starts with an empty field
                 // and shows the placeholder; the world otherwise gives its session a note.
                 w.session->setNotes(QString());
                 return new SessionNotesEditViewController(w.session, p);
             });
         }},
};

} // namespace

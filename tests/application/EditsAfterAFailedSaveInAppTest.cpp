// An edit whose save the store refused (a full disk) stays in its open editor until the user
// saves again or throws it away. Meanwhile the disk has room again and the retry of the failed
// save comes: it must not write what a Cancel may still drop, and a Cancel must not take back
// what others changed meanwhile (the timer paused from elsewhere). The
// editors as the application opens them, in the application delegate launched in this process;
// the store is read again after a relaunch.
#include "InAppFixture.h"
#include "StoreRefusal.h"

#include "app/AppDelegate.h"
#include "engine/timer/WDTimer.h"
#include "model/CoreDataManager.h"
#include "model/Session.h"
#include "model/Task.h"
#include "platform/Clock.h"
#include "reports/ReportsWindowController.h"
#include "reports/RepresentationType.h"
#include "sessions/SelectionTotalsView.h"
#include "sessions/SessionEditViewController.h"
#include "sessions/SessionListModel.h"
#include "sessions/SessionListViewController.h"
#include "sessions/SessionNotesEditViewController.h"
#include "sessions/SessionOutlineView.h"
#include "tasks/TaskEditViewController.h"
#include "timerwindow/AllTaskListViewController.h"
#include "timerwindow/TimerViewController.h"
#include "timerwindow/TimerWindowController.h"
#include "ui/Alert.h"
#include "ui/LumoFlatButton.h"
#include "ui/Popover.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

#include <functional>
#include <optional>
#include <string>
#include <tuple>

using namespace Qt::StringLiterals;
using namespace tikora::test;
using platform::Date;

namespace {

enum class NotesEditor { notesPopover, taskEditor, sessionEditor };

const char *notesEditorName(NotesEditor editor)
{
    switch (editor) {
    case NotesEditor::notesPopover:
        return "the notes popover";
    case NotesEditor::taskEditor:
        return "the task editor";
    case NotesEditor::sessionEditor:
        return "the session editor";
    }
    return "";
}

class EditsAfterAFailedSave : public InAppFixture
{
protected:
    QString storePath() const { return folder.filePath(u"wendro.storedata"_s); }

    // Whether the editor's popover is still there and shown: a close may take it away.
    static bool isShown(const Popover *popover) { return popover && popover->isVisible(); }

    // Saves fail while the store refuses to change a task or a session, as on a full disk.
    void refuseChanges(bool refuse)
    {
        const QStringList tables{u"Session"_s, u"Node"_s};
        if (refuse)
            refuseAsAFullDisk(storePath(), tables);
        else
            liftRefusal(storePath(), tables);
    }

    // The editor's popover, opened where the application offers it, and its notes field.
    std::pair<QPointer<Popover>, QPlainTextEdit *> open(NotesEditor editor, Task *task)
    {
        TimerWindowController *timerWindow = delegate->popupController();
        switch (editor) {
        case NotesEditor::notesPopover: {
            timerWindow->showWindow();
            timerWindow->_timerViewController->_infoButton->click();
            auto *popover
                    = qobject_cast<Popover *>(timerWindow->_timerViewController->lastOpenedPopover);
            auto *form = popover ? qobject_cast<SessionNotesEditViewController *>(
                                 popover->contentViewController())
                                 : nullptr;
            return {popover, form ? form->notesField() : nullptr};
        }
        case NotesEditor::taskEditor: {
            timerWindow->showWindow();
            AllTaskListViewController *all = timerWindow->_allTaskListViewController;
            all->selectNode(task);
            all->edit();
            Popover *popover = all->lastOpenedPopover();
            auto *form = popover
                    ? qobject_cast<TaskEditViewController *>(popover->contentViewController())
                    : nullptr;
            return {popover, form ? form->notesField() : nullptr};
        }
        case NotesEditor::sessionEditor: {
            SessionListViewController *list = sessionList();
            if (!list)
                return {};
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                const QModelIndex index = list->model()->index(row, 0);
                if (list->model()->partAt(index))
                    list->editSession(index);
            }
            Popover *popover = list->lastOpenedPopover();
            auto *form = popover
                    ? qobject_cast<SessionEditViewController *>(popover->contentViewController())
                    : nullptr;
            return {popover, form ? form->notesField() : nullptr};
        }
        }
        return {};
    }

    // The session list of the reports window, opened from the menu, once it has loaded.
    SessionListViewController *sessionList()
    {
        for (QAction *action : delegate->mainMenu()->actions())
            if (action->text() == u"Reports…")
                action->trigger();
        ReportsWindowController *reports = delegate->reportsWindowController();
        if (!reports)
            return nullptr;
        reports->showRepresentation(RepresentationType::list);
        auto *list = qobject_cast<SessionListViewController *>(reports->currentRepresentation());
        if (!list || !QTest::qWaitFor([list] { return !list->isLoading(); }, 5000))
            return nullptr;
        return list;
    }

    // Selects the rows of `session` in the list once it has loaded (it loads again after each
    // change of the store), as a click on one does; false where it has none.
    static bool selectRowsOf(SessionListViewController &list, const Session *session)
    {
        if (!QTest::qWaitFor([&list] { return !list.isLoading(); }, 5000))
            return false;
        QItemSelectionModel *selection = list._sessionsListView()->selectionModel();
        selection->clearSelection();
        for (int row = 0; row < list.model()->rowCount(); ++row) {
            const QModelIndex index = list.model()->index(row, 0);
            const SessionDayPart *part = list.model()->partAt(index);
            if (part && part->session == session)
                selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        return selection->hasSelection();
    }

    // The sessions with an end that the store file holds, read as another program would while
    // the application has it open.
    int endedSessionsInStore() const
    {
        SQLite::Database db(QFile::encodeName(storePath()).toStdString(), SQLite::OPEN_READONLY);
        return db.execAndGet("SELECT count(*) FROM Session WHERE \"end\" IS NOT NULL").getInt();
    }

    // The notes of the task or of its one session, as stored.
    QString storedNotes(NotesEditor editor)
    {
        const auto tasks = context().fetch(Task::fetchRequest());
        if (tasks.size() != 1)
            return u"(tasks: %1)"_s.arg(tasks.size());
        if (editor == NotesEditor::taskEditor)
            return tasks.front()->notes();
        const auto sessions = context().fetch(Session::fetchRequest());
        if (sessions.size() != 1)
            return u"(sessions: %1)"_s.arg(sessions.size());
        return sessions.front()->notes();
    }

    // Quits without the quit path (a closed popover waits for its deferred deletion) and
    // launches again on the same store.
    void relaunch()
    {
        endWithoutQuit();
        launch();
    }

    // Launches on a new store holding one task, "Client work", whose session the timer runs.
    Task *launchWithATaskRunning()
    {
        for (const QString &suffix : {QString(), u"-wal"_s, u"-shm"_s})
            QFile::remove(storePath() + suffix);
        launch();
        auto *task = context().insert<Task>();
        task->setName(u"Client work"_s);
        delegate->coreDataManager()->saveChanges();
        WDTimer::shared().startSession(task, Date::now(), false);
        return task;
    }

    void endWithoutQuit()
    {
        std::vector<QPointer<Popover>> popovers;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *popover = qobject_cast<Popover *>(window))
                popovers.emplace_back(popover);
        for (const QPointer<Popover> &popover : popovers)
            delete popover.data();
        delegate.reset();
    }

    // Tuesday 5 March 2024, 13:00 UTC.
    platform::ManualClock clock{Date(1709643600.0)};
};

} // namespace

// The editors whose Cancel takes back an edit after a refused save: the notes popover of the
// timer panel, the task editor of the timer window's list and the session editor of the reports
// window's list. After the retry's time, Escape leaves the store as it was; Save (a close that
// keeps the edit) writes it.
TEST_F(EditsAfterAFailedSave, TheRetryLeavesThemToTheEditorsCancelOrSave)
{
    for (const NotesEditor editor :
         {NotesEditor::notesPopover, NotesEditor::taskEditor, NotesEditor::sessionEditor}) {
        for (const bool cancel : {true, false}) {
            SCOPED_TRACE(std::string(notesEditorName(editor)) + (cancel ? ", Escape" : ", Save"));
            Task *task = launchWithATaskRunning();
            clock.advance(600);
            WDTimer::shared().pauseSession(Date::now(), false);
            ASSERT_FALSE(context().hasChanges());

            auto [popover, notes] = open(editor, task);
            ASSERT_TRUE(popover && notes);
            ASSERT_TRUE(isShown(popover));
            refuseChanges(true);
            notes->setFocus();
            QTest::keyClicks(notes, u"EDIT ABANDONED"_s);
            presented.clear();
            EXPECT_FALSE(popover->performClose()) << "saved on a full disk";
            ASSERT_EQ(presented.size(), 1u);
            ASSERT_TRUE(isShown(popover));

            // The disk has room again; the retry's time passes with the editor open.
            refuseChanges(false);
            clock.advance(45);

            if (cancel) {
                QTest::keyClick(popover, Qt::Key_Escape);
            } else {
                EXPECT_TRUE(popover->performClose());
            }
            EXPECT_FALSE(isShown(popover));
            clock.advance(15);
            EXPECT_FALSE(context().hasChanges());

            relaunch();
            EXPECT_EQ(storedNotes(editor).toStdString(), cancel ? "" : "EDIT ABANDONED");
            endWithoutQuit();
        }
    }
}

// The timer is paused from elsewhere (the tray) while the notes popover's refused save shows its
// failure, or later while the popover stays open with the edit. Escape takes back the edit
// alone: the pause stays, in memory and, once the disk has room, in the store. The edit is taken
// back before the failure is shown, so that nothing waits there to be taken back: should the
// disk have room while the failure is still shown, the retry writes the pause right then.
TEST_F(EditsAfterAFailedSave, ACancelKeepsWhatOthersChangedMeanwhile)
{
    const struct
    {
        const char *what;
        bool whileShown;
        bool roomWhileShown;
    } cases[] = {
            {"paused while the failure is shown", true, false},
            {"paused while the failure is shown, room and the retry then", true, true},
            {"paused with the popover open", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const bool whileShown = c.whileShown;
        const bool roomWhileShown = c.roomWhileShown;
        Task *task = launchWithATaskRunning();
        ASSERT_FALSE(context().hasChanges());

        auto [popover, notes] = open(NotesEditor::notesPopover, task);
        ASSERT_TRUE(popover && notes);
        refuseChanges(true);
        notes->setFocus();
        QTest::keyClicks(notes, u"EDIT ABANDONED"_s);
        clock.advance(300);
        const auto pause = [this] { WDTimer::shared().pauseSession(Date::now(), false); };
        std::optional<int> endedInStoreWhileShown;
        {
            const ScopedHook presenter(&platform::setErrorPresenter,
                                       [&](const platform::ErrorReport &error) {
                                           presented.push_back(error);
                                           if (whileShown)
                                               pause();
                                           if (roomWhileShown) {
                                               refuseChanges(false);
                                               clock.advance(15);
                                               endedInStoreWhileShown = endedSessionsInStore();
                                           }
                                       });
            presented.clear();
            EXPECT_FALSE(popover->performClose()) << "saved on a full disk";
        }
        ASSERT_EQ(presented.size(), 1u);
        ASSERT_TRUE(isShown(popover));
        if (!whileShown)
            pause();
        ASSERT_FALSE(WDTimer::shared().isRunning());
        if (roomWhileShown) {
            EXPECT_EQ(endedInStoreWhileShown, 1) << "the retry did not write the pause";
        }

        QTest::keyClick(popover, Qt::Key_Escape);
        EXPECT_FALSE(isShown(popover));
        EXPECT_FALSE(WDTimer::shared().isRunning()) << "the pause was taken back";
        const auto sessions = context().fetch(Session::fetchRequest());
        ASSERT_EQ(sessions.size(), 1u);
        EXPECT_TRUE(sessions.front()->end()) << "the pause was taken back";
        EXPECT_EQ(sessions.front()->notes().toStdString(), "");

        if (!roomWhileShown)
            refuseChanges(false);
        clock.advance(15);
        EXPECT_FALSE(context().hasChanges()) << "the retry did not save the pause";

        relaunch();
        const auto stored = context().fetch(Session::fetchRequest());
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_TRUE(stored.front()->end()) << "the pause is not in the store";
        EXPECT_EQ(stored.front()->notes().toStdString(), "");
        endWithoutQuit();
    }
}

// The disk is full: the pause's save failed and its alert was answered. Each save the user asks
// for afterwards (an editor's Save, the session list's Delete, Billed and Paid on the selection
// bar), refused as well, takes its change back and is answered with the alert again, every time,
// while nothing has been saved in between; once there is room it is written.
TEST_F(EditsAfterAFailedSave, EachRefusedSaveTheUserAskedForIsAnswered)
{
    QPointer<Popover> popover;
    QPlainTextEdit *notes = nullptr;
    SessionListViewController *list = nullptr;
    Session *done = nullptr; // the session the list acts on
    QString doneUri;
    const auto openEditor = [&](NotesEditor editor) {
        return [&, editor](Task *task) {
            std::tie(popover, notes) = open(editor, task);
            return popover && notes;
        };
    };
    // The reports window's list, with a finished session of the task to act on.
    const auto openList = [&](Task *task) {
        done = context().insert<Session>();
        done->setTask(task);
        done->setBegin(Date::now().addingTimeInterval(-4 * 3600.0));
        done->setEnd(Date::now().addingTimeInterval(-3 * 3600.0));
        done->setHourlyRate(60.0f);
        done->setBillableState(Session::billable);
        delegate->coreDataManager()->saveChanges();
        doneUri = done->objectID().uriRepresentation();
        list = sessionList();
        return list && selectRowsOf(*list, done);
    };
    const auto typeNotes = [&] {
        notes->setFocus();
        QTest::keyClicks(notes, u"KEPT AT LAST"_s);
    };
    // A refused Save keeps the editor open with its edits.
    const auto editorSaves = [&] {
        Popover *editor = popover;
        if (!isShown(editor)) {
            ADD_FAILURE() << "the editor closed";
            return false;
        }
        return editor->performClose();
    };
    const auto deleteSession = [&] {
        if (!selectRowsOf(*list, done)) {
            ADD_FAILURE() << "the session is not in the list";
            return false;
        }
        const ScopedHook deleteAnswered(&Alert::setRunner,
                                        [](Alert &) { return Alert::firstButtonReturn; });
        list->confirmDeleteSessions(list->targetRows());
        return done->isDeleted();
    };
    const auto billingClick = [&](std::int16_t state) {
        return [&, state] {
            SelectionTotalsView *bar = delegate->reportsWindowController()->selectionTotals();
            if (!selectRowsOf(*list, done) || !bar || bar->isHidden()) {
                ADD_FAILURE() << "the session is not in the list, or the bar is hidden";
                return false;
            }
            QTest::mouseClick(state == Session::billed ? bar->totalBuiltBtn() : bar->totalPaidBtn(),
                              Qt::LeftButton);
            return done->billableState() == state;
        };
    };
    const auto notesStored = [this](NotesEditor editor) {
        return [this, editor] { return storedNotes(editor).toStdString(); };
    };
    const auto doneStored = [&]() -> std::string {
        const auto *stored = static_cast<const Session *>(context().objectForURI(doneUri));
        if (!stored)
            return "deleted";
        switch (stored->billableState()) {
        case Session::billed:
            return "billed";
        case Session::paid:
            return "paid";
        default:
            return "not billed";
        }
    };
    const struct
    {
        const char *what;
        std::function<bool(Task *)> open; // before the disk is full
        std::function<void()> change;     // before the user's save, once
        std::function<bool()> save;       // whether the save went through
        std::function<std::string()> stored;
        const char *expected;
    } cases[] = {
            {"the notes popover's Save", openEditor(NotesEditor::notesPopover), typeNotes,
             editorSaves, notesStored(NotesEditor::notesPopover), "KEPT AT LAST"},
            {"the task editor's Save", openEditor(NotesEditor::taskEditor), typeNotes, editorSaves,
             notesStored(NotesEditor::taskEditor), "KEPT AT LAST"},
            {"the session editor's Save", openEditor(NotesEditor::sessionEditor), typeNotes,
             editorSaves, notesStored(NotesEditor::sessionEditor), "KEPT AT LAST"},
            {"the session list's Delete", openList, {}, deleteSession, doneStored, "deleted"},
            {"Billed", openList, {}, billingClick(Session::billed), doneStored, "billed"},
            {"Paid", openList, {}, billingClick(Session::paid), doneStored, "paid"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A failed assertion ends its case alone: the next one launches on a new store.
        [&] {
            Task *task = launchWithATaskRunning();
            ASSERT_TRUE(c.open(task));
            refuseChanges(true);
            clock.advance(600);
            presented.clear();
            WDTimer::shared().pauseSession(Date::now(), false);
            ASSERT_EQ(presented.size(), 1u) << "the pause's failure";

            if (c.change)
                c.change();
            for (std::size_t save = 1; save <= 2; ++save) {
                EXPECT_FALSE(c.save()) << "saved on a full disk";
                ASSERT_EQ(presented.size(), 1 + save)
                        << "Save number " << save << " was not answered";
                EXPECT_EQ(presented.back().code, CoreDataManager::saveFailed);
            }

            refuseChanges(false);
            EXPECT_TRUE(c.save());
            EXPECT_EQ(presented.size(), 3u);
            EXPECT_FALSE(context().hasChanges());
            relaunch();
            EXPECT_EQ(c.stored(), c.expected);
        }();
        list = nullptr;
        endWithoutQuit();
    }
}

// The session editors as the application wires them: the task lists' "New Session" and the
// timer panel's notes button, in the application delegate launched in this process.
#include "InAppFixture.h"

#include "app/AppDelegate.h"
#include "engine/ColorSetManager.h"
#include "engine/PrefsManager.h"
#include "engine/autotracking/AutoTrackingSwitch.h"
#include "engine/sessions/SessionEditValues.h"
#include "engine/timer/WDTimer.h"
#include "model/CoreDataManager.h"
#include "model/Session.h"
#include "model/Task.h"
#include "platform/Clock.h"
#include "platform/ErrorPresentation.h"
#include "platform/UserDefaults.h"
#include "platform/store/Context.h"
#include "sessions/SessionEditViewController.h"
#include "sessions/SessionNotesEditViewController.h"
#include "support/PrivateBus.h"
#include "timerwindow/AllTaskListViewController.h"
#include "timerwindow/RecentTaskListViewController.h"
#include "timerwindow/TimerViewController.h"
#include "timerwindow/TimerWindowController.h"
#include "ui/LumoFlatButton.h"
#include "ui/Popover.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace tikora::test;
using platform::Date;

namespace {

// Launches the application before each test, so the tests reach its windows through delegate and
// its store through context().
class SessionEditorsInApp : public InAppFixture
{
protected:
    void SetUp() override
    {
        InAppFixture::SetUp();
        launch();
    }

    // Inserts a task into the application's own context and saves it at once. The later checks
    // that context() has no changes then speak for the session alone, not for a task still
    // unsaved.
    Task *makeTask(const char *name)
    {
        auto *task = context().insert<Task>();
        task->setName(QString::fromUtf8(name));
        delegate->coreDataManager()->saveChanges();
        return task;
    }

    // The tests compare begin and end with Date::now() exactly, which needs a time that stands
    // still between opening an editor and checking it. As a member, the clock is built before
    // SetUp launches the application.
    platform::ManualClock clock{Date(1709643600.0)};
};

} // namespace

// "New Session" of a task's row opens the editor on that task from now to now; Create adds the
// session to the store.
TEST_F(SessionEditorsInApp, NewSessionOfATaskRowCreatesASessionOfThatTask)
{
    Task *task = makeTask("Client work");
    // A second task gives the editor a wrong one to pick; with a single task, an editor that
    // ignored the row would pass too.
    makeTask("Other work");
    TimerWindowController *controller = delegate->popupController();
    controller->showWindow();
    AllTaskListViewController *all = controller->_allTaskListViewController;
    all->selectNode(task);
    // The menu is brought up to date after the selection and before its action is read, since the
    // visibility checked below belongs to the selected row.
    all->menuNeedsUpdate();
    QAction *newSession = all->menuAction(u"newSession:"_s);
    ASSERT_NE(newSession, nullptr);
    ASSERT_TRUE(newSession->isVisible()) << "offered once the application gave the editor";
    newSession->trigger();

    Popover *popover = all->lastOpenedPopover();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->isVisible());
    auto *editor = qobject_cast<SessionEditViewController *>(popover->contentViewController());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->mode(), ManagedObjectEditViewController::EditMode::newObject);
    ASSERT_NE(editor->values()->task(), nullptr);
    // Compared by object ID, so the check holds even if the editor has its own instance of the
    // task. After Create the pointers themselves are compared, as both come from context().
    EXPECT_EQ(editor->values()->task()->objectID(), task->objectID());
    EXPECT_EQ(editor->taskPopupButton()->currentText(), u"Client work"_s);
    EXPECT_EQ(editor->values()->begin(), Date::now());
    EXPECT_EQ(editor->values()->end(), Date::now());
    // Begin and end are equal here, so a session of no length must be accepted as it stands.
    EXPECT_TRUE(editor->createButton()->isEnabled());

    editor->notesField()->setPlainText(u"Phone call"_s);
    editor->createButton()->click();
    EXPECT_FALSE(popover->isVisible());
    EXPECT_TRUE(presented.empty());
    const auto sessions = context().fetch(Session::fetchRequest());
    // The test inserts no session itself, so the one found is the editor's; a second would mean
    // that Create ran twice.
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0]->task(), task);
    EXPECT_EQ(sessions[0]->notes(), u"Phone call"_s);
    EXPECT_FALSE(context().hasChanges()) << "in the store";
}

// The timer panel's notes button, and the window's editNotes, open the notes of the current
// session; what is typed is stored with it.
TEST_F(SessionEditorsInApp, TheNotesButtonEditsTheCurrentSessionsNotes)
{
    Task *task = makeTask("Client work");
    // The session is started through the shared timer before the window is shown, so the panel has
    // a current session when its button is clicked.
    WDTimer::shared().startSession(task, Date::now(), false);
    Session *session = WDTimer::shared().currentSession();
    ASSERT_NE(session, nullptr);
    TimerWindowController *controller = delegate->popupController();
    controller->showWindow();
    TimerViewController *panel = controller->_timerViewController;

    panel->_infoButton->click();
    // The cast gives null both for no popover and for an object of another type, so the assertion
    // below covers both.
    auto *popover = qobject_cast<Popover *>(panel->lastOpenedPopover.data());
    ASSERT_NE(popover, nullptr);
    auto *editor = qobject_cast<SessionNotesEditViewController *>(popover->contentViewController());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(popover->positioningView(), panel->_infoButton);
    // The text goes in as key events, as from a user. The exact comparison after Done also
    // requires that the field started empty.
    QTest::keyClicks(editor->notesField(), u"Draft the offer"_s);
    editor->doneButton()->click();
    EXPECT_FALSE(popover->isVisible());
    EXPECT_EQ(session->notes(), u"Draft the offer"_s);
    // The session's notes already match in memory; having no pending changes shows that Done saved
    // them as well.
    EXPECT_FALSE(context().hasChanges()) << "in the store";

    // The window's command opens it again, on the notes as saved.
    controller->editNotes();
    auto *again = qobject_cast<Popover *>(panel->lastOpenedPopover.data());
    ASSERT_NE(again, nullptr);
    auto *second = qobject_cast<SessionNotesEditViewController *>(again->contentViewController());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->notesField()->toPlainText(), u"Draft the offer"_s);
}

#include "SessionEditorFixture.h"

#include "engine/sessions/SessionEditValues.h"
#include "model/DateUtil.h"
#include "model/Folder.h"
#include "platform/NotificationCenter.h"
#include "sessions/SessionEditViewController.h"
#include "tasks/ManagedObjectEditViewControllerDelegate.h"
#include "ui/LumoDatePicker.h"
#include "ui/PopoverCloseReason.h"
#include "ui/WindowShake.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>

using namespace Qt::StringLiterals;
using platform::Date;
using tikora::test::SessionEditorFixture;

namespace {

struct Outcomes : ManagedObjectEditViewControllerDelegate
{
    QStringList heard;
    void editViewControllerDidSave(ManagedObjectEditViewController *) override
    {
        heard << u"saved"_s;
    }
    void editViewControllerDidCancel(ManagedObjectEditViewController *) override
    {
        heard << u"cancelled"_s;
    }
    void editViewControllerDidFailToSave(ManagedObjectEditViewController *,
                                         const platform::ErrorReport &) override
    {
        heard << u"failed"_s;
    }
};

} // namespace

class SessionEditor : public SessionEditorFixture
{
protected:
    SessionEditViewController &editor() const { return shownForm<SessionEditViewController>(); }

    SessionEditViewController &edit(Session *session)
    {
        context().save();
        popover = SessionEditViewController::presentEditor(session, &anchor, {}, Qt::LeftEdge,
                                                           false, &outcomes);
        return editor();
    }

    SessionEditViewController &create(Task *task, std::optional<Date> begin,
                                      std::optional<Date> end)
    {
        context().save();
        popover = SessionEditViewController::presentNewSession(task, begin, end, &anchor);
        editor().setDelegate(&outcomes);
        return editor();
    }

    // Picks the row of `task` in the popup, as a click on it does.
    void choose(SessionEditViewController &form, const Task *task)
    {
        QComboBox *popup = form.taskPopupButton();
        for (int i = 0; i < popup->count(); ++i) {
            if (popup->itemText(i) == SessionEditViewController::popupTitle(task->name())) {
                popup->setCurrentIndex(i);
                emit popup->activated(i);
                return;
            }
        }
        ADD_FAILURE() << "no row for " << task->name().toStdString();
    }

    // Dials a date into a picker as the user does: the change is reported.
    static void dial(LumoDatePicker *picker, Date date)
    {
        picker->setDateTime(date.toLocalQDateTime());
    }

    Outcomes outcomes;
};

// The values that cannot be saved keep the popover open, shaking, with a line that says why;
// nothing reaches the store.
TEST_F(SessionEditor, RefusesValuesThatCannotBeSaved)
{
    Task *design = task("Design");
    const struct
    {
        const char *what;
        bool withTask;
        Date begin;
        Date end;
        QString reason;
    } cases[] = {
            {"no task", false, at(5, 9), at(5, 10), u"Choose a task for the session."_s},
            {"end before begin", true, at(5, 11), at(5, 10),
             u"The session cannot end before it begins."_s},
            {"begin in the future", true, at(5, 15), at(5, 16),
             u"The session cannot begin in the future."_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SessionEditViewController &form = create(c.withTask ? design : nullptr, c.begin, c.end);
        // Closing by the Create button, by Return in a picker and by the popover's own close.
        form.createButton()->click();
        form.beginDatePicker()->onEnterPressed();
        EXPECT_FALSE(popover->performClose());
        EXPECT_TRUE(popoverShown());
        EXPECT_FALSE(form.invalidValuesLabel()->isHidden());
        EXPECT_EQ(form.invalidValuesLabel()->text(), c.reason);
        WindowShake *shake = WindowShake::of(popover);
        ASSERT_NE(shake, nullptr) << "the popover shook";
        EXPECT_TRUE(outcomes.heard.isEmpty());
        EXPECT_EQ(storedSessions(), 0u);
        QTest::keyClick(popover, Qt::Key_Escape);
        EXPECT_FALSE(popoverShown());
        EXPECT_EQ(storedSessions(), 0u);
        delete popover.data();
        outcomes.heard.clear();
    }
}

TEST_F(SessionEditor, CreateIsOfferedOnceATaskIsChosen)
{
    Task *design = task("Design");
    // The "+" of a day: 09:00 of that day, to 09:00.
    popover = SessionEditViewController::presentNewSessionOnDay(at(3, 17, 42), &anchor);
    SessionEditViewController &form = editor();
    form.setDelegate(&outcomes);
    EXPECT_EQ(form.titleLabel()->text(), u"New Session"_s);
    EXPECT_EQ(form.values()->begin(), at(3, 9));
    EXPECT_EQ(form.values()->end(), at(3, 9));
    EXPECT_EQ(form.durationLabel()->text(), u"00:00:00"_s);
    EXPECT_FALSE(form.bottomContainer()->isHidden());
    EXPECT_EQ(form.bottom(), SessionEditViewController::newModeBottom);
    EXPECT_FALSE(form.createButton()->isEnabled());
    EXPECT_EQ(form.taskPopupButton()->currentText(), u"Select task..."_s);

    choose(form, design);
    EXPECT_TRUE(form.createButton()->isEnabled());
    dial(form.endDatePicker(), at(3, 10, 30));
    EXPECT_EQ(form.durationLabel()->text(), u"01:30:00"_s);
    form.createButton()->click();
    EXPECT_FALSE(popoverShown());
    EXPECT_EQ(outcomes.heard, QStringList{u"saved"_s});
    const auto sessions = context().fetch(Session::fetchRequest());
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0]->task(), design);
    EXPECT_EQ(sessions[0]->begin(), at(3, 9));
    EXPECT_EQ(sessions[0]->end(), at(3, 10, 30));
    EXPECT_EQ(design->confirmedDuration(), 5400.0) << "the task's total follows";
}

TEST_F(SessionEditor, EditsSaveOnCloseAndEscapeDiscardsThem)
{
    Task *design = task("Design");
    Task *review = task("Review");
    Session *session = makeSession(design, at(5, 9), at(5, 10));
    session->setNotes(u"Sketches"_s);

    SessionEditViewController &form = edit(session);
    EXPECT_EQ(form.titleLabel()->text(), u"Edit session"_s);
    EXPECT_TRUE(form.bottomContainer()->isHidden());
    EXPECT_EQ(form.bottom(), SessionEditViewController::editModeBottom);
    EXPECT_EQ(form.taskPopupButton()->currentText(), u"Design"_s);
    EXPECT_EQ(form.notesField()->toPlainText(), u"Sketches"_s);
    choose(form, review);
    dial(form.beginDatePicker(), at(5, 8, 30));
    form.notesField()->setPlainText(u"Wireframes"_s);
    QTest::keyClick(popover, Qt::Key_Escape);
    EXPECT_EQ(outcomes.heard, QStringList{u"cancelled"_s});
    EXPECT_EQ(session->task(), design);
    EXPECT_EQ(session->begin(), at(5, 9));
    EXPECT_EQ(session->notes(), u"Sketches"_s);
    delete popover.data();

    // A click outside keeps the edits.
    SessionEditViewController &again = edit(session);
    choose(again, review);
    dial(again.endDatePicker(), at(5, 11));
    again.notesField()->setPlainText(u"Wireframes"_s);
    popover->close();
    EXPECT_FALSE(popoverShown());
    inStore(session, [&](Session *stored) {
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->task()->name(), u"Review"_s);
        EXPECT_EQ(stored->begin(), at(5, 9));
        EXPECT_EQ(stored->end(), at(5, 11));
        EXPECT_EQ(stored->notes(), u"Wireframes"_s);
        EXPECT_EQ(stored->confirmedDuration(), 7200.0);
    });
}

// Return in the notes ends the form; Shift+Return writes a new line.
TEST_F(SessionEditor, ReturnInTheNotesClosesAndShiftReturnBreaksTheLine)
{
    Session *session = makeSession(task("Design"), at(5, 9), at(5, 10));
    SessionEditViewController &form = edit(session);
    activate(*popover);
    form.notesField()->setFocus();
    QTest::keyClicks(form.notesField(), u"one"_s);
    QTest::keyClick(form.notesField(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(form.notesField(), u"two"_s);
    EXPECT_TRUE(popoverShown());
    QTest::keyClick(form.notesField(), Qt::Key_Return);
    EXPECT_FALSE(popoverShown());
    EXPECT_EQ(session->notes(), u"one\ntwo"_s);
}

TEST_F(SessionEditor, ThePickersKeepBeginBeforeEnd)
{
    Session *session = makeSession(task("Design"), at(5, 9), at(5, 10));
    SessionEditViewController &form = edit(session);
    dial(form.beginDatePicker(), at(5, 11));
    EXPECT_EQ(form.values()->end(), at(5, 11)) << "the end followed the begin";
    EXPECT_EQ(form.endDatePicker()->dateValue(), at(5, 11));
    dial(form.endDatePicker(), at(5, 8));
    EXPECT_EQ(form.values()->begin(), at(5, 8)) << "the begin followed the end";
    EXPECT_EQ(form.beginDatePicker()->dateValue(), at(5, 8));
    EXPECT_EQ(form.durationLabel()->text(), u"00:00:00"_s);
}

// A click into the time and a typed time replace the whole time, not the section clicked; a
// time that cannot be read is refused with the reason, on Return and on a click outside, and
// the form stays open.
TEST_F(SessionEditor, ATypedTimeReplacesTheTimeClickedInto)
{
    const struct
    {
        const char *typed;
        std::optional<Date> begin;
    } cases[] = {{"10:30", at(5, 10, 30)}, {"10:30 am", at(5, 10, 30)}, {"10:75", std::nullopt}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        Session *session = makeSession(task("Design"), at(5, 11, 17), at(5, 12));
        SessionEditViewController &form = edit(session);
        activate(*popover);
        LumoDatePicker *picker = form.beginDatePicker();
        auto *field = picker->findChild<QLineEdit *>();
        ASSERT_TRUE(field);
        const QString minutes = DateUtil::timeString(at(5, 11, 17)).section(u':', 1).left(2);
        const qsizetype inTime = field->text().indexOf(u":"_s + minutes);
        ASSERT_GT(inTime, 0) << field->text().toStdString();
        // Between the hour's two digits (the text starts 2 px inside the field's margins).
        const int x = field->contentsRect().left() + field->textMargins().left() + 2
                + field->fontMetrics().horizontalAdvance(field->text().left(inTime - 1));
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(x, field->height() / 2));
        ASSERT_EQ(field->cursorPosition(), inTime - 1);
        ASSERT_TRUE(picker->hasFocus());
        QTest::keyClicks(picker, QString::fromLatin1(c.typed));
        QTest::keyClick(picker, Qt::Key_Return);
        if (c.begin) {
            EXPECT_FALSE(popoverShown());
            EXPECT_EQ(session->begin(), *c.begin);
            EXPECT_EQ(session->end(), at(5, 12));
        } else {
            EXPECT_TRUE(popoverShown());
            EXPECT_TRUE(picker->refusal().startsWith(u"“10:75” is not a date or a time."_s))
                    << picker->refusal().toStdString();
            EXPECT_EQ(form.values()->begin(), at(5, 11, 17));
            // A click outside: the popover stays, saying why, and the field shows its value.
            EXPECT_FALSE(popover->performClose(int(PopoverCloseReason::dismissedOutside)));
            EXPECT_TRUE(popoverShown());
            EXPECT_TRUE(form.invalidValuesLabel()->text().startsWith(
                    u"“10:75” is not a date or a time."_s));
            EXPECT_TRUE(field->text().contains(u":17"_s)) << field->text().toStdString();
            EXPECT_EQ(session->begin(), at(5, 11, 17));
        }
        delete popover.data();
    }
}

// A session coming to a task takes its rate; any other edit keeps the rate the session was
// tracked at and its billing state. Opening and closing without a change writes nothing.
TEST_F(SessionEditor, BillingFollowsOnlyANewTask)
{
    Folder *client = makeFolder("Client");
    Folder *project = makeFolder("Project", client);
    Task *ownRate = task("Own rate");
    rate(ownRate, 40.0f);
    Task *inherits = task("Inherits", 6, project);
    inherits->setIsBillable(true);
    rate(client, 60.0f);
    Task *noRate = task("No rate anywhere");
    noRate->setIsBillable(true);
    Task *notBillable = task("Not billable");

    const auto paid = [&](Task *t) {
        Session *s = makeSession(t, at(4, 9), at(4, 10));
        s->setHourlyRate(25.0f);
        s->setBillableState(Session::paid);
        return s;
    };

    const struct
    {
        const char *what;
        Task *from; // none: a new session
        Task *to;
        bool changeNotes;
        std::optional<float> rate;
        std::int16_t state;
    } cases[] = {
            {"new, own rate", nullptr, ownRate, false, 40.0f, Session::billable},
            {"new, rate of the grandparent", nullptr, inherits, false, 60.0f, Session::billable},
            {"new, billable without a rate", nullptr, noRate, false, std::nullopt,
             Session::notBillable},
            {"new, not billable", nullptr, notBillable, false, std::nullopt, Session::notBillable},
            {"paid, opened and closed", ownRate, ownRate, false, 25.0f, Session::paid},
            {"paid, notes changed", ownRate, ownRate, true, 25.0f, Session::paid},
            {"paid, moved to a task with a rate", notBillable, ownRate, false, 40.0f,
             Session::billable},
            {"paid, moved to a grandparent's rate", ownRate, inherits, false, 60.0f,
             Session::billable},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Session *session = nullptr;
        if (c.from) {
            session = paid(c.from);
            SessionEditViewController &form = edit(session);
            if (c.to != c.from)
                choose(form, c.to);
            if (c.changeNotes)
                form.notesField()->setPlainText(u"Invoice 12"_s);
            int notices = 0;
            const platform::ObservationToken token
                    = platform::NotificationCenter::defaultCenter().addObserver(
                            u"WDManagedObjectContextDidChange"_s, nullptr,
                            [&](const platform::Notification &) { ++notices; });
            // A click outside: the close of an editor opened by mistake.
            popover->close();
            EXPECT_EQ(notices > 0, c.to != c.from || c.changeNotes) << "saved only with a change";
        } else {
            SessionEditViewController &form = create(c.to, at(5, 9), at(5, 10));
            form.createButton()->click();
            const auto sessions = context().fetch(Session::fetchRequest());
            for (Session *s : sessions)
                if (s->begin() == at(5, 9))
                    session = s;
            ASSERT_NE(session, nullptr);
        }
        EXPECT_FALSE(popoverShown());
        EXPECT_EQ(session->task(), c.to);
        EXPECT_EQ(session->hourlyRate(), c.rate);
        EXPECT_EQ(session->billableState(), c.state);
        EXPECT_FALSE(context().hasChanges());
        delete popover.data();
        context().deleteObject(session);
        context().save();
    }
}

TEST_F(SessionEditor, TheTaskPopupIndentsCutsAndMapsItsRows)
{
    Folder *clients = makeFolder("Clients");
    Task *exact = task("Twenty-five characters ok", 6, clients);
    Task *longName = task("A task with thirty characters!", 6, clients);
    // The 26th unit is the diaeresis of the "ë" before it.
    task("Planning with team of Zoe\u0308 and Max", 6, clients);
    Task *archived = task("Archived");
    archived->setArchived(true);
    ASSERT_EQ(exact->name().size(), 25);
    ASSERT_EQ(longName->name().size(), 30);

    SessionEditViewController &form = create(nullptr, at(5, 9), at(5, 9));
    QComboBox *popup = form.taskPopupButton();
    auto *model = qobject_cast<QStandardItemModel *>(popup->model());
    QStringList titles;
    for (int i = 0; i < popup->count(); ++i)
        titles << popup->itemText(i);
    // "Select task...", a separator, then the folder with its tasks below it.
    EXPECT_EQ(titles,
              (QStringList{u"Select task..."_s, QString(), u"Clients"_s,
                           u"Twenty-five characters ok"_s, u"A task with thirty charac…"_s,
                           u"Planning with team of Zo…"_s}));
    EXPECT_FALSE(model->item(0)->isEnabled());
    EXPECT_FALSE(model->item(2)->isEnabled()) << "a folder is no choice";
    EXPECT_TRUE(model->item(4)->isEnabled());
    ASSERT_EQ(form.flatNodeStructure().size(), 4u);
    EXPECT_EQ(form.flatNodeStructure()[1].level, 1);

    form.selectTaskFromPopup(2);
    EXPECT_EQ(form.values()->task(), nullptr) << "the folder's row sets no task";
    form.selectTaskFromPopup(4);
    ASSERT_NE(form.values()->task(), nullptr);
    EXPECT_EQ(form.values()->task()->objectID(), longName->objectID());
    EXPECT_EQ(form.values()->task()->context(), &form.moc()) << "the form's own copy";
    delete popover.data();

    // A session of an archived task lists the archived rows, its task selected.
    Session *old = makeSession(archived, at(4, 9), at(4, 10));
    SessionEditViewController &archivedForm = edit(old);
    EXPECT_EQ(archivedForm.taskPopupButton()->currentText(), u"Archived"_s);
    EXPECT_EQ(archivedForm.values()->task()->objectID(), archived->objectID());
}

// The running session's end is the timer's: the picker is off and no end is written. Moved to
// another task, the running markers move along.
TEST_F(SessionEditor, TheRunningSessionKeepsItsOpenEnd)
{
    Folder *client = makeFolder("Client");
    Task *design = task("Design");
    Task *review = task("Review", 6, client);
    Session *running = start(design);
    SessionEditViewController &form = edit(running);
    EXPECT_FALSE(form.endDatePicker()->isEnabled());
    dial(form.beginDatePicker(), at(5, 13, 30));
    choose(form, review);
    popover->close();
    EXPECT_FALSE(popoverShown());
    EXPECT_EQ(running->begin(), at(5, 13, 30));
    EXPECT_FALSE(running->end().has_value());
    EXPECT_EQ(running->task(), review);
    EXPECT_FALSE(design->hasRunningSession());
    EXPECT_TRUE(review->hasRunningSession());
    EXPECT_TRUE(client->hasRunningSession());
}

// A save the store refuses is shown, never reported as done, and keeps the popover open with the
// edits; the store keeps what it had.
TEST_F(SessionEditor, ARefusedSaveIsShownAndChangesNothing)
{
    Task *design = task("Design");
    Session *session = makeSession(design, at(5, 9), at(5, 10));
    session->setNotes(u"Sketches"_s);
    reopenOnFailingDisk(design, session);
    ASSERT_TRUE(session);

    SessionEditViewController &form = edit(session);
    form.notesField()->setPlainText(u"Wireframes"_s);
    storetest::FailingVfs::failWrites = true;
    EXPECT_FALSE(popover->performClose());
    EXPECT_TRUE(popoverShown());
    EXPECT_EQ(outcomes.heard, QStringList{u"failed"_s});
    EXPECT_EQ(presented.size(), 1);
    EXPECT_EQ(form.notesField()->toPlainText(), u"Wireframes"_s);
    storetest::FailingVfs::failWrites = false;
    QTest::keyClick(popover, Qt::Key_Escape);
    EXPECT_EQ(session->notes(), u"Sketches"_s) << "the edit is taken back";
    inStore(session, [](Session *stored) { EXPECT_EQ(stored->notes(), u"Sketches"_s); });
}

// A move the store refused is made again by the next Save. The totals it changes are those of
// the tasks' sessions at that Save: a session of the old task that ended in between (the timer
// paused from the tray while the popover stayed open) counts in the old task's total.
TEST_F(SessionEditor, ARefusedMoveTakesTheTotalsOfItsLaterSave)
{
    Folder *client = makeFolder("Client");
    Task *design = task("Design", 6, client);
    Task *review = task("Review");
    Session *moved = makeSession(design, at(5, 9), at(5, 10));
    Session *kept = makeSession(design, at(5, 11), at(5, 12));
    reopenOnFailingDisk(client, design, review, moved, kept);
    countAndSave({moved, kept});
    ASSERT_EQ(design->confirmedDuration(), 7200.0);

    SessionEditViewController &form = edit(moved);
    choose(form, review);
    storetest::FailingVfs::failWrites = true;
    EXPECT_FALSE(popover->performClose());
    storetest::FailingVfs::failWrites = false;

    // Meanwhile the timer ends half an hour on Design, and that is written.
    Session *later = makeSession(design, at(5, 13), at(5, 13, 30));
    countAndSave({later});
    ASSERT_FALSE(context().hasChanges());
    ASSERT_EQ(design->confirmedDuration(), 9000.0);

    EXPECT_TRUE(popover->performClose());
    EXPECT_EQ(moved->task(), review);
    EXPECT_EQ(review->confirmedDuration(), 3600.0);
    EXPECT_EQ(design->confirmedDuration(), 5400.0) << "the later session counts";
    EXPECT_EQ(client->confirmedDuration(), 5400.0);
    EXPECT_FALSE(context().hasChanges());
}

// The running session's begin moved, refused, then the timer pauses it before the next Save: the
// session's counted time is that of its new begin to the pause, and its task's total follows.
TEST_F(SessionEditor, ARefusedBeginOfTheRunningSessionCountsToItsPause)
{
    Task *design = task("Design");
    Session *running = start(design);
    reopenOnFailingDisk(design, running);
    setCurrentSession(running);

    SessionEditViewController &form = edit(running);
    dial(form.beginDatePicker(), at(5, 13, 30));
    storetest::FailingVfs::failWrites = true;
    EXPECT_FALSE(popover->performClose());
    storetest::FailingVfs::failWrites = false;

    // The pause from the tray, written at once.
    pause(design, running);
    setCurrentSession(nullptr);
    countAndSave({running});
    ASSERT_FALSE(context().hasChanges());

    EXPECT_TRUE(popover->performClose());
    EXPECT_EQ(running->begin(), at(5, 13, 30));
    EXPECT_EQ(running->end(), at(5, 14));
    EXPECT_EQ(running->confirmedDuration(), 1800.0);
    EXPECT_EQ(design->confirmedDuration(), 1800.0);
    EXPECT_FALSE(context().hasChanges());
}

// A new session refused twice (the second time without a new alert), with a pause written in
// between, is stored once when the disk has room; refused once more and then cancelled, nothing
// of it is left for a later save to write.
TEST_F(SessionEditor, ANewSessionRefusedTwiceIsStoredOnceOrNotAtAll)
{
    Task *design = task("Design");
    Session *running = start(design);
    reopenOnFailingDisk(design, running);
    setCurrentSession(running);
    const std::size_t before = storedSessions();

    SessionEditViewController &form = create(design, at(4, 9), at(4, 10));
    storetest::FailingVfs::failWrites = true;
    form.createButton()->click();
    form.createButton()->click();
    EXPECT_EQ(outcomes.heard, (QStringList{u"failed"_s, u"failed"_s}));
    EXPECT_EQ(storedSessions(), before);
    storetest::FailingVfs::failWrites = false;
    pause(design, running);
    countAndSave({running});
    ASSERT_FALSE(context().hasChanges());
    form.createButton()->click();
    EXPECT_EQ(outcomes.heard.last(), u"saved"_s);
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(storedSessions(), before + 1);
    EXPECT_EQ(design->confirmedDuration(), running->confirmedDuration() + 3600.0);
    delete popover.data();

    SessionEditViewController &cancelled = create(design, at(3, 9), at(3, 10));
    storetest::FailingVfs::failWrites = true;
    cancelled.createButton()->click();
    storetest::FailingVfs::failWrites = false;
    QTest::keyClick(popover, Qt::Key_Escape);
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(storedSessions(), before + 1);

    const double total = design->confirmedDuration();
    const QString uri = design->objectID().uriRepresentation();
    delete popover.data();
    openStore();
    EXPECT_EQ(storedSessions(), before + 1);
    EXPECT_EQ(static_cast<Task *>(context().objectForURI(uri))->confirmedDuration(), total);
}

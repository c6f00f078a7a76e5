/*
 * Drives the notes popover with key presses, clicks and closes, then checks whether it is still
 * shown, where the focus is and which notes the store holds. The tests open the form through
 * `open`, which also sets the fixture's `popover`; `popoverShown`, `inStore` and `TearDown` all
 * work on that pointer. What was stored is read only after `inStore` has reopened the store, so
 * text that is merely in memory does not count.
 */
#include "SessionEditorFixture.h"

#include "sessions/SessionNotesEditViewController.h"
#include "ui/PopoverCloseReason.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using tikora::test::SessionEditorFixture;

class NotesEditor : public SessionEditorFixture
{
protected:
    SessionNotesEditViewController &open(Session *session)
    {
        // Writes the notes the test has just set. The Escape case stores nothing itself, so its
        // "Sketches" must come from this save.
        context().save();
        activate(anchor);
        // Must be set before `shownForm`, which looks for the form in `popover` and throws if it
        // finds none.
        popover = SessionNotesEditViewController::presentPopover(session, &anchor, Qt::BottomEdge);
        return shownForm<SessionNotesEditViewController>();
    }
};

// Done, Return and a click outside store the notes; Escape leaves them.
TEST_F(NotesEditor, EachWayOfClosingSavesOrDiscards)
{
    const struct
    {
        const char *what;
        QString typed;
        std::function<void(SessionNotesEditViewController &, Popover *)> close;
        QString stored;
    } cases[] = {
            {"Done", u"Call the client"_s,
             [](SessionNotesEditViewController &form, Popover *) { form.doneButton()->click(); },
             u"Call the client"_s},
            {"Return", u"Call the client"_s,
             [](SessionNotesEditViewController &form, Popover *) {
                 QTest::keyClick(form.notesField(), Qt::Key_Return);
             },
             u"Call the client"_s},
            {"a click outside", u"Call the client"_s,
             [](SessionNotesEditViewController &, Popover *p) { p->close(); },
             u"Call the client"_s},
            {"emptied, then Done", QString(),
             [](SessionNotesEditViewController &form, Popover *) { form.doneButton()->click(); },
             QString()},
            {"Escape", u"Call the client"_s,
             [](SessionNotesEditViewController &, Popover *p) {
                 QTest::keyClick(p, Qt::Key_Escape);
             },
             u"Sketches"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Session *session = makeSession(task("Design"), at(5, 9), at(5, 10));
        session->setNotes(u"Sketches"_s);
        SessionNotesEditViewController &form = open(session);
        EXPECT_EQ(form.notesField()->toPlainText(), u"Sketches"_s);
        // Select all and Backspace empty the field, so the typed text replaces "Sketches". In the
        // "emptied" case `typed` has no keys to send and the field stays empty.
        form.notesField()->selectAll();
        form.notesField()->setFocus();
        QTest::keyClick(form.notesField(), Qt::Key_Backspace);
        QTest::keyClicks(form.notesField(), c.typed);
        c.close(form, popover);
        EXPECT_FALSE(popoverShown());
        // Deletes the popover and reopens the store, so each pass makes its own session and the
        // check uses `stored`.
        inStore(session, [&](Session *stored) {
            // A failed assertion returns from the lambda only; the loop goes on to the next case.
            ASSERT_TRUE(stored);
            EXPECT_EQ(stored->notes(), c.stored);
        });
    }
}

// Without notes the field takes the keyboard at once; with notes the focus stays where it was,
// and Done gives it back there.
TEST_F(NotesEditor, TheFieldTakesTheFocusOnlyWhenThereAreNoNotes)
{
    auto *below = new QLineEdit(&anchor);
    below->show();
    activate(anchor);
    below->setFocus();
    Session *empty = makeSession(task("Design"), at(5, 9), at(5, 10));
    SessionNotesEditViewController &form = open(empty);
    // `hasFocus` is true only in the active window.
    activate(*popover);
    EXPECT_TRUE(form.notesField()->hasFocus());
    form.done();
    EXPECT_FALSE(popoverShown());
    EXPECT_EQ(anchor.focusWidget(), below) << "the focus came back";
    // `open` is about to overwrite `popover`, and `TearDown` deletes only the last one. If the
    // popover is already gone, the QPointer is null and the delete does nothing.
    delete popover.data();

    Session *noted = makeSession(task("Review"), at(5, 9), at(5, 10));
    noted->setNotes(u"Sketches"_s);
    SessionNotesEditViewController &again = open(noted);
    EXPECT_NE(QApplication::focusWidget(), again.notesField());
}

TEST_F(NotesEditor, ARefusedSaveIsShownAndKeepsTheText)
{
    Task *design = task("Design");
    Session *session = makeSession(design, at(5, 9), at(5, 10));
    // Points `session` at the object found in the reopened store. `design` is not passed, so it is
    // not refreshed and must not be used below.
    reopenOnFailingDisk(session);
    ASSERT_TRUE(session);
    SessionNotesEditViewController &form = open(session);
    form.notesField()->setPlainText(u"Call the client"_s);
    // Set only now because `open` itself saves the context, and that save has to succeed.
    storetest::FailingVfs::failWrites = true;
    form.done();
    EXPECT_TRUE(popoverShown());
    EXPECT_EQ(presented.size(), 1);
    // The second `done` stores the text without its being entered again, which shows that the
    // refused save kept it.
    storetest::FailingVfs::failWrites = false;
    form.done();
    EXPECT_FALSE(popoverShown());
    inStore(session, [](Session *stored) { EXPECT_EQ(stored->notes(), u"Call the client"_s); });
}

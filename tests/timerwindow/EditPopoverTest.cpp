/*
 * Puts a one-field form into a popover and checks which ways of closing it save, discard or are
 * refused. A test opens the form through the fixture, changes its name, closes the popover, and
 * then compares what the delegate heard with what the main context or a reopened store holds. The
 * form edits in a child context, so an edit reaches the main context only through a successful
 * save. That is also why the popover has to go before the context or store under it does.
 */
#include "RowFixture.h"

#include "platform/store/FailingVfs.h"
#include "support/ScopedHook.h"

#include "tasks/ManagedObjectEditViewControllerDelegate.h"
#include "tasks/PopoverEditViewController.h"
#include "ui/Popover.h"
#include "ui/PopoverCloseReason.h"

#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;
using tikora::test::RowFixture;
using tikora::test::ScopedHook;

namespace {

// A small form over a task's name: enough of a form to show what the base does with it.
class NameForm : public PopoverEditViewController
{
public:
    NameForm(std::optional<platform::store::ObjectID> id, Popover *popover)
        : PopoverEditViewController(id, u"Task"_s, popover), field(new QLineEdit(this))
    {
        field->setText(name);
        watchReturn(field);
        // textEdited reports typing but not setText(), and nothing copies `name` back into the
        // field. A test that assigns `name` directly therefore leaves the field's text as it was;
        // `name` is what gets validated and saved.
        connect(field, &QLineEdit::textEdited, this, [this](const QString &text) { name = text; });
    }

    // A name of spaces alone counts as empty: "  " trims to nothing and is refused.
    bool validateValues() override { return !name.trimmed().isEmpty(); }
    // Counts the refusals instead of showing anything, so a test can tell how many closing
    // attempts hit invalid values.
    void showInvalidValues() override { ++invalidShown; }

    QLineEdit *field;
    QString name = u"New task"_s;
    int invalidShown = 0;

protected:
    // Writes to the form's own managed object and reports no error, so a close refused with a
    // valid name has to come from the save itself.
    std::optional<platform::ErrorReport> applyValues() override
    {
        static_cast<Task *>(managedObject())->setName(name);
        return std::nullopt;
    }
};

// Keeps the delegate's calls in order, so comparing the whole list catches a missing call as well
// as a doubled one.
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

class EditPopover : public RowFixture
{
protected:
    void TearDown() override
    {
        // A form's child context goes before the main one.
        popover.reset();
        // Both switches are static and would carry over into the next test, also when an ASSERT
        // has ended this one early.
        storetest::FailingVfs::failWrites = false;
        storetest::FailingVfs::setDefault(false);
        RowFixture::TearDown();
    }

    // Opens a popover with the name form for `task` (none: a new task), shown beside `anchor`.
    NameForm &open(Task *t)
    {
        // Assigning destroys the popover of an earlier call, so a form from that call must not be
        // used after this point.
        popover = std::make_unique<Popover>();
        auto *form = new NameForm(t ? std::optional(t->objectID()) : std::nullopt, popover.get());
        form->setDelegate(&outcomes);
        popover->setContentViewController(form);
        anchor.resize(200, 40);
        anchor.show();
        popover->show(QRect(0, 0, 200, 40), &anchor, Qt::BottomEdge);
        return *form;
    }

    // Counts through the main context, not through a reopened store, so a task that exists only in
    // a form's child context is left out.
    std::size_t storedTasks() { return context().fetch(Task::fetchRequest()).size(); }

    QString storedName(Task *t)
    {
        // What the store file holds: opened again from disk (after the form and its context).
        popover.reset();
        // Taken before openStore() replaces the context that `t` belongs to; the URI then finds
        // the same task in the new context. Callers must not use their old pointer afterwards.
        const auto id = t->objectID().uriRepresentation();
        openStore();
        auto *again = static_cast<Task *>(context().objectForURI(id));
        // Empty either when the task is gone or when its name is empty.
        return again ? again->name() : QString();
    }

    // Declared before `popover` so that it outlives the forms that were given its address.
    Outcomes outcomes;
    QWidget anchor;
    std::unique_ptr<Popover> popover;
    QStringList presented;
    // Collects presented errors for the test to inspect. Declared after `presented`, which the
    // hook writes to, so the list exists for as long as the hook does.
    const ScopedHook<platform::ErrorPresenter> presenter{
            &platform::setErrorPresenter,
            [this](const platform::ErrorReport &e) { presented << e.localizedDescription; }};
};

TEST_F(EditPopover, EachCloseReasonSavesOrDiscards)
{
    using R = PopoverCloseReason;
    // Only a dismissal from outside treats the two kinds of form differently: it saves an edit but
    // discards a new task. Cancelling discards both; no reason, or the number 3, saves both.
    const struct
    {
        const char *what;
        bool edit;
        std::optional<int> reason;
        bool saves;
    } cases[] = {
            {"new, no reason", false, std::nullopt, true},
            {"new, cancelled", false, int(R::cancelled), false},
            {"new, dismissed outside", false, int(R::dismissedOutside), false},
            {"new, another reason", false, 3, true},
            {"edit, no reason", true, std::nullopt, true},
            {"edit, cancelled", true, int(R::cancelled), false},
            {"edit, dismissed outside", true, int(R::dismissedOutside), true},
            {"edit, another reason", true, 3, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Task *existing = task("Design review");
        context().save();
        const std::size_t before = storedTasks();
        outcomes.heard.clear();

        NameForm &form = open(c.edit ? existing : nullptr);
        form.name = u"Renamed"_s;
        EXPECT_TRUE(popover->performClose(c.reason));
        EXPECT_FALSE(popover->isVisible());
        EXPECT_EQ(outcomes.heard, QStringList{c.saves ? u"saved"_s : u"cancelled"_s});
        EXPECT_FALSE(context().hasChanges()) << "saved to the store, or nothing pushed";
        // `existing` lives in the main context, so it shows the new name only if the form's change
        // was pushed up to it.
        const bool renamed = existing->name() == u"Renamed"_s;
        EXPECT_EQ(renamed, c.edit && c.saves);
        // One task exists before each case: a saved new task makes it two, and the other cases
        // leave it at one.
        EXPECT_EQ(storedTasks(), before + (!c.edit && c.saves ? 1 : 0));
        popover.reset();
        for (Task *t : context().fetch(Task::fetchRequest()))
            context().deleteObject(t);
        // Saving the deletions lets the next case start from no tasks again.
        context().save();
    }
}

TEST_F(EditPopover, EscapeAndAClickOutsideCloseThroughTheirReasons)
{
    Task *t = task("Design review");
    context().save();

    // Escape throws the edit away, also from inside a field.
    for (bool inField : {false, true}) {
        NameForm *form = &open(t);
        form->name = u"Escaped"_s;
        // The first pass sends the key to the popover itself, the second to the line edit, which
        // must not swallow it.
        QTest::keyClick(inField ? static_cast<QWidget *>(form->field) : popover.get(),
                        Qt::Key_Escape);
        EXPECT_FALSE(popover->isVisible()) << inField;
        EXPECT_EQ(t->name(), u"Design review"_s);
    }

    // The window system closing the popup (a click outside it) keeps an edit.
    NameForm *form = &open(t);
    form->name = u"Kept"_s;
    // The widget's own close() carries no reason, unlike performClose(), yet has to end like an
    // outside dismissal.
    popover->close();
    EXPECT_FALSE(popover->isVisible());
    EXPECT_EQ(storedName(t), u"Kept"_s);
    EXPECT_EQ(outcomes.heard, (QStringList{u"cancelled"_s, u"cancelled"_s, u"saved"_s}));
}

TEST_F(EditPopover, ReturnSavesValidValuesAndShowsInvalidOnes)
{
    Task *t = task("Design review");
    context().save();
    NameForm &form = open(t);
    // Qt gives a widget keyboard focus only while its window is active.
    activate(*popover);
    form.allowTextFieldFocus();
    form.field->setFocus();

    // Tab moves on: nothing closes, nothing saves.
    form.controlTextDidEndEditing(false);
    EXPECT_TRUE(popover->isVisible());

    // Return with no name: the form says what is wrong and stays.
    QTest::keyClick(form.field, Qt::Key_A, Qt::ControlModifier);
    // Deleting by key emits textEdited, so `name` becomes empty along with the field.
    QTest::keyClick(form.field, Qt::Key_Backspace);
    QTest::keyClick(form.field, Qt::Key_Return);
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(form.invalidShown, 1);
    EXPECT_TRUE(outcomes.heard.isEmpty());

    // Closing with the invalid values keeps the popover and the edits too; Escape still
    // discards them.
    EXPECT_FALSE(popover->performClose());
    // QWidget::close() returns false when the widget refuses its close event.
    EXPECT_FALSE(popover->close());
    EXPECT_TRUE(popover->isVisible());
    // One refusal each from Return, performClose() and close().
    EXPECT_EQ(form.invalidShown, 3);
    EXPECT_EQ(form.name, QString());
    EXPECT_TRUE(outcomes.heard.isEmpty()) << "neither saved nor cancelled";

    // Return with a name: closed and saved once.
    QTest::keyClicks(form.field, u"Design sync"_s);
    QTest::keyClick(form.field, Qt::Key_Return);
    EXPECT_FALSE(popover->isVisible());
    EXPECT_EQ(outcomes.heard, QStringList{u"saved"_s});
    EXPECT_EQ(storedName(t), u"Design sync"_s);
}

TEST_F(EditPopover, InvalidValuesAreDiscardedByEscape)
{
    Task *t = task("Design review");
    context().save();
    NameForm &form = open(t);
    form.name = QString();
    EXPECT_FALSE(popover->performClose());
    // Cancelling skips validation; otherwise a form with an empty name could never be left.
    QTest::keyClick(popover.get(), Qt::Key_Escape);
    EXPECT_FALSE(popover->isVisible());
    EXPECT_EQ(outcomes.heard, QStringList{u"cancelled"_s});
    EXPECT_EQ(t->name(), u"Design review"_s);
}

TEST_F(EditPopover, AFailedSaveKeepsThePopoverOpenWithItsEdits)
{
    // The store on a disk whose writes fail on demand.
    Task *t = task("Design review");
    context().save();
    const QString uri = t->objectID().uriRepresentation();
    // Set before openStore() so that the reopened store uses the failing VFS. Writes still succeed
    // until failWrites is switched on.
    storetest::FailingVfs::setDefault(true);
    openStore();
    t = static_cast<Task *>(context().objectForURI(uri));
    ASSERT_TRUE(t);

    NameForm &form = open(t);
    form.name = u"Design sync"_s;
    storetest::FailingVfs::failWrites = true;
    EXPECT_FALSE(popover->performClose());
    EXPECT_TRUE(popover->isVisible()) << "still open";
    EXPECT_EQ(outcomes.heard, QStringList{u"failed"_s}) << "never reported as saved";
    ASSERT_EQ(presented.size(), 1);
    EXPECT_TRUE(presented[0].contains(u"could not be saved"_s)) << presented[0].toStdString();
    ASSERT_TRUE(form.saveError());
    EXPECT_EQ(static_cast<Task *>(form.managedObject())->name(), u"Design sync"_s)
            << "the edit is still in the form";
    // And in the form alone: nothing else's save (the store's retry) writes it meanwhile.
    EXPECT_EQ(t->name(), u"Design review"_s);
    EXPECT_FALSE(context().hasChanges());

    // The disk works again: the next close saves.
    storetest::FailingVfs::failWrites = false;
    EXPECT_TRUE(popover->performClose());
    EXPECT_EQ(outcomes.heard, (QStringList{u"failed"_s, u"saved"_s}));
    popover.reset();
    EXPECT_EQ(storedName(t), u"Design sync"_s);

    // A new task likewise: the main context has it only from the save that writes it, once.
    NameForm &added = open(nullptr);
    added.name = u"Slides"_s;
    // setDefault(true) holds until teardown, so the store that storedName() reopened can be made
    // to fail as well.
    storetest::FailingVfs::failWrites = true;
    EXPECT_FALSE(popover->performClose());
    // Only "Design sync" is there; the refused new task has not reached the main context.
    EXPECT_EQ(storedTasks(), 1u);
    EXPECT_FALSE(context().hasChanges());
    storetest::FailingVfs::failWrites = false;
    EXPECT_TRUE(popover->performClose());
    EXPECT_FALSE(context().hasChanges());
    popover.reset();
    openStore();
    QStringList names;
    for (const Task *stored : context().fetch(Task::fetchRequest()))
        names << stored->name();
    names.sort();
    // Exactly one "Slides": the retry must not add a second task for the attempt that failed.
    EXPECT_EQ(names, (QStringList{u"Design sync"_s, u"Slides"_s}));
}

TEST_F(EditPopover, EscapeAfterAFailedSaveTakesTheEditsBack)
{
    // Edits thrown away after a refused write are not written by the next save.
    Task *t = task("Design review");
    context().save();
    const QString uri = t->objectID().uriRepresentation();
    storetest::FailingVfs::setDefault(true);
    openStore();
    t = static_cast<Task *>(context().objectForURI(uri));
    ASSERT_TRUE(t);

    for (bool editing : {true, false}) {
        SCOPED_TRACE(editing ? "edit" : "new");
        NameForm &form = open(editing ? t : nullptr);
        form.name = u"Design sync"_s;
        storetest::FailingVfs::failWrites = true;
        EXPECT_FALSE(popover->performClose());
        // Writes work again before Escape, so an edit wrongly left behind could reach the store
        // and be noticed below.
        storetest::FailingVfs::failWrites = false;
        QTest::keyClick(popover.get(), Qt::Key_Escape);
        EXPECT_FALSE(popover->isVisible());
        EXPECT_EQ(t->name(), u"Design review"_s);
        EXPECT_EQ(context().fetch(Task::fetchRequest()).size(), 1u);
        // Each pass adds "failed" and then "cancelled", so only the last entry is compared.
        EXPECT_EQ(outcomes.heard.last(), u"cancelled"_s);
        popover.reset();
    }
    // Something else saved later writes the old name, and no new task.
    task("Another");
    context().save();
    EXPECT_EQ(storedName(t), u"Design review"_s);
    // "Design review" and "Another"; a third would be the discarded new task.
    EXPECT_EQ(context().fetch(Task::fetchRequest()).size(), 2u);
}

TEST_F(EditPopover, TextFieldsTakeNoFocusUntilThePopoverHasAppeared)
{
    // Built by hand because open() shows the popover at once, and the focus policy has to be read
    // before that.
    auto pop = std::make_unique<Popover>();
    auto *form = new NameForm(std::nullopt, pop.get());
    pop->setContentViewController(form);
    form->loadView();
    EXPECT_EQ(form->field->focusPolicy(), Qt::NoFocus);
    anchor.show();
    pop->show(QRect(0, 0, 10, 10), &anchor, Qt::BottomEdge);
    EXPECT_EQ(form->field->focusPolicy(), Qt::StrongFocus);
    EXPECT_FALSE(form->popoverShouldDetach(pop.get()));
    form->setPopoverIsDetachable(true);
    EXPECT_TRUE(form->popoverShouldDetach(pop.get()));
    // The default name "New task" is valid, so it is the cancelled reason alone that keeps the
    // task from being saved.
    pop->performClose(int(PopoverCloseReason::cancelled));
    EXPECT_EQ(context().fetch(Task::fetchRequest()).size(), 0u) << "the new task was discarded";
}

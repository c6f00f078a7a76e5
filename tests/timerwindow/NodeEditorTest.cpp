/*
 * Opens the task and folder editors in a popover, works their fields as a user would, and checks
 * what the stored node holds after the popover is asked to close. The editor holds its edits apart
 * from the stored node, so tests compare editor.task(), taskValues() or changedValues() with the
 * node itself. performClose() is where the edit is saved, thrown away or, with unusable input,
 * refused. A rate change that touches existing sessions raises an alert during that call; a runner
 * set up by the fixture records its question and answers it. The test at HourlyRateChangeOptions
 * looks at that alert's accessory view alone, without a popover.
 */
#include "RowFixture.h"

#include "model/CurrencySetting.h"
#include "model/HourlyRateChangeOption.h"
#include "tasks/FolderEditViewController.h"
#include "tasks/HourlyRateChangeOptionsViewController.h"
#include "tasks/TaskEditViewController.h"
#include "ui/Alert.h"
#include "ui/DateTimeField.h"
#include "ui/KeyPanel.h"
#include "ui/LumoColorPicker.h"
#include "ui/LumoColorPickerItem.h"
#include "ui/LumoFlatButton.h"
#include "ui/Popover.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTest>

using namespace Qt::StringLiterals;
using platform::Date;
using tikora::test::RowFixture;

// Stands in for the user in front of the alert: tests set answer and answerOptions before closing
// the popover, then read asked afterwards. The alert runner and the currency reader are replaced
// globally, so SetUp() and TearDown() must stay a matching pair.
class NodeEditor : public RowFixture
{
protected:
    void SetUp() override
    {
        RowFixture::SetUp();
        // setRunner() hands back the runner it replaces, which TearDown() needs. The lambda
        // captures this, so it must not stay installed after the fixture is gone.
        previousRunner = Alert::setRunner([this](Alert &alert) {
            asked << alert.messageText;
            // The timer window must not close while the question is up.
            closedOnResignWhileAsked = anchor.closesOnKeyResign();
            // Null for an alert with no accessory view or one of another type; such an alert just
            // gets the answer.
            auto *options
                    = qobject_cast<HourlyRateChangeOptionsViewController *>(alert.accessoryView);
            // The choice is made before the runner returns, so it is in place when the code that
            // asked reads the selected option. With answerOptions empty the view keeps its initial
            // choice, which leaves the sessions alone.
            if (options && answerOptions)
                answerOptions(*options);
            return answer;
        });
        // Fixes the currency, so that the "€" expected beside the rate does not depend on the
        // machine's locale.
        previousCurrency = CurrencySetting::install([] {
            return CurrencySetting{u"€"_s, u"EUR"_s};
        });
    }

    void TearDown() override
    {
        // Must come before RowFixture::TearDown(), and while anchor still exists. Left to the
        // destructors, the popover would go after the anchor, because members are destroyed in
        // reverse order of declaration.
        popover.reset();
        Alert::setRunner(previousRunner);
        CurrencySetting::install(previousCurrency);
        RowFixture::TearDown();
    }

    // Opens an editor of the given type on the node, in a fresh popover under the anchor. The call
    // replaces the popover of the call before it, so a reference to an earlier editor must not be
    // used afterwards.
    template<class Editor, class NodeType>
    Editor &edit(NodeType *node)
    {
        popover = std::make_unique<Popover>();
        auto *editor = new Editor(node, popover.get());
        popover->setContentViewController(editor);
        anchor.resize(300, 40);
        // The popover is placed against a rectangle of the anchor, here its whole 300 × 40 area,
        // so the anchor is sized and shown first.
        anchor.show();
        popover->show(QRect(0, 0, 300, 40), &anchor, Qt::BottomEdge);
        return *editor;
    }

    // QComboBox sends activated() for a user's choice but not for setCurrentIndex(), so the signal
    // is emitted by hand. Without it, code listening for a choice would miss the change.
    static void chooseFolder(NodeEditViewContoller &editor, int index)
    {
        editor.folderPopup()->setCurrentIndex(index);
        emit editor.folderPopup()->activated(index);
    }

    // Selecting first makes the typed text replace the old rate instead of joining it. Key clicks
    // also pass through the field's validator and send textEdited(), which setText() does not.
    static void typeRate(NodeEditViewContoller &editor, const QString &rate)
    {
        editor.rateField()->selectAll();
        QTest::keyClicks(editor.rateField(), rate);
    }

    // Gives the session its own rate and billable state, so that a later change of the task's rate
    // shows on the session only if it was applied there.
    Session *sessionOn(Task *t, Date begin, Date end, float rate)
    {
        Session *s = makeSession(t, begin, end);
        s->setHourlyRate(rate);
        s->setBillableState(Session::billable);
        return s;
    }

    std::unique_ptr<Popover> popover;
    KeyPanel anchor;
    QStringList asked;
    // Starts as true, the value tests do not expect, so that the check for false also fails if the
    // runner was never called.
    bool closedOnResignWhileAsked = true;
    // The button the alert reports as pressed. The first one goes on with the save; the next one
    // discards the edit.
    int answer = Alert::firstButtonReturn;
    std::function<void(HourlyRateChangeOptionsViewController &)> answerOptions;
    Alert::Runner previousRunner;
    CurrencySetting::Reader previousCurrency;
};

// Goes from a rate of 20 to 50 once for each way of treating old sessions. The task itself gets 50
// in all cases; what varies is which of the two sessions follows.
TEST_F(NodeEditor, ARateChangeOnATaskWithSessionsAsksAndAppliesTheChosenOption)
{
    // Sessions of 3 and 5 March; "since" 4 March reaches only the second.
    const struct
    {
        const char *what;
        // Null means that nothing is clicked, so the preselected "do not update" stands.
        std::function<void(HourlyRateChangeOptionsViewController &)> choose;
        float first, second;
    } cases[] = {
            {"leave them", nullptr, 20.0f, 20.0f},
            {"all", [](HourlyRateChangeOptionsViewController &o) { o.applyToAll()->click(); },
             50.0f, 50.0f},
            {"since 4 March",
             [this](HourlyRateChangeOptionsViewController &o) {
                 // The radio button comes first: the date field is disabled under the other
                 // choices, and a date set then does not alter the selected option.
                 o.applyToSessionsSince()->click();
                 // 4 March, 15:00 lies between the sessions: the one of 3 March, 9:00 keeps 20,
                 // the one of 5 March, 9:00 goes to 50.
                 o.datePicker()->setDateTime(at(4, 15).toQDateTime());
             },
             20.0f, 50.0f},
            {"since a typed 4 March",
             [](HourlyRateChangeOptionsViewController &o) {
                 o.applyToSessionsSince()->click();
                 // Month first: this is 4 March. Read day first it would be 3 April, after both
                 // sessions, and the second would stay at 20 instead of 50.
                 QTest::keyClicks(o.datePicker(), u"03/04/2024"_s);
                 QTest::keyClick(o.datePicker(), Qt::Key_Return);
             },
             20.0f, 50.0f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new task for each case, deleted at the end of the round, so that no case starts from
        // rates the previous one changed.
        Task *t = task("Design review");
        t->setIsBillable(true);
        t->setHourlyRateIsSet(true);
        t->setHourlyRate(20.0f);
        Session *first = sessionOn(t, at(3, 9), at(3, 10), 20.0f);
        Session *second = sessionOn(t, at(5, 9), at(5, 10), 20.0f);
        context().save();
        asked.clear();
        answerOptions = c.choose;

        auto &editor = edit<TaskEditViewController>(t);
        typeRate(editor, u"50.00"_s);
        // The question is asked and answered inside this call, so all results can be checked right
        // after it.
        ASSERT_TRUE(popover->performClose());
        EXPECT_EQ(asked, QStringList{u"Update the existing sessions on this task?"_s});
        EXPECT_FALSE(closedOnResignWhileAsked);
        EXPECT_TRUE(anchor.closesOnKeyResign());
        EXPECT_EQ(t->hourlyRate(), 50.0f);
        EXPECT_EQ(first->hourlyRate(), c.first);
        EXPECT_EQ(second->hourlyRate(), c.second);
        // The new session rates have to be saved with the task, not left pending in the store.
        EXPECT_FALSE(context().hasChanges());
        // The editor goes before the task it was opened on is deleted.
        popover.reset();
        context().deleteObject(t);
        context().save();
    }
}

// The question is about the rate, but its discard answer covers the whole edit: name and notes
// must fall back too, though they have nothing to do with the sessions.
TEST_F(NodeEditor, DiscardingTheRateQuestionDropsEveryChangeOfTheEdit)
{
    Task *t = task("Design review");
    t->setIsBillable(true);
    t->setHourlyRateIsSet(true);
    t->setHourlyRate(20.0f);
    t->setNotes(u"old notes"_s);
    sessionOn(t, at(3, 9), at(3, 10), 20.0f);
    context().save();
    answer = Alert::firstButtonReturn + 1; // "Discard changes"

    auto &editor = edit<TaskEditViewController>(t);
    editor.nameField()->selectAll();
    QTest::keyClicks(editor.nameField(), u"Renamed"_s);
    editor.notesField()->setPlainText(u"new notes"_s);
    // Not billable: the stored rate goes to 0 at once, in the form's context.
    editor.billingRadio(NodeEditViewContoller::notBillableTag)->click();
    EXPECT_EQ(editor.task()->hourlyRate(), 0.0f);
    EXPECT_TRUE(editor.rateField()->isHidden());
    // Discarding still closes the popover; a false result is kept for input that cannot be saved.
    ASSERT_TRUE(popover->performClose());
    EXPECT_EQ(asked, QStringList{u"Update the existing sessions on this task?"_s});
    EXPECT_EQ(t->name(), u"Design review"_s);
    EXPECT_EQ(t->notes(), u"old notes"_s);
    EXPECT_EQ(t->hourlyRate(), 20.0f);
    EXPECT_TRUE(t->isBillable());
}

// The question needs both a changed rate and existing sessions. The two edits here each lack one
// of them, and asked must still be empty after both.
TEST_F(NodeEditor, ChangesWithoutSessionsOrWithoutBillingAskNothing)
{
    Task *withSessions = task("With sessions");
    sessionOn(withSessions, at(3, 9), at(3, 10), 0.0f);
    Task *without = task("Without");
    context().save();

    // Only the name of a task with sessions: no question.
    auto &renaming = edit<TaskEditViewController>(withSessions);
    renaming.nameField()->selectAll();
    QTest::keyClicks(renaming.nameField(), u"Renamed"_s);
    // Compares the whole map, so an untouched field that reported itself as changed would fail
    // here.
    EXPECT_EQ(renaming.changedValues(), (QVariantMap{{u"name"_s, u"Renamed"_s}}));
    ASSERT_TRUE(popover->performClose());
    EXPECT_EQ(withSessions->name(), u"Renamed"_s);

    // A new rate on a task without sessions: saved with doNotApply, no question.
    auto &rating = edit<TaskEditViewController>(without);
    // The rate field is hidden while a task is not billable, so billing is switched on before a
    // rate is typed.
    rating.billingRadio(NodeEditViewContoller::billableTag)->click();
    typeRate(rating, u"35"_s);
    const QVariantMap changed = rating.changedValues();
    EXPECT_EQ(changed.value(u"hourlyRate"_s).toFloat(), 35.0f);
    EXPECT_EQ(changed.value(u"isBillable"_s), QVariant(true));
    // The option travels with the changed values even when nobody was asked, and then says to
    // leave sessions as they are.
    EXPECT_EQ(changed.value(u"hourlyRateChangeOption"_s).value<HourlyRateChangeOption>(),
              HourlyRateChangeOption::doNotApply());
    ASSERT_TRUE(popover->performClose());
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(without->hourlyRate(), 35.0f);
    EXPECT_TRUE(without->isBillable());
    EXPECT_EQ(rating.currencyLabel()->text(), u"€"_s);
}

// Covers three rules of the folder popup: long names are shortened, the folder being edited and
// those inside it are listed but disabled, and the first entry stands for the top level. Allowing
// a folder into its own subtree would make a cycle in the tree.
TEST_F(NodeEditor, TheFolderListNeverOffersTheNodeOrItsSubtree)
{
    Folder *clients = makeFolder("Clients");
    Folder *acme = makeFolder("Acme", clients);
    Folder *inner = makeFolder("Inner", acme);
    Folder *home = makeFolder("A folder name of thirty-one ch");
    home->setName(u"A folder name of thirty-one chr"_s);
    Folder *exact = makeFolder("A folder name of exactly 30 ch");
    // The 30th unit is the first half of the emoji's surrogate pair.
    makeFolder("Folder names cut at its emoji🚀 too");
    context().save();

    auto &editor = edit<FolderEditViewController>(acme);
    QComboBox *popup = editor.folderPopup();
    // Whether an entry can be chosen is kept on its model item, not on the combo box.
    auto *model = qobject_cast<QStandardItemModel *>(popup->model());
    QStringList titles;
    std::vector<bool> enabled;
    for (int i = 0; i < popup->count(); ++i) {
        titles << popup->itemText(i);
        enabled.push_back(model->item(i)->isEnabled());
    }
    EXPECT_EQ(titles.first(), u"All tasks"_s);
    // Up to 30 UTF-16 units stay as they are; beyond that the first 30 are kept and "…" is added.
    // The 31-unit name loses its final "r", the 30-unit name loses nothing.
    EXPECT_TRUE(titles.contains(u"A folder name of thirty-one ch…"_s))
            << titles.join(u" | ").toStdString();
    EXPECT_TRUE(titles.contains(u"A folder name of exactly 30 ch"_s));
    // 29 units come before the emoji, so a cut at 30 would keep half of its surrogate pair. The
    // title stops at 29 instead.
    EXPECT_TRUE(titles.contains(u"Folder names cut at its emoji…"_s))
            << "the cut goes before the emoji, not through it: "
            << titles.join(u" | ").toStdString();
    // Relies on titles and enabled having been filled in step. The title must be in the list, as
    // indexOf() gives -1 for one that is not.
    const auto enabledOf
            = [&](const QString &title) { return enabled[std::size_t(titles.indexOf(title))]; };
    EXPECT_TRUE(enabledOf(u"Clients"_s));
    EXPECT_FALSE(enabledOf(u"Acme"_s)) << "itself";
    EXPECT_FALSE(enabledOf(u"Inner"_s)) << "inside it";
    EXPECT_EQ(popup->currentText(), u"Clients"_s) << "its folder is chosen";
    (void)inner;
    (void)exact;

    // Choosing "All tasks" moves it to the top level on save.
    chooseFolder(editor, 0);
    ASSERT_TRUE(popover->performClose());
    // A null parent is how the store marks a top-level node.
    EXPECT_EQ(acme->parent(), nullptr);

    // A top-level task: "All tasks" is chosen; a folder chosen moves it there.
    Task *t = task("Loose");
    context().save();
    auto &taskEditor = edit<TaskEditViewController>(t);
    EXPECT_EQ(taskEditor.folderPopup()->currentIndex(), 0);
    // The lookup needs the exact title, which for a short name is the bare folder name.
    chooseFolder(taskEditor, taskEditor.folderPopup()->findText(u"Clients"_s));
    ASSERT_TRUE(popover->performClose());
    EXPECT_EQ(t->parent(), clients);
}

// The banner compares the rate in the form with what the folders above would give, and must change
// while typing, before any save.
TEST_F(NodeEditor, TheBillingBannerFollowsTheRateAgainstTheFolderChain)
{
    Folder *client = makeFolder("Client");
    client->setIsBillable(true);
    client->setHourlyRateIsSet(true);
    client->setHourlyRate(80.0f);
    Task *t = task("Design review", 6, client);
    // No rate is set on the task itself, so it takes the 80 of its folder, which the empty rate
    // field shows as a placeholder.
    t->setIsBillable(true);
    context().save();

    auto &editor = edit<TaskEditViewController>(t);
    LumoFlatButton *banner = editor.billingInheritedButton();
    EXPECT_FALSE(banner->isHidden());
    EXPECT_EQ(banner->text(), u"Billing conditions inherited"_s);
    EXPECT_FALSE(banner->isEnabled());
    EXPECT_EQ(editor.rateField()->placeholderText(), u"80.00"_s);

    typeRate(editor, u"95"_s);
    EXPECT_EQ(banner->text(), u"Billing conditions overwritten \u00b7 Reset"_s);
    EXPECT_TRUE(banner->isEnabled());

    editor.resetInheritedBilling();
    EXPECT_EQ(banner->text(), u"Billing conditions inherited"_s);
    EXPECT_TRUE(editor.rateField()->text().isEmpty());
    // Dropping the rate brings the form back to the stored state, so there is no rate change left
    // to save.
    EXPECT_FALSE(editor.changedValues().contains(u"hourlyRate"_s)) << "inherits again";
}

// The colour row shows for top-level tasks and is hidden for tasks inside a folder. The notes
// start at 64 below a visible row and at 10 without it, and a change of folder animates between
// the two in two steps.
TEST_F(NodeEditor, TheColourRowOfATaskFollowsItsFolder)
{
    Folder *folder = makeFolder("Client");
    Task *top = task("Top");
    Task *inside = task("Inside", 6, folder);
    context().save();

    auto &topEditor = edit<TaskEditViewController>(top);
    EXPECT_FALSE(topEditor.colorPicker()->isHidden());
    EXPECT_EQ(topEditor.notesTop().constant(), 64.0);

    auto &editor = edit<TaskEditViewController>(inside);
    EXPECT_TRUE(editor.colorPicker()->isHidden());
    EXPECT_EQ(editor.notesTop().constant(), 10.0);

    // To the top level: the notes move down first, then the row fades in (0.1 s each).
    chooseFolder(editor, 0);
    // Straight after the choice the picker may still be hidden, but then the notes must already be
    // heading for 64.
    EXPECT_FALSE(editor.colorPicker()->isHidden() && editor.notesTop().targetConstant() != 64.0);
    clock.advance(0.05);
    EXPECT_GT(editor.notesTop().constant(), 10.0);
    EXPECT_LT(editor.notesTop().constant(), 64.0);
    EXPECT_EQ(editor.colorPickerAlpha(), 0.0);
    // Now 0.15 s in: the first step ended at 0.1 s and the second is half done, so the notes stand
    // still while the row is partly visible.
    clock.advance(0.1);
    EXPECT_EQ(editor.notesTop().constant(), 64.0);
    EXPECT_FALSE(editor.colorPicker()->isHidden());
    EXPECT_GT(editor.colorPickerAlpha(), 0.0);
    clock.advance(0.1);
    EXPECT_EQ(editor.colorPickerAlpha(), 1.0);

    // Into a folder: the row fades out first, then the notes move up, then the picker hides.
    chooseFolder(editor, editor.folderPopup()->findText(u"Client"_s));
    // The same three moments in reverse: at 0.05 s only the fade has begun, at 0.15 s the notes
    // are moving, at 0.25 s both steps are over. The picker may hide only then.
    clock.advance(0.05);
    EXPECT_LT(editor.colorPickerAlpha(), 1.0);
    EXPECT_EQ(editor.notesTop().constant(), 64.0);
    clock.advance(0.1);
    EXPECT_EQ(editor.colorPickerAlpha(), 0.0);
    EXPECT_LT(editor.notesTop().constant(), 64.0);
    clock.advance(0.1);
    EXPECT_EQ(editor.notesTop().constant(), 10.0);
    EXPECT_TRUE(editor.colorPicker()->isHidden());
}

TEST_F(NodeEditor, NotesColoursAndJiraLocks)
{
    Task *t = task("Design review");
    t->setNotes(u"Agenda"_s);
    context().save();

    auto &editor = edit<TaskEditViewController>(t);
    EXPECT_TRUE(editor.changedValues().isEmpty()) << "nothing touched";
    // Emptied notes must appear as a change to an empty string. If they were left out of the map,
    // the old text would survive the save.
    editor.notesField()->setPlainText(QString());
    EXPECT_EQ(editor.changedValues(), (QVariantMap{{u"notes"_s, QString()}}));
    // A colour click changes the values only, until the save.
    QTest::mouseClick(editor.colorPicker()->itemViews()[3], Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(editor.taskValues()->colorId(), 3);
    EXPECT_EQ(t->colorId(), 6);
    ASSERT_TRUE(popover->performClose());
    EXPECT_EQ(t->colorId(), 3);
    EXPECT_TRUE(t->notes().isEmpty());

    // A Jira task: name, folder and notes locked, colour dimmed and fixed at 18.
    Task *jira = task("TIK-42 Fix the export", 18);
    jira->setIssueId(u"TIK-42"_s);
    context().save();
    auto &locked = edit<TaskEditViewController>(jira);
    EXPECT_FALSE(locked.nameField()->isEnabled());
    EXPECT_FALSE(locked.folderPopup()->isEnabled());
    EXPECT_FALSE(locked.notesField()->isEnabled());
    EXPECT_DOUBLE_EQ(static_cast<QGraphicsOpacityEffect *>(locked.colorPicker()->graphicsEffect())
                             ->opacity(),
                     0.4);
    // The click must have no effect: the task keeps 18 and that item stays selected.
    QTest::mouseClick(locked.colorPicker()->itemViews()[2], Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(locked.taskValues()->colorId(), 18);
    EXPECT_TRUE(locked.colorPicker()->itemViews()[18]->selected());
    // Billing is not part of the lock and stays editable on a Jira task.
    EXPECT_TRUE(locked.billingRadio(NodeEditViewContoller::billableTag)->isEnabled());

    Folder *jiraFolder = makeFolder("TIK");
    jiraFolder->setIssueId(u"TIK"_s);
    context().save();
    auto &lockedFolder = edit<FolderEditViewController>(jiraFolder);
    EXPECT_FALSE(lockedFolder.nameField()->isEnabled());
    EXPECT_FALSE(lockedFolder.folderPopup()->isEnabled());
    EXPECT_DOUBLE_EQ(
            static_cast<QGraphicsOpacityEffect *>(lockedFolder.colorPicker()->graphicsEffect())
                    ->opacity(),
            0.4);
}

// Two kinds of input that cannot be saved, one after the other in the same popover: each blocks
// the close, and the edit goes on from where it was.
TEST_F(NodeEditor, AnEmptyNameOrAnUnreadableRateKeepsThePopoverOpen)
{
    Task *t = task("Design review");
    context().save();
    auto &editor = edit<TaskEditViewController>(t);
    editor.nameField()->selectAll();
    QTest::keyClick(editor.nameField(), Qt::Key_Backspace);
    EXPECT_FALSE(popover->performClose());
    EXPECT_TRUE(popover->isVisible());
    EXPECT_FALSE(editor.invalidValuesLabel()->isHidden());
    EXPECT_EQ(t->name(), u"Design review"_s);

    QTest::keyClicks(editor.nameField(), u"Design sync"_s);
    editor.billingRadio(NodeEditViewContoller::billableTag)->click();
    // Looks like a number but is far beyond the range of a double, about 1.8e308. setText() puts
    // it in the field without going through the validator.
    editor.rateField()->setText(u"1e999"_s);
    EXPECT_FALSE(popover->performClose());
    EXPECT_TRUE(popover->isVisible());

    editor.rateField()->setText(u"12"_s);
    // With the rate corrected the same edit saves as a whole, including the name typed before the
    // refused close.
    EXPECT_TRUE(popover->performClose());
    EXPECT_EQ(t->name(), u"Design sync"_s);
    EXPECT_EQ(t->hourlyRate(), 12.0f);
}

TEST(HourlyRateChangeOptions, TheChoiceAndTheDate)
{
    // Must exist before the view is made, because the view takes its first date from the clock.
    platform::ManualClock clock(Date::fromQDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 0))));
    HourlyRateChangeOptionsViewController options;
    EXPECT_TRUE(options.doNotUpdate()->isChecked());
    EXPECT_FALSE(options.datePicker()->isEnabled());
    EXPECT_DOUBLE_EQ(static_cast<QGraphicsOpacityEffect *>(options.datePicker()->graphicsEffect())
                             ->opacity(),
                     0.5);
    EXPECT_EQ(options.datePicker()->dateTime(), clock.now().toQDateTime());
    EXPECT_EQ(options.applyToAll()->text(), u"Update all existing sessions on this task"_s);
    options.setIsFolder(true);
    EXPECT_EQ(options.applyToAll()->text(), u"Update all existing sessions in this folder"_s);

    // A date changed under another choice changes nothing.
    const QDateTime changed(QDate(2024, 2, 1), QTime(9, 0));
    // The date moves to 1 February, yet the selected option stays at "do not apply", since a date
    // counts only under the "since" choice.
    options.datePicker()->setDateTime(changed);
    EXPECT_EQ(options.selectedOption(), HourlyRateChangeOption::doNotApply());

    options.applyToSessionsSince()->click();
    EXPECT_TRUE(options.datePicker()->isEnabled());
    const QDateTime later(QDate(2024, 2, 20), QTime(9, 0));
    options.datePicker()->setDateTime(later);
    EXPECT_EQ(options.selectedOption(),
              HourlyRateChangeOption::applyToSessions(Date::fromQDateTime(later)));

    options.applyToAll()->click();
    EXPECT_EQ(options.selectedOption(), HourlyRateChangeOption::applyToAll());
    EXPECT_FALSE(options.datePicker()->isEnabled());
    // The view itself is none of the radio buttons, so passing it as the sender must leave the
    // choice alone.
    options.optionChanged(&options);
    EXPECT_EQ(options.selectedOption(), HourlyRateChangeOption::applyToAll()) << "another sender";
}

// A task moved to another folder takes its time along: the folder it leaves no longer counts it,
// the one it comes to does, once saved.
TEST_F(NodeEditor, AMovedTaskTakesItsTimeFromOneFolderToTheOther)
{
    Folder *from = makeFolder("From");
    Folder *to = makeFolder("To");
    Task *t = task("Design", 6, from);
    Session *session = makeSession(t, at(5, 9), at(5, 10));
    // The folders' totals are stored values, so the hour from 9 to 10 has to be counted into them
    // first: 3600 seconds for From, none for To.
    countAndSave({session});
    ASSERT_EQ(from->confirmedDuration(), 3600.0);
    ASSERT_EQ(to->confirmedDuration(), 0.0);

    auto &editor = edit<TaskEditViewController>(t);
    chooseFolder(editor, editor.folderPopup()->findText(u"To"_s));
    ASSERT_TRUE(popover->performClose());
    EXPECT_EQ(t->parent(), to);
    EXPECT_EQ(from->confirmedDuration(), 0.0);
    EXPECT_EQ(to->confirmedDuration(), 3600.0);
    // Both folders' new totals belong to the same save as the move; nothing may be left pending.
    EXPECT_FALSE(context().hasChanges());
}

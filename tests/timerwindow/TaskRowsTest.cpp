/*
 * Drives task and folder rows through live model changes, hovering, clicks, renaming in place,
 * reuse and layout, and reads the results from the widgets. Fixture helpers build the rows and
 * attach one shared delegate, which records renames and clicks and saves after each rename.
 * Animations follow the fixture's clock, so a test advances it past 0.3 s before it reads the
 * settled values. The last test runs the event loop instead and counts the events that a settled
 * row still causes.
 */
#include "RowFixture.h"
#include "ui/MouseSupport.h"
#include "ui/RenderSupport.h"

#include "tasks/ArchivedFolderCellView.h"
#include "tasks/FolderCellView.h"
#include "tasks/JiraFolderCellView.h"
#include "tasks/JiraTaskCellView.h"
#include "tasks/RulesEditButton.h"
#include "tasks/StartPauseButtonNew.h"
#include "tasks/TaskCellView.h"
#include "tasks/TaskListImages.h"
#include "tasks/TaskOutlineRowView.h"
#include "ui/ImageTint.h"
#include "ui/LumoInlineEditingLabel.h"
#include "ui/Palette.h"
#include "ui/WDDurationView.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace tikora::test;
using State = StartPauseButtonState;

namespace {

// The list behind the rows: saves after renames as the lists do, and counts the clicks.
class ListDelegate : public TaskCellViewDelegate, public FolderCellViewDelegate
{
public:
    // The manager is read at each save: the fixture opens the store after building this.
    explicit ListDelegate(std::function<CoreDataManager *()> manager)
        : m_manager(std::move(manager))
    { }

    void taskCellViewDidChangeNameWithCell(TaskCellView *, const QString &value) override
    {
        // The value is recorded and then saved, so a test can check both that the list was told
        // and that the context has no changes left.
        renames.push_back(value);
        m_manager()->saveChanges();
    }
    void taskCellViewDidClickStartPlayButtonWithCell(TaskCellView *) override { ++startClicks; }
    void taskCellViewDidClickAutoTrackingButtonWithCell(TaskCellView *) override { ++rulesClicks; }
    void folderCellViewDidChangeNameWithCell(FolderCellView *, const QString &value) override
    {
        renames.push_back(value);
        m_manager()->saveChanges();
    }

    std::vector<QString> renames;
    int startClicks = 0;
    int rulesClicks = 0;

private:
    std::function<CoreDataManager *()> m_manager;
};

// Builds task rows wired to `list`. The rows are locals of each test, while the delegate belongs
// to the fixture.
class TaskRow : public RowFixture
{
protected:
    std::unique_ptr<TaskCellView> row(Task *t)
    {
        auto cell = std::make_unique<TaskCellView>();
        cell->resize(320, TaskCellView::rowHeight);
        cell->setTask(t);
        cell->setDelegate(&list);
        cell->show();
        return cell;
    }

    static bool secondsShown(const TaskCellView &cell)
    {
        // The seconds are faded in and out, so their alpha tells whether they show, not the
        // label's visibility. Partway through an animation this may already be true.
        return cell._durationView()->_secondsLabel().alpha > 0.0;
    }

    // Types `text` into the row's name field and ends with `key`.
    static void rename(TaskListOutlineCellView &cell, const QString &text, Qt::Key key)
    {
        // Qt gives keyboard focus only within the active window, so the row is activated before
        // editing begins.
        activate(cell);
        auto *field = static_cast<LumoInlineEditingLabel *>(cell.textField());
        // A failed ASSERT leaves this helper, not the test that called it: the caller goes on to
        // its own checks.
        ASSERT_TRUE(field->beginEditing());
        QTest::keyClicks(field, text); // replaces the selected name
        QTest::keyClick(field, key);
    }

    // A row destroyed while renaming still reports the name to its delegate, so the delegate has
    // to outlive it. As a fixture member, it goes after the test body's locals.
    ListDelegate list{[this] { return manager.get(); }};
};

} // namespace

TEST_F(TaskRow, FollowsItsTaskLive)
{
    Folder *folder = makeFolder("Client work");
    Task *t = task("Design review", 6);
    // 3909 s is 1 h 5 min 9 s. The main label shows "01:05"; the odd 9 seconds belong to the
    // seconds label, hidden while the task is paused.
    t->setConfirmedDuration(3909);
    auto cell = row(t);
    EXPECT_TRUE(cell->_addedObservers());
    EXPECT_EQ(cell->nameField()->text(), QStringLiteral("Design review"));
    EXPECT_EQ(cell->_durationView()->_durationLabel().text, QStringLiteral("01:05"));
    EXPECT_FALSE(secondsShown(*cell));
    EXPECT_EQ(cell->startPauseButton()->state(), State::paused);

    // A rename from anywhere (the editor) shows at once.
    t->setName(QStringLiteral("Review"));
    EXPECT_EQ(cell->nameField()->text(), QStringLiteral("Review"));

    // A new colour recolours the button.
    t->setColorId(2);
    EXPECT_EQ(cell->startPauseButton()->colorSet().baseColor,
              ColorSetManager::shared().colorSet(2).baseColor);

    // Started by hand: running, and the seconds come in over 0.3 s.
    Session *session = start(t);
    EXPECT_EQ(cell->startPauseButton()->state(), State::running);
    // The started session already counts for ten minutes: 3909 + 600 = 4509 s, or 1 h 15 min 9 s.
    EXPECT_EQ(cell->_durationView()->_durationLabel().text, QStringLiteral("01:15"));
    EXPECT_TRUE(cell->_durationView()->_durationLabelRight().isAnimating());
    // 0.31 s is just past the animation's 0.3 s, so the end values can be compared exactly.
    clock.advance(0.31);
    EXPECT_DOUBLE_EQ(cell->_durationView()->_secondsLabel().alpha, 0.4);
    EXPECT_DOUBLE_EQ(cell->_durationView()->_durationLabelRight().constant(), 19.5);

    // The timer's tick: the duration follows.
    clock.advance(61);
    t->notifyEffectiveDurationChanged();
    // The clock has moved 0.31 + 61 s since the start: 4509 + 61.31 = 4570.31 s, or 1 h 16 min 10
    // s, hence "01:16" and "10".
    EXPECT_EQ(cell->_durationView()->_durationLabel().text, QStringLiteral("01:16"));
    EXPECT_EQ(cell->_durationView()->_secondsLabel().text, QStringLiteral("10"));

    // Paused: the seconds go, the button shows paused.
    pause(t, session);
    EXPECT_EQ(cell->startPauseButton()->state(), State::paused);
    clock.advance(0.31);
    EXPECT_FALSE(secondsShown(*cell));
    EXPECT_DOUBLE_EQ(cell->_durationView()->_durationLabel().alpha, 0.7);

    // Started by auto-tracking.
    start(t, true);
    EXPECT_EQ(cell->startPauseButton()->state(), State::autoTracking);

    // Moved into a folder: with folder names on, the folder line appears.
    cell->setShowFolderName(true);
    // Turning folder names on is not enough: the line also needs a parent folder, which the task
    // gets below.
    EXPECT_TRUE(cell->_folderNameField()->isHidden()) << "at the top level: no folder line";
    EXPECT_EQ(cell->_taskNameFieldVertAlign().constant(), 0.0);
    t->setParent(folder);
    EXPECT_FALSE(cell->_folderNameField()->isHidden());
    EXPECT_EQ(cell->_folderNameField()->text(), QStringLiteral("CLIENT WORK"));
    // The name is offset by 8 to make room for the folder line above it; without that line the
    // offset is 0.
    EXPECT_EQ(cell->_taskNameFieldVertAlign().constant(), 8.0);
    EXPECT_GT(cell->nameField()->y(), cell->_folderNameField()->y());

    // Auto-tracking holds back: the rules button turns "Off" and widens over 0.3 s.
    t->setHasBlacklistedMatch(true);
    EXPECT_TRUE(cell->_rulesEditButton()->isOff());
    EXPECT_TRUE(cell->_rulesButtonWidth().isAnimating());
    clock.advance(0.31);
    EXPECT_EQ(cell->_rulesButtonWidth().constant(), 40.0);
    EXPECT_EQ(cell->_rulesEditButton()->width(), 40);
    t->setHasBlacklistedMatch(false);
    // Halfway through the 0.3 s the width must lie strictly between its ends, 40 and 18. No exact
    // value is expected, so the test does not depend on the animation's curve. The next 0.2 s
    // carry it past the end.
    clock.advance(0.15);
    EXPECT_GT(cell->_rulesButtonWidth().constant(), 18.0);
    EXPECT_LT(cell->_rulesButtonWidth().constant(), 40.0);
    clock.advance(0.2);
    EXPECT_EQ(cell->_rulesButtonWidth().constant(), 18.0);
    EXPECT_FALSE(cell->_rulesEditButton()->isOff());
}

TEST_F(TaskRow, ReuseLeavesTheOldTaskBehind)
{
    Task *first = task("First", 6);
    Task *second = task("Second", 4);
    auto cell = row(first);
    cell->setTask(second);
    // Everything the row displays is changed on the old task: name, colour, duration and running
    // state. One observation left behind would show in the checks below.
    first->setName(QStringLiteral("Renamed"));
    first->setColorId(9);
    first->setConfirmedDuration(7200);
    first->notifyEffectiveDurationChanged();
    start(first);
    EXPECT_EQ(cell->nameField()->text(), QStringLiteral("Second"));
    EXPECT_EQ(cell->startPauseButton()->colorSet().baseColor,
              ColorSetManager::shared().colorSet(4).baseColor);
    EXPECT_EQ(cell->_durationView()->_durationLabel().text, QStringLiteral("00:00"));
    EXPECT_EQ(cell->startPauseButton()->state(), State::paused);

    // Removing the observations twice, or adding them twice, changes nothing.
    cell->removeObservers();
    cell->removeObservers();
    EXPECT_FALSE(cell->_addedObservers());
    cell->addObservers();
    cell->addObservers();
    // Changing the colour shows that the row is observing its current task again after the double
    // removal and the double adding.
    second->setColorId(2);
    EXPECT_EQ(cell->startPauseButton()->colorSet().baseColor,
              ColorSetManager::shared().colorSet(2).baseColor);
}

TEST_F(TaskRow, TheRulesButtonTakesTheDurationsPlaceOverTheRightHalf)
{
    Task *plain = task("No rules", 6);
    auto cell = row(plain);
    // The row is 320 wide, so its middle is at x = 160: 60 falls in the left half and 300 in the
    // right.
    const QPointF left(60, 20);
    const QPointF right(300, 20);
    EXPECT_FALSE(cell->_rulesEditButton()->isVisible());
    EXPECT_TRUE(cell->_durationView()->isVisible());

    enter(*cell, left);
    EXPECT_FALSE(cell->_mouseIsOver()) << "the left half does not count";
    EXPECT_FALSE(cell->_rulesEditButton()->isVisible());
    // The pointer is already inside the row, so no new enter event comes. The row has to notice
    // the crossing of its middle from the move alone.
    sendMouse(*cell, QEvent::MouseMove, right);
    EXPECT_TRUE(cell->_mouseIsOver());
    EXPECT_TRUE(cell->_rulesEditButton()->isVisible());
    EXPECT_FALSE(cell->_durationView()->isVisible());

    // Over the rules button itself (a child that takes the pointer's events) it stays.
    RulesEditButton &rules = *cell->_rulesEditButton();
    enter(rules, {2, 2});
    sendMouse(rules, QEvent::MouseMove, {3, 3});
    EXPECT_TRUE(cell->_mouseIsOver());
    // Back to the left half over the name field, then out of the row.
    sendMouse(*cell->nameField(), QEvent::MouseMove, {5, 5});
    // The move was sent with a point in the name field's own coordinates. The row has to judge it
    // by where it falls in the row, here the left half.
    EXPECT_FALSE(cell->_mouseIsOver());
    EXPECT_TRUE(cell->_durationView()->isVisible());
    sendMouse(*cell, QEvent::MouseMove, right);
    leave(*cell);
    EXPECT_FALSE(cell->_mouseIsOver());
    EXPECT_FALSE(cell->_rulesEditButton()->isVisible());
    EXPECT_TRUE(cell->_durationView()->isVisible());

    // A reused row forgets the hover.
    sendMouse(*cell, QEvent::MouseMove, right);
    // The very same task is set again, so the hover is cleared by the setting itself and not by a
    // change of task.
    cell->setTask(plain);
    EXPECT_FALSE(cell->_mouseIsOver());
    EXPECT_FALSE(cell->_rulesEditButton()->isVisible());

    // With rules: both at all times, the button left of the duration, the name up to it.
    Task *withRules = task("With rules", 6);
    addRule(withRules);
    cell->setTask(withRules);
    EXPECT_TRUE(cell->_rulesEditButton()->isVisible());
    EXPECT_TRUE(cell->_durationView()->isVisible());
    // The constraints work in pairs. With rules, the button is tied to the duration view and not
    // to the row's edge, and the name ends at the button and not at the duration. Both of a pair
    // active at once would contradict each other.
    EXPECT_TRUE(cell->_rulesButtonRightToDurationView().isActive());
    EXPECT_FALSE(cell->_rulesButtonRightToCellView().isActive());
    EXPECT_TRUE(cell->_taskNameLabelToRulesButton().isActive());
    EXPECT_FALSE(cell->_taskNameLabelToDurationLabel().isActive());
    EXPECT_LT(cell->_rulesEditButton()->geometry().right(), cell->_durationView()->x());
    sendMouse(*cell, QEvent::MouseMove, right);
    // Without rules, this same hover hid the duration; with rules there is room for both, so it
    // stays.
    EXPECT_TRUE(cell->_durationView()->isVisible());
    EXPECT_LE(cell->nameField()->geometry().right(), cell->_rulesEditButton()->x());
}

TEST_F(TaskRow, ButtonClicksGoToTheDelegate)
{
    Task *t = task("Design review", 6);
    auto cell = row(t);
    // A task with rules shows its rules button without hovering, so the button can be clicked
    // below without moving the pointer over the right half first.
    addRule(t);
    cell->update();
    click(*cell->startPauseButton(), {14, 14});
    EXPECT_EQ(list.startClicks, 1);
    click(*cell->_rulesEditButton(), {5, 5});
    EXPECT_EQ(list.rulesClicks, 1);
    // No delegate: the clicks are ignored.
    cell->setDelegate(nullptr);
    click(*cell->startPauseButton(), {14, 14});
    EXPECT_EQ(list.startClicks, 1);
}

TEST_F(TaskRow, RenamingInPlace)
{
    Task *t = task("Design review", 6);
    auto cell = row(t);

    // Enter commits: the name on the task, the list told and saved.
    rename(*cell, QStringLiteral("Design sync"), Qt::Key_Return);
    EXPECT_EQ(t->name(), QStringLiteral("Design sync"));
    ASSERT_EQ(list.renames.size(), 1u);
    EXPECT_EQ(list.renames[0], QStringLiteral("Design sync"));
    // The delegate does the saving, so a context without changes also shows that the name was on
    // the task before the delegate was called. Set later, it would still be pending.
    EXPECT_FALSE(context().hasChanges()) << "saved";
    EXPECT_FALSE(cell->nameField()->isFocused());

    // Escape keeps the old name.
    rename(*cell, QStringLiteral("Oops"), Qt::Key_Escape);
    EXPECT_EQ(t->name(), QStringLiteral("Design sync"));
    EXPECT_EQ(cell->nameField()->text(), QStringLiteral("Design sync"));
    EXPECT_EQ(list.renames.size(), 1u);

    // An empty name, or one of blanks, is refused: the stored name shows again.
    for (const char *empty : {"", "   "}) {
        activate(*cell);
        ASSERT_TRUE(cell->nameField()->beginEditing());
        // Editing starts with the whole name selected, so one Delete clears the field before the
        // new text is typed.
        QTest::keyClick(cell->nameField(), Qt::Key_Delete);
        QTest::keyClicks(cell->nameField(), QString::fromLatin1(empty));
        QTest::keyClick(cell->nameField(), Qt::Key_Return);
        EXPECT_EQ(t->name(), QStringLiteral("Design sync")) << '"' << empty << '"';
        EXPECT_EQ(cell->nameField()->text(), QStringLiteral("Design sync"));
        EXPECT_EQ(list.renames.size(), 1u);
    }

    // Saved for good: the store opened again has the new name.
    cell.reset();
    openStore();
    // The name is read from a freshly fetched task and not from `t`, which was made before the
    // store was opened again.
    const auto tasks = context().fetch(Task::fetchRequest());
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0]->name(), QStringLiteral("Design sync"));
}

TEST_F(TaskRow, ARowLetGoWhileRenamingKeepsTheTypedName)
{
    Task *t = task("Design review", 6);
    Folder *folder = makeFolder("Client work");
    auto cell = row(t);
    activate(*cell);
    ASSERT_TRUE(cell->nameField()->beginEditing());
    QTest::keyClicks(cell->nameField(), QStringLiteral("Design sync"));
    // Destroying the row in the middle of editing counts as a commit, not as a cancel: no Return
    // was pressed, yet the task gets the name.
    cell.reset();
    EXPECT_EQ(t->name(), QStringLiteral("Design sync"));
    ASSERT_EQ(list.renames.size(), 1u);

    // Reused for another task while renaming: the name goes to the task it was typed for.
    Task *other = task("Other", 4);
    cell = row(t);
    activate(*cell);
    ASSERT_TRUE(cell->nameField()->beginEditing());
    QTest::keyClicks(cell->nameField(), QStringLiteral("Design sync 2"));
    // The pending name has to be committed before the row takes the new task. The other way round,
    // "Design sync 2" would end up on `other`.
    cell->setTask(other);
    EXPECT_EQ(t->name(), QStringLiteral("Design sync 2"));
    EXPECT_EQ(other->name(), QStringLiteral("Other"));
    EXPECT_EQ(cell->nameField()->text(), QStringLiteral("Other"));
    ASSERT_EQ(list.renames.size(), 2u);
    cell.reset();

    auto folderCell = std::make_unique<FolderCellView>();
    folderCell->setFolder(folder);
    folderCell->setDelegate(&list);
    activate(*folderCell);
    ASSERT_TRUE(folderCell->nameField()->beginEditing());
    QTest::keyClicks(folderCell->nameField(), QStringLiteral("Clients"));
    folderCell.reset();
    EXPECT_EQ(folder->name(), QStringLiteral("Clients"));
    // One rename from the destroyed task row, one from the reused row and one from the folder row:
    // each was reported exactly once.
    EXPECT_EQ(list.renames.size(), 3u);
    EXPECT_FALSE(context().hasChanges()) << "saved";
}

TEST_F(TaskRow, AJiraTaskCannotBeRenamedHere)
{
    Task *t = task("TIK-42 Fix the export", 18);
    t->setIssueId(QStringLiteral("TIK-42"));
    auto cell = row(t);
    activate(*cell);
    EXPECT_FALSE(cell->nameField()->isEditable());
    // Besides being marked as not editable, the field has to refuse when code asks it to start
    // editing.
    EXPECT_FALSE(cell->nameField()->beginEditing());
    EXPECT_FALSE(cell->nameField()->isFocused());
}

// --- Folder rows ----------------------------------------------------------------------------

namespace {

// Derives from TaskRow to share its delegate and the rename() helper, which takes the base class
// of both kinds of cell.
class FolderRow : public TaskRow
{
protected:
    // `Row` defaults to the plain folder cell; the archived kind is asked for by name. Both get
    // the plain folder cell's height.
    template<typename Row = FolderCellView>
    std::unique_ptr<Row> folderRow(Folder *folder)
    {
        auto cell = std::make_unique<Row>();
        cell->resize(320, FolderCellView::rowHeight);
        cell->setDelegate(&list);
        cell->setFolder(folder);
        cell->show();
        return cell;
    }

    static QImage iconIn(const QColor &color)
    {
        // The expected icon is tinted from the stored image, so comparing it with the shown one
        // compares the pixels as well as the size.
        return ImageTint::tinted(TaskListImages::image(QStringLiteral("FolderIcon")), color);
    }

    static QImage shownIcon(const FolderCellView &cell)
    {
        return cell.imageView()->pixmap().toImage();
    }
};

} // namespace

TEST_F(FolderRow, FollowsItsFolderLive)
{
    Folder *folder = makeFolder("Client work");
    folder->setColorId(3);
    Task *t = task("Call", 3, folder);
    // 1500 s is 25 minutes, shown as "00:25".
    t->setConfirmedDuration(1500);
    folder->setConfirmedDuration(1500); // as the data provider sums it up at each save
    auto cell = folderRow(folder);
    EXPECT_EQ(cell->nameField()->text(), QStringLiteral("CLIENT WORK"));
    EXPECT_EQ(cell->_durationView()->_durationLabel().text, QStringLiteral("00:25"));
    EXPECT_EQ(shownIcon(*cell), iconIn(folder->color()));

    folder->setName(QStringLiteral("Clients"));
    EXPECT_EQ(cell->nameField()->text(), QStringLiteral("CLIENTS"));
    folder->setColorId(9);
    EXPECT_EQ(shownIcon(*cell), iconIn(ColorSetManager::shared().colorSet(9).baseColor));

    // The session is started on the task inside, and the folder's row has to follow it although
    // nothing was set on the folder directly.
    start(t);
    EXPECT_TRUE(cell->_durationView()->_durationLabelRight().isAnimating());
    clock.advance(0.31);
    EXPECT_DOUBLE_EQ(cell->_durationView()->_secondsLabel().alpha, 0.4);
    // 1500 s plus the ten minutes the session already counts makes 2100 s, or 35 minutes.
    EXPECT_EQ(cell->_durationView()->_durationLabel().text, QStringLiteral("00:35"));

    // Another folder: the first one's changes no longer reach the row.
    Folder *other = makeFolder("Home");
    cell->setFolder(other);
    // The clock has not moved since the folder was set, so seconds that were fading out would
    // still have some alpha here.
    EXPECT_EQ(cell->_durationView()->_secondsLabel().alpha, 0.0) << "set without animation";
    folder->setName(QStringLiteral("Gone"));
    EXPECT_EQ(cell->nameField()->text(), QStringLiteral("HOME"));
}

TEST_F(FolderRow, RenamingStartsFromTheStoredName)
{
    Folder *folder = makeFolder("Client work");
    auto cell = folderRow(folder);
    activate(*cell);
    ASSERT_TRUE(cell->nameField()->beginEditing());
    // The row displays the name in capitals. If editing started from that text, committing it
    // unchanged would write the capitals into the folder.
    EXPECT_EQ(cell->nameField()->text(), QStringLiteral("Client work")) << "not the capitals";
    EXPECT_EQ(cell->nameField()->selectedText(), QStringLiteral("Client work"));
    QTest::keyClicks(cell->nameField(), QStringLiteral("Clients"));
    QTest::keyClick(cell->nameField(), Qt::Key_Return);
    EXPECT_EQ(folder->name(), QStringLiteral("Clients"));
    EXPECT_EQ(cell->nameField()->text(), QStringLiteral("CLIENTS"));
    ASSERT_EQ(list.renames.size(), 1u);
    EXPECT_FALSE(context().hasChanges()) << "saved";

    rename(*cell, QStringLiteral("Nope"), Qt::Key_Escape);
    EXPECT_EQ(folder->name(), QStringLiteral("Clients"));
    EXPECT_EQ(cell->nameField()->text(), QStringLiteral("CLIENTS"));

    rename(*cell, QStringLiteral(" "), Qt::Key_Return);
    EXPECT_EQ(folder->name(), QStringLiteral("Clients"));
    EXPECT_EQ(cell->nameField()->text(), QStringLiteral("CLIENTS"));
    // Neither the cancelled edit nor the blank name reached the delegate, so the count stays at
    // the one real rename.
    EXPECT_EQ(list.renames.size(), 1u);
}

TEST_F(FolderRow, JiraFoldersAndArchivedFolders)
{
    Folder *jira = makeFolder("Jira");
    jira->setIssueId(QStringLiteral("JiraCloudIntegrateFolder"));
    // This is the plain folder cell, so the locked name comes from the folder it is given and not
    // from a special cell class.
    auto cell = folderRow(jira);
    EXPECT_FALSE(cell->nameField()->isEditable());
    EXPECT_FALSE(cell->nameField()->isEnabled());

    Folder *old = makeFolder("Old projects");
    old->setColorId(3);
    auto archived = folderRow<ArchivedFolderCellView>(old);
    // The palette's label colour is used at full alpha, whatever alpha it has of its own.
    const QImage label = iconIn(Palette::withAlpha(Palette::paletteLabel(), 1.0));
    EXPECT_EQ(shownIcon(*archived), label);
    old->setColorId(9);
    EXPECT_EQ(shownIcon(*archived), label) << "whatever the folder's colour";

    // Without a folder: a white icon and no name.
    FolderCellView empty;
    EXPECT_EQ(empty.imageView()->pixmap().toImage(), iconIn(Qt::white));
    EXPECT_EQ(empty.nameField()->text(), QString());
}

// --- Rows at rest -----------------------------------------------------------------------------

namespace {

// Counts the layout requests, update requests and paints that reach `root` or a widget inside
// it, from anywhere in the application.
class RowEventCounter : public QObject
{
public:
    // A filter on the application sees the events of all widgets in its thread, including children
    // the row creates later, so none has to be watched separately.
    explicit RowEventCounter(QWidget &root) : m_root(root) { qApp->installEventFilter(this); }
    ~RowEventCounter() override { qApp->removeEventFilter(this); }

    int layoutRequests = 0;
    // One repaint may count twice, as an update request and as a paint. The number is therefore
    // useful for telling zero from more, not as a count of repaints.
    int repaints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        // isAncestorOf() is false for the widget itself, so the root is compared separately.
        // Objects that are not widgets give a null pointer and are passed over.
        if (widget && (widget == &m_root || m_root.isAncestorOf(widget))) {
            if (event->type() == QEvent::LayoutRequest)
                ++layoutRequests;
            else if (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Paint)
                ++repaints;
        }
        // Returning false lets the event go on to its receiver. True would swallow it, and the row
        // would never be laid out or painted.
        return false;
    }

private:
    // Held by reference, so the counter must not outlive the row. The test declares it after the
    // row, which destroys it first.
    QWidget &m_root;
};

} // namespace

// Every kind of row cell, shown or hidden: once it has settled, one more layout pass (as the row
// gets after a resize or a layout request) finds everything as it should be and changes nothing,
// so it asks for no further layout and no repaint. The Archive list's folder row once set its
// icon again at each pass, which asked for the next pass: the list never rested.
TEST_F(FolderRow, ALayoutPassOfASettledCellAsksForNothing)
{
    Folder *folder = makeFolder("Client work");
    folder->setColorId(3);
    Folder *archived = makeFolder("Old projects");
    archived->setArchived(true);
    Folder *jiraFolder = makeFolder("Jira");
    jiraFolder->setIssueId(QStringLiteral("JiraCloudIntegrateFolder"));
    Task *plain = task("Design review", 6, folder);
    Task *jiraTask = task("TIK-42 Fix the export", 18, jiraFolder);
    jiraTask->setIssueId(QStringLiteral("TIK-42"));

    struct Case
    {
        const char *kind;
        // A factory rather than a cell, since each kind is built twice: once for a shown row and
        // once for a hidden one.
        std::function<TaskListOutlineCellView *()> make;
    };
    // The lambdas capture the folders and tasks above by reference, which holds because they are
    // called inside this test. Each returns its own cell type, which std::function converts to the
    // common base.
    const std::vector<Case> cases{
            {"task",
             [&] {
                 auto *cell = new TaskCellView;
                 cell->setTask(plain);
                 return cell;
             }},
            {"folder",
             [&] {
                 auto *cell = new FolderCellView;
                 cell->setFolder(folder);
                 return cell;
             }},
            {"archived folder",
             [&] {
                 auto *cell = new ArchivedFolderCellView;
                 cell->setFolder(archived);
                 return cell;
             }},
            {"Jira folder",
             [&] {
                 auto *cell = new JiraFolderCellView;
                 cell->setJiraFolder(jiraFolder);
                 return cell;
             }},
            {"Jira task",
             [&] {
                 auto *cell = new JiraTaskCellView;
                 cell->setTask(jiraTask);
                 return cell;
             }},
    };
    for (const Case &c : cases) {
        for (const bool shown : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.kind << (shown ? ", shown" : ", hidden"));
            // In a row as the lists place it.
            TaskOutlineRowView row;
            row.resize(320, 49);
            row.setCellView(c.make(), 14);
            if (shown)
                row.show();
            // Handling one event can post another, so a single turn might stop halfway through the
            // settling. Ten turns leave room for such a chain.
            for (int turn = 0; turn < 10; ++turn)
                QApplication::processEvents();

            // Installed only now, so that the layouts and paints of the first set-up are not
            // counted.
            RowEventCounter counter(row);
            static_cast<TaskListOutlineCellView *>(row.cellView())->layoutNow();
            // Layout and update requests are posted and arrive later. Without these turns the
            // counts would be zero even for a row that keeps asking.
            for (int turn = 0; turn < 10; ++turn)
                QApplication::processEvents();
            EXPECT_EQ(counter.layoutRequests, 0);
            EXPECT_EQ(counter.repaints, 0);
        }
    }
}

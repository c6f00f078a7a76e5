#include "OutlineRowsCheck.h"
#include "TaskListFixture.h"

#include "engine/tasks/NodeDeletionKind.h"
#include "support/ScopedHook.h"
#include "tasks/ArchivedFolderCellView.h"
#include "tasks/FolderCellView.h"
#include "tasks/FolderEditViewController.h"
#include "tasks/StartPauseButtonNew.h"
#include "tasks/TaskCellView.h"
#include "tasks/TaskEditViewController.h"
#include "tasks/TaskOutlineRowView.h"
#include "timerwindow/AllTaskListViewController.h"
#include "timerwindow/ArchiveViewController.h"
#include "timerwindow/RecentTaskListViewController.h"
#include "ui/Alert.h"
#include "ui/LumoInlineEditingLabel.h"
#include "ui/NSTextFieldRespondable.h"
#include "ui/Popover.h"
#include "ui/PopoverCloseReason.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>

using namespace Qt::StringLiterals;
using tikora::test::ScopedHook;
using tikora::test::TaskListFixture;

namespace {

// Answers every alert with `response` and keeps what it was asked.
struct AlertAnswer
{
    explicit AlertAnswer(int response)
        : runner(&Alert::setRunner, [this, response](Alert &alert) {
              messages << alert.messageText;
              buttons = alert.buttons;
              if (onAsk)
                  onAsk();
              return response;
          })
    { }

    QStringList messages;
    QStringList buttons;
    std::function<void()> onAsk;
    const ScopedHook<Alert::Runner> runner;
};

} // namespace

class TaskLists : public TaskListFixture
{
};

// --- The outline --------------------------------------------------------------------------

TEST_F(TaskLists, SortsJiraNodesFirstThenByOrderAndSplitsArchivedNodes)
{
    Folder *clients = makeFolder("Clients");
    Task *standup = task("Standup");
    Folder *jira = makeFolder("Jira");
    jira->setIssueId(u"JiraIntegrateFolder"_s);
    Task *old = task("Old");
    clients->setOrder(0);
    standup->setOrder(1);
    jira->setOrder(2);
    old->setOrder(3);
    old->setArchived(true);
    Task *b = task("B", 6, clients);
    Task *a = task("A", 6, clients);
    b->setOrder(0);
    a->setOrder(1);
    Task *issue2 = task("PRJ-2", 18, jira);
    Task *issue10 = task("PRJ-10", 18, jira);
    issue2->setIssueId(u"PRJ-2"_s);
    issue10->setIssueId(u"PRJ-10"_s);
    issue2->setOrder(0);
    issue10->setOrder(1);
    save();

    auto &all = open<AllTaskListViewController>();
    EXPECT_EQ(names(all), (QStringList{u"Jira"_s, u"Clients"_s, u"Standup"_s}));
    EXPECT_EQ(names(all, all.indexOf(clients)), (QStringList{u"B"_s, u"A"_s}));
    // Inside the Jira folder by issue identifier, descending as text.
    EXPECT_EQ(names(all, all.indexOf(jira)), (QStringList{u"PRJ-2"_s, u"PRJ-10"_s}));
    // The rows in sight are real rows: a folder row of 33 px, a task row of 49 px.
    auto *folderRow = all.outlineView()->rowViewAt(all.indexOf(clients));
    ASSERT_NE(folderRow, nullptr);
    EXPECT_NE(qobject_cast<FolderCellView *>(folderRow->cellView()), nullptr);
    EXPECT_EQ(all.outlineView()->visualRect(all.indexOf(clients)).height(), 33);
    EXPECT_EQ(all.outlineView()->visualRect(all.indexOf(standup)).height(), 49);

    panel.reset();
    auto &archive = open<ArchiveViewController>();
    EXPECT_EQ(names(archive), QStringList{u"Old"_s});
}

// A top-level folder's disclosure triangle keeps clear of the list's (the window's) left edge,
// open or closed.
TEST_F(TaskLists, TheDisclosureTriangleKeepsClearOfTheLeftEdge)
{
    Folder *folder = makeFolder("Clients");
    task("Design", 6, folder);
    save();
    auto &all = open<AllTaskListViewController>();
    TaskListOutlineView *outline = all.outlineView();
    const QModelIndex index = all.indexOf(folder);
    for (const bool expanded : {false, true}) {
        SCOPED_TRACE(expanded);
        outline->setExpanded(index, expanded);
        const QImage shot = outline->viewport()->grab().toImage();
        const QRect row = outline->visualRect(index);
        const QColor background = shot.pixelColor(0, row.center().y());
        bool clear = true;
        bool drawn = false;
        for (int y = row.top() + 2; y < row.bottom() - 2; ++y) {
            for (int x = 0; x < TaskListOutlineView::disclosureEdgeInset - 1; ++x)
                clear = clear && shot.pixelColor(x, y) == background;
            for (int x = TaskListOutlineView::disclosureEdgeInset; x < 20; ++x)
                drawn = drawn || shot.pixelColor(x, y) != background;
        }
        EXPECT_TRUE(clear) << "the triangle touches the edge";
        EXPECT_TRUE(drawn) << "no triangle";
    }
}

// The list makes the rows in sight and the few next ones below them, ahead of a small scroll, and
// no more: after it is shown, after each grow of its height (a grown window must not keep the
// rows of its smaller size) and after a scroll to the bottom.
TEST_F(TaskLists, MakesRowsOnlyNearTheVisiblePart)
{
    std::vector<Task *> tasks;
    for (int i = 0; i < 80; ++i) {
        tasks.push_back(task(qPrintable(u"Task %1"_s.arg(i))));
        tasks.back()->setOrder(std::int16_t(i));
    }
    save();
    auto &all = open<AllTaskListViewController>();
    TaskListOutlineView *outline = all.outlineView();
    // The rows with a row view below the part in sight, and whether every row in sight has one.
    const auto below = [&] {
        for (int turn = 0; turn < 20 && outline->rowViewsPending(); ++turn)
            QApplication::processEvents();
        const int height = outline->viewport()->height();
        int ahead = 0;
        for (Task *task : tasks) {
            const QModelIndex index = all.indexOf(task);
            const QRect rect = outline->visualRect(index);
            const TaskOutlineRowView *row = outline->rowViewAt(index);
            if (rect.top() >= height) {
                ahead += row ? 1 : 0;
            } else if (rect.bottom() >= 0) {
                EXPECT_TRUE(row && row->isVisible()) << qPrintable(task->name()) << " in sight";
            }
        }
        return ahead;
    };
    EXPECT_EQ(below(), TaskListOutlineView::rowsAhead);
    EXPECT_EQ(outline->rowViewAt(all.indexOf(tasks.back())), nullptr);

    // Grown from small to tall in steps: the rows made at each size are all in sight at the next.
    for (const int height : {120, 300, 900, 1400}) {
        SCOPED_TRACE(testing::Message() << "the window " << height << " high");
        panel->resize(panel->width(), height);
        all.resize(panel->size());
        const int ahead = below();
        if (height > 120) {
            EXPECT_EQ(ahead, TaskListOutlineView::rowsAhead);
        }
    }

    outline->scrollToBottom();
    EXPECT_EQ(below(), 0);
    EXPECT_NE(outline->rowViewAt(all.indexOf(tasks.back())), nullptr);
    EXPECT_EQ(outline->rowViewAt(all.indexOf(tasks.front())), nullptr);
}

// The rows that come into sight, by a grow of the window, a scroll or a folder opened, have their
// row views at their places as soon as the change is made, before the window is painted again:
// the first frame after the change shows them. Rows made by a pass after the event came only in a
// second frame, which GNOME Shell, still busy with the first during a resize, could drop, leaving
// the rows blank on the screen.
TEST_F(TaskLists, RowsComingIntoSightHaveTheirViewsBeforeTheNextPaint)
{
    Folder *folder = makeFolder("Clients");
    for (const char *name : {"Design", "Review", "Invoices"})
        task(name, 6, folder);
    for (int i = 0; i < 40; ++i)
        task(qPrintable(u"Task %1"_s.arg(i, 2, 10, QChar(u'0'))));
    save();
    auto &all = open<AllTaskListViewController>();
    TaskListOutlineView &outline = *all.outlineView();
    const auto settle = [&] {
        for (int turn = 0; turn < 20 && outline.rowViewsPending(); ++turn)
            QApplication::processEvents();
    };
    // Every row in sight now has its view, shown where the row is; the names of those without.
    const auto missing = [&] {
        std::string names;
        for (QModelIndex index = outline.indexAt({0, 0}); index.isValid();
             index = outline.indexBelow(index)) {
            const QRect rect = outline.visualRect(index);
            if (rect.top() >= outline.viewport()->height())
                break;
            const TaskOutlineRowView *row = outline.rowViewAt(index);
            if (!row || !row->isVisible() || row->geometry() != rect)
                names += ' ' + index.data().toString().toStdString();
        }
        return names;
    };
    const struct
    {
        const char *change;
        std::function<void()> make;
    } changes[] = {
            {"grow", [&] { all.resize(all.width(), 900); }},
            {"scroll", [&] { outline.verticalScrollBar()->setValue(400); }},
            {"open a folder",
             [&] {
                 outline.verticalScrollBar()->setValue(0);
                 settle();
                 outline.expand(all.indexOf(folder));
             }},
    };
    panel->resize(panel->width(), 900);
    all.resize(all.width(), 120);
    settle();
    for (const auto &change : changes) {
        SCOPED_TRACE(change.change);
        change.make();
        EXPECT_EQ(missing(), "") << "rows in sight without their views";
        settle();
        EXPECT_EQ(missing(), "");
    }
}

// Each list makes the row views of what is in sight, shown or hidden (the timer window keeps two
// of its three lists hidden), in a view of any height, with a folder open and one closed. Three
// rows once made more rows than a small hidden view kept, so that it made and deleted a row
// without end.
TEST_F(TaskLists, RowPassesSettleInEveryListShownOrHiddenAtAnyHeight)
{
    const auto fill = [this](bool archived) {
        Folder *open = makeFolder(archived ? "Old open" : "Open");
        Folder *closed = makeFolder(archived ? "Old closed" : "Closed");
        for (Folder *folder : {open, closed})
            folder->setArchived(archived);
        std::vector<Task *> tasks{task("In open", 6, open), task("Also in open", 6, open),
                                  task("In closed", 6, closed)};
        for (const char *name : {"Alpha", "Beta", "Gamma", "Delta"})
            tasks.push_back(task(archived ? qPrintable(u"Old "_s + QLatin1String(name)) : name));
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            tasks[i]->setArchived(archived);
            tasks[i]->setLastSessionBegin(clock.now().addingTimeInterval(-60.0 * double(i + 1)));
        }
        return open;
    };
    Folder *open = fill(false);
    Folder *archivedOpen = fill(true);
    save();

    enum class Kind { all, recent, archive };
    // Height 0: made and never shown.
    for (const Kind kind : {Kind::all, Kind::recent, Kind::archive}) {
        for (const int height : {0, 20, 49, 60, 100, 147, 520}) {
            SCOPED_TRACE(testing::Message() << (kind == Kind::all              ? "All"
                                                        : kind == Kind::recent ? "Recent"
                                                                               : "Archive")
                                            << ", height " << height);
            std::unique_ptr<BaseTaskListViewController> made;
            switch (kind) {
            case Kind::all:
                made = std::make_unique<AllTaskListViewController>();
                break;
            case Kind::recent:
                made = std::make_unique<RecentTaskListViewController>();
                break;
            case Kind::archive:
                made = std::make_unique<ArchiveViewController>();
                break;
            }
            BaseTaskListViewController *list = made.get();
            if (height > 0) {
                show(std::move(made), height);
            } else {
                panel.reset();
                list->treeModel().reload();
            }
            ASSERT_FALSE(names(*list).isEmpty());
            TaskListOutlineView &outline = *list->outlineView();
            if (const QModelIndex folder
                = list->indexOf(kind == Kind::archive ? archivedOpen : open);
                folder.isValid())
                outline.expand(folder);
            outline.ensureRowViews();
            tikora::test::expectSettledRows(outline, [list](const QModelIndex &index) {
                Node *node = list->nodeAt(index);
                return node && node->isFolder() ? BaseTaskListViewController::folderRowHeight
                                                : BaseTaskListViewController::taskRowHeight;
            });
            if (height == 0)
                made.reset();
            else
                panel.reset();
        }
    }
}

TEST_F(TaskLists, KeepsExpandedFoldersAcrossARestartAndSkipsDeletedOnes)
{
    Folder *kept = makeFolder("Kept");
    task("Inside", 6, kept);
    Folder *gone = makeFolder("Gone");
    task("Also inside", 6, gone);
    makeFolder("Closed");
    save();
    {
        auto &all = open<AllTaskListViewController>();
        all.outlineView()->expand(all.indexOf(kept));
        all.outlineView()->expand(all.indexOf(gone));
        panel.reset();
        // Deleted while no list shows it: its stored entry is left behind.
        context().deleteObject(gone);
        save();
    }
    // A new launch: the defaults come back from their file, the store opens again.
    platform::UserDefaults::resetStandard();
    WDTimer::resetShared();
    openStore();
    CurrentSessionSource::install([] { return WDTimer::shared().currentSession(); });

    auto &all = open<AllTaskListViewController>();
    Folder *keptAgain = nullptr;
    for (Node *node : DataProvider::shared()->childNodes(nullptr))
        if (node->name() == u"Kept")
            keptAgain = static_cast<Folder *>(node);
    ASSERT_NE(keptAgain, nullptr);
    // Not at once: a moment after the list appears, on the clock.
    EXPECT_FALSE(all.outlineView()->isExpanded(all.indexOf(keptAgain)));
    clock.advance(BaseTaskListViewController::autosaveDelay);
    EXPECT_TRUE(all.outlineView()->isExpanded(all.indexOf(keptAgain)));
    EXPECT_EQ(names(all), (QStringList{u"Kept"_s, u"Closed"_s}));
}

TEST_F(TaskLists, SpaceStartsAndPausesTheSelectedTaskOnly)
{
    Folder *folder = makeFolder("Folder");
    Task *design = task("Design", 6, folder);
    Task *mail = task("Mail");
    save();
    auto &all = open<AllTaskListViewController>();
    QWidget *outline = all.outlineView();

    select(all, {mail});
    QTest::keyClick(outline, Qt::Key_Space);
    ASSERT_NE(WDTimer::shared().currentSession(), nullptr);
    EXPECT_EQ(WDTimer::shared().currentTask(), mail);
    EXPECT_TRUE(WDTimer::shared().isRunning());

    clock.advance(60);
    QTest::keyClick(outline, Qt::Key_Space);
    EXPECT_FALSE(WDTimer::shared().isRunning());
    EXPECT_EQ(WDTimer::shared().currentTask(), mail);

    // A folder, or two tasks, do nothing.
    all.outlineView()->expand(all.indexOf(folder));
    for (auto nodes : {std::vector<Node *>{folder}, std::vector<Node *>{design, mail}}) {
        QItemSelection selection;
        for (Node *node : nodes)
            selection.select(all.indexOf(node), all.indexOf(node));
        all.outlineView()->selectionModel()->select(
                selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QTest::keyClick(outline, Qt::Key_Space);
        EXPECT_FALSE(WDTimer::shared().isRunning());
    }

    // The row's start button of a paused task resumes it; another task's starts that task.
    select(all, {mail});
    all.toggleTask(mail);
    EXPECT_TRUE(WDTimer::shared().isRunning());
    all.toggleTask(design);
    EXPECT_EQ(WDTimer::shared().currentTask(), design);
    EXPECT_TRUE(WDTimer::shared().isRunning());
}

// A row's start asked for while an import's rows are written waits for them. The row shows it as
// the start it will be, with Pause, and the row of the task that runs meanwhile shows Start, as
// that start would have stopped it. Each button does what it shows: the waiting row's Pause takes
// the start back and pauses what runs (nothing runs, and the hold's end starts nothing); the
// running row's Start asks for its own start, which then waits in place of the other.
TEST_F(TaskLists, ARowsStartThatWaitsShowsPauseAndItsButtonTakesItBack)
{
    auto &all = open<AllTaskListViewController>();
    const auto button = [&](Task *t) {
        all.outlineView()->ensureRowViews();
        auto *row = all.outlineView()->rowViewAt(all.indexOf(t));
        auto *cell = row ? qobject_cast<TaskCellView *>(row->cellView()) : nullptr;
        return cell ? std::optional(cell->startPauseButton()->state()) : std::nullopt;
    };
    const StartPauseButtonState pauseShown = StartPauseButtonState::running;
    const StartPauseButtonState startShown = StartPauseButtonState::paused;
    const struct
    {
        const char *name;
        bool clickAsked; // the second click on the asked task's row, else the running task's
    } cases[] = {
            {"the asked task's Pause", true},
            {"the running task's Start", false},
    };
    WDTimer &timer = WDTimer::shared();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Task *running = task("Running");
        Task *asked = task("Asked");
        save();
        all.toggleTask(running);
        Session *ran = timer.currentSession();
        ASSERT_TRUE(timer.isRunning());
        clock.advance(60);
        std::optional<WDTimer::TrackingHold> importWritesItsRows(
                std::in_place, WDTimer::TrackingHold::Held::starts);
        all.toggleTask(asked);
        ASSERT_TRUE(timer.startWaitsFor(asked));
        EXPECT_EQ(button(asked), pauseShown);
        EXPECT_EQ(button(running), startShown) << "the task that runs still shows Pause";

        clock.advance(10);
        all.toggleTask(c.clickAsked ? asked : running);
        if (c.clickAsked) {
            EXPECT_FALSE(timer.runsOrStartWaits());
            EXPECT_FALSE(timer.isRunning()) << "what ran meanwhile still runs";
            EXPECT_EQ(button(asked), startShown);
            EXPECT_EQ(button(running), startShown);
            EXPECT_EQ(timer.currentTask(), running);
        } else {
            EXPECT_TRUE(timer.startWaitsFor(running));
            EXPECT_EQ(button(asked), startShown);
            EXPECT_EQ(button(running), pauseShown);
        }
        clock.advance(30);
        importWritesItsRows.reset();
        EXPECT_EQ(timer.currentTask(), running);
        EXPECT_EQ(timer.isRunning(), !c.clickAsked)
                << "the start taken back was done, or not its replacement";
        // Where the second click was given: the pause, or the running task's own start.
        ASSERT_TRUE(ran->end());
        EXPECT_EQ(*ran->end(), clock.now() + -30.0);
        timer.pauseSession(clock.now(), false);
        timer.setIdle();
        clock.advance(600);
    }
}

// A start asked for while an import's rows are written waits; the tray's waits on the timer's task,
// a row's on the row's task. When the user deletes or archives that task meanwhile, the start goes
// with it, without a word, as a session running on it would: nothing shows Pause for it any more,
// a session that runs meanwhile (which the start would have stopped) is paused, and the import's
// end starts nothing (neither on the archived task nor on a task made for the occasion).
TEST_F(TaskLists, AStartThatWaitsGoesWhenItsTaskIsDeletedOrArchived)
{
    auto &all = open<AllTaskListViewController>();
    const struct
    {
        const char *name;
        bool rowsStart;   // else the tray's, on the timer's task
        bool deleted;     // else archived
        bool currentRuns; // a session runs on the timer's task meanwhile (with a row's start)
    } cases[] = {
            {"the tray's start, the timer's task deleted", false, true, false},
            {"the tray's start, the timer's task archived", false, false, false},
            {"a row's start, its task archived", true, false, false},
            {"a row's start while another task runs, its task deleted", true, true, true},
            {"a row's start while another task runs, its task archived", true, false, true},
    };
    std::vector<platform::ErrorReport> presented;
    const ScopedHook presenter(
            &platform::setErrorPresenter,
            [&](const platform::ErrorReport &error) { presented.push_back(error); });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        presented.clear();
        Task *current = task("Current");
        Task *other = task("Other");
        save();
        const int tasksBefore = DataProvider::shared()->taskCount();
        WDTimer &timer = WDTimer::shared();
        Session *ran = nullptr;
        if (c.currentRuns)
            ran = timer.startSession(current, clock.now(), false);
        else
            timer.setIdleWithTask(current);
        clock.advance(60);
        std::optional<WDTimer::TrackingHold> importWritesItsRows(
                std::in_place, WDTimer::TrackingHold::Held::starts);
        Task *asked = c.rowsStart ? other : current;
        if (c.rowsStart)
            all.toggleTask(other);
        else
            timer.toggle();
        ASSERT_TRUE(timer.startWaitsFor(asked));

        clock.advance(10);
        if (c.deleted) {
            all.deleteNodes({asked});
        } else {
            select(all, {asked});
            all.archiveSelectedNodes();
        }
        EXPECT_FALSE(timer.runsOrStartWaits()) << "Pause is still shown";
        if (ran) {
            ASSERT_TRUE(ran->end()) << "what ran meanwhile still runs";
            EXPECT_EQ(*ran->end(), clock.now());
        }
        importWritesItsRows.reset();
        EXPECT_FALSE(timer.isRunning());
        EXPECT_EQ(DataProvider::shared()->taskCount(), tasksBefore - (c.deleted ? 1 : 0))
                << "a task was made to start on";
        EXPECT_TRUE(presented.empty()) << "the user's own act was answered with an alert";
        timer.pauseSession(clock.now(), false);
        timer.setIdle();
        clock.advance(600);
    }
}

// While a row's start waits for an import's rows, the task that runs meanwhile shows Start. Deleting
// or archiving that task takes it away as one that does not run: the start that waits (shown as
// running) stays and is done when the rows are in, and no time counts twice between the session
// that ran and the one that starts.
TEST_F(TaskLists, TheTaskThatRunsWhileAStartWaitsGoesWithoutTakingTheStartBack)
{
    auto &all = open<AllTaskListViewController>();
    const struct
    {
        const char *name;
        bool deleted; // else archived
    } cases[] = {
            {"the running task deleted", true},
            {"the running task archived", false},
    };
    WDTimer &timer = WDTimer::shared();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Task *running = task("Running");
        Task *asked = task("Asked");
        save();
        Session *ran = timer.startSession(running, clock.now(), false);
        clock.advance(60);
        std::optional<WDTimer::TrackingHold> importWritesItsRows(
                std::in_place, WDTimer::TrackingHold::Held::starts);
        all.toggleTask(asked);
        ASSERT_TRUE(timer.startWaitsFor(asked));
        const auto asking = clock.now();

        clock.advance(10);
        if (c.deleted) {
            all.deleteNodes({running});
        } else {
            select(all, {running});
            all.archiveSelectedNodes();
        }
        EXPECT_TRUE(timer.startWaitsFor(asked)) << "the start shown as running was taken back";
        if (!c.deleted) {
            ASSERT_TRUE(ran->end()) << "the archived task's session still runs";
            EXPECT_EQ(*ran->end(), asking) << "it ends after the start that waited began";
        }
        importWritesItsRows.reset();
        EXPECT_TRUE(timer.isRunning());
        EXPECT_EQ(timer.currentTask(), asked);
        ASSERT_TRUE(timer.currentSession() && timer.currentSession()->begin());
        EXPECT_EQ(*timer.currentSession()->begin(), asking);
        timer.pauseSession(clock.now(), false);
        timer.setIdle();
        clock.advance(600);
    }
}

TEST_F(TaskLists, ContextMenusHideWhatEachListDoesNotOffer)
{
    Task *t = task("Task");
    Folder *f = makeFolder("Folder");
    Task *archived = task("Archived");
    archived->setArchived(true);
    save();
    auto visible = [](BaseTaskListViewController &list) {
        list.menuNeedsUpdate();
        QStringList shown;
        for (QAction *action : list.outlineViewMenu()->actions())
            if (!action->objectName().isEmpty() && action->isVisible())
                shown << action->objectName();
        return shown;
    };
    auto &all = open<AllTaskListViewController>();
    all.presentNewSessionEditor = [](Task *, QWidget *) { return nullptr; };
    select(all, {t});
    QStringList shown = visible(all);
    EXPECT_FALSE(shown.contains(u"unarchive:"_s));
    EXPECT_TRUE(shown.contains(u"newSession:"_s));
    EXPECT_TRUE(shown.contains(u"toggleSelectedTask:"_s));
    // A right click on an unselected folder acts on it alone: no task items.
    all.outlineView()->setClickedIndex(all.indexOf(f));
    EXPECT_EQ(all.selectedNodes(), std::vector<Node *>{f});
    shown = visible(all);
    EXPECT_FALSE(shown.contains(u"newSession:"_s));
    EXPECT_FALSE(shown.contains(u"toggleSelectedTask:"_s));
    all.outlineView()->setClickedIndex({});

    panel.reset();
    auto &archive = open<ArchiveViewController>();
    archive.presentNewSessionEditor = [](Task *, QWidget *) { return nullptr; };
    select(archive, {archived});
    shown = visible(archive);
    EXPECT_FALSE(shown.contains(u"archive:"_s));
    EXPECT_FALSE(shown.contains(u"newSession:"_s));
    EXPECT_TRUE(shown.contains(u"unarchive:"_s));

    panel.reset();
    auto &recent = open<RecentTaskListViewController>();
    shown = visible(recent);
    EXPECT_FALSE(shown.contains(u"unarchive:"_s));
    EXPECT_FALSE(shown.contains(u"newFolder:"_s));
}

// A right click on a task's name is a right click on its row: the task's menu, not a text menu.
// While the name is renamed in place, it is edited in a dark box in the dark look, and its
// selected text stands out.
TEST_F(TaskLists, TheNameOfARowOpensTheRowsMenuAndShowsItsSelection)
{
    Task *t = task("Design review");
    task("Other");
    save();
    auto &all = open<AllTaskListViewController>();
    all.presentNewSessionEditor = [](Task *, QWidget *) { return nullptr; };
    auto *row = all.outlineView()->rowViewAt(all.indexOf(t));
    ASSERT_NE(row, nullptr);
    auto *cell = qobject_cast<TaskCellView *>(row->cellView());
    ASSERT_NE(cell, nullptr);
    LumoInlineEditingLabel *name = cell->nameField();

    all.renameNode(all.indexOf(t));
    ASSERT_TRUE(name->isEditing());
    EXPECT_FALSE(name->selectedText().isEmpty());
    const QPalette colours = name->palette();
    const QColor selection = colours.color(QPalette::Active, QPalette::Highlight);
    EXPECT_EQ(selection.alpha(), 255);
    EXPECT_NE(selection, QColor(Qt::white));
    EXPECT_NE(colours.color(QPalette::Active, QPalette::HighlightedText), selection);
    const QImage editing = name->grab().toImage();
    EXPECT_LT(editing.pixelColor(name->width() - 2, name->height() / 2).lightness(), 60)
            << "a dark box";
    EXPECT_GT(colours.color(QPalette::Active, QPalette::Text).lightness(), 180) << "light text";
    QTest::keyClick(name, Qt::Key_Escape);

    std::vector<Node *> menuFor;
    QMenu *menu = all.outlineViewMenu();
    QObject::connect(menu, &QMenu::aboutToShow, [&] {
        menuFor = all.selectedNodes();
        QTimer::singleShot(0, menu, &QMenu::close);
    });
    const QPoint at(4, name->height() / 2);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, name->mapToGlobal(at));
    QApplication::sendEvent(name, &click);
    EXPECT_EQ(menuFor, std::vector<Node *>{t}) << "the row's menu did not open for its task";
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

TEST_F(TaskLists, EditorsOpenOneAtATimeAndReturnRenamesInPlace)
{
    Folder *folder = makeFolder("Folder");
    Task *t = task("Task");
    save();
    auto &all = open<AllTaskListViewController>();
    all.outlineView()->setFocus();

    select(all, {t});
    QTest::keyClick(all.outlineView(), Qt::Key_E, Qt::ControlModifier);
    Popover *taskEditor = all.lastOpenedPopover();
    ASSERT_NE(taskEditor, nullptr);
    EXPECT_NE(qobject_cast<TaskEditViewController *>(taskEditor->contentViewController()), nullptr);
    EXPECT_TRUE(taskEditor->isShown());
    const QPointer<Popover> first = taskEditor;

    select(all, {folder});
    all.edit();
    Popover *folderEditor = all.lastOpenedPopover();
    ASSERT_NE(folderEditor, nullptr);
    EXPECT_NE(folderEditor, first.data());
    EXPECT_NE(qobject_cast<FolderEditViewController *>(folderEditor->contentViewController()),
              nullptr);
    const Popover *firstNow = first;
    EXPECT_TRUE(!firstNow || !firstNow->isShown());
    folderEditor->performClose(int(PopoverCloseReason::cancelled));

    // Two rows selected: nothing to edit.
    select(all, {t, folder});
    QPointer<Popover> last = all.lastOpenedPopover();
    all.edit();
    EXPECT_EQ(all.lastOpenedPopover(), last.data());

    // Return starts renaming the selected row; the typed name is saved.
    select(all, {t});
    QTest::keyClick(all.outlineView(), Qt::Key_Return);
    auto *cell = qobject_cast<TaskCellView *>(
            all.outlineView()->rowViewAt(all.indexOf(t))->cellView());
    ASSERT_NE(cell, nullptr);
    NSTextFieldRespondable *field = cell->textField();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->isEditing());
    QTest::keyClicks(field, u"Renamed"_s);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(t->name(), u"Renamed"_s);
    EXPECT_FALSE(context().hasChanges());
}

// --- Creating, archiving, deleting ----------------------------------------------------------

TEST_F(TaskLists, NewNodesGoWhereTheSelectionIsAndStartRenaming)
{
    Folder *client = makeFolder("Client");
    client->setColorId(4);
    client->setIsBillable(true);
    Task *inside = task("Inside", 4, client);
    save();
    auto &all = open<AllTaskListViewController>();
    all.outlineView()->expand(all.indexOf(client));
    select(all, {inside});

    QTest::keyClick(all.outlineView(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    std::vector<Node *> children = DataProvider::shared()->childNodes(client);
    ASSERT_EQ(children.size(), 2u);
    Node *made = children.back();
    EXPECT_TRUE(made->isFolder());
    EXPECT_EQ(made->name(), u"New folder"_s);
    EXPECT_EQ(made->colorId(), 4);
    EXPECT_TRUE(made->isBillable());
    EXPECT_FALSE(made->archived());
    EXPECT_EQ(all.selectedNodes(), std::vector<Node *>{made});
    auto *row = all.outlineView()->rowViewAt(all.indexOf(made));
    ASSERT_NE(row, nullptr);
    auto *cell = qobject_cast<FolderCellView *>(row->cellView());
    ASSERT_NE(cell, nullptr);
    const NSTextFieldRespondable *field = cell->textField();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isEditing());

    // Nothing selected: a task at the end of the root level, in the next colour of the rotation.
    all.outlineView()->selectionModel()->clearSelection();
    QTest::keyClick(all.outlineView(), Qt::Key_N, Qt::ControlModifier);
    std::vector<Node *> roots = DataProvider::shared()->childNodes(nullptr);
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_TRUE(roots.back()->isTask());
    EXPECT_EQ(roots.back()->name(), u"New task"_s);
    EXPECT_FALSE(roots.back()->isBillable());

    // Nodes of different folders have no common folder: a root-level task.
    Folder *other = makeFolder("Other");
    Task *elsewhere = task("Elsewhere", 6, other);
    save();
    all.outlineView()->expand(all.indexOf(other));
    select(all, {inside, elsewhere});
    EXPECT_EQ(all.commonParentFolder(), nullptr);
    all.newTask();
    EXPECT_EQ(DataProvider::shared()->childNodes(nullptr).back()->parent(), nullptr);
    EXPECT_EQ(DataProvider::shared()->childNodes(nullptr).size(), 4u);
}

// The first row of an empty list has its full height at once, made with + or by the timer's start.
TEST_F(TaskLists, TheFirstRowOfAnEmptyListHasItsFullHeight)
{
    for (const bool byStart : {false, true}) {
        SCOPED_TRACE(byStart ? "the start button" : "+");
        auto &all = open<AllTaskListViewController>();
        ASSERT_EQ(all.proxyModel().rowCount(), 0);
        if (byStart)
            WDTimer::shared().startSession(nullptr, clock.now(), false);
        else
            all.newTask();
        std::vector<Node *> roots = DataProvider::shared()->childNodes(nullptr);
        ASSERT_EQ(roots.size(), 1u);
        const QModelIndex first = all.indexOf(roots.front());
        for (const bool laidOut : {false, true}) {
            SCOPED_TRACE(laidOut ? "after the events" : "at once");
            if (laidOut)
                QApplication::processEvents();
            EXPECT_EQ(all.outlineView()->visualRect(first).height(),
                      BaseTaskListViewController::taskRowHeight);
            all.outlineView()->ensureRowViews();
            auto *row = all.outlineView()->rowViewAt(first);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->height(), BaseTaskListViewController::taskRowHeight);
        }

        WDTimer::shared().setIdle();
        context().deleteObject(roots.front());
        save();
        panel.reset();
    }
}

TEST_F(TaskLists, AFolderMadeInTheArchiveIsArchived)
{
    save();
    auto &archive = open<ArchiveViewController>();
    archive.newFolder();
    std::vector<Node *> roots = DataProvider::shared()->childNodes(nullptr);
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_TRUE(roots.front()->archived());
    EXPECT_EQ(names(archive), QStringList{u"New folder"_s});
    auto *row = archive.outlineView()->rowViewAt(archive.indexOf(roots.front()));
    ASSERT_NE(row, nullptr);
    EXPECT_NE(qobject_cast<ArchivedFolderCellView *>(row->cellView()), nullptr);
}

TEST_F(TaskLists, ArchivingTheFolderOfTheRunningTaskPausesAndLetsTheTimerGo)
{
    Folder *outer = makeFolder("Outer");
    Folder *inner = makeFolder("Inner", outer);
    Task *running = task("Running", 6, inner);
    Task *other = task("Other");
    save();
    WDTimer::shared().startSession(running, clock.now(), false);
    Session *session = WDTimer::shared().currentSession();
    clock.advance(300);
    auto &all = open<AllTaskListViewController>();
    all.outlineView()->expand(all.indexOf(outer));
    select(all, {inner});

    all.archiveSelectedNodes();
    ASSERT_TRUE(session->end().has_value());
    EXPECT_EQ(*session->end(), clock.now());
    EXPECT_EQ(WDTimer::shared().state(), WDTimer::State::idle);
    EXPECT_EQ(WDTimer::shared().currentTask(), nullptr);
    EXPECT_TRUE(inner->archived());
    EXPECT_TRUE(running->archived());
    EXPECT_FALSE(outer->archived());
    EXPECT_EQ(inner->parent(), nullptr);
    EXPECT_EQ(DataProvider::shared()->childNodes(nullptr).back(), inner);
    EXPECT_EQ(flashed, std::vector<int>{2});
    EXPECT_TRUE(notices.contains(u"Cleared"_s));
    EXPECT_EQ(notices.back(), u"taskDidArchived"_s);
    EXPECT_EQ(names(all), (QStringList{u"Outer"_s, u"Other"_s}));

    // Unarchiving puts the task at the end of the root level, not back into its folder.
    panel.reset();
    auto &archive = open<ArchiveViewController>();
    archive.setDelegate(this);
    archive.outlineView()->expand(archive.indexOf(inner));
    select(archive, {running});
    archive.unarchiveSelectedNodes();
    EXPECT_FALSE(running->archived());
    EXPECT_EQ(running->parent(), nullptr);
    EXPECT_EQ(DataProvider::shared()->childNodes(nullptr).back(), running);
    EXPECT_EQ(flashed, (std::vector<int>{2, 0}));
    EXPECT_EQ(notices.back(), u"taskDidUnarchived"_s);
    (void)other;
}

TEST_F(TaskLists, DeletionAsksWithTheKindOfNodesAndKeepsThePanelOpenMeanwhile)
{
    Folder *folder = makeFolder("Folder");
    Folder *inner = makeFolder("Inner", folder);
    Folder *deeper = makeFolder("Deeper", inner);
    Task *t1 = task("One");
    Task *t2 = task("Two");
    Task *t3 = task("Three");
    save();
    auto &all = open<AllTaskListViewController>();
    struct Case
    {
        std::vector<Node *> nodes;
        QString message;
        QString button;
    };
    // Every question reads as English, whatever is chosen.
    const std::vector<Case> cases{
            {{t1}, u"Are you sure you want to remove this task?"_s, u"Delete task"_s},
            {{t1, t2, t3}, u"Are you sure you want to remove these 3 tasks?"_s, u"Delete tasks"_s},
            {{t1, folder},
             u"Are you sure you want to remove these tasks and folders?"_s,
             u"Delete"_s},
            {{t1, t2, folder},
             u"Are you sure you want to remove these tasks and folders?"_s,
             u"Delete"_s},
            {{folder}, u"Are you sure you want to remove this folder?"_s, u"Delete folder"_s},
            {{folder, inner, deeper},
             u"Are you sure you want to remove these 3 folders?"_s,
             u"Delete folders"_s},
    };
    {
        // Nothing chosen: nothing to ask about.
        AlertAnswer cancel(Alert::firstButtonReturn + 1);
        all.confirmDeletion({});
        EXPECT_TRUE(cancel.messages.isEmpty());
    }
    for (const Case &c : cases) {
        AlertAnswer cancel(Alert::firstButtonReturn + 1);
        bool keptOpen = false;
        cancel.onAsk = [&] { keptOpen = !panel->closesOnKeyResign(); };
        all.confirmDeletion(c.nodes);
        ASSERT_EQ(cancel.messages.size(), 1);
        EXPECT_EQ(cancel.messages.front(), c.message);
        EXPECT_EQ(cancel.buttons, (QStringList{c.button, u"Cancel"_s}));
        EXPECT_TRUE(keptOpen);
        EXPECT_TRUE(panel->closesOnKeyResign());
    }
    EXPECT_EQ(DataProvider::shared()->childNodes(nullptr).size(), 4u);

    // Confirmed: the nodes go, and the list with them.
    AlertAnswer confirm(Alert::firstButtonReturn);
    select(all, {t1, t2});
    QTest::keyClick(all.outlineView(), Qt::Key_Delete);
    EXPECT_TRUE(t1->isDeleted());
    EXPECT_TRUE(t2->isDeleted());
    EXPECT_EQ(names(all), (QStringList{u"Folder"_s, u"Three"_s}));

    // Outside the timer window's kind of panel nothing is asked and nothing goes.
    AllTaskListViewController loose;
    loose.show();
    loose.confirmDeletion({t3});
    EXPECT_EQ(confirm.messages.size(), 1);
    EXPECT_FALSE(t3->isDeleted());
}

TEST_F(TaskLists, DeletingTheCurrentTaskLeavesTheTimerIdleFirst)
{
    Folder *folder = makeFolder("Folder");
    Task *inFolder = task("In folder", 6, folder);
    Task *alone = task("Alone");
    save();
    auto &all = open<AllTaskListViewController>();
    AlertAnswer confirm(Alert::firstButtonReturn);
    // The task itself, and a folder above it: either way the timer lets go before the delete.
    for (Node *doomed : std::vector<Node *>{alone, folder}) {
        Task *current = doomed == alone ? alone : inFolder;
        WDTimer::shared().startSession(current, clock.now(), false);
        clock.advance(120);
        notices.clear();
        bool idleBeforeDelete = false;
        auto watch = platform::NotificationCenter::defaultCenter().addObserver(
                u"Cleared"_s, nullptr, [&](const platform::Notification &) {
                    idleBeforeDelete = !doomed->isDeleted()
                            && WDTimer::shared().state() == WDTimer::State::idle;
                });
        all.deleteNodes({doomed});
        EXPECT_TRUE(idleBeforeDelete);
        EXPECT_TRUE(current->isDeleted());
        EXPECT_EQ(WDTimer::shared().currentTask(), nullptr);
        EXPECT_EQ(WDTimer::shared().currentSession(), nullptr);
        EXPECT_FALSE(WDTimer::shared().isRunning());
        EXPECT_TRUE(notices.contains(u"Cleared"_s));
        EXPECT_FALSE(notices.contains(u"Paused"_s)); // no pause is recorded
    }
}

// --- Drag and drop -----------------------------------------------------------------------

class DragAndDrop : public TaskListFixture
{
protected:
    void SetUp() override
    {
        TaskListFixture::SetUp();
        a = makeFolder("A");
        a->setColorId(3);
        a->setIsBillable(true);
        a->setHourlyRate(50);
        a->setHourlyRateIsSet(true);
        b = makeFolder("B");
        b->setColorId(9);
        b->setHourlyRate(80);
        b->setHourlyRateIsSet(true);
        sub = makeFolder("Sub", a);
        deep = makeFolder("Deep", sub);
        t1 = task("T1", 3, a);
        t2 = task("T2", 3, a);
        t3 = task("T3", 3, a);
        t1->setIsBillable(true);
        // Order inside A: Sub, Deep is inside Sub; then T1, T2, T3.
        DataProvider::shared()->moveNodeToIndex(sub, 0);
        DataProvider::shared()->moveNodeToIndex(t1, 1);
        DataProvider::shared()->moveNodeToIndex(t2, 2);
        DataProvider::shared()->moveNodeToIndex(t3, 3);
        save();
    }

    QStringList childNames(Folder *folder)
    {
        QStringList result;
        for (Node *node : DataProvider::shared()->childNodes(folder))
            result << node->name();
        return result;
    }

    Folder *a, *b, *sub, *deep;
    Task *t1, *t2, *t3;
};

TEST_F(DragAndDrop, ReordersInsideAFolderAndMovesBetweenFolders)
{
    auto &all = open<AllTaskListViewController>();
    all.outlineView()->expand(all.indexOf(a));

    // T3 dropped between Sub and T1 (shown row 1 of A).
    all.setDraggedNodes({t3});
    ASSERT_TRUE(all.validateDrop(a));
    ASSERT_TRUE(all.acceptDrop(a, 1));
    EXPECT_EQ(childNames(a), (QStringList{u"Sub"_s, u"T3"_s, u"T1"_s, u"T2"_s}));

    // Two tasks of A onto B's row: at the top of B, in their order, in B's colour.
    task("B1", 9, b);
    save();
    all.setDraggedNodes({t1, t2});
    ASSERT_TRUE(all.validateDrop(b));
    ASSERT_TRUE(all.acceptDrop(b, -1));
    EXPECT_EQ(childNames(b), (QStringList{u"T1"_s, u"T2"_s, u"B1"_s}));
    EXPECT_EQ(t1->colorId(), 9);
    EXPECT_EQ(names(all, all.indexOf(b)), (QStringList{u"T1"_s, u"T2"_s, u"B1"_s}));
}

TEST_F(DragAndDrop, RefusesCyclesMixedParentsTaskTargetsAndJiraNodes)
{
    auto &all = open<AllTaskListViewController>();
    Folder *jira = makeFolder("Jira");
    jira->setIssueId(u"JiraIntegrateFolder"_s);
    Task *issue = task("PRJ-1", 18, jira);
    issue->setIssueId(u"PRJ-1"_s);
    save();
    struct Case
    {
        const char *what;
        std::vector<Node *> dragged;
        Node *target;
        Qt::CursorShape cursor;
    };
    const std::vector<Case> cases{
            {"a folder onto itself", {a}, a, Qt::ArrowCursor},
            {"a folder into its child", {a}, sub, Qt::ArrowCursor},
            {"a folder into a deeper descendant", {a}, deep, Qt::ArrowCursor},
            {"tasks of different folders", {t1, deep}, b, Qt::ArrowCursor},
            {"onto a task row", {t2}, t3, Qt::ArrowCursor},
            {"a Jira task", {issue}, b, Qt::ForbiddenCursor},
            {"into the Jira folder", {t1}, jira, Qt::ForbiddenCursor},
            {"the Jira folder", {jira}, nullptr, Qt::ForbiddenCursor},
    };
    for (const Case &c : cases) {
        all.setDraggedNodes(c.dragged);
        EXPECT_FALSE(all.validateDrop(c.target)) << c.what;
        EXPECT_EQ(all.dropCursor(), c.cursor) << c.what;
        if (!c.target || c.target->isFolder()) {
            all.setDraggedNodes(c.dragged);
            EXPECT_FALSE(all.acceptDrop(static_cast<Folder *>(c.target), 0)) << c.what;
        }
    }
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(childNames(nullptr), (QStringList{u"A"_s, u"B"_s, u"Jira"_s}));
    EXPECT_EQ(childNames(sub), QStringList{u"Deep"_s});
}

TEST_F(DragAndDrop, RatesArePinnedOnlyByADropThatIsMade)
{
    auto &all = open<AllTaskListViewController>();
    // Looking at drops, refused or not, and abandoning the drag changes nothing.
    all.setDraggedNodes({t1});
    EXPECT_TRUE(all.validateDrop(b));
    all.setDraggedNodes({t1, deep});
    EXPECT_FALSE(all.validateDrop(b));
    all.setDraggedNodes({});
    EXPECT_FALSE(t1->hourlyRateIsSet());
    EXPECT_FALSE(context().hasChanges());

    // Made: the billable task keeps the 50 it had from A, in B with its 80.
    all.setDraggedNodes({t1});
    ASSERT_TRUE(all.acceptDrop(b, 0));
    EXPECT_TRUE(t1->hourlyRateIsSet());
    EXPECT_FLOAT_EQ(t1->hourlyRate(), 50.0f);
    EXPECT_FLOAT_EQ(t1->effectiveHourlyRate(), 50.0f);
    // A task that was not billable takes B's rate, as it should.
    all.setDraggedNodes({t2});
    ASSERT_TRUE(all.acceptDrop(b, 0));
    EXPECT_FALSE(t2->hourlyRateIsSet());
    EXPECT_FLOAT_EQ(t2->effectiveHourlyRate(), 80.0f);
}

TEST_F(DragAndDrop, ABillableFolderMakesOnlyTheDroppedNodesBillable)
{
    // The nodes below the dropped folder have its rate (none), so an edit of the folder's flag
    // would carry them along; a drop must not.
    Folder *loose = makeFolder("Loose");
    Folder *looseSub = makeFolder("Loose sub", loose);
    Task *below = task("Below", 6, looseSub);
    Task *looseTask = task("Loose task", 6, loose);
    Task *rootTask = task("Root task", 6);
    save();
    auto &all = open<AllTaskListViewController>();
    all.setDraggedNodes({loose});
    ASSERT_TRUE(all.acceptDrop(a, 0));
    all.setDraggedNodes({rootTask});
    ASSERT_TRUE(all.acceptDrop(a, 0));
    EXPECT_EQ(loose->parent(), a);
    EXPECT_TRUE(loose->isBillable());
    EXPECT_TRUE(rootTask->isBillable());
    EXPECT_FALSE(looseSub->isBillable());
    EXPECT_FALSE(looseTask->isBillable());
    EXPECT_FALSE(below->isBillable());
    EXPECT_FALSE(context().hasChanges());

    // Into a folder that is not billable nothing changes the flag.
    Task *plain = task("Plain", 6);
    save();
    all.setDraggedNodes({plain});
    ASSERT_TRUE(all.acceptDrop(b, 0));
    EXPECT_FALSE(plain->isBillable());
}

TEST_F(DragAndDrop, TakesOnlyDragsOfItsOwnTypeFromInsideTheApplication)
{
    auto &all = open<AllTaskListViewController>();
    QWidget *viewport = all.outlineView()->viewport();
    const QPoint onB = all.outlineView()->visualRect(all.indexOf(b)).center();
    all.setDraggedNodes({t1});
    // A drag from another application carries no source here.
    QMimeData mime;
    mime.setData(DraggableTaskListViewController::nodeItemType,
                 DraggableTaskListViewController::pasteboardItemData);
    QDropEvent drop(onB, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(t1->parent(), a);
}

// The All list with the drop hooks that its outline calls reachable from the test.
class DropProbeList : public AllTaskListViewController
{
public:
    using DraggableTaskListViewController::acceptDrop;
    using DraggableTaskListViewController::validateDrop;
};

TEST_F(DragAndDrop, APointerOnATaskRowIsADropOntoItAndRefused)
{
    auto &all = open<DropProbeList>();
    TaskListOutlineView &outline = *all.outlineView();
    outline.expand(all.indexOf(a));
    QApplication::processEvents();
    const QRect t1Row = outline.visualRect(all.indexOf(t1));
    const QRect bRow = outline.visualRect(all.indexOf(b));
    ASSERT_GT(t1Row.height(), 20);
    const int x = t1Row.center().x();
    struct Case
    {
        const char *what;
        QPoint at;
        Node *target; // nullptr: the root level
        int childIndex;
        bool accepted;
    };
    // A's shown rows: Sub, T1, T2, T3.
    const std::vector<Case> cases{
            {"the middle of a task row", t1Row.center(), t1, -1, false},
            {"just above the middle of a task row", {x, t1Row.center().y() - 4}, t1, -1, false},
            {"just below the middle of a task row", {x, t1Row.center().y() + 4}, t1, -1, false},
            {"the top edge of a task row", {x, t1Row.top() + 1}, a, 1, true},
            {"the bottom edge of a task row", {x, t1Row.bottom() - 1}, a, 2, true},
            {"the middle of a folder row", bRow.center(), b, -1, true},
    };
    all.setDraggedNodes({t3});
    for (const Case &c : cases) {
        const auto [target, childIndex] = outline.dropPlace(c.at);
        EXPECT_EQ(all.nodeAt(target), c.target) << c.what;
        EXPECT_EQ(childIndex, c.childIndex) << c.what;
        EXPECT_EQ(all.validateDrop(target, childIndex), c.accepted) << c.what;
    }
    // A refused drop onto the task moves nothing; one on its lower edge goes between T1 and T2.
    const auto [onTask, onTaskIndex] = outline.dropPlace(t1Row.center());
    EXPECT_FALSE(all.acceptDrop(onTask, onTaskIndex));
    EXPECT_EQ(childNames(a), (QStringList{u"Sub"_s, u"T1"_s, u"T2"_s, u"T3"_s}));
    const auto [between, betweenIndex] = outline.dropPlace({x, t1Row.bottom() - 1});
    ASSERT_TRUE(all.acceptDrop(between, betweenIndex));
    EXPECT_EQ(childNames(a), (QStringList{u"Sub"_s, u"T1"_s, u"T3"_s, u"T2"_s}));
}

// --- Recent ------------------------------------------------------------------------------

TEST_F(TaskLists, RecentShowsTheSevenLatestStartedTasksAlphabetically)
{
    Folder *folder = makeFolder("Clients");
    const char *names10[] = {"Juliet", "India", "Hotel",   "Golf",  "Foxtrot",
                             "Echo",   "Delta", "Charlie", "Bravo", "Alpha"};
    std::vector<Task *> tasks;
    for (int i = 0; i < 10; ++i) {
        Task *t = task(names10[i], 6, i % 2 ? folder : nullptr);
        // Alpha was started last, Juliet longest ago.
        t->setLastSessionBegin(clock.now().addingTimeInterval(-3600.0 * (10 - i)));
        tasks.push_back(t);
    }
    task("Never tracked");
    save();
    auto &recent = open<RecentTaskListViewController>();
    EXPECT_EQ(names(recent),
              (QStringList{u"Alpha"_s, u"Bravo"_s, u"Charlie"_s, u"Delta"_s, u"Echo"_s,
                           u"Foxtrot"_s, u"Golf"_s}));
    auto *row = recent.outlineView()->rowViewAt(recent.proxyModel().index(0, 0));
    ASSERT_NE(row, nullptr);
    auto *cell = qobject_cast<TaskCellView *>(row->cellView());
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->showFolderName());

    // Starting Juliet brings it in; Golf, the oldest of the seven, drops out.
    WDTimer::shared().startSession(tasks[0], clock.now(), false);
    EXPECT_EQ(names(recent),
              (QStringList{u"Alpha"_s, u"Bravo"_s, u"Charlie"_s, u"Delta"_s, u"Echo"_s,
                           u"Foxtrot"_s, u"Juliet"_s}));
}

// A row that the list paints without its row view gets one at once, however its view went
// missing: the list asks for a pass when it paints such a row. A grown window once showed a few
// rows, then empty space with a stray disclosure triangle until the list was scrolled.
TEST_F(TaskLists, ARowPaintedWithoutItsViewGetsOne)
{
    Folder *folder = makeFolder("Clients");
    std::vector<Task *> tasks;
    for (const char *name : {"Design", "Review", "Invoices"})
        tasks.push_back(task(name, 6, folder));
    save();
    auto &all = open<AllTaskListViewController>();
    TaskListOutlineView &outline = *all.outlineView();
    outline.expand(all.indexOf(folder));
    tikora::test::expectSettledRows(outline, [&all](const QModelIndex &index) {
        Node *node = all.nodeAt(index);
        return node && node->isFolder() ? BaseTaskListViewController::folderRowHeight
                                        : BaseTaskListViewController::taskRowHeight;
    });

    // The views of a folder row and of a task row in sight go, with no pass asked for.
    for (Node *node : std::initializer_list<Node *>{folder, tasks[1]})
        outline.setIndexWidget(all.indexOf(node), nullptr);
    ASSERT_FALSE(outline.rowViewsPending());
    outline.viewport()->repaint();
    EXPECT_TRUE(outline.rowViewsPending());
    for (int turn = 0; turn < 20; ++turn)
        QApplication::processEvents();
    for (Node *node : std::initializer_list<Node *>{folder, tasks[1]}) {
        const TaskOutlineRowView *row = outline.rowViewAt(all.indexOf(node));
        ASSERT_NE(row, nullptr) << qPrintable(node->name());
        EXPECT_TRUE(row->isVisible());
        EXPECT_EQ(row->geometry().top(), outline.visualRect(all.indexOf(node)).top());
    }
    // Painted again with every row in place, the list asks for nothing.
    outline.viewport()->repaint();
    EXPECT_FALSE(outline.rowViewsPending());
}

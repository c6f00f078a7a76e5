// The reports window's task filter: its rows, their boxes and totals, and the scopes it asks for.
#include "ReportsFixture.h"
#include "timerwindow/OutlineRowsCheck.h"

#include "engine/reports/TaskFilterTreeController.h"
#include "engine/sessions/SessionEditValues.h"
#include "engine/timer/WDTimer.h"
#include "model/Currency.h"
#include "model/Folder.h"
#include "model/Session.h"
#include "model/Task.h"
#include "model/TimeInterval.h"
#include "platform/NotificationCenter.h"
#include "reports/NodeFilterCellView.h"
#include "reports/ReportsWindowController.h"
#include "reports/TaskFilterListViewController.h"
#include "sessions/SessionEditViewController.h"
#include "support/Settles.h"
#include "tasks/FolderEditViewController.h"
#include "tasks/TaskListOutlineView.h"
#include "ui/LumoColoredCheckbox.h"
#include "ui/Popover.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <functional>
#include <map>
#include <sstream>

using platform::Date;
using platform::UserDefaults;
using tikora::test::ReportsFixture;
using TaskSet = ReportScope::TaskSet;

namespace {

// Root "Client" { "Web" { design, build }, copy, "Empty" {} }, root task "admin", archived root
// task "old"; time this week on design, build and admin.
class TaskFilterListTest : public ReportsFixture
{
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        for (const QString &key :
             {ReportsWindowController::scopeTypeKey, ReportsWindowController::showArchivedKey,
              TaskFilterListViewController::showOnlyTrackedKey})
            UserDefaults::standard().removeObject(key);
        client = makeFolder("Client");
        web = makeFolder("Web", client);
        design = makeTask("Design", web);
        build = makeTask("Build", web);
        copy = makeTask("Copy", client);
        empty = makeFolder("Empty", client);
        admin = makeTask("Admin");
        old = makeTask("Old");
        old->setArchived(true);
        order({client, admin, old});
        order({web, copy, empty});
        order({design, build});
        finished(design, at(4, 9), at(4, 10, 30), 40.0f);
        finished(build, at(4, 11), at(4, 11, 20), 30.0f);
        finished(admin, at(5, 8), at(5, 8, 45));
        manager->saveChanges();
    }

    void TearDown() override
    {
        window.reset();
        UserDefaults::standard().removeObject(TaskFilterListViewController::showOnlyTrackedKey);
        ReportsFixture::TearDown();
    }

    static void order(std::initializer_list<Node *> nodes)
    {
        std::int16_t i = 0;
        for (Node *node : nodes)
            node->setOrder(i++);
    }

    TaskFilterListViewController &open()
    {
        window = std::make_unique<ReportsWindowController>();
        window->showWindow();
        window->window()->resize(1020, 900);
        return *window->taskFilterList();
    }

    int state(Node *node) { return window->taskFilterList()->cellFor(node)->checkboxState(); }

    void click(Node *node, Qt::KeyboardModifiers modifiers = {})
    {
        NodeFilterCellView *cell = window->taskFilterList()->cellFor(node);
        ASSERT_TRUE(cell);
        QTest::mouseClick(cell->checkbox(), Qt::LeftButton, modifiers);
    }

    Folder *client = nullptr, *web = nullptr, *empty = nullptr;
    Task *design = nullptr, *build = nullptr, *copy = nullptr, *admin = nullptr, *old = nullptr;
    std::unique_ptr<ReportsWindowController> window;
};

} // namespace

TEST_F(TaskFilterListTest, BoxesFollowTheScopesTaskFilter)
{
    TaskFilterListViewController &list = open();
    EXPECT_EQ(list.listedNodes(), (std::vector<Node *>{client, web, design, build, copy, admin}))
            << "tasks and folders that hold something, in order; no archived root";

    struct Case
    {
        const char *what;
        TaskSet excluded, included;
        int client, web, design, copy, admin;
    };
    const Case cases[] = {
            {"no filter", {}, {}, 1, 1, 1, 1, 1},
            {"one task of a sub-folder off", {design}, {}, -1, -1, 0, 1, 1},
            {"the whole sub-folder off", {design, build}, {}, -1, 0, 0, 1, 1},
            {"every task of the folder off", {design, build, copy}, {}, 0, 0, 0, 0, 1},
            {"only one task included", {}, {copy}, -1, 0, 0, 1, 0},
            {"only the sub-folder included", {}, {design, build}, -1, 1, 1, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        window->applyScope(
                ReportScope::period(std::nullopt, ReportScopeType::weekly, c.excluded, c.included));
        EXPECT_EQ(state(client), c.client);
        EXPECT_EQ(state(web), c.web);
        EXPECT_EQ(state(design), c.design);
        EXPECT_EQ(state(copy), c.copy);
        EXPECT_EQ(state(admin), c.admin);
    }
}

TEST_F(TaskFilterListTest, ClicksAskTheWindowForTheNodesTasks)
{
    open();
    // With no filter, a folder's box off excludes all of its tasks.
    click(web);
    EXPECT_EQ(window->scope()->excludingTasks(), (TaskSet{design, build}));
    EXPECT_EQ(state(web), 0);
    EXPECT_EQ(state(client), -1);

    // On again: the filter is empty, every box is on.
    click(web);
    EXPECT_TRUE(window->scope()->excludingTasks().empty());
    EXPECT_TRUE(window->scope()->includingTasks().empty());
    EXPECT_EQ(state(client), 1);

    // Ctrl+click: only that node's tasks.
    click(web, Qt::ControlModifier);
    EXPECT_EQ(window->scope()->includingTasks(), (TaskSet{design, build}));
    EXPECT_EQ(state(admin), 0);
    EXPECT_EQ(state(web), 1);

    // Unchecking the last included tasks leaves no filter at all.
    click(web);
    EXPECT_TRUE(window->scope()->includingTasks().empty());
    EXPECT_TRUE(window->scope()->excludingTasks().empty());
    EXPECT_EQ(state(admin), 1);

    // A plain click on an off box turns its tasks on and nothing else.
    click(admin);
    click(admin);
    EXPECT_TRUE(window->scope()->excludingTasks().empty());
}

TEST_F(TaskFilterListTest, RowsShowTheSummarysTotals)
{
    TaskFilterListViewController &list = open();
    ASSERT_TRUE(window->summary());
    const ReportSummary &summary = *window->summary();
    for (Node *node : list.listedNodes()) {
        SCOPED_TRACE(node->name().toStdString());
        const auto found = summary.nodesReport().find(node);
        const double seconds = found == summary.nodesReport().end() ? 0.0 : found->second;
        NodeFilterCellView *cell = list.cellFor(node);
        EXPECT_EQ(cell->durationValue(), seconds);
        EXPECT_EQ(cell->duration(), TimeInterval::durationString(seconds));
    }
    EXPECT_EQ(list.cellFor(client)->duration(), QStringLiteral("01:50:00"));
    EXPECT_TRUE(list.cellFor(client)->isActive());
    // No time in the period and not running: dimmed, with a grey box.
    NodeFilterCellView *idle = list.cellFor(copy);
    EXPECT_FALSE(idle->isActive());
    EXPECT_DOUBLE_EQ(idle->labelsAlpha(), 0.3);
    EXPECT_DOUBLE_EQ(idle->checkboxAlpha(), 0.3);

    list.toggleRevenue();
    EXPECT_EQ(list.cellFor(client)->duration(), Float::currencyString(70.0f));
    EXPECT_EQ(list.cellFor(admin)->duration(), Float::currencyString(0.0f));
    EXPECT_EQ(list.cellFor(copy)->duration(), Float::currencyString(0.0f));
}

TEST_F(TaskFilterListTest, ARunningTaskIsActiveBeforeItHasATotal)
{
    Session *running = makeSession(copy, clock.now().addingTimeInterval(-60.0), std::nullopt);
    running->setIsRunning(true);
    setCurrentSession(running);
    TaskFilterListViewController &list = open();
    list.updateRunningNodes();
    list.reloadOutline();
    EXPECT_EQ(list.currentRunningNodes(), (std::vector<Node *>{client, copy}));
    EXPECT_TRUE(list.cellFor(copy)->isActive());
    EXPECT_TRUE(list.cellFor(client)->isActive());
    running->setIsRunning(false);
}

TEST_F(TaskFilterListTest, OnlyTrackedTasksAndArchivedNodes)
{
    TaskFilterListViewController &list = open();
    list.toggleShowOnlyTracked();
    EXPECT_EQ(list.listedNodes(), (std::vector<Node *>{client, web, design, build, admin}));

    // A week without time: no rows, the heading stays.
    window->gotoPreviousTimeRange();
    EXPECT_TRUE(list.listedNodes().empty());
    EXPECT_EQ(list.sectionTitles(), std::vector<QString>{QStringLiteral("TASKS")});
    EXPECT_TRUE(list.noTasksPlaceholder()->isHidden());
    window->gotoToday();
    list.toggleShowOnlyTracked();
    EXPECT_FALSE(
            UserDefaults::standard().boolForKey(TaskFilterListViewController::showOnlyTrackedKey));

    // Archived nodes: a section of their own; an archived child stays in its folder, outlined.
    build->setArchived(true);
    manager->saveChanges();
    window->toggleArchived();
    EXPECT_EQ(list.sectionTitles(),
              (std::vector<QString>{QStringLiteral("TASKS"), QStringLiteral("ARCHIVE")}));
    EXPECT_EQ(list.listedNodes().back(), old);
    EXPECT_TRUE(list.cellFor(build)->checkbox()->isOutlined());
    EXPECT_FALSE(list.cellFor(design)->checkbox()->isOutlined());
}

// The sidebar makes its rows as the timer window's lists do: with a folder open and one closed,
// in a list of any height, shown or hidden, its row passes settle. A list shorter than the rows a
// pass wants (those in sight and four beyond) once let the rows past twice its height go and made
// them again without end. The window's smallest height leaves the list taller than that, so below
// it the list alone is held that high in the window.
TEST_F(TaskFilterListTest, RowPassesSettleWithFoldersOpenAndClosed)
{
    TaskFilterListViewController &list = open();
    list.collapseAll();
    list.expand(client);
    list.collapse(web);
    const int smallest = window->window()->minimumSizeHint().height();
    for (const int height : {20, 49, 60, 100, smallest, 900}) {
        for (const bool shown : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << "height " << height << (shown ? ", shown" : ", hidden"));
            // Below the window's smallest height, the list alone is that high in it.
            window->showWindow();
            window->window()->resize(window->window()->width(), std::max(height, smallest));
            list.setMaximumHeight(height < smallest ? height : QWIDGETSIZE_MAX);
            QApplication::processEvents();
            if (!shown)
                window->window()->hide();
            list.outlineView()->ensureRowViews();
            const TaskFilterTreeController &tree = *list.treeController();
            tikora::test::expectSettledRows(*list.outlineView(), [&tree](const QModelIndex &index) {
                return tree.isSection(index) ? TaskFilterListViewController::sectionRowHeight
                                             : TaskFilterListViewController::nodeRowHeight;
            });
            EXPECT_TRUE(list.isExpanded(client));
            EXPECT_FALSE(list.isExpanded(web));
        }
    }
}

TEST_F(TaskFilterListTest, TheMenuFitsTheClickedRow)
{
    TaskFilterListViewController &list = open();
    list.presentNewSessionEditor = [](Task *, QWidget *) { return nullptr; };
    const auto visible = [&](Node *clicked) {
        list.setClickedNode(clicked);
        list.updateMenu();
        QStringList shown;
        for (QAction *action : list.taskFilterMenu()->actions())
            if (action->isVisible() && !action->isSeparator())
                shown << action->text();
        return shown.join(QLatin1Char('|'));
    };
    const QString always = QStringLiteral("Select All|Expand All|Collapse All|Show Archived|"
                                          "Show Only Tracked Tasks|Show Amounts");
    EXPECT_EQ(visible(design), QStringLiteral("Edit…|Add Session…|Select Only This|") + always);
    EXPECT_EQ(visible(web), QStringLiteral("Edit…|Select Only This|Expand|Collapse|") + always);
    EXPECT_EQ(visible(nullptr), always);

    const auto selectAll = [&] {
        for (QAction *action : list.taskFilterMenu()->actions())
            if (action->data().toInt() == TaskFilterListViewController::selectAllTag)
                return action;
        return static_cast<QAction *>(nullptr);
    };
    EXPECT_FALSE(selectAll()->isEnabled()) << "no filter to lift";
    list.setClickedNode(web);
    list.selectOnlyThisNode(web);
    EXPECT_EQ(window->scope()->includingTasks(), (TaskSet{design, build}));
    list.updateMenu();
    EXPECT_TRUE(selectAll()->isEnabled());
    selectAll()->trigger();
    EXPECT_TRUE(window->scope()->includingTasks().empty());

    // Expand and collapse a folder with its children.
    list.collapseAll();
    EXPECT_FALSE(list.isExpanded(client));
    list.expand(client);
    EXPECT_TRUE(list.isExpanded(client));
    EXPECT_TRUE(list.isExpanded(web));
    list.collapse(client);
    EXPECT_FALSE(list.isExpanded(web));
}

TEST_F(TaskFilterListTest, AddingASessionAndEditingFromTheRows)
{
    TaskFilterListViewController &list = open();
    list.addNewSession(design);
    Popover *sessionEditor = list.lastOpenedPopover();
    ASSERT_TRUE(sessionEditor);
    const QPointer<Popover> first = sessionEditor;
    auto *editor
            = qobject_cast<SessionEditViewController *>(sessionEditor->contentViewController());
    ASSERT_TRUE(editor);
    SessionEditValues *draft = editor->values();
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->begin(), clock.now());
    EXPECT_EQ(draft->end(), clock.now().addingTimeInterval(3600.0));
    ASSERT_TRUE(draft->task());
    EXPECT_EQ(draft->task()->objectID(), design->objectID());

    // Editing a node opens its editor in place of the session editor.
    const auto closed = [](const Popover *popover) { return !popover || !popover->isShown(); };
    list.editNode(web);
    EXPECT_TRUE(closed(first));
    Popover *folderEditor = list.lastOpenedPopover();
    ASSERT_TRUE(folderEditor);
    EXPECT_TRUE(qobject_cast<FolderEditViewController *>(folderEditor->contentViewController()));

    // A second one closes the first; a folder gets none.
    list.addNewSession(admin);
    EXPECT_TRUE(closed(first));
    QPointer<Popover> second = list.lastOpenedPopover();
    ASSERT_TRUE(second);
    list.addNewSession(web);
    EXPECT_EQ(list.lastOpenedPopover(), second.data());
    second->performClose(1);
}

// Edit from the menu of a row inside a selection edits the selection's first row; from a row
// outside it, that row.
TEST_F(TaskFilterListTest, EditActsOnTheFirstSelectedRowWhenClickedInsideTheSelection)
{
    TaskFilterListViewController &list = open();
    list.expandAll();
    QItemSelectionModel *selection = list.outlineView()->selectionModel();
    for (Node *node :
         {static_cast<Node *>(build), static_cast<Node *>(design), static_cast<Node *>(copy)})
        selection->select(list.treeController()->indexOf(node),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QAction *edit = nullptr;
    for (QAction *action : list.taskFilterMenu()->actions())
        if (action->data().toInt() == TaskFilterListViewController::editTag)
            edit = action;
    ASSERT_TRUE(edit);
    struct Case
    {
        const char *what;
        Node *clicked;
        Node *edited;
    };
    const Case cases[] = {
            {"inside the selection", copy, design},
            {"outside the selection", admin, admin},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        list.setClickedNode(c.clicked);
        list.updateMenu();
        edit->trigger();
        Popover *popover = list.lastOpenedPopover();
        ASSERT_TRUE(popover);
        auto *editor
                = qobject_cast<ManagedObjectEditViewController *>(popover->contentViewController());
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->managedObjectId(), c.edited->objectID());
        popover->performClose(1);
    }
}

namespace {

// The same tree with a session running on Design since 13:00, saved, and the timer's ticks.
class TaskFilterTickTest : public TaskFilterListTest
{
protected:
    void SetUp() override
    {
        TaskFilterListTest::SetUp();
        running = makeSession(design, at(5, 13), std::nullopt);
        running->setHourlyRate(30.0f);
        running->setBillableState(Session::billable);
        running->setIsRunning(true);
        setCurrentSession(running);
        manager->saveChanges();
    }

    void TearDown() override
    {
        running->setIsRunning(false);
        TaskFilterListTest::TearDown();
    }

    // A second of the clock and the timer's tick, as the timer posts it.
    void tick()
    {
        clock.advance(1.0);
        platform::NotificationCenter::defaultCenter().post(
                WDTimer::NotificationName::durationChanged);
    }

    // What a window shows of its figures: the period's totals, then each listed node's row
    // (every folder open) with its text, seconds, look and box.
    static std::string shownBy(ReportsWindowController &shown)
    {
        TaskFilterListViewController &list = *shown.taskFilterList();
        list.expandAll();
        std::ostringstream text;
        text << shown.summaryTotalValueLabel()->text().toStdString() << ' '
             << shown.summaryTotalRateLabel()->text().toStdString() << '\n';
        for (Node *node : list.listedNodes()) {
            const NodeFilterCellView *cell = list.cellFor(node);
            text << node->name().toStdString() << ": "
                 << (cell ? cell->duration().toStdString() : "no row") << ' '
                 << (cell ? cell->durationValue() : -1.0)
                 << (cell && cell->isActive() ? "" : " inactive") << " box "
                 << (cell ? cell->checkboxState() : 9) << '\n';
        }
        return text.str();
    }

    // What a window opened now on the same scope shows.
    std::string shownAnew(bool amounts)
    {
        ReportsWindowController fresh;
        fresh.showWindow();
        fresh.window()->resize(1020, 900);
        fresh.applyScope(window->scope());
        if (amounts)
            fresh.taskFilterList()->toggleRevenue();
        return shownBy(fresh);
    }

    Session *running = nullptr;
    // The currency chosen in the preferences.
    static inline const QString currencySymbolKey = QStringLiteral("Prefs.currentCurrency");
    static inline const QString currencyCodeKey = QStringLiteral("Prefs.selectedLocaleCode");
};

} // namespace

// Every second the window's totals and its rows show what the window shows when opened anew:
// over periods the running session is inside of, runs out of or reaches only while it runs, with
// filters that let it through or not, and after a pause, a move to another task or an archiving,
// saved or not yet.
TEST_F(TaskFilterTickTest, TicksShowWhatTheWindowShowsWhenOpenedAnew)
{
    const ReportScopePtr week = ReportScope::period(std::nullopt, ReportScopeType::weekly);
    struct Case
    {
        const char *what;
        ReportScopePtr scope;
        Date first; // the clock when the window opens
        bool amounts = false;
        bool onlyTracked = false;
        // What happens before the third tick, if anything.
        std::function<void()> change = {};
    };
    const auto save = [this] { manager->saveChanges(); };
    const Case cases[] = {
            {"this week", week, at(5, 14)},
            {"this week, amounts", week, at(5, 14), true},
            {"this week past midnight", week, at(5, 23, 59, 58)},
            {"a picked day it runs out of", ReportScope::period(at(5, 12), ReportScopeType::daily),
             at(5, 23, 59, 58)},
            {"a range it reaches while running, only tracked tasks",
             ReportScope::range(at(5, 14, 0, 2), at(6, 12)), at(5, 14), false, true},
            {"a range it runs out of, amounts", ReportScope::range(at(4, 0), at(5, 14, 0, 2)),
             at(5, 14), true},
            {"its task excluded", week->deactivatingTasks({design}), at(5, 14)},
            {"only another task", week->withIncludingTasks({build}), at(5, 14)},
            {"billed only: not its state", week->withBillableState(Session::billed), at(5, 14)},
            {"not billed: its state", week->withBillableState(Session::billable), at(5, 14), true},
            {"paused", week, at(5, 14), false, false,
             [&] {
                 running->setEnd(clock.now());
                 running->setIsRunning(false);
                 save();
             }},
            {"moved to another task", week, at(5, 14), true, false,
             [&] {
                 running->setTask(admin);
                 save();
             }},
            // The timer tells of the move after the save that redrew the rows: the rows of
            // the task it left and of the one it took change their look at the next tick.
            {"moved to a task without time that week, the timer telling last", week->previous(),
             at(5, 14), false, false,
             [&] {
                 running->setTask(copy);
                 save();
                 platform::NotificationCenter::defaultCenter().post(
                         WDTimer::NotificationName::stateChanged);
             }},
            {"its task archived", week, at(5, 14), false, false,
             [&] {
                 design->setArchived(true);
                 save();
             }},
            {"its task archived, not saved yet", week, at(5, 14), false, false,
             [&] { design->setArchived(true); }},
            {"paused, not saved yet", week, at(5, 14), false, false,
             [&] {
                 running->setEnd(clock.now());
                 running->setIsRunning(false);
             }},
            // In the preferences, with the window open: every amount is written anew.
            {"another currency chosen, amounts", week, at(5, 14), true, false,
             [] {
                 UserDefaults::standard().setValue(currencySymbolKey, QStringLiteral("€"));
                 UserDefaults::standard().setValue(currencyCodeKey, QStringLiteral("EUR"));
             }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clock.setNow(c.first);
        UserDefaults::standard().setValue(TaskFilterListViewController::showOnlyTrackedKey,
                                          c.onlyTracked);
        open();
        window->applyScope(c.scope);
        if (c.amounts)
            window->taskFilterList()->toggleRevenue();
        for (int second = 1; second <= 5; ++second) {
            if (second == 3 && c.change)
                c.change();
            tick();
            EXPECT_EQ(shownBy(*window), shownAnew(c.amounts)) << "after " << second << " s";
        }
        window.reset();
        UserDefaults::standard().removeObject(currencySymbolKey);
        UserDefaults::standard().removeObject(currencyCodeKey);
        // Back to Design running since 13:00, saved.
        design->setArchived(false);
        running->setTask(design);
        running->setEnd(std::nullopt);
        running->setIsRunning(true);
        save();
    }
}

// A tick draws again only the rows whose figures it moves (the running task and its folders),
// and in them only the figures.
TEST_F(TaskFilterTickTest, ATickRedrawsOnlyTheRunningRowsFigures)
{
    clock.setNow(at(5, 14));
    TaskFilterListViewController &list = open();
    list.expandAll();
    std::map<Node *, NodeFilterCellView *> cells;
    for (Node *node : list.listedNodes())
        cells[node] = list.cellFor(node);

    // Which widgets paint, by the row they are in.
    struct PaintCounter : QObject
    {
        std::map<Node *, NodeFilterCellView *> cells;
        std::map<QWidget *, int> painted;
        int paints = 0; // every paint since the filter went in
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                if (auto *widget = qobject_cast<QWidget *>(watched)) {
                    ++painted[widget];
                    ++paints;
                }
            return false;
        }
        bool settles() const { return tikora::test::settles(paints); }
        // The rows with a widget painted; with `boxesAndNames`, one of those.
        std::vector<std::string> rowsPainted(bool boxesAndNames) const
        {
            std::vector<std::string> rows;
            for (const auto &[node, cell] : cells)
                for (const auto &[widget, count] : painted)
                    if (boxesAndNames ? widget == cell->checkbox() || widget == cell->nameLabel()
                                      : widget == cell || cell->isAncestorOf(widget)) {
                        rows.push_back(node->name().toStdString());
                        break;
                    }
            std::sort(rows.begin(), rows.end());
            return rows;
        }
    } counter;
    counter.cells = cells;
    qApp->installEventFilter(&counter);
    // Nothing left to draw from the opening.
    ASSERT_TRUE(counter.settles()) << "the opened list keeps drawing";
    counter.painted.clear();
    tick();
    // The tick's drawing, whenever it comes, and all of it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !counter.painted.empty(); }, 30000))
            << "the tick drew nothing";
    ASSERT_TRUE(counter.settles()) << "the list keeps drawing after the tick";
    qApp->removeEventFilter(&counter);

    EXPECT_EQ(counter.rowsPainted(false), (std::vector<std::string>{"Client", "Design", "Web"}));
    EXPECT_EQ(counter.rowsPainted(true), std::vector<std::string>{})
            << "the running rows' boxes and names stay";
    EXPECT_EQ(list.cellFor(design)->duration(), QStringLiteral("02:30:01"));
}

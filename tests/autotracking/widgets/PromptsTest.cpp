// The auto-tracking monitor's two questions as the user sees them: the intent prompt and the
// task-selection prompt, real windows run modally, answered from inside their modal run.
#include "autotracking/MonitorFixture.h"

#include "autotracking/ATIntentWindowController.h"
#include "autotracking/ATPromptHost.h"
#include "autotracking/ATPromptWindow.h"
#include "autotracking/ATTaskSelectionWindowController.h"
#include "model/DateUtil.h"
#include "model/Session.h"
#include "tasks/CircledStartPauseButton.h"
#include "tasks/TaskCellView.h"
#include "ui/LumoDarkButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace autotracking::test;
using namespace Qt::StringLiterals;
using platform::Date;

namespace {

// With both types on ask, a match neither starts nor stops the timer by itself, so a test gets a
// prompt to answer. The pause test mixes the types to get past the start without one.
constexpr Behaviour asking{.start = RuleStartType::ask, .pause = RulePauseType::ask};

// The monitor with the real prompts; `answer` runs inside the prompt's modal run.
class Prompts : public MonitorFixture
{
protected:
    void SetUp() override
    {
        MonitorFixture::SetUp();
        // Both hooks write to lists of this fixture, so a test can check what a prompt asked of
        // the rest of the application, and in which order.
        ATPromptHost::shared().setStatusBarItemEnabled = [this](bool on) { itemEnabled << on; };
        ATPromptHost::shared().showRulesWindow = [this](Task *task) { rulesShown.push_back(task); };
        // The test keeps a share of the prompt, so it can still look at the controller after the
        // answer. The call to whenShown comes before the return because the modal run starts later
        // and holds up the caller until something inside it answers.
        monitor->setIntentPromptFactory([this] {
            auto prompt = std::make_shared<ATIntentWindowController>();
            intent = prompt;
            whenShown(prompt->window());
            return prompt;
        });
        monitor->setTaskSelectionPromptFactory([this] {
            auto prompt = std::make_shared<ATTaskSelectionWindowController>();
            selection = prompt;
            whenShown(prompt->window());
            return prompt;
        });
    }

    void TearDown() override
    {
        // The hooks capture this fixture, so they are replaced by empty ones before it goes. The
        // test's shares of the prompts go next, ahead of the event pass below, so that they don't
        // keep a prompt alive beyond it.
        ATPromptHost::shared() = {};
        intent.reset();
        selection.reset();
        // The monitor lets go of answered prompts on the next pass of the event loop; that pass
        // must come while the application is still whole.
        QCoreApplication::processEvents();
        MonitorFixture::TearDown();
    }

    // Runs `answer` once the window is up in its modal run.
    void whenShown(QWidget *window)
    {
        // A zero timer fires on the next pass of an event loop, which here is the one of the modal
        // run. With the window as its context, the call is dropped if the window is destroyed
        // first.
        QTimer::singleShot(0, window, [this, window] {
            ASSERT_TRUE(window->isVisible());
            ASSERT_TRUE(window->isModal());
            EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
            // The list must hold exactly one entry here, so a test that brings up several prompts
            // has to clear it between them.
            EXPECT_EQ(itemEnabled, QList<bool>{false}) << "the status item is off while asked";
            if (answer)
                answer();
        });
    }

    // The event goes straight to the widget and is handled before the call returns, so neither
    // keyboard focus nor an event loop pass is needed. Being static, it also serves lambdas
    // without a capture.
    static void pressKey(QWidget *widget, int key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }

    // Must be set before the clock is advanced to the point where a prompt appears, since it runs
    // during that advance. Left empty, the window checks still run but nothing answers.
    std::function<void()> answer;
    std::shared_ptr<ATIntentWindowController> intent;
    std::shared_ptr<ATTaskSelectionWindowController> selection;
    QList<bool> itemEnabled;
    std::vector<Task *> rulesShown;
};

} // namespace

TEST_F(Prompts, TheIntentPromptAsksToStartAndItsActionStarts)
{
    Folder *clients = makeFolder("Clients");
    Task *task = trackedTask("Report", "report", asking, clients);
    monitor->start();
    show("report");
    answer = [this] {
        EXPECT_EQ(intent->_actionButton->title(), u"Start Timer"_s);
        // The short time of the user's locale, as every other window writes it ("6:22 AM"):
        // it read "06:22:32", a 24-hour time with seconds, where the locale is C.
        const QString time = DateUtil::timeString(*matchOf(intent->task())->lastActive);
        // One colon means hours and minutes without seconds: "6:22 AM" and "06:22" both pass,
        // "06:22:32" has two and fails.
        EXPECT_EQ(time.count(u':'), 1) << time.toStdString();
        EXPECT_EQ(intent->_titleLabel->text(),
                  u"It looks like since "_s + time + u" you're working on"_s);
        EXPECT_EQ(intent->_taskNameLabel->text(), u"Report"_s);
        EXPECT_EQ(intent->_folderNameLabel->text(), u"Clients"_s);
        EXPECT_FALSE(intent->_folderNameLabel->isHidden());
        // The task name sits 8 off the centre while the folder name shows, and at 0 for a task
        // without a folder, as the next test checks.
        EXPECT_EQ(intent->_taskVerticalCenter.constant(), 8.0);
        EXPECT_EQ(intent->_startPauseButton->state(), StartPauseButtonState::startCountdown);
        EXPECT_FALSE(intent->_startPauseButton->isEnabled()) << "a decoration only";
        intent->_actionButton->click();
    };
    // The prompt comes up, runs `answer` and closes within this call, so the lines below see the
    // state after the answer.
    clock.advance(30);

    ASSERT_TRUE(intent);
    EXPECT_FALSE(intent->isModal());
    EXPECT_FALSE(intent->window()->isVisible());
    EXPECT_EQ(itemEnabled, (QList<bool>{false, true}));
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current()->task(), task);
    EXPECT_TRUE(current()->autotracked());
}

TEST_F(Prompts, TheIntentPromptsOtherAnswers)
{
    struct Case
    {
        // Each case gets the prompt as an argument and ends its modal run in its own way. All
        // three must decline the match, and the last one also opens the rules.
        const char *what;
        std::function<void(ATIntentWindowController &)> answer;
        bool rulesShown;
    };
    const Case cases[] = {
            {"cancel", [](ATIntentWindowController &p) { p._cancelButton->click(); }, false},
            {"Escape", [](ATIntentWindowController &p) { pressKey(p.window(), Qt::Key_Escape); },
             false},
            {"the rules", [](ATIntentWindowController &p) { p._rulesButton->click(); }, true},
    };
    monitor->start();
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the second round would find {false, true, false} while asked, where
        // whenShown expects {false}.
        itemEnabled.clear();
        rulesShown.clear();
        // A task of its own each time, whose match the previous one's window does not make.
        const QByteArray name = "Report " + QByteArray::number(++n);
        Task *task = trackedTask(name.constData(), name.constData(), asking);
        show(name.constData());
        // Capturing the loop's locals by reference works because the advance below runs the lambda
        // within the same round.
        answer = [&] {
            EXPECT_TRUE(intent->_folderNameLabel->isHidden()) << "a task at the top";
            EXPECT_EQ(intent->_taskVerticalCenter.constant(), 0.0);
            c.answer(*intent);
        };
        clock.advance(30);
        ASSERT_TRUE(intent);
        EXPECT_EQ(intent->task(), task);
        EXPECT_FALSE(intent->window()->isVisible());
        EXPECT_EQ(itemEnabled, (QList<bool>{false, true}));
        EXPECT_EQ(current(), nullptr) << "nothing starts";
        EXPECT_TRUE(task->hasBlacklistedMatch()) << "the match is declined";
        EXPECT_EQ(rulesShown, c.rulesShown ? std::vector<Task *>{task} : std::vector<Task *>{});
        // Back in this state the monitor can ask again, which the next round relies on.
        EXPECT_EQ(monitor->activityState(), ATMActivityState::monitoring);
    }
}

TEST_F(Prompts, TheIntentPromptAsksToPauseAndItsActionPauses)
{
    // The automatic start lets the first advance run the timer with no prompt, so `answer` is
    // still empty then. It is set once the window has changed to "mail", which the rule text
    // "report" does not match.
    trackedTask("Report", "report",
                {.start = RuleStartType::startAutomatically, .pause = RulePauseType::ask});
    monitor->start();
    show("report");
    clock.advance(30);
    ASSERT_TRUE(timer().isRunning());
    show("mail");
    answer = [this] {
        EXPECT_EQ(intent->_actionButton->title(), u"Pause Timer"_s);
        EXPECT_TRUE(intent->_titleLabel->text().endsWith(u" you finished working on"_s));
        intent->_actionButton->click();
    };
    clock.advance(30);
    EXPECT_FALSE(timer().isRunning());
}

// Built by hand, without a task or a match, the prompt has no time to name. The title then closes
// up to a single space between "since" and "you're".
TEST_F(Prompts, TheIntentTitleWithoutATime)
{
    ATIntentWindowController prompt;
    prompt.window();
    prompt.setType(IntentType::start);
    EXPECT_EQ(prompt._titleLabel->text(), u"It looks like since you're working on"_s);
    prompt.close(); // not shown: nothing happens
    // The close must not report the status item as on again, since no showing had turned it off.
    EXPECT_TRUE(itemEnabled.isEmpty());
}

namespace {

// Three tasks that match together: the monitor asks which one to track.
class TaskSelection : public Prompts
{
protected:
    // The one window title contains all three rule texts, so the tasks match at the same time. The
    // prompt is answered inside the advance, so `answer` must be set before this call. The three
    // pointers are filled by then and can be used in it.
    void start()
    {
        Folder *clients = makeFolder("Clients");
        alpha = trackedTask("Alpha", "alpha", asking, clients);
        beta = trackedTask("Beta", "beta", asking, clients);
        zeta = trackedTask("Zeta", "zeta", asking);
        monitor->start();
        show("alpha beta zeta");
        clock.advance(30);
    }

    Task *alpha = nullptr;
    Task *beta = nullptr;
    Task *zeta = nullptr;
};

// The parameter picks the way to confirm the row: true presses Return in the list, false clicks
// the select button.
class TaskSelectionAnswer : public TaskSelection, public ::testing::WithParamInterface<bool>
{
};

} // namespace

TEST_P(TaskSelectionAnswer, ListsTheMatchedTasksAsRowsAndStartsTheChosenOne)
{
    const bool byReturn = GetParam();
    answer = [this, byReturn] {
        ASSERT_EQ(selection->tasks().size(), 3u);
        // Rows are 49 high, so three give 147, and the list widget must really have that height.
        EXPECT_EQ(selection->tableViewHeight(), 3 * 49.0);
        EXPECT_EQ(selection->_tableView->height(), 147);
        for (int row = 0; row < 3; ++row) {
            TaskCellView *cell = selection->cellForRow(row);
            EXPECT_EQ(cell->task(), selection->taskForRow(row));
            EXPECT_TRUE(cell->showFolderName());
            EXPECT_EQ(cell->startPauseButton()->state(), StartPauseButtonState::startCountdown);
            EXPECT_FALSE(cell->startPauseButton()->isEnabled());
        }
        selection->_tableView->setCurrentRow(1);
        if (byReturn)
            pressKey(selection->_tableView, Qt::Key_Return);
        else
            selection->_selectButton->click();
    };
    start();
    ASSERT_TRUE(selection);
    // The order of the rows is not assumed: the chosen task is read from row 1, and the loop below
    // expects the other two to be declined.
    Task *chosen = selection->taskForRow(1);
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current()->task(), chosen);
    for (Task *task : {alpha, beta, zeta})
        EXPECT_EQ(task->hasBlacklistedMatch(), task != chosen) << task->name().toStdString();
    EXPECT_EQ(itemEnabled, (QList<bool>{false, true}));
    EXPECT_FALSE(selection->window()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(SelectButtonOrReturn, TaskSelectionAnswer, ::testing::Bool());

TEST_F(TaskSelection, SelectWithNoRowDoesNothingAndCancelDeclinesAll)
{
    answer = [this] {
        // Row -1 clears the current row, so neither the button nor Return has a task to start.
        selection->_tableView->setCurrentRow(-1);
        selection->_selectButton->click();
        pressKey(selection->_tableView, Qt::Key_Return);
        EXPECT_TRUE(selection->isModal()) << "no row: the answer is ignored";
        EXPECT_EQ(current(), nullptr);
        EXPECT_FALSE(alpha->hasBlacklistedMatch());
        // This has to come last: it ends the modal run, and start() returns only after that.
        selection->_cancelButton->click();
    };
    start();
    EXPECT_EQ(current(), nullptr);
    for (Task *task : {alpha, beta, zeta})
        EXPECT_TRUE(task->hasBlacklistedMatch());
    EXPECT_EQ(itemEnabled, (QList<bool>{false, true}));
}

TEST_F(TaskSelection, ARowsRulesButtonOpensItsRulesAndDeclinesAll)
{
    answer = [this] {
        // The cell's delegate methods are called directly. The start button comes first because it
        // must leave the prompt open, while the rules button ends it.
        selection->taskCellViewDidClickStartPlayButtonWithCell(selection->cellForRow(0));
        EXPECT_TRUE(selection->isModal()) << "the start buttons never react";
        selection->taskCellViewDidClickAutoTrackingButtonWithCell(selection->cellForRow(2));
    };
    start();
    ASSERT_EQ(rulesShown.size(), 1u);
    EXPECT_EQ(rulesShown[0], selection->taskForRow(2));
    for (Task *task : {alpha, beta, zeta})
        EXPECT_TRUE(task->hasBlacklistedMatch());
    EXPECT_EQ(current(), nullptr);
}

TEST(TaskSelectionPrompt, NineRowsAndMoreShowEightAndAHalf)
{
    ATTaskSelectionWindowController prompt;
    std::vector<std::shared_ptr<Match>> matches;
    // Matches without a task or rules are enough, as the height depends on their number: 2 × 49 =
    // 98.
    for (int i = 0; i < 2; ++i)
        matches.push_back(std::make_shared<Match>(nullptr, std::set<RuleBase *>{}));
    prompt.setMatches(matches);
    EXPECT_EQ(prompt.tableViewHeight(), 98.0);
    // Now ten rows: the height stops at 8.5 × 49 = 416.5 instead of 490, while the list still
    // holds all ten.
    for (int i = 0; i < 8; ++i)
        matches.push_back(std::make_shared<Match>(nullptr, std::set<RuleBase *>{}));
    prompt.setMatches(matches);
    EXPECT_EQ(prompt.tableViewHeight(), 416.5);
    prompt.window();
    EXPECT_EQ(prompt._tableView->count(), 10);
    prompt.handleSelect(); // no delegate, nothing shown: nothing happens
}

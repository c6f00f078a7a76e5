/*
 * Checks the two backgrounds a task outline row keeps: one for the selection, one in the colour of
 * the running task. Each test gives a row a task, changes the task or the selection, and reads the
 * row's background views back. The tests never ask the row to refresh, so the checks hold only if
 * the row follows its task by itself and drops the old one on reuse.
 */
#include "RowFixture.h"

#include "tasks/TaskOutlineRowView.h"
#include "ui/Palette.h"

#include <gtest/gtest.h>

using namespace tikora::test;

namespace {

class OutlineRow : public RowFixture
{
protected:
    // The row's look: which backgrounds show, and the running background's opacity.
    struct Look
    {
        bool selection;
        bool running;
        double opacity;
    };

    static Look look(const TaskOutlineRowView &row)
    {
        const BackgroundColoredView *selection = row._selectionView();
        const BackgroundColoredView *running = row._runningBackgroundView();
        // ASSERT macros need a function returning void, so a missing view is recorded with
        // ADD_FAILURE and an empty look is returned instead of following a null pointer.
        if (!selection || !running) {
            ADD_FAILURE() << "the row has lost a background";
            return {};
        }
        // isVisibleTo() tells whether a background would show if the row did. Some tests never
        // show their row, and there isVisible() would be false in every state.
        return {selection->isVisibleTo(&row), running->isVisibleTo(&row), running->opacity()};
    }

    static void expectLook(const TaskOutlineRowView &row, Look expected, const char *what)
    {
        const Look shown = look(row);
        EXPECT_EQ(shown.selection, expected.selection) << what;
        EXPECT_EQ(shown.running, expected.running) << what;
        EXPECT_NEAR(shown.opacity, expected.opacity, 1e-6) << what;
    }
};

} // namespace

TEST_F(OutlineRow, SelectionAndTheRunningTasksColour)
{
    Task *t = task("Design review", 6);
    const ColorSet &colors = ColorSetManager::shared().colorSet(6);
    // Half the set's alpha is expected when the row is idle, only selected or only running; the
    // full alpha when it is both selected and running.
    const double half = colors.dimmedColorAlpha * 0.5;
    const double full = colors.dimmedColorAlpha;

    TaskOutlineRowView row;
    row.resize(320, 49);
    row.show();
    row.setTask(t);
    const BackgroundColoredView *selection = row._selectionView();
    const BackgroundColoredView *running = row._runningBackgroundView();
    ASSERT_TRUE(selection && running);
    EXPECT_TRUE(row._addedObservers());
    expectLook(row, {false, false, half}, "idle");
    row.setSelected(true);
    expectLook(row, {true, false, half}, "selected");
    // Both backgrounds cover the row but its bottom pixel.
    EXPECT_EQ(selection->geometry(), QRect(0, 0, 320, 48));
    EXPECT_EQ(running->geometry(), QRect(0, 0, 320, 48));
    EXPECT_EQ(selection->backgroundColor(), Palette::withAlpha(Qt::white, 0.075));

    // Started from anywhere: the row follows at once.
    Session *session = start(t);
    // Once the task runs, the white selection background gives way, so the doubled opacity is what
    // still marks the row as selected.
    expectLook(row, {false, true, full}, "selected and running: the colour alone, full");
    EXPECT_EQ(running->backgroundColor(), colors.baseColor);
    row.setSelected(false);
    expectLook(row, {false, true, half}, "running");

    // Recoloured in the editor.
    t->setColorId(2);
    EXPECT_EQ(running->backgroundColor(), ColorSetManager::shared().colorSet(2).baseColor);
    EXPECT_EQ(row.runningBackgroundViewColorSet().baseColor,
              ColorSetManager::shared().colorSet(2).baseColor);

    // The opacity now comes from set 2, as the task was recoloured; `half` was worked out from set
    // 6 and no longer applies.
    pause(t, session);
    expectLook(row, {false, false, ColorSetManager::shared().colorSet(2).dimmedColorAlpha * 0.5},
               "paused");
}

TEST_F(OutlineRow, AFolderRowNeverShowsARunningBackground)
{
    Folder *folder = makeFolder("Client work");
    Task *t = task("Call", 6, folder);
    TaskOutlineRowView row;
    row.setTask(t);
    // Reused for a folder: the observations go with the task.
    row.setTask(nullptr);
    EXPECT_FALSE(row._addedObservers());
    start(t);
    // The folder does count as running here, so the background stays hidden because the row has no
    // task, not because nothing runs.
    EXPECT_TRUE(folder->hasRunningSession());
    EXPECT_FALSE(look(row).running);
    row.setSelected(true);
    EXPECT_TRUE(look(row).selection);
    EXPECT_FALSE(look(row).running);
}

TEST_F(OutlineRow, ReuseMovesTheObservationsToTheNewTask)
{
    Task *first = task("First", 6);
    Task *second = task("Second", 4);
    TaskOutlineRowView row;
    row.setTask(first);
    row.setTask(second);
    // The old task is changed after the move. A connection left behind would bring in colour 9 or
    // the running background; the row must keep colour 4.
    first->setColorId(9);
    start(first);
    EXPECT_FALSE(look(row).running) << "the old task no longer reaches the row";
    const BackgroundColoredView *running = row._runningBackgroundView();
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->backgroundColor(), ColorSetManager::shared().colorSet(4).baseColor);
}

TEST_F(OutlineRow, AColourNumberOutsideTheSetsFallsBackToTheDefault)
{
    Task *t = task("Imported", 42);
    TaskOutlineRowView row;
    row.setTask(t);
    start(t);
    const BackgroundColoredView *running = row._runningBackgroundView();
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->backgroundColor(), ColorSetManager::shared().defaultColorSet().baseColor);
}

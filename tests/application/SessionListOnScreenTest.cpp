// The reports window with its session list as a compositing window manager shows it: after each
// load, when the list's scroll bar comes back, the screen must show what the window paints (the
// list, the period's title and totals). Runs at 1x and 2x on an X server whose screen a
// compositing manager draws (application/list-on-gnome-shell.sh starts one with GNOME Shell);
// skipped elsewhere, where the screen cannot lag behind the window.
#include "InAppFixture.h"
#include "WindowOnScreen.h"

#include "app/AppDelegate.h"
#include "engine/reports/ReportScopeType.h"
#include "model/CoreDataManager.h"
#include "model/Session.h"
#include "model/Task.h"
#include "platform/Clock.h"
#include "reports/ReportsWindowController.h"
#include "reports/RepresentationType.h"
#include "sessions/SessionListViewController.h"
#include "sessions/SessionOutlineView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

using namespace tikora::test;
using platform::Date;

namespace {

class SessionListOnScreen : public InAppFixture
{
protected:
    void SetUp() override
    {
        if (!onCompositedScreen())
            GTEST_SKIP() << "needs an X screen drawn by a compositing manager "
                            "(application/list-on-gnome-shell.sh)";
        InAppFixture::SetUp();
        launch();
    }

    // The window as the screen shows it, as the X server holds it and as it paints itself now.
    static QImage onScreen(QWidget *window) { return windowOnScreen(window, window->rect()); }
    static QImage onServer(QWidget *window) { return windowOnServer(window, window->rect()); }
    static QImage painted(QWidget *window) { return windowPainted(window, window->rect()); }

    // Tuesday 5 March 2024, 13:00 UTC.
    platform::ManualClock clock{Date(1709643600.0)};
};

} // namespace

// Each load empties the list (its scroll bar goes) and fills it again (the bar comes back, the
// columns move left by its width). A frame lost on its way to the screen leaves the columns where
// they were and no bar, the list still loading, or the title before; that stays until the window
// is painted again. The list paints the window again a few times after its last change of width,
// the last one seconds later, for a shell too busy to take in the first: the screen gets until a
// while after that last repaint to show the window as it paints itself.
TEST_F(SessionListOnScreen, EachLoadReachesTheScreen)
{
    auto *task = context().insert<Task>();
    task->setName(QStringLiteral("Design"));
    for (int i = 0; i < 24; ++i) {
        auto *session = context().insert<Session>();
        session->setTask(task);
        const Date begin = clock.now().addingTimeInterval(-3600.0 * (5 * i + 2));
        session->setBegin(begin);
        session->setEnd(begin.addingTimeInterval(60.0 * (20 + 7 * i)));
        session->setHourlyRate(60.0f);
        session->setBillableState(Session::billable);
    }
    delegate->coreDataManager()->saveChanges();

    for (QAction *action : delegate->mainMenu()->actions())
        if (action->text() == u"Reports…")
            action->trigger();
    ReportsWindowController *reports = delegate->reportsWindowController();
    ASSERT_NE(reports, nullptr);
    QWidget *window = reports->window();
    {
        // Wholly on the screen, at the window's smallest width.
        const QRect room = window->screen()->availableGeometry();
        const int width = std::max(900, window->minimumWidth());
        window->move(room.x() + std::max(0, (room.width() - width) / 2), room.y() + 40);
        window->resize(width, 480);
    }
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    reports->showRepresentation(RepresentationType::list);
    auto *list = qobject_cast<SessionListViewController *>(reports->currentRepresentation());
    ASSERT_NE(list, nullptr);
    SessionOutlineView *outline = list->_sessionsListView();

    // About one load in ten lost its frame when nothing mended it: 64 loads all pass by chance
    // less than once in a thousand runs.
    constexpr int loads = 64;
    int stale = 0;
    for (int load = 0; load < loads; ++load) {
        // Loads with the list at its top and scrolled, with a selection kept across the load;
        // now and then the period changes to the year and back, and the title with it.
        if (load > 0) {
            outline->selectAll();
            outline->verticalScrollBar()->setValue(load % 2 ? 0 : 120);
            QTest::qWait(100);
            if (load % 8 == 2 || load % 8 == 6) {
                // A new period comes with a list of its own.
                reports->gotoScopeType(load % 8 == 2 ? ReportScopeType::yearly
                                                     : ReportScopeType::weekly);
                list = qobject_cast<SessionListViewController *>(reports->currentRepresentation());
                ASSERT_NE(list, nullptr) << "load " << load;
                outline = list->_sessionsListView();
            } else {
                list->reloadSessions();
            }
        }
        ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return !list->isLoading() && outline->isVisible()
                            && outline->verticalScrollBar()->isVisible();
                },
                5000))
                << "load " << load;
        // The first load comes with the window's first frames, which a busy shell puts on the
        // screen seconds late: it is given longer.
        const qint64 firstFrames = load == 0 ? 4000 : 0;
        constexpr qint64 afterLastRepaint = 1500;
        constexpr qint64 limit = 20000;
        QElapsedTimer waited;
        waited.start();
        // When the last repaint the list had in store was due; -1 while one is pending.
        qint64 repaintedAt = -1;
        ScreenDifference differing;
        do {
            QTest::qWait(100);
            differing = screenDifference(painted(window), onScreen(window), 4);
            if (outline->repaintsPending())
                repaintedAt = -1;
            else if (repaintedAt < 0)
                repaintedAt = waited.elapsed();
        } while (differing.pixels > 0 && waited.elapsed() < limit
                 && (waited.elapsed() < firstFrames || repaintedAt < 0
                     || waited.elapsed() - repaintedAt < afterLastRepaint));
        if (differing.pixels > 0) {
            ++stale;
            // Where TIKORA_SCREEN_DUMPS names a folder, the pictures are left there to look at:
            // the window as it paints itself, as the screen shows it, and as the X server holds
            // it (which tells a frame the shell missed from one the window never sent).
            if (const QString dumps = qEnvironmentVariable("TIKORA_SCREEN_DUMPS");
                !dumps.isEmpty()) {
                const QString stem = QStringLiteral("%1/load-%2-").arg(dumps).arg(load);
                painted(window).save(stem + QStringLiteral("painted.png"));
                onScreen(window).save(stem + QStringLiteral("screen.png"));
                onServer(window).save(stem + QStringLiteral("server.png"));
            }
            const QRect &at = differing.bounds;
            ADD_FAILURE() << "load " << load << ": " << differing.pixels
                          << " pixels of the window still differ from its paint after "
                          << waited.elapsed() << " ms, "
                          << (repaintedAt < 0 ? -1 : waited.elapsed() - repaintedAt)
                          << " ms after its last repaint, in " << at.width() << "x" << at.height()
                          << "+" << at.x() << "+" << at.y();
        }
    }
    EXPECT_EQ(stale, 0) << "of " << loads << " loads";
}

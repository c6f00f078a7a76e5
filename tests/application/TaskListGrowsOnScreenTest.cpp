// The timer window's Archive list grown by the window manager, again and again, from the window's
// smallest size to the whole screen, as the X server resizes it: after every grow each row in
// sight must be drawn on the screen, the bottom rows included. The rows that came into sight were
// once made after the window's first frame at the new size, and reached the screen only in a
// second frame right behind it, which GNOME Shell could drop: they stayed blank until the next
// resize. Runs on openbox (an X server of its own) and on GNOME Shell at 1x and 2x
// (application/list-on-gnome-shell.sh, whose compositor draws the screen read back here).
#include "InAppFixture.h"
#include "WindowOnScreen.h"

#include "platform/desktop/XClient.h"
#include "platform/desktop/XServer.h"

#include "app/AppDelegate.h"
#include "model/CoreDataManager.h"
#include "model/Folder.h"
#include "model/Task.h"
#include "tasks/BaseTaskListViewController.h"
#include "tasks/TaskListOutlineView.h"
#include "timerwindow/ArchiveViewController.h"
#include "timerwindow/TimerWindowController.h"
#include "ui/KeyMainPanel.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

using namespace Qt::StringLiterals;
using namespace tikora::test;

namespace {

// Every index of `model` under `parent` that the outline shows, top to bottom.
void shownIndexes(const TaskListOutlineView &outline, const QModelIndex &parent,
                  std::vector<QModelIndex> &indexes)
{
    const QAbstractItemModel &model = *outline.model();
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        indexes.push_back(index);
        if (outline.isExpanded(index))
            shownIndexes(outline, index, indexes);
    }
}

bool differs(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) > 6 || std::abs(qGreen(a) - qGreen(b)) > 6
            || std::abs(qBlue(a) - qBlue(b)) > 6;
}

class TaskListGrows : public InAppFixture
{
protected:
    // The Archive list of the store in the issue's shape: an archived Jira folder with two tasks,
    // an archived folder with two tasks, and one holding a task and a subfolder with a task, all
    // open: nine rows, the deepest at the bottom.
    void makeArchive()
    {
        auto &store = context();
        const auto folder = [&](const QString &name, int order, Folder *parent) {
            auto *made = store.insert<Folder>();
            made->setName(name);
            made->setOrder(std::int16_t(order));
            made->setArchived(true);
            if (parent)
                made->setParent(parent);
            return made;
        };
        const auto task = [&](const QString &name, int order, Folder *parent) {
            auto *made = store.insert<Task>();
            made->setName(name);
            made->setColorId(3);
            made->setOrder(std::int16_t(order));
            made->setArchived(true);
            made->setParent(parent);
        };
        Folder *jira = folder(u"Jira"_s, 0, nullptr);
        jira->setIssueId(u"JiraIntegrateFolder"_s);
        task(u"PRJ-12 Login page"_s, 0, jira);
        task(u"PRJ-14 Search"_s, 1, jira);
        Folder *old = folder(u"Old client"_s, 1, nullptr);
        task(u"Website"_s, 0, old);
        task(u"Newsletter"_s, 1, old);
        Folder *nested = folder(u"Internal"_s, 2, nullptr);
        task(u"Hiring"_s, 0, nested);
        Folder *sub = folder(u"Events"_s, 1, nested);
        task(u"Summer party"_s, 0, sub);
        delegate->coreDataManager()->saveChanges();
    }

    static bool xdotool(const QStringList &arguments)
    {
        QProcess process;
        process.start(u"xdotool"_s, arguments);
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
                && process.exitCode() == 0;
    }

    // The rows in sight of `outline` that the screen shows as the list's bare background right
    // of their triangles (none: every row is drawn), by name.
    static std::vector<std::string> blankRows(TaskListOutlineView &outline)
    {
        QWidget *window = outline.window();
        QScreen *screen = window->screen();
        const QPoint origin = window->mapToGlobal(QPoint(0, 0));
        const QImage shot
                = screen->grabWindow(0, origin.x(), origin.y(), window->width(), window->height())
                          .toImage()
                          .convertToFormat(QImage::Format_RGB32);
        if (shot.isNull())
            return {"(the screen cannot be read)"};
        const double scale = double(shot.width()) / window->width();
        const auto pixel = [&](QPoint at) {
            const QPoint device(int(std::lround(at.x() * scale)), int(std::lround(at.y() * scale)));
            return shot.rect().contains(device) ? shot.pixel(device) : QRgb(0);
        };
        std::vector<QModelIndex> rows;
        shownIndexes(outline, {}, rows);
        QWidget *viewport = outline.viewport();
        const QRect inSight = viewport->rect();
        // The list's background: left of the first task's row, where a folder's triangle would
        // be (a task has none).
        const QRect firstTask = outline.visualRect(rows.at(1));
        const QRgb background = pixel(viewport->mapTo(window, QPoint(3, firstTask.center().y())));
        std::vector<std::string> blank;
        for (const QModelIndex &index : rows) {
            const QRect row = outline.visualRect(index).intersected(inSight);
            if (row.height() < 6)
                continue;
            // The row's own part, its bottom pixel (the separator) and its right end aside.
            bool drawn = false;
            for (int y = row.top() + 2; y < row.bottom() - 1 && !drawn; ++y)
                for (int x = row.left() + 2; x < row.right() - 20 && !drawn; ++x)
                    drawn = differs(pixel(viewport->mapTo(window, QPoint(x, y))), background);
            if (!drawn)
                blank.push_back(index.data().toString().toStdString());
        }
        return blank;
    }

    // What became of each row's view, for a failure's message.
    static std::string rowStates(TaskListOutlineView &outline)
    {
        std::vector<QModelIndex> rows;
        shownIndexes(outline, {}, rows);
        std::string states = "\nthe list " + std::to_string(outline.viewport()->width()) + "x"
                + std::to_string(outline.viewport()->height())
                + (outline.rowViewsPending() ? ", a pass pending" : "");
        for (const QModelIndex &index : rows) {
            const QRect rect = outline.visualRect(index);
            QWidget *row = outline.indexWidget(index);
            states += "\n  " + index.data().toString().toStdString() + " at "
                    + std::to_string(rect.top()) + ": ";
            if (!row) {
                states += "no view";
                continue;
            }
            const QRect at = row->geometry();
            states += std::string(row->isHidden() ? "hidden " : "") + "view "
                    + std::to_string(at.width()) + "x" + std::to_string(at.height()) + "+"
                    + std::to_string(at.x()) + "+" + std::to_string(at.y());
        }
        return states;
    }

    // Opens the Archive list, then `grows` times has the X server resize the window to its
    // smallest size and back to the whole free area of the screen, each time until the window
    // has the size and its list has made its rows; after each grow every row in sight must show
    // on the screen.
    void growAgainAndAgain(int grows)
    {
        launch();
        makeArchive();
        TimerWindowController &controller = *delegate->popupController();
        controller.selectContentMode(TimerWindowController::archive);
        controller.showWindow();
        QWidget *window = controller.window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        TaskListOutlineView &outline = *controller._archiveViewController->outlineView();
        outline.expandAll();
        const QRect room = window->screen()->availableGeometry();
        const double scale = window->devicePixelRatioF();
        const QString id = QString::number(window->winId());
        const auto device
                = [&](int logical) { return QString::number(std::lround(logical * scale)); };
        const QSize smallest = window->minimumSize().expandedTo(QSize(323, 289));
        ASSERT_TRUE(xdotool({u"windowmove"_s, id, device(room.x()), device(room.y())}));
        for (int grow = 0; grow < grows; ++grow) {
            SCOPED_TRACE(testing::Message() << "grow " << grow);
            ASSERT_TRUE(xdotool(
                    {u"windowsize"_s, id, device(smallest.width()), device(smallest.height())}));
            // Small, with the list's rows made for its size.
            ASSERT_TRUE(QTest::qWaitFor(
                    [&] {
                        return window->height() < (smallest.height() + room.height()) / 2
                                && !outline.rowViewsPending();
                    },
                    10000))
                    << "the window did not shrink: " << window->height();
            ASSERT_TRUE(xdotool(
                    {u"windowsize"_s, id, device(room.width()), device(room.height() - 32)}));
            ASSERT_TRUE(QTest::qWaitFor(
                    [&] {
                        return window->height() > room.height() / 2 && !outline.rowViewsPending();
                    },
                    10000))
                    << "the window did not grow: " << window->height();
            // A shell busy drawing may put the frame on the screen late, and is given five
            // seconds and more; a row left blank stays blank (it was once still so after five
            // seconds and a hover).
            std::vector<std::string> blank = blankRows(outline);
            for (int wait = 0; wait < 12 && !blank.empty(); ++wait) {
                QTest::qWait(500);
                blank = blankRows(outline);
            }
            std::string names;
            for (const std::string &name : blank)
                names += " \"" + name + '"';
            ASSERT_TRUE(blank.empty())
                    << "rows in sight left blank:" << names << rowStates(outline);
        }
    }
};

} // namespace

TEST_F(TaskListGrows, EveryRowInSightIsDrawnAfterEachGrowOnOpenbox)
{
    TIKORA_RUN_ON_X_SERVER({.windowManager = true, .width = 1920, .height = 1080});
    growAgainAndAgain(30);
}

// The same on GNOME Shell, whose compositor draws the screen; only there (see the top).
class TaskListGrowsOnScreen : public TaskListGrows
{
};

TEST_F(TaskListGrowsOnScreen, EveryRowInSightIsDrawnAfterEachGrow)
{
    if (!onCompositedScreen())
        GTEST_SKIP() << "needs an X screen drawn by a compositing manager "
                        "(application/list-on-gnome-shell.sh)";
    growAgainAndAgain(30);
}

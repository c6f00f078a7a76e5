// The timer window's task lists in the launched Tikora, as the X server shows them: a store made
// before the launch, the window opened from the tray's menu, clicks and window sizes from the X
// server, and what the screen then shows read back from it.
#include "AppSession.h"
#include "TrayHost.h"

#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/Folder.h"
#include "model/Task.h"
#include "platform/UserDefaults.h"
#include "platform/store/Context.h"
#include "tasks/BaseTaskListViewController.h"
#include "timerwindow/AllTaskListViewController.h"
#include "timerwindow/TimerViewController.h"
#include "timerwindow/TimerWindowController.h"
#include "timerwindow/TimerWindowToolbarViewController.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <memory>

using namespace tikora::test;

namespace {

// Far below a pass that schedules itself without end, which takes most of a core; far above
// what a list at rest takes under the sanitizers on a busy machine.
constexpr double listsRestingShare = 0.10;
constexpr int listsMeasuredMs = 10000;
// Where the list begins in the window: under the timer panel and the list switch.
constexpr int timerListTop = TimerViewController::panelHeight + TimerWindowController::switchHeight;
constexpr int listFolderRow = BaseTaskListViewController::folderRowHeight;
constexpr int listTaskRow = BaseTaskListViewController::taskRowHeight;

// The screen of `display` inside `rect`; null when it cannot be read.
QImage shownOnScreen(const QString &display, QRect rect)
{
    xcb_connection_t *connection = xcb_connect(qPrintable(display), nullptr);
    QImage image;
    if (connection && !xcb_connection_has_error(connection)) {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        rect = rect.intersected(QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels));
        const auto cookie = xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root,
                                          int16_t(rect.x()), int16_t(rect.y()),
                                          uint16_t(rect.width()), uint16_t(rect.height()), ~0u);
        std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
                xcb_get_image_reply(connection, cookie, nullptr), &std::free);
        if (reply && reply->depth == 24
            && xcb_get_image_data_length(reply.get()) >= rect.width() * rect.height() * 4)
            image = QImage(xcb_get_image_data(reply.get()), rect.width(), rect.height(),
                           QImage::Format_RGB32)
                            .copy();
    }
    xcb_disconnect(connection);
    return image;
}

// Whether the band of `shot` from `top`, `height` high, shows anything right of the disclosure
// triangles (a row's icon, name, duration or separator) on the list's plain background.
bool listBandShowsARow(const QImage &shot, int top, int height, QRgb background)
{
    for (int y = top; y < std::min(shot.height(), top + height); ++y)
        for (int x = 30; x < shot.width() - 20; ++x)
            if (shot.pixel(x, y) != background)
                return true;
    return false;
}

// The voluntary and involuntary context switches of all of `pid`'s threads so far.
long long switchesOfAllThreads(qint64 pid)
{
    long long switches = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &thread : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks + u'/' + thread + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:")
                || line.startsWith("nonvoluntary_ctxt_switches:"))
                switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return switches;
}

class TaskListsProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.failure().isEmpty()) << session.failure().toStdString();
    }

    // The store of the launch, as `fill` makes it; the folders it returns are kept open in the
    // All list, as a user leaves them.
    void makeStore(const std::function<std::vector<Folder *>(platform::store::Context &)> &fill)
    {
        CoreDataManager manager(QStringLiteral("Wendro"), session.storeDirectory(),
                                QStringLiteral("wendro.storedata"));
        DataProvider provider(manager.mainManagedObjectContext(), &manager);
        const std::vector<Folder *> open = fill(manager.mainManagedObjectContext());
        manager.saveChanges();
        ASSERT_FALSE(manager.mainManagedObjectContext().hasChanges());
        QVariantList kept;
        for (Folder *folder : open)
            kept << DataProvider::archiveObjectURI(folder);
        defaults().setValue(BaseTaskListViewController::expandedItemsKeyPrefix
                                    + AllTaskListViewController::autosaveName,
                            kept);
        defaults().synchronize();
    }

    platform::UserDefaults &defaults()
    {
        if (!m_defaults)
            m_defaults = std::make_unique<platform::UserDefaults>(
                    QStringLiteral("com.tikora.macos"), session.defaultsFile());
        return *m_defaults;
    }

    static Folder *folder(platform::store::Context &context, const QString &name, int order,
                          bool archived)
    {
        auto *folder = context.insert<Folder>();
        folder->setName(name);
        folder->setOrder(std::int16_t(order));
        folder->setArchived(archived);
        return folder;
    }

    static void task(platform::store::Context &context, const QString &name, int order,
                     Folder *parent)
    {
        auto *task = context.insert<Task>();
        task->setName(name);
        task->setColorId(3);
        task->setOrder(std::int16_t(order));
        task->setArchived(parent->archived());
        task->setParent(parent);
    }

    // Launches Tikora and opens its timer window from the tray's menu; where it shows.
    QRect launchAndOpen()
    {
        m_app = tray.launch();
        if (!m_app)
            return {};
        if (!tray.clickMenuItem(QStringLiteral("Show Timer Window"))
            || !m_app->says("timer window shown")) {
            ADD_FAILURE() << m_app->log.constData();
            return {};
        }
        return tray.windowGeometry(TrayHost::titled(QStringLiteral("Tikora")));
    }

    static void pause(int ms)
    {
        waitFor([] { return false; }, ms);
    }

    // Ends the launched program as a logout does.
    void quit()
    {
        if (!m_app)
            return;
        ::kill(pid_t(m_app->process->processId()), SIGTERM);
        EXPECT_TRUE(m_app->ends()) << m_app->log.constData();
    }

    AppSession session;
    TrayHost tray{session};
    std::unique_ptr<AppSession::Program> m_app;

private:
    std::unique_ptr<platform::UserDefaults> m_defaults;
};

} // namespace

// The Archive list, the list chosen last, with an archived folder opened by a click on its
// triangle and one closed: the opened folder's tasks show under it, and the window then takes
// next to no processor time. The Archive list's folder rows once laid themselves out without
// end, which took most of a core for as long as the list was shown.
TEST_F(TaskListsProcessTest, TheArchiveListShowsAnOpenedFoldersTasksAndRests)
{
    makeStore([](platform::store::Context &context) {
        Folder *opened = folder(context, QStringLiteral("Old open"), 0, true);
        task(context, QStringLiteral("Draft"), 0, opened);
        task(context, QStringLiteral("Review"), 1, opened);
        Folder *closed = folder(context, QStringLiteral("Old closed"), 1, true);
        task(context, QStringLiteral("Hidden"), 0, closed);
        return std::vector<Folder *>{};
    });
    defaults().setValue(TimerWindowController::contentModeKey, TimerWindowController::archive);
    defaults().synchronize();

    const QRect window = launchAndOpen();
    ASSERT_TRUE(window.isValid()) << tray.shownWindows();
    pause(1000);
    const QRgb background = shownOnScreen(session.display(), window).pixel(2, timerListTop + 2);
    const QImage before = shownOnScreen(session.display(), window);
    ASSERT_TRUE(listBandShowsARow(before, timerListTop, listFolderRow, background))
            << "no folder row";
    ASSERT_FALSE(listBandShowsARow(before, timerListTop + 2 * listFolderRow, 2 * listTaskRow,
                                   background))
            << "rows under the two folders before one is opened";

    // The triangle of the first folder.
    ASSERT_TRUE(tray.click({window.left() + 12, window.top() + timerListTop + listFolderRow / 2}));
    pause(1500);
    const QImage opened = shownOnScreen(session.display(), window);
    for (int row = 0; row < 2; ++row)
        EXPECT_TRUE(listBandShowsARow(opened, timerListTop + listFolderRow + row * listTaskRow + 4,
                                      listTaskRow - 8, background))
                << "task row " << row << " of the opened folder is not shown";
    EXPECT_TRUE(listBandShowsARow(opened, timerListTop + listFolderRow + 2 * listTaskRow,
                                  listFolderRow, background))
            << "the closed folder did not move under the opened one's tasks";

    pause(2000);
    const qint64 pid = m_app->process->processId();
    const double cpu = m_app->cpuSeconds();
    const long long switches = switchesOfAllThreads(pid);
    pause(listsMeasuredMs);
    const double used = m_app->cpuSeconds() - cpu;
    const long long switched = switchesOfAllThreads(pid) - switches;
    ASSERT_GE(cpu, 0.0) << "the process is gone";
    EXPECT_LT(used, listsRestingShare * listsMeasuredMs / 1000.0)
            << used << " s of processor time in " << listsMeasuredMs / 1000 << " s";
    std::fprintf(stderr,
                 "resting, the Archive list shown: %.2f s of processor time, %lld context "
                 "switches in %d s\n",
                 used, switched, listsMeasuredMs / 1000);
    quit();
}

// A window grown from its smallest size, and from its usual one, to the whole screen shows rows
// all the way down its list, with 200 tasks in 20 open folders: the rows that come into sight
// are made as the list grows, not at the next scroll.
TEST_F(TaskListsProcessTest, AGrownWindowShowsRowsAllTheWayDown)
{
    makeStore([](platform::store::Context &context) {
        std::vector<Folder *> folders;
        for (int f = 0; f < 20; ++f) {
            folders.push_back(folder(context, QStringLiteral("Folder %1").arg(f), f, false));
            for (int t = 0; t < 10; ++t)
                task(context, QStringLiteral("Task %1.%2").arg(f).arg(t), t, folders.back());
        }
        return folders;
    });
    QRect window = launchAndOpen();
    ASSERT_TRUE(window.isValid()) << tray.shownWindows();
    pause(1000);
    const QRgb background = shownOnScreen(session.display(), window).pixel(2, timerListTop + 2);
    const QString id = QString::fromLatin1(
            tray.shownIds(TrayHost::titled(QStringLiteral("Tikora"))).value(0));
    ASSERT_FALSE(id.isEmpty());

    for (const QSize from :
         {QSize(1, 1),
          QSize(TimerWindowController::windowWidth, TimerWindowController::windowHeight)}) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(testing::Message() << "from " << from.width() << " × " << from.height()
                                            << ", round " << round);
            // The window manager holds the window at its smallest size.
            ASSERT_TRUE(
                    tray.xdotool({QStringLiteral("windowsize"), id, QString::number(from.width()),
                                  QString::number(from.height())}));
            pause(700);
            ASSERT_TRUE(tray.xdotool({QStringLiteral("windowsize"), id, QStringLiteral("1280"),
                                      QStringLiteral("800")}));
            pause(1500);
            window = tray.windowGeometry(TrayHost::titled(QStringLiteral("Tikora")));
            ASSERT_GT(window.height(), 600);
            const QImage shot = shownOnScreen(session.display(), window);
            const int listBottom
                    = window.height() - TimerWindowToolbarViewController::toolbarHeight;
            // Every stretch of a folder row's height shows part of a row.
            for (int top = timerListTop; top + listFolderRow <= listBottom; top += listFolderRow)
                ASSERT_TRUE(listBandShowsARow(shot, top, listFolderRow, background))
                        << "nothing shown " << top - timerListTop << " px down the list";
        }
    }
    quit();
}

// The reports window with its session list as a compositing window manager shows it: after each
// load, when the list's scroll bar comes back, the screen must show what the window paints (the
// list, the period's title and totals). Runs at 1x and 2x on an X server whose screen a
// compositing manager draws (application/list-on-gnome-shell.sh starts one with GNOME Shell);
// skipped elsewhere, where the screen cannot lag behind the window.
#include "InAppFixture.h"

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

#include <cstdlib>
#include <memory>
#include <optional>

#include <xcb/xcb.h>

using namespace tikora::test;
using platform::Date;

namespace {

// The pixels of `painted` that the screen shows otherwise (any channel off by more than a
// rounding): how many, and the rectangle around them.
struct Difference
{
    int pixels = 0;
    QRect bounds;
};

Difference difference(const QImage &painted, const QImage &screen)
{
    if (painted.size() != screen.size())
        return {painted.width() * painted.height(), painted.rect()};
    Difference differing;
    for (int y = 0; y < painted.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(painted.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(screen.constScanLine(y));
        for (int x = 0; x < painted.width(); ++x)
            if (std::abs(qRed(a[x]) - qRed(b[x])) > 4 || std::abs(qGreen(a[x]) - qGreen(b[x])) > 4
                || std::abs(qBlue(a[x]) - qBlue(b[x])) > 4) {
                ++differing.pixels;
                differing.bounds |= QRect(x, y, 1, 1);
            }
    }
    return differing;
}

class SessionListOnScreen : public InAppFixture
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != u"xcb"
            || qEnvironmentVariableIsEmpty("TIKORA_COMPOSITED_SCREEN"))
            GTEST_SKIP() << "needs an X screen drawn by a compositing manager "
                            "(application/list-on-gnome-shell.sh)";
        InAppFixture::SetUp();
        launch();
    }

    // The window as the screen shows it and as it paints itself now, in device pixels.
    QImage onScreen(QWidget *window) const
    {
        const QPoint origin = window->mapToGlobal(QPoint(0, 0));
        return window->screen()
                ->grabWindow(0, origin.x(), origin.y(), window->width(), window->height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
    }
    // The window's own contents on the X server, before any compositing.
    static QImage onServer(QWidget *window)
    {
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11)
            return {};
        xcb_connection_t *connection = x11->connection();
        const QSize size = window->size() * window->devicePixelRatio();
        const auto cookie = xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                          xcb_drawable_t(window->winId()), 0, 0,
                                          uint16_t(size.width()), uint16_t(size.height()), ~0u);
        std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
                xcb_get_image_reply(connection, cookie, nullptr), &std::free);
        if (!reply || reply->depth != 24
            || xcb_get_image_data_length(reply.get()) < size.width() * size.height() * 4)
            return {};
        return QImage(xcb_get_image_data(reply.get()), size.width(), size.height(),
                      QImage::Format_RGB32)
                .copy();
    }
    static QImage painted(QWidget *window)
    {
        return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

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
        std::optional<qint64> repaintedAt; // when the last repaint the list had in store was due
        Difference differing;
        do {
            QTest::qWait(100);
            differing = difference(painted(window), onScreen(window));
            if (outline->repaintsPending())
                repaintedAt.reset();
            else if (!repaintedAt)
                repaintedAt = waited.elapsed();
        } while (differing.pixels > 0 && waited.elapsed() < limit
                 && (waited.elapsed() < firstFrames || !repaintedAt
                     || waited.elapsed() - *repaintedAt < afterLastRepaint));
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
                          << (repaintedAt ? waited.elapsed() - *repaintedAt : -1)
                          << " ms after its last repaint, in " << at.width() << "x" << at.height()
                          << "+" << at.x() << "+" << at.y();
        }
    }
    EXPECT_EQ(stale, 0) << "of " << loads << " loads";
}

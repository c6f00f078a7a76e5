#include "platform/desktop/XClient.h"
#include "platform/desktop/XServer.h"

#include "platform/Clock.h"
#include "platform/desktop/WindowSystem.h"
#include "ui/WindowShake.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

using tikora::test::waitUntil;
using tikora::test::XClient;

// A framed window on a real X server with a window manager: the shake moves it to either side
// and it ends exactly where it started, however late the window manager confirms each move.
TEST(WindowShakeOnX, TheFramedWindowEndsWhereItStarted)
{
    TIKORA_RUN_ON_X_SERVER({.windowManager = true});
    XClient x(qEnvironmentVariable("DISPLAY"));
    ASSERT_TRUE(x.isConnected());
    ASSERT_TRUE(platform::WindowSystem::canMoveWindows());

    QWidget window;
    window.resize(400, 300);
    window.move(200, 150);
    window.show();
    const auto id = xcb_window_t(window.winId());
    ASSERT_TRUE(waitUntil(
            [&] { return window.windowHandle()->isExposed() && x.geometry(id).x() > 0; }));
    const QRect start = x.geometry(id);

    platform::ManualClock clock;
    // Legs of 0.1 s: the first turning point, 12 px left, falls on a frame.
    WindowShake *shake = WindowShake::shake(&window, 2, 0.03, 0.5);
    ASSERT_NE(shake, nullptr);
    ASSERT_EQ(shake->mode(), WindowShake::Mode::window);
    for (int frame = 0; frame < 6; ++frame) {
        clock.advance(1.0 / 60.0 + 1e-6);
        QApplication::processEvents();
    }
    EXPECT_TRUE(waitUntil([&] { return x.geometry(id) == start.translated(-12, 0); }))
            << "at " << x.geometry(id).x() << " from " << start.x();

    // The rest of the shake in quick frames, without waiting for the window manager.
    for (int frame = 0; frame < 30; ++frame) {
        clock.advance(1.0 / 60.0);
        QApplication::processEvents();
    }
    EXPECT_FALSE(shake->isRunning());
    EXPECT_TRUE(waitUntil([&] { return x.geometry(id) == start; }))
            << "at " << x.geometry(id).x() << " from " << start.x();

    // Shaken again at once, while the window manager's confirmations of the first shake are
    // still coming in (Qt takes each for the window's place): the second ends there too.
    WindowShake::shake(&window, 2, 0.03, 0.5);
    EXPECT_EQ(shake->origin(), start.topLeft());
    for (int frame = 0; frame < 36; ++frame) {
        clock.advance(1.0 / 60.0);
        QApplication::processEvents();
    }
    EXPECT_TRUE(waitUntil([&] {
        return x.geometry(id) == start && window.windowHandle()->position() == start.topLeft();
    })) << "at "
        << x.geometry(id).x() << " from " << start.x();
}

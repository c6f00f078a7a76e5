#include "XClient.h"
#include "XServer.h"

#include "platform/desktop/WindowSystem.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

using platform::WindowSystem;
using tikora::test::waitUntil;
using tikora::test::XClient;
using tikora::test::XServer;

namespace {

constexpr uint32_t everyDesktop = 0xFFFFFFFF;

struct PlacementCase
{
    const char *name;
    QRect item; // what opened the window; empty: the cursor
    QSize size;
    QPoint expected;
};

class WindowPlacement : public testing::TestWithParam<PlacementCase>
{
};

// A screen 1280 × 800 with a panel of 30 pixels at the top: the available area.
TEST_P(WindowPlacement, dropsDownFromTheItemInsideTheAvailableArea)
{
    const PlacementCase &c = GetParam();
    const QRect available(0, 30, 1280, 770);
    const QRect placed = WindowSystem::placementUnder(c.item, c.size, available);
    EXPECT_EQ(placed.topLeft(), c.expected);
    EXPECT_EQ(placed.size(), c.size);
}

INSTANTIATE_TEST_SUITE_P(
        Items, WindowPlacement,
        testing::Values(
                // an item in the top panel: below the panel, left edges together
                PlacementCase{"topPanel", {100, 4, 24, 22}, {300, 400}, {100, 30}},
                // near the right side: right edges together
                PlacementCase{"topRight", {1200, 4, 24, 22}, {300, 400}, {924, 30}},
                // an item in a panel at the bottom: above the item
                PlacementCase{"bottomPanel", {100, 775, 24, 22}, {300, 400}, {100, 375}},
                // at the cursor: hanging from it
                PlacementCase{"cursor", {600, 300, 0, 0}, {300, 400}, {600, 300}},
                // at the cursor near the bottom right corner: up and to the left of it
                PlacementCase{"cursorBottomRight", {1250, 700, 0, 0}, {300, 400}, {950, 300}},
                // fits neither below nor above: pushed up to fit
                PlacementCase{"bottomEdge", {600, 420, 0, 0}, {300, 500}, {600, 300}},
                // off the left side (another screen's coordinates): pulled in
                PlacementCase{"leftOfScreen", {-50, 100, 0, 0}, {300, 400}, {0, 100}},
                // larger than the area: the top left corner stays visible
                PlacementCase{"tooLarge", {700, 4, 24, 22}, {2000, 1000}, {0, 30}}),
        [](const auto &test) { return std::string(test.param.name); });

// What the window manager shows of a Qt window, read by another client.
class WindowSystemOnX : public testing::Test
{
protected:
    void SetUp() override
    {
        TIKORA_RUN_ON_X_SERVER({.windowManager = true});
        inChild = true;
        x = std::make_unique<XClient>(qEnvironmentVariable("DISPLAY"));
        ASSERT_TRUE(x->isConnected());
        ASSERT_TRUE(WindowSystem::isX11());
    }

    static xcb_window_t idOf(QWidget &widget) { return xcb_window_t(widget.winId()); }

    bool hasState(QWidget &widget, const char *state)
    {
        const auto states = x->atomNames(idOf(widget), "_NET_WM_STATE");
        return std::find(states.begin(), states.end(), QByteArray(state)) != states.end();
    }

    std::vector<uint32_t> desktop(QWidget &widget)
    {
        return x->property32(idOf(widget), "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL);
    }

    // Shown and managed: the window manager has framed it and said so.
    bool managed(QWidget &widget)
    {
        return !x->property32(idOf(widget), "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL).empty()
                && widget.windowHandle()->isExposed();
    }

    bool inChild = false;
    std::unique_ptr<XClient> x;
};

#define SKIP_IN_PARENT \
    if (!inChild) \
    return

TEST_F(WindowSystemOnX, allDesktopsHoldsAcrossShows)
{
    SKIP_IN_PARENT;
    QWidget early;
    early.resize(200, 100);
    early.winId();
    ASSERT_TRUE(WindowSystem::setOnAllDesktops(early.windowHandle()));
    early.show();
    ASSERT_TRUE(waitUntil([&] { return managed(early); }));
    EXPECT_EQ(desktop(early), std::vector<uint32_t>{everyDesktop});

    // The window manager forgets a withdrawn window's desktop; the next show sets it again.
    early.hide();
    ASSERT_TRUE(waitUntil([&] { return !early.windowHandle()->isExposed(); }));
    early.show();
    ASSERT_TRUE(waitUntil([&] { return managed(early); }));
    EXPECT_TRUE(waitUntil([&] { return desktop(early) == std::vector<uint32_t>{everyDesktop}; }));

    // A window already shown is moved by asking the window manager.
    QWidget late;
    late.resize(200, 100);
    late.show();
    ASSERT_TRUE(waitUntil([&] { return managed(late); }));
    EXPECT_EQ(desktop(late), std::vector<uint32_t>{0});
    ASSERT_TRUE(WindowSystem::setOnAllDesktops(late.windowHandle()));
    EXPECT_TRUE(waitUntil([&] { return desktop(late) == std::vector<uint32_t>{everyDesktop}; }));
    ASSERT_TRUE(WindowSystem::setOnAllDesktops(late.windowHandle(), false));
    EXPECT_TRUE(waitUntil([&] { return desktop(late) == std::vector<uint32_t>{0}; }));
}

TEST_F(WindowSystemOnX, placeUnderKeepsTheWindowInTheAvailableArea)
{
    SKIP_IN_PARENT;
    // A panel of 40 pixels along the top, as a desktop's top bar reserves it.
    QScreen *screen = QGuiApplication::primaryScreen();
    x->createTopStrut(screen->geometry().width(), 40);
    ASSERT_TRUE(waitUntil([&] { return screen->availableGeometry().top() == 40; }))
            << "available: " << screen->availableGeometry().top() << " work area: "
            << ::testing::PrintToString(
                       x->property32(x->root(), "_NET_WORKAREA", XCB_ATOM_CARDINAL));

    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return managed(window); }));
    const int right = screen->geometry().right();
    // An item at the top right corner, inside the panel: right edges together, under the panel.
    const QRect item(right - 30, 8, 24, 24);
    const QRect target = WindowSystem::placeUnder(window.windowHandle(), item);
    EXPECT_EQ(target, QRect(right - 30 + 24 - 300, 40, 300, 200));
    EXPECT_TRUE(waitUntil([&] { return x->geometry(idOf(window)) == target; }))
            << "at " << x->geometry(idOf(window)).x() << "," << x->geometry(idOf(window)).y();
}

// A shake: steps to either side of one origin, ending exactly there, as the window manager
// shows it.
TEST_F(WindowSystemOnX, movesOfAFramedWindowEndWhereTheyStarted)
{
    SKIP_IN_PARENT;
    ASSERT_TRUE(WindowSystem::canMoveWindows());
    QWidget window;
    window.resize(400, 300);
    window.move(200, 150);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return managed(window); }));
    const QRect start = x->geometry(idOf(window));
    const QPoint origin = window.windowHandle()->position();
    ASSERT_EQ(origin, start.topLeft());

    // Quick steps, no waiting between them, as an animation makes them.
    for (int dx : {-12, 12, -12, 12})
        ASSERT_TRUE(WindowSystem::moveTo(window.windowHandle(), origin + QPoint(dx, 0)));
    EXPECT_TRUE(waitUntil([&] { return x->geometry(idOf(window)) == start.translated(12, 0); }));
    ASSERT_TRUE(WindowSystem::moveTo(window.windowHandle(), origin));
    EXPECT_TRUE(waitUntil([&] { return x->geometry(idOf(window)) == start; }));

    // One move by an offset, from where the window is.
    ASSERT_TRUE(waitUntil([&] { return window.windowHandle()->position() == origin; }));
    ASSERT_TRUE(WindowSystem::moveBy(window.windowHandle(), QPoint(25, 10)));
    EXPECT_TRUE(waitUntil([&] { return x->geometry(idOf(window)) == start.translated(25, 10); }))
            << "at " << x->geometry(idOf(window)).x() << "," << x->geometry(idOf(window)).y();
}

// A widget that counts the clicks it gets.
class ClickTarget : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        QWidget::mousePressEvent(event);
    }
};

TEST_F(WindowSystemOnX, headsUpWindowFloatsWithoutFocusAndLetsClicksThrough)
{
    SKIP_IN_PARENT;
    ClickTarget below;
    below.setGeometry(300, 200, 500, 400);
    below.show();
    ASSERT_TRUE(waitUntil([&] { return managed(below); }));
    below.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return x->activeWindow() == idOf(below); }));

    QWidget hud;
    WindowSystem::prepareHeadsUpWindow(&hud);
    hud.setGeometry(400, 300, 300, 120);
    hud.show();
    ASSERT_TRUE(waitUntil([&] { return x->isViewable(idOf(hud)); }));
    // Outside the window manager: no frame to catch clicks, no focus, no taskbar entry.
    EXPECT_TRUE(x->isOverrideRedirect(idOf(hud)));
    const std::vector<uint32_t> hints = x->property32(idOf(hud), "WM_HINTS", XCB_ATOM_WM_HINTS);
    ASSERT_GE(hints.size(), 2u);
    EXPECT_EQ(hints[1], 0u) << "WM_HINTS input";
    EXPECT_EQ(x->activeWindow(), idOf(below));

    // Above the window below, and a click on it lands on that window.
    const QRect onScreen = x->geometry(idOf(hud));
    x->moveTo(onScreen.center().x(), onScreen.center().y());
    x->click(onScreen.center().x(), onScreen.center().y());
    EXPECT_TRUE(waitUntil([&] { return below.presses == 1; }));
    EXPECT_EQ(x->activeWindow(), idOf(below));
    EXPECT_EQ(x->geometry(idOf(hud)), onScreen);

    // Another desktop: the normal window goes, the heads-up window stays.
    x->switchToDesktop(1);
    ASSERT_TRUE(waitUntil([&] { return !x->isViewable(idOf(below)); }));
    EXPECT_TRUE(x->isViewable(idOf(hud)));
}

// These read the server from here, through a connection of their own.
TEST(WindowSystemQueries, windowManagerAndCompositor)
{
    XServer bare;
    ASSERT_TRUE(bare.failure().isEmpty()) << bare.failure().toStdString();
    EXPECT_FALSE(WindowSystem::windowManager(bare.x11Display()).has_value());
    EXPECT_FALSE(WindowSystem::compositorPresent(bare.x11Display()));

    // A check window that no longer exists is a window manager that went away.
    XClient client(bare.display());
    const uint32_t gone = 0x00e00042;
    xcb_change_property(client.connection(), XCB_PROP_MODE_REPLACE, client.root(),
                        client.atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 32, 1, &gone);
    client.sync();
    EXPECT_FALSE(WindowSystem::windowManager(bare.x11Display()).has_value());

    // Fades need a compositing manager, which owns _NET_WM_CM_S0.
    client.ownSelection("_NET_WM_CM_S0");
    EXPECT_TRUE(WindowSystem::compositorPresent(bare.x11Display()));

    XServer withOpenbox({.windowManager = true});
    ASSERT_TRUE(withOpenbox.failure().isEmpty()) << withOpenbox.failure().toStdString();
    const auto manager = WindowSystem::windowManager(withOpenbox.x11Display());
    ASSERT_TRUE(manager.has_value());
    EXPECT_EQ(manager->name, QStringLiteral("Openbox"));
    EXPECT_FALSE(WindowSystem::compositorPresent(withOpenbox.x11Display()));
}

} // namespace

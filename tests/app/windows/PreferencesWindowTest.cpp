/*
 * Checks the order of the preferences tabs, the animated resize when the pane changes, where the
 * window opens, and the movable flag of two panel classes. Sizes and times can be stated exactly
 * because the tests supply panes of fixed size and a manual clock, so a transition moves on when
 * clock.advance() is called. The fixture swaps the shared shortcut actions and the idle check for
 * lambdas that ask nothing of the desktop.
 */
#include "PrefsTestSupport.h"

#include "app/PrefsPanes.h"
#include "app/TrackingPrefsViewController.h"
#include "app/WindowController.h"
#include "autotracking/AutoTrackingPrefsViewController.h"
#include "engine/timer/GlobalShortcutActions.h"
#include "exchange/BackupPrefsViewController.h"
#include "platform/Clock.h"
#include "support/ScopedHook.h"
#include "ui/KeyMainPanel.h"
#include "ui/TabViewController.h"

#include <QCoreApplication>
#include <QToolButton>

using tikora::test::PrefsFixture;
using tikora::test::ScopedHook;

namespace {

// A pane of a given size.
TabViewItem pane(const QString &label, QSize size)
{
    // No parent is set: an item that goes to no window has to have its widget deleted by hand, as
    // the tab order test does.
    auto *view = new QWidget;
    view->setFixedSize(size);
    return TabViewItem{label, QIcon(), view};
}

GlobalShortcutActions::Backend grabbingEverything()
{
    return {[](const QString &, const platform::KeyboardShortcut &) {
                return GlobalShortcutActions::Result{};
            },
            [] { return platform::ServiceAvailability(); }};
}

class PreferencesWindowTest : public PrefsFixture
{
protected:
    const ScopedHook<std::unique_ptr<GlobalShortcutActions>> shortcuts{
            &GlobalShortcutActions::installShared,
            std::make_unique<GlobalShortcutActions>(grabbingEverything())};
    const ScopedHook<TrackingPrefsViewController::AvailabilityProvider> idle{
            &TrackingPrefsViewController::setIdleAvailabilityProvider,
            [] { return platform::ServiceAvailability(); }};
};

TEST_F(PreferencesWindowTest, TabsComeInTheWindowsOrder)
{
    // The later areas' panes take their places between the built-in ones.
    PrefsPanes::registerPane(PrefsPanes::Pane::autoTracking, [] {
        return pane(QStringLiteral("Auto-tracking"), {520, 100});
    });
    PrefsPanes::registerPane(PrefsPanes::Pane::backup, [] {
        return pane(QStringLiteral("Backup"), {520, 100});
    });
    WindowController controller;
    controller.setItems(PrefsPanes::tabViewItems());
    // Registration outlasts the test. The window's items are already built, so the real factories
    // can go back now; otherwise later tests would get the plain widgets.
    PrefsPanes::registerPane(PrefsPanes::Pane::autoTracking,
                             [] { return (new AutoTrackingPrefsViewController)->tabViewItem(); });
    PrefsPanes::registerPane(PrefsPanes::Pane::backup,
                             [] { return (new BackupPrefsViewController)->tabViewItem(); });

    QStringList labels;
    for (const TabViewItem &item : controller.tabViewController()->tabViewItems())
        labels.append(item.label);
    EXPECT_EQ(labels,
              QStringList({QStringLiteral("General"), QStringLiteral("Tracking"),
                           QStringLiteral("Auto-tracking"), QStringLiteral("Shortcuts"),
                           QStringLiteral("Notifications"), QStringLiteral("Backup"),
                           QStringLiteral("Integrations")}));
    for (int i = 0; i < labels.size(); ++i) {
        QToolButton *button = controller.tabViewController()->tabButton(i);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), labels[i]);
    }
    // Registering a pane again replaces its factory, so there are still seven. These items go to
    // no window and are deleted here.
    std::vector<TabViewItem> builtIn = PrefsPanes::tabViewItems();
    EXPECT_EQ(builtIn.size(), 7u);
    for (TabViewItem &item : builtIn)
        delete item.viewController.data();
}

TEST_F(PreferencesWindowTest, SwitchingPanesResizesFromTheTopLeftOverAQuarterSecond)
{
    // Declared before the window, so that it is in place when the window is built and outlives it.
    platform::ManualClock clock;
    WindowController controller;
    controller.setItems(
            {pane(QStringLiteral("Small"), {520, 200}), pane(QStringLiteral("Large"), {600, 320})});
    controller.showWindow();
    QWidget *window = controller.window();
    TabViewController *tabs = controller.tabViewController();
    QWidget *small = tabs->tabViewItems()[0].viewController;
    QWidget *large = tabs->tabViewItems()[1].viewController;
    // What the window adds to the pane's height of 200. It can vary with style and font, so the
    // expected heights are given relative to it.
    const int toolbar = window->height() - 200;
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Small"));
    EXPECT_EQ(window->size(), QSize(520, toolbar + 200));
    EXPECT_EQ(tabs->visiblePane(), small);
    // A window that centred itself again after the resize would fail the position checks below.
    window->move(100, 80);
    const QPoint topLeft = window->pos();

    tabs->tabButton(1)->click();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Large"));
    EXPECT_TRUE(small->isHidden()) << "the old pane goes first";
    // Half of the 0.25 s. The height need only lie strictly between the two ends, so the test does
    // not depend on the easing curve.
    clock.advance(0.125);
    EXPECT_TRUE(tabs->isTransitioning());
    EXPECT_GT(window->height(), toolbar + 200);
    EXPECT_LT(window->height(), toolbar + 320);
    EXPECT_EQ(tabs->visiblePane(), nullptr) << "the new pane waits for the end";
    clock.advance(0.13);
    EXPECT_FALSE(tabs->isTransitioning());
    EXPECT_EQ(window->size(), QSize(600, toolbar + 320));
    EXPECT_EQ(window->pos(), topLeft);
    EXPECT_EQ(tabs->visiblePane(), large);

    tabs->tabButton(0)->click();
    clock.advance(0.3);
    EXPECT_EQ(window->size(), QSize(520, toolbar + 200));
    EXPECT_EQ(window->pos(), topLeft);
    EXPECT_EQ(tabs->visiblePane(), small);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Small"));
}

TEST_F(PreferencesWindowTest, AClickDuringATransitionEndsOnTheLastTab)
{
    platform::ManualClock clock;
    WindowController controller;
    controller.setItems({pane(QStringLiteral("A"), {520, 200}),
                         pane(QStringLiteral("B"), {520, 400}),
                         pane(QStringLiteral("C"), {520, 300})});
    controller.showWindow();
    TabViewController *tabs = controller.tabViewController();
    const int toolbar = controller.window()->height() - 200;
    tabs->tabButton(1)->click();
    clock.advance(0.1);
    // The window is on its way from 200 to 400 when the target becomes 300. The 0.3 s that follow
    // cover a full quarter second from this click.
    tabs->tabButton(2)->click();
    clock.advance(0.3);
    EXPECT_EQ(controller.window()->height(), toolbar + 300);
    EXPECT_EQ(tabs->visiblePane(), tabs->tabViewItems()[2].viewController);
    QWidget *second = tabs->tabViewItems()[1].viewController;
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isHidden());
}

TEST_F(PreferencesWindowTest, TheWindowOpensCentredAboveTheMiddle)
{
    // The window is centred across and its bottom edge lies on the middle line: x = (1920 - 520) /
    // 2 = 700, y = 540 - 300 = 240. The second screen adds its own origin: 100 + 240 = 340 and 30
    // + 400 - 300 = 130. In the last case 400 - 700 = -300 is raised to the screen's top, 0.
    EXPECT_EQ(WindowController::placement({520, 300}, QRect(0, 0, 1920, 1080)), QPoint(700, 240));
    EXPECT_EQ(WindowController::placement({520, 300}, QRect(100, 30, 1000, 800)), QPoint(340, 130));
    // Taller than half the screen: it stays on it.
    EXPECT_EQ(WindowController::placement({520, 700}, QRect(0, 0, 1000, 800)), QPoint(240, 0));
}

TEST(KeyPanels, AMainPanelCannotBeMadeMovable)
{
    KeyPanel panel;
    EXPECT_TRUE(panel.closesOnKeyResign());
    EXPECT_TRUE(panel.canBecomeKeyWindow());
    panel.setMovable(false);
    EXPECT_FALSE(panel.isMovable());

    KeyMainPanel main;
    EXPECT_TRUE(main.canBecomeMainWindow());
    // The request is ignored: a KeyMainPanel reads as not movable even after being told to be.
    main.setMovable(true);
    EXPECT_FALSE(main.isMovable());
    EXPECT_TRUE(main.windowFlags() & Qt::FramelessWindowHint);
}

} // namespace

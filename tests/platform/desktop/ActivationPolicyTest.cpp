#include "XClient.h"
#include "XServer.h"

#include "platform/desktop/ActivationPolicy.h"
#include "platform/desktop/WindowSystem.h"

#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

using platform::ActivationPolicy;
using Policy = platform::ActivationPolicy::Policy;
using tikora::test::waitUntil;
using tikora::test::XClient;

namespace {

// The taskbar's view of the application's windows, read as another client reads it.
class ActivationPolicyOnX : public testing::Test
{
protected:
    void SetUp() override
    {
        TIKORA_RUN_ON_X_SERVER({.windowManager = true});
        inChild = true;
        x = std::make_unique<XClient>(qEnvironmentVariable("DISPLAY"));
        ASSERT_TRUE(x->isConnected());
    }

    static xcb_window_t idOf(QWidget &widget) { return xcb_window_t(widget.winId()); }

    // Skipped by the taskbar and the switcher: both states, as the window manager keeps them.
    bool skipped(QWidget &widget)
    {
        const auto states = x->atomNames(idOf(widget), "_NET_WM_STATE");
        auto has = [&](const char *state) {
            return std::find(states.begin(), states.end(), QByteArray(state)) != states.end();
        };
        const bool taskbar = has("_NET_WM_STATE_SKIP_TASKBAR");
        EXPECT_EQ(taskbar, has("_NET_WM_STATE_SKIP_PAGER"));
        return taskbar;
    }

    bool listed(QWidget &widget)
    {
        const auto clients = x->property32(x->root(), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW);
        return std::find(clients.begin(), clients.end(), idOf(widget)) != clients.end();
    }

    void showManaged(QWidget &widget)
    {
        widget.resize(240, 160);
        widget.show();
        ASSERT_TRUE(
                waitUntil([&] { return listed(widget) && widget.windowHandle()->isExposed(); }));
    }

    bool inChild = false;
    std::unique_ptr<XClient> x;
};

TEST_F(ActivationPolicyOnX, appliesToExistingAndNewWindows)
{
    if (!inChild)
        return;
    ActivationPolicy policy(Policy::Accessory);
    ASSERT_TRUE(ActivationPolicy::isSupported());

    QWidget first;
    showManaged(first);
    EXPECT_TRUE(skipped(first));

    // Regular: the shown window joins the taskbar; one shown later is listed from the start.
    ASSERT_TRUE(policy.setPolicy(Policy::Regular));
    EXPECT_TRUE(waitUntil([&] { return !skipped(first); }));
    QWidget second;
    showManaged(second);
    EXPECT_FALSE(skipped(second));

    // Accessory again: both leave it, and stay out after being hidden and shown again.
    ASSERT_TRUE(policy.setPolicy(Policy::Accessory));
    EXPECT_TRUE(waitUntil([&] { return skipped(first) && skipped(second); }));
    second.hide();
    ASSERT_TRUE(waitUntil([&] { return !listed(second); }));
    showManaged(second);
    EXPECT_TRUE(skipped(second));
}

// Windows of other kinds keep what they were made with: a tool window that skips the
// taskbar stays out of it under the regular policy.
TEST_F(ActivationPolicyOnX, leavesOtherKindsOfWindowsAlone)
{
    if (!inChild)
        return;
    ActivationPolicy policy(Policy::Regular);
    QWidget tool(nullptr, Qt::Tool);
    tool.winId();
    ASSERT_TRUE(platform::WindowSystem::setSkipTaskbar(tool.windowHandle(), true));
    showManaged(tool);
    EXPECT_TRUE(skipped(tool));
    policy.setPolicy(Policy::Accessory);
    policy.setPolicy(Policy::Regular);
    QWidget other;
    showManaged(other);
    EXPECT_TRUE(skipped(tool));
    EXPECT_FALSE(ActivationPolicy::governs(tool.windowHandle()));
}

// After a change of policy the application comes forward.
TEST_F(ActivationPolicyOnX, activateBringsTheApplicationForward)
{
    if (!inChild)
        return;
    ActivationPolicy policy(Policy::Regular);
    QWidget window;
    showManaged(window);
    ASSERT_TRUE(waitUntil([&] { return x->activeWindow() == idOf(window); }));

    // Another application's window takes the focus.
    const xcb_window_t otherApp = x->createWindow(QRect(500, 400, 200, 150));
    ASSERT_TRUE(waitUntil([&] { return x->activeWindow() == otherApp; }));

    policy.setPolicy(Policy::Accessory);
    policy.activate();
    EXPECT_TRUE(waitUntil([&] { return x->activeWindow() == idOf(window); }));
}

} // namespace

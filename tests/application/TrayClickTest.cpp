// Where the real Tikora drops its timer window down when a plain tray host (the fake watcher)
// reports a click on the item as a point, and when its menu's Show Timer Window is clicked after
// the host opened the menu at the item.
#include "AppSession.h"
#include "platform/desktop/DBusCalls.h"
#include "platform/desktop/FakeStatusNotifierWatcher.h"

#include "app/DesktopEntryOffer.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/DBusMenuTypes.h"
#include "platform/desktop/StatusNotifierTypes.h"
#include "timerwindow/StatusBarView.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QHash>
#include <QProcess>

using namespace tikora::test;

namespace {

class TrayClickTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.failure().isEmpty()) << session.failure().toStdString();
        platform::registerDBusMenuTypes();
        platform::registerStatusNotifierTypes();
        platform::UserDefaults defaults(QStringLiteral("com.tikora.macos"), session.defaultsFile());
        defaults.setValue(DesktopEntryOffer::suppressKey, true);
        watcher = std::make_unique<FakeStatusNotifierWatcher>(host);
        ASSERT_TRUE(watcher->start());
        app = session.startTikora();
        ASSERT_NE(app, nullptr);
        ASSERT_TRUE(waitFor([&] { return !watcher->registrations().isEmpty(); }, 60000))
                << app->log.constData();
        itemService = watcher->registrations().constFirst().service;
        ASSERT_TRUE(app->says("launched")) << app->log.constData();
    }

    void TearDown() override
    {
        if (app && app->isRunning()) {
            app->process->terminate();
            app->ends();
        }
    }

    QDBusMessage callItem(const QString &method, const QVariantList &arguments)
    {
        return callPeer(host, itemService, itemPath, itemInterface, method, arguments);
    }

    QString menuPath()
    {
        return peerProperty(host, itemService, itemPath, itemInterface, QStringLiteral("Menu"))
                .value<QDBusObjectPath>()
                .path();
    }

    bool menuEvent(int id, const QString &event)
    {
        const QDBusMessage reply
                = callPeer(host, itemService, menuPath(), menuInterface, QStringLiteral("Event"),
                           {id, event, QVariant::fromValue(QDBusVariant(0)), 0u});
        return reply.type() == QDBusMessage::ReplyMessage;
    }

    int menuItemId(const QString &text)
    {
        const QDBusMessage reply = callPeer(host, itemService, menuPath(), menuInterface,
                                            QStringLiteral("GetLayout"), {0, -1, QStringList{}});
        if (reply.arguments().size() < 2)
            return -1;
        const auto layout = qdbus_cast<platform::DBusMenuLayoutItem>(reply.arguments().at(1));
        for (const platform::DBusMenuLayoutItem &item : layout.children)
            if (item.properties.value(QStringLiteral("label")).toString().remove(u'_') == text)
                return item.id;
        return -1;
    }

    bool movePointer(QPoint to)
    {
        QProcess xdotool;
        xdotool.setProcessEnvironment(session.environment());
        xdotool.start(
                QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y())});
        return xdotool.waitForFinished(60000) && xdotool.exitStatus() == QProcess::NormalExit
                && xdotool.exitCode() == 0;
    }

    // The output of an xdotool command on the session's display, or nothing when it failed.
    std::optional<QString> xdotool(const QStringList &arguments)
    {
        QProcess process;
        process.setProcessEnvironment(session.environment());
        process.start(QStringLiteral("xdotool"), arguments);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0)
            return std::nullopt;
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // Where the X server has the application's visible timer window (titled "Tikora"), or an
    // empty rectangle while it has none.
    QRect timerWindowOnScreen()
    {
        const auto found = xdotool({QStringLiteral("search"), QStringLiteral("--all"),
                                    QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                    QString::number(app->process->processId()),
                                    QStringLiteral("--name"), QStringLiteral("^Tikora$")});
        if (!found)
            return {};
        const QStringList windows = found->split(u'\n', Qt::SkipEmptyParts);
        if (windows.size() != 1)
            return {};
        const auto shell = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                                    windows.constFirst()});
        if (!shell)
            return {};
        QHash<QString, int> values; // X=, Y=, WIDTH=, HEIGHT= lines
        for (const QString &line : shell->split(u'\n', Qt::SkipEmptyParts))
            values.insert(line.section(u'=', 0, 0), line.section(u'=', 1).toInt());
        return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                     values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
    }

    // Shows the window with `show`, asks the X server where it went, and hides it again.
    QRect shownBy(const std::function<void()> &show)
    {
        show();
        // Shown once the X server has it visible in the same place twice in a row (a window
        // manager that moved it after mapping would show in the second reading).
        QRect placed;
        const bool settled = waitFor(
                [&] {
                    const QRect now = timerWindowOnScreen();
                    const bool same = now.isValid() && now == placed;
                    placed = now;
                    return same;
                },
                30000);
        callItem(QStringLiteral("Activate"), {0, 0}); // hides it
        waitFor([&] { return !timerWindowOnScreen().isValid(); }, 30000);
        return settled ? placed : QRect();
    }

    AppSession session;
    QDBusConnection host = session.bus().connect(QStringLiteral("host"));
    std::unique_ptr<FakeStatusNotifierWatcher> watcher;
    std::unique_ptr<AppSession::Program> app;
    QString itemService;
};

// The screen is 1280 × 800 with no panel that reserves room: the item is taken to be as large
// as the application draws it, centred on the click.
TEST_F(TrayClickTest, TheWindowDropsDownUnderTheClickedItemKeptOnScreen)
{
    constexpr int itemHeight = StatusBarView::viewHeight;
    struct Case
    {
        const char *name;
        QPoint click;
    };
    for (const Case &c : {Case{"left", {60, 12}}, Case{"middle", {640, 12}},
                          Case{"rightEdge", {1275, 12}}, Case{"bottom", {640, 795}}}) {
        SCOPED_TRACE(c.name);
        const QRect placed = shownBy([&] {
            callItem(QStringLiteral("Activate"), {c.click.x(), c.click.y()});
        });
        ASSERT_TRUE(placed.isValid()) << app->log.constData();
        EXPECT_TRUE(QRect(0, 0, 1280, 800).contains(placed));
        const int itemTop = c.click.y() - itemHeight / 2;
        if (c.click.y() < 400) {
            EXPECT_EQ(placed.top(), itemTop + itemHeight); // hanging from the item's lower edge
        } else {
            EXPECT_EQ(placed.bottom(), itemTop - 1); // above an item at the bottom
        }
        if (c.click.x() > 1280 - placed.width()) {
            EXPECT_EQ(placed.right(), 1279); // right-aligned, on the screen
        } else {
            // the item's left edge: left of the click by half the item
            EXPECT_LE(placed.left(), c.click.x());
            EXPECT_GT(placed.left(), c.click.x() - 200);
        }
    }
}

// A host that draws the menu itself (GNOME Shell) says only that it opened it: the window that
// Show Timer Window opens goes under the item, where the pointer was then, not where the menu
// command was clicked.
TEST_F(TrayClickTest, ShowTimerWindowFromTheMenuOpensUnderTheItem)
{
    const int showId = menuItemId(QStringLiteral("Show Timer Window"));
    ASSERT_GE(showId, 0);
    ASSERT_TRUE(movePointer({900, 10}));
    ASSERT_TRUE(menuEvent(0, QStringLiteral("opened")));
    // The command is further down in the menu.
    ASSERT_TRUE(movePointer({880, 300}));
    const QRect placed = shownBy([&] { menuEvent(showId, QStringLiteral("clicked")); });
    ASSERT_TRUE(placed.isValid()) << app->log.constData();
    EXPECT_EQ(placed.top(), 10 - StatusBarView::viewHeight / 2 + StatusBarView::viewHeight);
    EXPECT_LE(placed.left(), 900);
    EXPECT_GT(placed.left(), 700);
}

} // namespace

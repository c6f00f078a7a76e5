// The status item in a process of its own on a real X server: an XEmbed tray when no
// StatusNotifierWatcher is on the bus, our own item once a watcher comes.
#include "FakeStatusNotifierWatcher.h"
#include "support/PrivateBus.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace tikora::test;

namespace {

TEST(StatusItemTrayTest, UsesAnXEmbedTrayUntilAWatcherComes)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
                 || QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty())
            << "needs Xvfb and trayer (scripts/deps --tests installs them)";
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    // An X server of the test's own, so that no other test's tray or window manager is in the way.
    const QString display = bus.startXServer(QStringLiteral("640x480x24"));
    ASSERT_FALSE(display.isEmpty());

    QProcessEnvironment environment = bus.environment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess *item = bus.startProcess(QStringLiteral(TIKORA_STATUS_ITEM_DEMO), {}, environment);
    ASSERT_NE(item, nullptr);
    QByteArray said;
    const auto itemSays = [&](const char *text) {
        return waitFor(
                [&] {
                    said += item->readAllStandardOutput();
                    return said.contains(text);
                },
                20000);
    };

    // Neither a watcher nor a tray: the item says it is not shown.
    ASSERT_TRUE(itemSays("backend 0")) << said.constData();

    // A panel with an XEmbed tray starts later: the item docks there.
    ASSERT_NE(bus.startProcess(QStringLiteral("trayer"),
                               {QStringLiteral("--SetDockType"), QStringLiteral("false"),
                                QStringLiteral("--expand"), QStringLiteral("false")},
                               environment),
              nullptr);
    ASSERT_TRUE(itemSays("backend 2")) << said.constData();

    // A StatusNotifierWatcher with a host appears: the item moves to it.
    FakeStatusNotifierWatcher watcher(bus.connect(QStringLiteral("watcher")));
    ASSERT_TRUE(watcher.start());
    ASSERT_TRUE(itemSays("backend 1")) << said.constData();
    EXPECT_EQ(watcher.registrations().size(), 1);
}

} // namespace

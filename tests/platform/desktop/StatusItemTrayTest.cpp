// The status item in a process of its own on a real X server: an XEmbed tray when no
// StatusNotifierWatcher is on the bus, our own item once a watcher comes.
#include "FakeStatusNotifierWatcher.h"
#include "support/PrivateBus.h"

#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace tikora::test;

namespace {

// An X server of the test's own, so that no other test's tray or window manager is in the way.
class PrivateDisplay
{
public:
    explicit PrivateDisplay(PrivateBus &bus)
    {
        for (int number = 180; number < 260; ++number) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            const QString name = QStringLiteral(":%1").arg(number);
            QProcess *server
                    = bus.startProcess(QStringLiteral("Xvfb"),
                                       {name, QStringLiteral("-screen"), QStringLiteral("0"),
                                        QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
                                        QStringLiteral("tcp")},
                                       bus.environment());
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
            if (server && waitFor([&] {
                    return QFile::exists(socket) || server->state() != QProcess::Running;
                })
                && server->state() == QProcess::Running) {
                m_name = name;
                return;
            }
        }
    }

    const QString &name() const { return m_name; }

private:
    QString m_name;
};

TEST(StatusItemTrayTest, UsesAnXEmbedTrayUntilAWatcherComes)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty())
        GTEST_SKIP() << "needs Xvfb and trayer (scripts/deps)";
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    PrivateDisplay display(bus);
    ASSERT_FALSE(display.name().isEmpty());

    QProcessEnvironment environment = bus.environment();
    environment.insert(QStringLiteral("DISPLAY"), display.name());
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

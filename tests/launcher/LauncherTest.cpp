// The launcher as a process on a bus of the test's own, with a stand-in for the application.
#include "platform/desktop/LoginItem.h"
#include "support/PrivateBus.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tikora::test;
namespace login_item = platform::login_item;

namespace {

const QString appName = QStringLiteral("com.tikora.macos");
const QString launcherName = QStringLiteral("com.tikora-launcher");

class LauncherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.isRunning());
        ASSERT_TRUE(dir.isValid());
        QFile script(standIn());
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho started > \"$TIKORA_MARKER\"\n");
        // Closed before it is run, so that the text is on disk and the system does not refuse to
        // execute a file still open for writing.
        script.close();
        QFile::setPermissions(standIn(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString standIn() const { return dir.filePath(QStringLiteral("Tikora")); }
    QString marker() const { return dir.filePath(QStringLiteral("started")); }
    bool appStarted() const { return QFile::exists(marker()); }

    // The marker's path is set for the launcher but meant for the script, which inherits it when
    // the launcher starts it. The logging rule turns on the messages that launcherSays waits for.
    QProcess *startLauncher()
    {
        QProcessEnvironment environment = bus.environment();
        environment.insert(QStringLiteral("TIKORA_APP_PATH"), standIn());
        environment.insert(QStringLiteral("TIKORA_MARKER"), marker());
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tikora.*=true"));
        return bus.startProcess(QStringLiteral(TIKORA_LAUNCHER_PATH), {}, environment);
    }

    // Waits until the launcher has said `text` on its error output.
    bool launcherSays(QProcess *launcher, const char *text, int timeoutMs = 10000)
    {
        return waitFor(
                [&] {
                    // Output is gathered in the log and never cleared, so a message that arrives
                    // in two pieces is still found. It also means that a text said earlier matches
                    // at once, so successive waits need different texts.
                    log += launcher->readAllStandardError();
                    return log.contains(text);
                },
                timeoutMs);
    }

    static bool finished(QProcess *launcher)
    {
        return waitFor([&] { return launcher->state() == QProcess::NotRunning; });
    }

    PrivateBus bus;
    QTemporaryDir dir;
    QByteArray log;
};

TEST_F(LauncherTest, StartsTheApplicationAndQuitsWhenItSaysSo)
{
    QProcess *launcher = startLauncher();
    ASSERT_NE(launcher, nullptr);
    ASSERT_TRUE(waitFor([&] { return appStarted(); }));
    // The launcher has to be on the bus before it is told to quit; otherwise killLauncherIfRunning
    // would find no launcher and return false, as it does at the end of this test.
    ASSERT_TRUE(waitFor([&] { return bus.hasOwner(launcherName); })) << "it waits on the bus";
    EXPECT_EQ(launcher->state(), QProcess::Running);

    // The application's side: it owns its name, then tells the launcher.
    QDBusConnection app = bus.connect(QStringLiteral("app"));
    ASSERT_TRUE(app.registerService(appName));
    EXPECT_TRUE(login_item::killLauncherIfRunning(app, appName));
    ASSERT_TRUE(finished(launcher));
    EXPECT_EQ(launcher->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(launcher->exitCode(), 0);
    EXPECT_FALSE(login_item::killLauncherIfRunning(app, appName)) << "no launcher left to tell";
}

TEST_F(LauncherTest, QuitsAtOnceWhenTheApplicationRunsAlready)
{
    QDBusConnection app = bus.connect(QStringLiteral("app"));
    ASSERT_TRUE(app.registerService(appName));
    QProcess *launcher = startLauncher();
    ASSERT_NE(launcher, nullptr);
    ASSERT_TRUE(finished(launcher));
    EXPECT_EQ(launcher->exitCode(), 0);
    log += launcher->readAllStandardError();
    // The log is checked as well as the marker, because a script only just started might not have
    // written its marker yet.
    EXPECT_FALSE(log.contains("Starting")) << log.constData();
    EXPECT_FALSE(appStarted());
}

// Three signals go out in turn: wrong sender, wrong application name, then both right. Only the
// last may end the launcher.
TEST_F(LauncherTest, TakesKillLauncherOnlyFromTheApplication)
{
    QProcess *launcher = startLauncher();
    ASSERT_NE(launcher, nullptr);
    ASSERT_TRUE(waitFor([&] { return bus.hasOwner(launcherName); }));
    QDBusConnection app = bus.connect(QStringLiteral("app"));
    // The name has its owner before the stranger tries, so the refusal depends on who sent the
    // signal and not on a name nobody holds.
    ASSERT_TRUE(app.registerService(appName));

    // Another program, which does not own the application's name, tries to end the launcher.
    QDBusConnection stranger = bus.connect(QStringLiteral("stranger"));
    ASSERT_TRUE(login_item::emitKillLauncher(stranger, appName));
    // Waiting for the message shows that the signal was handled; without it the launcher could
    // count as still running merely because the signal had not arrived.
    ASSERT_TRUE(launcherSays(launcher, "ignored: it does not own")) << log.constData();
    EXPECT_EQ(launcher->state(), QProcess::Running);

    // The application itself, naming another application.
    ASSERT_TRUE(login_item::emitKillLauncher(app, QStringLiteral("com.other.macos")));
    ASSERT_TRUE(launcherSays(launcher, "killLauncher for com.other.macos ignored"))
            << log.constData();
    EXPECT_EQ(launcher->state(), QProcess::Running);

    ASSERT_TRUE(login_item::emitKillLauncher(app, appName));
    ASSERT_TRUE(finished(launcher));
    EXPECT_EQ(launcher->exitCode(), 0);
}

TEST_F(LauncherTest, KeepsWaitingWhenTheApplicationCannotStart)
{
    // With the script gone the start fails, and the launcher must report that and stay on the bus
    // instead of quitting.
    QFile::remove(standIn());
    QProcess *launcher = startLauncher();
    ASSERT_NE(launcher, nullptr);
    ASSERT_TRUE(launcherSays(launcher, "could not start")) << log.constData();
    EXPECT_EQ(launcher->state(), QProcess::Running);

    // Started by hand later, the application still ends the launcher.
    QDBusConnection app = bus.connect(QStringLiteral("app"));
    ASSERT_TRUE(app.registerService(appName));
    EXPECT_TRUE(login_item::killLauncherIfRunning(app, appName));
    ASSERT_TRUE(finished(launcher));
}

} // namespace

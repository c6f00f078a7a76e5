// The launched Tikora costs nothing at rest. Its tasks and folders made by hand in its own timer
// window, as a user makes them, then a relaunch; the timer started and each window opened from
// the tray's menu, and the processor time the process takes over the ten seconds after each read
// from /proc: a loaded machine makes the wall clock slow, not the processor time larger.
#include "AppSession.h"
#include "TrayHost.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <QFile>

#include <csignal>

using namespace tikora::test;

namespace {

// Far above what the tick of a running session and the live durations take (1 to 3 % of a core
// under the sanitizers on a quiet machine; the sanitizers' allocator makes each repaint dearer,
// and a machine busy with other tests dearer still), far below a pass that schedules itself
// without end, which takes the whole core.
constexpr double restingShareOfACore = 0.10;
constexpr int measuredMs = 10000;

QStringList storedNodeNames(const QString &path)
{
    SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement query(db, "SELECT name FROM Node ORDER BY pk");
    QStringList names;
    while (query.executeStep())
        names << QString::fromStdString(query.getColumn(0).getString());
    return names;
}

class RestingProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.failure().isEmpty()) << session.failure().toStdString();
    }

    // Makes a node through the timer window's + button, its menu and the name field, with a
    // click and keys from the X server: `down` presses of Down pick the menu's command (1: New
    // Task, 2: New Folder). It goes where the selection is, as the user sees it.
    void makeNode(int down, const QString &name)
    {
        const QRect window = tray.windowGeometry(TrayHost::titled(QStringLiteral("Tikora")));
        ASSERT_TRUE(window.isValid()) << tray.shownWindows();
        // The + button, at the left of the window's bottom bar.
        ASSERT_TRUE(tray.click({window.left() + 20, window.bottom() - 16}));
        pause(700);
        QStringList keys;
        for (int i = 0; i < down; ++i)
            keys << QStringLiteral("Down");
        keys << QStringLiteral("Return");
        ASSERT_TRUE(tray.xdotool(
                QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")}
                + keys));
        pause(700);
        ASSERT_TRUE(tray.xdotool(
                {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), name}));
        ASSERT_TRUE(tray.xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
        pause(700);
    }

    static void pause(int ms)
    {
        waitFor([] { return false; }, ms);
    }

    // The processor time of the ten seconds after what was just opened has settled.
    void expectRests(AppSession::Program &app, const char *what)
    {
        pause(2000);
        const double before = app.cpuSeconds();
        pause(measuredMs);
        const double used = app.cpuSeconds() - before;
        ASSERT_GE(before, 0.0) << "the process is gone";
        EXPECT_LT(used, restingShareOfACore * measuredMs / 1000.0)
                << what << ": " << used << " s of processor time in " << measuredMs / 1000 << " s";
        std::fprintf(stderr, "resting, %s: %.2f s of processor time in %d s\n", what, used,
                     measuredMs / 1000);
    }

    AppSession session;
    TrayHost tray{session};
};

} // namespace

TEST_F(RestingProcessTest, EveryWindowRestsAfterARelaunchWithTheTasksMadeInIt)
{
    {
        auto app = tray.launch();
        ASSERT_NE(app, nullptr);
        ASSERT_TRUE(tray.clickMenuItem(QStringLiteral("Show Timer Window")));
        ASSERT_TRUE(app->says("timer window shown")) << app->log.constData();
        pause(1000);
        // Three tasks, and a folder holding a fourth, open as it was made.
        for (const char *name : {"Alpha", "Beta", "Gamma"})
            makeNode(1, QString::fromLatin1(name));
        makeNode(2, QStringLiteral("Clients"));
        makeNode(1, QStringLiteral("Inside"));
        ASSERT_TRUE(tray.clickMenuItem(QStringLiteral("Quit Tikora")));
        ASSERT_TRUE(app->ends()) << app->log.constData();
        ASSERT_EQ(app->process->exitCode(), 0) << app->log.constData();
    }
    ASSERT_EQ(storedNodeNames(session.storePath()),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma"),
                           QStringLiteral("Clients"), QStringLiteral("Inside")}));

    auto app = tray.launch();
    ASSERT_NE(app, nullptr);
    expectRests(*app, "launched");
    const QString idle = tray.label();
    ASSERT_TRUE(tray.clickMenuItem(QStringLiteral("Start Timer")));
    ASSERT_TRUE(waitFor([&] { return tray.label() != idle; }, 30000)) << app->log.constData();
    expectRests(*app, "the timer running");
    ASSERT_TRUE(tray.clickMenuItem(QStringLiteral("Show Timer Window")));
    ASSERT_TRUE(app->says("timer window shown")) << app->log.constData();
    expectRests(*app, "the timer window open");
    ASSERT_TRUE(tray.clickMenuItem(QStringLiteral("Reports…")));
    ASSERT_TRUE(app->says("reports window shown")) << app->log.constData();
    expectRests(*app, "the reports window open");
    ASSERT_TRUE(tray.clickMenuItem(QStringLiteral("Preferences…")));
    // The window is titled after its pane.
    ASSERT_TRUE(tray.windowShows(QStringLiteral("General"))) << tray.shownWindows();
    expectRests(*app, "the preferences open");

    ::kill(pid_t(app->process->processId()), SIGTERM);
    ASSERT_TRUE(app->ends()) << app->log.constData();
    EXPECT_EQ(app->process->exitCode(), 0) << app->log.constData();
}

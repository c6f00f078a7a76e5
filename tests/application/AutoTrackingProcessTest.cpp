// Auto-tracking in the application as a user runs it: the real Tikora in a session of its own
// (Xvfb, openbox, a private session bus that starts programs from the profile's own service folder,
// no accessibility bus), with its own monitor and the real activity service, which the bus starts
// from the service file Tikora writes. Nothing is installed beforehand.
#include "AppSession.h"
#include "AutoStartingTask.h"
#include "support/NotificationServer.h"

#include "activityservice/shared/ActivityServiceNames.h"
#include "app/DesktopEntryOffer.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/DBusServiceFile.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

using namespace tikora::test;

namespace {

const QString applicationName = QStringLiteral("com.tikora.macos");
const QString serviceFileName = QStringLiteral("com.tikora-activity-service.service");

struct StoredSession
{
    QString task;
    double begin = 0;
    double end = 0;
    bool autotracked = false;
};

class AutoTrackingProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.failure().isEmpty()) << session.failure().toStdString();
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("xterm")).isEmpty())
                << "needs xterm (scripts/deps --tests installs it)";
        // Auto-tracking on, nothing asked, sessions never dropped or stopped for idling.
        platform::UserDefaults defaults(applicationName, session.defaultsFile());
        defaults.setValue(DesktopEntryOffer::suppressKey, true);
        defaults.setValue(QStringLiteral("Prefs.defaultsInited"), true);
        defaults.setValue(QStringLiteral("Prefs.autoTrackingEnabled"), true);
        defaults.setValue(QStringLiteral("Prefs.dropSessionThreshold"), 7);
        defaults.setValue(QStringLiteral("Prefs.userIdlingTimeout"), 0.0);
        defaults.synchronize();
    }

    // A store with one task whose rule set starts and pauses on its own, at once.
    void makeStore(const QString &taskName, const AutoStartRule &rule)
    {
        writeAutoStartingTask(session.storeDirectory(), taskName, rule);
    }

    // The sessions of the store, read once the application has ended.
    std::vector<StoredSession> storedSessions()
    {
        SQLite::Database db(QFile::encodeName(session.storePath()).toStdString(),
                            SQLite::OPEN_READONLY);
        SQLite::Statement query(db,
                                "SELECT n.name, s.\"begin\", s.\"end\", s.autotracked "
                                "FROM Session s JOIN Node n ON n.pk = s.task ORDER BY s.pk");
        std::vector<StoredSession> sessions;
        while (query.executeStep()) {
            sessions.push_back({QString::fromStdString(query.getColumn(0).getString()),
                                query.getColumn(1).getDouble(), query.getColumn(2).getDouble(),
                                query.getColumn(3).getInt() != 0});
        }
        return sessions;
    }

    QProcess *startXterm(const QString &title)
    {
        return session
                .start(QStringLiteral("xterm"),
                       {QStringLiteral("-T"), title, QStringLiteral("-e"), QStringLiteral("sleep"),
                        QStringLiteral("100000")})
                ->process;
    }

    static double now() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

    AppSession session;
};

// A window whose title matches starts the task's session; closing it pauses it. The bus starts
// the activity service from the service file that Tikora wrote into the fresh profile, naming
// the program beside it.
TEST_F(AutoTrackingProcessTest, AWindowTitleRuleStartsAndPausesTheTaskInTheRunningApplication)
{
    makeStore(QStringLiteral("Quarterly report"),
              {RuleType::windowTitle, QStringLiteral("quarterly draft"), {}});
    const QString serviceFile = session.userServiceDirectory() + u'/' + serviceFileName;
    ASSERT_FALSE(QFile::exists(serviceFile));

    auto app = session.startTikora();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(app->says("auto-tracking monitors")) << app->log.constData();

    // The service file names the service beside the executable; the bus started it from there.
    const QString program = QFileInfo(QStringLiteral(TIKORA_APP_PATH)).absolutePath()
            + QStringLiteral("/TikoraActivityService");
    QFile file(serviceFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << app->log.constData();
    EXPECT_EQ(file.readAll(),
              platform::DBusServiceFile::contents(activityservice::serviceName(), program));
    ASSERT_TRUE(
            waitFor([&] { return session.bus().hasOwner(activityservice::serviceName()); }, 60000))
            << app->log.constData();
    // The session has no accessibility bus: titles are all the service needs.
    EXPECT_FALSE(session.bus().hasOwner(QStringLiteral("org.a11y.Bus")));

    const double opened = now();
    QProcess *window = startXterm(QStringLiteral("Quarterly Draft - notes"));
    ASSERT_TRUE(app->says("auto-tracking started Quarterly report")) << app->log.constData();
    const double started = now();

    window->terminate();
    ASSERT_TRUE(window->waitForFinished(30000));
    ASSERT_TRUE(app->says("auto-tracking paused")) << app->log.constData();
    const double paused = now();

    ::kill(pid_t(app->process->processId()), SIGTERM);
    ASSERT_TRUE(app->ends()) << app->log.constData();
    EXPECT_EQ(app->process->exitCode(), 0) << app->log.constData();
    const std::vector<StoredSession> sessions = storedSessions();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].task, QStringLiteral("Quarterly report"));
    EXPECT_TRUE(sessions[0].autotracked);
    // With no start delay the session begins when the window was seen, and ends when it went.
    EXPECT_GE(sessions[0].begin, opened - 1);
    EXPECT_LE(sessions[0].begin, started + 1);
    EXPECT_GT(sessions[0].end, sessions[0].begin);
    EXPECT_LE(sessions[0].end, paused + 1);
}

// Rules on applications need no accessibility: the frontmost application comes from X11.
TEST_F(AutoTrackingProcessTest, AnApplicationRuleWorksWithTheAccessibilitySwitchOff)
{
    const QString entry = QStringLiteral("/usr/share/applications/debian-xterm.desktop");
    ASSERT_TRUE(QFile::exists(entry)) << "xterm comes with its desktop entry";
    makeStore(QStringLiteral("Terminal work"), {RuleType::applicationIsKey, {}, entry});

    auto app = session.startTikora();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(app->says("auto-tracking monitors")) << app->log.constData();
    EXPECT_FALSE(session.bus().hasOwner(QStringLiteral("org.a11y.Bus")));
    startXterm(QStringLiteral("Any title"));
    ASSERT_TRUE(app->says("auto-tracking started Terminal work")) << app->log.constData();
}

// A Tikora whose activity service is not beside it says so once, and does not claim to monitor.
TEST_F(AutoTrackingProcessTest, AMissingServiceIsToldOnceAndStopsAutoTracking)
{
    NotificationServer notifications(session.bus());
    ASSERT_TRUE(notifications.start());
    makeStore(QStringLiteral("Quarterly report"),
              {RuleType::windowTitle, QStringLiteral("quarterly draft"), {}});

    // The application alone in a folder of its own.
    QTemporaryDir folder(QStringLiteral(TIKORA_BINARY_DIR) + QStringLiteral("/lone-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    const QString lone = folder.filePath(QStringLiteral("Tikora"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TIKORA_APP_PATH), lone));

    auto app = session.start(lone);
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(app->says("auto-tracking stops: the activity service cannot be reached"))
            << app->log.constData();
    ASSERT_TRUE(waitFor([&] { return !notifications.notifyCalls().isEmpty(); }, 30000))
            << app->log.constData();
    const NotificationServer::Notify notice = notifications.notifyCalls().constFirst();
    EXPECT_EQ(notice.summary, QStringLiteral("Auto-tracking is not available"));
    EXPECT_EQ(notice.body,
              QStringLiteral("Auto-tracking is off: its activity service, TikoraActivityService, "
                             "is missing from %1, the folder Tikora runs from.")
                      .arg(folder.path()));
    EXPECT_FALSE(QFile::exists(session.userServiceDirectory() + u'/' + serviceFileName));

    // Nothing starts now, and a window that matches goes unseen; the user was told once.
    startXterm(QStringLiteral("Quarterly Draft"));
    QThread::sleep(3);
    ::kill(pid_t(app->process->processId()), SIGTERM);
    ASSERT_TRUE(app->ends()) << app->log.constData();
    EXPECT_FALSE(app->log.contains("auto-tracking started"));
    EXPECT_EQ(notifications.notifyCalls().size(), 1);
    EXPECT_TRUE(storedSessions().empty());
}

} // namespace

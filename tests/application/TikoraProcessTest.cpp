// The application as a user starts it: the real Tikora on a private session bus, an X server of
// its own and a fresh profile, watched from outside through the bus, its log and its files.
#include "AppSession.h"
#include "StoreRefusal.h"
#include "TrayHost.h"
#include "platform/desktop/DBusCalls.h"
#include "platform/desktop/FakeStatusNotifierWatcher.h"

#include "app/DesktopEntryOffer.h"
#include "engine/exchange/BackupManager.h"
#include "engine/timer/RescueMark.h"
#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/Folder.h"
#include "model/NodeVO.h"
#include "model/Session.h"
#include "model/Task.h"
#include "model/TaskVO.h"
#include "platform/BinaryPlistWriter.h"
#include "platform/Date.h"
#include "platform/KeyedArchiver.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/DBusMenuTypes.h"
#include "platform/desktop/LoginItem.h"
#include "platform/desktop/StatusNotifierTypes.h"
#include "platform/store/Context.h"
#include "support/UnwrittenPipe.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <optional>

using namespace tikora::test;

namespace {

const QString applicationName = QStringLiteral("com.tikora.macos");

struct StoredSession
{
    double begin = 0;
    std::optional<double> end;
};

// The sessions of a store file, read straight from SQLite once the application has ended.
std::vector<StoredSession> storedSessions(const QString &path)
{
    SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement query(db, "SELECT \"begin\", \"end\" FROM Session ORDER BY pk");
    std::vector<StoredSession> sessions;
    while (query.executeStep()) {
        StoredSession session;
        session.begin = query.getColumn(0).getDouble();
        if (!query.getColumn(1).isNull())
            session.end = query.getColumn(1).getDouble();
        sessions.push_back(session);
    }
    return sessions;
}

// How long after its begin the store's rescue mark last saw the running session alive, in
// seconds, read straight from SQLite while the application runs; negative while the store holds
// no running session with a mark (or is busy).
double markedAliveAfterBegin(const QString &path)
{
    try {
        SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READONLY);
        // The store keeps its own keys in this table.
        SQLite::Statement mark(db, "SELECT value FROM store_metadata WHERE key = ?");
        mark.bind(1, RescueMark::lastAliveKey.toStdString());
        SQLite::Statement running(db, "SELECT \"begin\" FROM Session WHERE \"end\" IS NULL");
        if (!mark.executeStep() || mark.getColumn(0).isNull() || !running.executeStep())
            return -1;
        bool ok = false;
        const double lastAlive
                = QString::fromStdString(mark.getColumn(0).getString()).toDouble(&ok);
        return ok ? lastAlive - running.getColumn(0).getDouble() : -1;
    } catch (const SQLite::Exception &) {
        return -1;
    }
}

// Takes in everything the program has written to its error stream until now: a line it wrote
// before it sent an answer the test has received is in the pipe by then.
void readLogSoFar(AppSession::Program &app)
{
    QProcess &process = *app.process;
    const QProcess::ProcessChannel channel = process.readChannel();
    process.setReadChannel(QProcess::StandardError);
    while (process.waitForReadyRead(0)) { }
    process.setReadChannel(channel);
    app.log += process.readAllStandardError();
}

class TikoraProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.failure().isEmpty()) << session.failure().toStdString();
        platform::registerDBusMenuTypes();
        platform::registerStatusNotifierTypes();
        // The offer to add a menu entry would stand in front of everything else here.
        platform::UserDefaults defaults(applicationName, session.defaultsFile());
        defaults.setValue(DesktopEntryOffer::suppressKey, true);
    }

    // Fills the store the application will open (by `file`'s name) through `fill`, and saves it.
    void fillStore(const std::function<void(platform::store::Context &)> &fill,
                   const QString &file = QStringLiteral("wendro.storedata"))
    {
        CoreDataManager manager(QStringLiteral("Wendro"), session.storeDirectory(), file);
        DataProvider provider(manager.mainManagedObjectContext(), &manager);
        fill(manager.mainManagedObjectContext());
        manager.saveChanges();
        ASSERT_FALSE(manager.mainManagedObjectContext().hasChanges());
    }

    bool startWatcher()
    {
        watcher = std::make_unique<FakeStatusNotifierWatcher>(host);
        return watcher->start();
    }

    // The application's item, once it has registered with the watcher.
    bool itemRegistered()
    {
        if (!waitFor([&] { return !watcher->registrations().isEmpty(); }, 60000))
            return false;
        itemService = watcher->registrations().constFirst().service;
        return true;
    }

    QVariant itemProperty(const QString &name)
    {
        return peerProperty(host, itemService, itemPath, itemInterface, name);
    }

    QDBusMessage callItem(const QString &method, const QVariantList &arguments = {})
    {
        return callPeer(host, itemService, itemPath, itemInterface, method, arguments);
    }

    QString label() { return itemProperty(QStringLiteral("XAyatanaLabel")).toString(); }

    platform::DBusMenuLayoutItem menuLayout()
    {
        const QString menuPath
                = itemProperty(QStringLiteral("Menu")).value<QDBusObjectPath>().path();
        const QDBusMessage reply = callPeer(host, itemService, menuPath, menuInterface,
                                            QStringLiteral("GetLayout"), {0, -1, QStringList{}});
        if (reply.arguments().size() < 2)
            return {};
        return qdbus_cast<platform::DBusMenuLayoutItem>(reply.arguments().at(1));
    }

    // Clicks the menu item whose label is `label` (without its mnemonic), in any submenu, as a
    // panel does.
    bool clickMenuItem(const QString &text)
    {
        return TrayHost::clickMenuItem(host, itemService, text);
    }

    // Starts a session as a middle click on the item does, and waits until the label runs.
    bool startTracking()
    {
        // The label moves: a new session starts from 0, and then counts its seconds.
        const QString before = label();
        callItem(QStringLiteral("SecondaryActivate"), {0, 0});
        return waitFor([&] { return label() != before; }, 30000);
    }

    // Tikora launched with a panel's watcher, its item registered and a session started from it;
    // null (the failure reported) when any of them does not come.
    std::unique_ptr<AppSession::Program> launchTracking()
    {
        if (!startWatcher()) {
            ADD_FAILURE() << "no status notifier watcher";
            return nullptr;
        }
        auto app = session.startTikora();
        if (!app || !itemRegistered() || !startTracking()) {
            ADD_FAILURE() << "no running session\n" << (app ? app->log.constData() : "");
            return nullptr;
        }
        return app;
    }

    AppSession session;
    QDBusConnection host = session.bus().connect(QStringLiteral("host"));
    std::unique_ptr<FakeStatusNotifierWatcher> watcher;
    QString itemService;
};

TEST_F(TikoraProcessTest, AFreshProfileGetsItsStoreAndATrayItemWithItsMenu)
{
    ASSERT_TRUE(startWatcher());
    auto app = session.startTikora();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(itemRegistered()) << app->log.constData();
    ASSERT_TRUE(app->says("launched")) << app->log.constData();
    EXPECT_TRUE(QFileInfo(session.storePath()).isFile());

    // What the panel shows: the title, a square icon, the idle duration as the label.
    EXPECT_EQ(itemProperty(QStringLiteral("Title")).toString(), QStringLiteral("Tikora"));
    const auto pixmaps = qdbus_cast<platform::StatusNotifierIconPixmapList>(
            itemProperty(QStringLiteral("IconPixmap")).value<QDBusArgument>());
    ASSERT_FALSE(pixmaps.isEmpty());
    EXPECT_EQ(pixmaps.constFirst().width, pixmaps.constFirst().height);
    EXPECT_EQ(label(), QStringLiteral("00:00:00"));

    QStringList labels;
    for (const platform::DBusMenuLayoutItem &item : menuLayout().children)
        labels << item.properties.value(QStringLiteral("label")).toString().remove(u'_');
    for (const char *command : {"Start Timer", "Pause Timer", "Show Timer Window", "Preferences…",
                                "About Tikora", "Quit Tikora"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(command))) << command;

    // Started from the menu, the session's time runs in the label and the tooltip.
    ASSERT_TRUE(clickMenuItem(QStringLiteral("Start Timer")));
    ASSERT_TRUE(waitFor([&] { return label() > QStringLiteral("00:00:00"); }, 30000))
            << label().toStdString();
    const auto toolTip = qdbus_cast<platform::StatusNotifierToolTip>(
            itemProperty(QStringLiteral("ToolTip")).value<QDBusArgument>());
    EXPECT_TRUE(toolTip.title.startsWith(QStringLiteral("00:00:"))) << toolTip.title.toStdString();
    EXPECT_EQ(toolTip.description, QStringLiteral("First task"));

    // A click on the item shows the timer window, a second one hides it.
    callItem(QStringLiteral("Activate"), {0, 0});
    EXPECT_TRUE(app->says("timer window shown")) << app->log.constData();
    callItem(QStringLiteral("Activate"), {0, 0});
    EXPECT_TRUE(app->says("timer window hidden")) << app->log.constData();

    // The menu's Reports… opens the reports window, on a week by default.
    ASSERT_TRUE(clickMenuItem(QStringLiteral("Reports…")));
    EXPECT_TRUE(app->says("reports window shown: weekly")) << app->log.constData();

    // Quit from the menu: the running session ends and is kept.
    ASSERT_TRUE(clickMenuItem(QStringLiteral("Quit Tikora")));
    ASSERT_TRUE(app->ends());
    EXPECT_EQ(app->process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app->process->exitCode(), 0) << app->log.constData();
    const std::vector<StoredSession> sessions = storedSessions(session.storePath());
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_TRUE(sessions[0].end.has_value());
}

// The session-wide shortcuts the user recorded, pressed on the application's display (XTEST, as
// a keyboard would): the start/pause shortcut starts the timer, the other shows the window.
TEST_F(TikoraProcessTest, TheRecordedShortcutsPressedOnTheDisplayAct)
{
    {
        platform::UserDefaults defaults(applicationName, session.defaultsFile());
        defaults.setValue(QStringLiteral("WDGlobalShortcut.start/pause"),
                          QStringLiteral("Ctrl+Alt+T"));
        defaults.setValue(QStringLiteral("WDGlobalShortcut.shortcut"),
                          QStringLiteral("Ctrl+Alt+W"));
    }
    ASSERT_TRUE(startWatcher());
    auto app = session.startTikora();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(itemRegistered()) << app->log.constData();
    ASSERT_TRUE(app->says("launched")) << app->log.constData();
    EXPECT_EQ(label(), QStringLiteral("00:00:00"));
    const auto press = [&](const char *keys) {
        QProcess xdotool;
        xdotool.setProcessEnvironment(session.environment());
        xdotool.start(QStringLiteral("xdotool"),
                      {QStringLiteral("key"), QString::fromLatin1(keys)});
        return xdotool.waitForFinished(60000) && xdotool.exitStatus() == QProcess::NormalExit
                && xdotool.exitCode() == 0;
    };

    ASSERT_TRUE(press("ctrl+alt+t"));
    EXPECT_TRUE(waitFor([&] { return label() > QStringLiteral("00:00:00"); }, 30000))
            << app->log.constData();
    ASSERT_TRUE(press("ctrl+alt+w"));
    EXPECT_TRUE(app->says("timer window shown")) << app->log.constData();

    ::kill(pid_t(app->process->processId()), SIGTERM);
    ASSERT_TRUE(app->ends()) << app->log.constData();
    const std::vector<StoredSession> sessions = storedSessions(session.storePath());
    ASSERT_EQ(sessions.size(), 1u) << "the shortcut started one session";
}

// The reports window opens on the representation and period kept from before: here a year's
// chart by month, drawn by the running application.
TEST_F(TikoraProcessTest, TheReportsWindowShowsTheKeptChartOfAYearByMonth)
{
    {
        platform::UserDefaults defaults(applicationName, session.defaultsFile());
        defaults.setValue(QStringLiteral("WDReportRepresentationType"), 2);
        defaults.setValue(QStringLiteral("WDReportScopeType"), 4);
        defaults.setValue(QStringLiteral("WDChartViewYearlyGranularity"), 1);
        defaults.synchronize();
    }
    ASSERT_TRUE(startWatcher());
    auto app = session.startTikora();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(itemRegistered()) << app->log.constData();
    ASSERT_TRUE(clickMenuItem(QStringLiteral("Reports…")));
    EXPECT_TRUE(app->says("reports window shown: yearly")) << app->log.constData();
    EXPECT_TRUE(app->says("chart shown: 12 bars")) << app->log.constData();
    ::kill(pid_t(app->process->processId()), SIGTERM);
    ASSERT_TRUE(app->ends()) << app->log.constData();
}

// Automatic backups are on in a fresh profile: the launch writes the first one, and the File
// menu offers backups on demand.
TEST_F(TikoraProcessTest, ALaunchWritesTheFirstBackupAndTheMenuOffersBackups)
{
    ASSERT_TRUE(startWatcher());
    auto app = session.startTikora();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(itemRegistered()) << app->log.constData();
    ASSERT_TRUE(app->says("launched")) << app->log.constData();
    ASSERT_TRUE(app->says("backup written")) << app->log.constData();

    const QDir backups(session.dataHome() + QStringLiteral("/com.tikora.macos/Backups"));
    const QStringList files = backups.entryList({QStringLiteral("*.tikbak")}, QDir::Files);
    ASSERT_EQ(files.size(), 1) << app->log.constData();
    QFile file(backups.filePath(files.constFirst()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(BackupManager::nodesFromBackupData(file.readAll()).has_value());

    QMap<QString, bool> enabled;
    for (const platform::DBusMenuLayoutItem &item : menuLayout().children) {
        for (const platform::DBusMenuLayoutItem &child : item.children)
            enabled.insert(child.properties.value(QStringLiteral("label")).toString().remove(u'_'),
                           child.properties.value(QStringLiteral("enabled"), true).toBool());
    }
    EXPECT_TRUE(enabled.value(QStringLiteral("Create Backup…"), false));
    EXPECT_TRUE(enabled.value(QStringLiteral("Restore Backup…"), false));

    ASSERT_TRUE(clickMenuItem(QStringLiteral("Quit Tikora")));
    ASSERT_TRUE(app->ends());
}

// Only backups count at launch: 30 property lists of 20 hours ago named like backups neither
// stand for the last backup nor push the real one, two days old, out of the thirty that are kept.
// The launch writes a backup and deletes nothing.
TEST_F(TikoraProcessTest, ALaunchCountsOnlyBackupsForTheScheduleAndThePruning)
{
    const QDir backups(session.dataHome() + QStringLiteral("/com.tikora.macos/Backups"));
    ASSERT_TRUE(backups.mkpath(QStringLiteral(".")));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto plant = [&](const QString &name, const QByteArray &bytes, const QDateTime &time) {
        QFile file(backups.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.flush(); // a later flush would stamp the time of the write
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    };
    const QByteArray backup = platform::KeyedArchiver::archivedData(QVariantList());
    plant(QStringLiteral("good.tikbak"), backup, now.addDays(-2));
    plant(QStringLiteral("ahead.tikbak"), backup, now.addDays(60));
    for (int i = 0; i < 30; ++i) {
        platform::BinaryPlistWriter writer;
        const platform::BinaryPlistWriter::Ref key = writer.addString(QLatin1StringView("junk"));
        const platform::BinaryPlistWriter::Ref value = writer.addInteger(i);
        plant(QStringLiteral("2026-12-15-%1-00-00.tikbak").arg(i, 2, 10, QLatin1Char('0')),
              writer.finish(writer.addDictionary({&key, 1}, {&value, 1})), now.addSecs(-20 * 3600));
    }

    ASSERT_TRUE(startWatcher());
    auto app = session.startTikora();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(itemRegistered()) << app->log.constData();
    EXPECT_TRUE(app->says("backup written")) << app->log.constData();
    ASSERT_TRUE(clickMenuItem(QStringLiteral("Quit Tikora")));
    ASSERT_TRUE(app->ends()) << app->log.constData();

    EXPECT_TRUE(backups.exists(QStringLiteral("good.tikbak")));
    EXPECT_TRUE(backups.exists(QStringLiteral("ahead.tikbak")));
    EXPECT_EQ(backups.entryList({QStringLiteral("*.tikbak")}, QDir::Files).size(), 33);
}

// What lies in the backup folder under a backup's name never holds up the program: a symbolic
// link to a named pipe that nobody writes to (opened as a file, it would keep the launch's listing
// of the folder waiting for a writer for good: the tray no longer answering, SIGTERM no longer
// heard) and one to a device. The launch lists the folder and writes its backup, the tray's menu
// works, and SIGTERM ends the program with status 0; neither link counted as a backup.
TEST_F(TikoraProcessTest, WhatLiesUnderABackupsNameHoldsUpNeitherTheLaunchNorItsEnd)
{
    const QDir backups(session.dataHome() + QStringLiteral("/com.tikora.macos/Backups"));
    ASSERT_TRUE(backups.mkpath(QStringLiteral(".")));
    QTemporaryDir elsewhere;
    // Never let go within the test: a program waiting on the pipe waits as it would for good.
    UnwrittenPipe pipe(elsewhere.filePath(QStringLiteral("pipe")), std::chrono::minutes(10));
    ASSERT_TRUE(pipe.failure().isEmpty()) << pipe.failure().toStdString();
    const QStringList links{QStringLiteral("2026-12-15-10-00-00.tikbak"),
                            QStringLiteral("2026-12-15-11-00-00.tikbak")};
    ASSERT_TRUE(QFile::link(pipe.path(), backups.filePath(links[0])));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), backups.filePath(links[1])));

    ASSERT_TRUE(startWatcher());
    auto app = session.startTikora();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(itemRegistered()) << app->log.constData();
    EXPECT_TRUE(app->says("backup written")) << app->log.constData();
    EXPECT_TRUE(clickMenuItem(QStringLiteral("Show Timer Window")));
    EXPECT_TRUE(app->says("timer window shown", 10000)) << app->log.constData();

    ::kill(pid_t(app->process->processId()), SIGTERM);
    ASSERT_TRUE(app->ends()) << app->log.constData();
    EXPECT_EQ(app->process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app->process->exitCode(), 0) << app->log.constData();
    EXPECT_FALSE(pipe.waitedOn());
    // The links stay, beside the one backup the launch wrote: a backup of the day already there
    // would have stood for it.
    const QStringList files = backups.entryList({QStringLiteral("*.tikbak")}, QDir::Files);
    EXPECT_EQ(files.size(), 3) << files.join(u' ').toStdString();
    for (const QString &name : links)
        EXPECT_TRUE(files.contains(name)) << name.toStdString();
}

// A store large enough that its first backup takes a while: the tray item answers while that
// backup is being written, and a quit meanwhile waits for it, so the backup folder then holds a
// whole backup or none, and nothing else. The backup only has to outlast the item's answer and
// the signal, a tenth of a second; this one takes seconds under the sanitizers, and a loaded
// machine slows it as much as the answer. A backup written on the main thread fails the test at
// any size (the answer comes late, or after "backup written"). The quit waits for the backup:
// every session more is time the test waits.
TEST_F(TikoraProcessTest, TheTrayAnswersWhileTheFirstBackupIsWrittenAndAQuitLeavesNoPartOfIt)
{
    constexpr int sessionCount = 50000;
    fillStore([](platform::store::Context &context) {
        auto *task = context.insert<Task>();
        task->setName(QStringLiteral("Large"));
        for (int i = 0; i < sessionCount; ++i) {
            auto *stored = context.insert<Session>();
            stored->setBegin(platform::Date(1.6e9 + i * 3600.0));
            stored->setEnd(platform::Date(1.6e9 + i * 3600.0 + 1800.0));
            stored->setOriginalEnd(platform::Date(1.6e9 + i * 3600.0 + 1800.0));
            stored->setConfirmedDuration(1800.0);
            stored->setTask(task);
        }
    });
    ASSERT_TRUE(startWatcher());
    auto app = session.startTikora();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(itemRegistered()) << app->log.constData();
    ASSERT_TRUE(app->says("writing a backup")) << app->log.constData();
    // The item answers at once; a main thread busy with the backup would answer late, or only
    // once the backup is written (and it says so before it answers).
    QDBusMessage getId = QDBusMessage::createMethodCall(
            itemService, itemPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
    getId << itemInterface << QStringLiteral("Id");
    const QDBusMessage answer = platform::callServingEvents(host, getId, 2000);
    EXPECT_EQ(answer.type(), QDBusMessage::ReplyMessage) << answer.errorMessage().toStdString();
    readLogSoFar(*app);
    EXPECT_FALSE(app->log.contains("backup written")) << app->log.constData();

    ::kill(pid_t(app->process->processId()), SIGTERM);
    ASSERT_TRUE(app->ends()) << app->log.constData();
    const QDir backups(session.dataHome() + QStringLiteral("/com.tikora.macos/Backups"));
    const QStringList files = backups.entryList(QDir::Files | QDir::Hidden);
    ASSERT_LE(files.size(), 1) << files.join(u' ').toStdString();
    for (const QString &name : files) {
        EXPECT_TRUE(name.endsWith(QStringLiteral(".tikbak"))) << name.toStdString();
        QFile file(backups.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto nodes = BackupManager::nodesFromBackupData(file.readAll());
        ASSERT_TRUE(nodes.has_value()) << name.toStdString();
        ASSERT_EQ(nodes->size(), 1u);
        EXPECT_EQ(static_cast<const TaskVO &>(*(*nodes)[0]).sessions.size(),
                  std::size_t(sessionCount));
    }
}

// The launch repairs that look at every session run once the tray item is up, and mend the
// store as before: a session without a task goes, one left without an end gets one, a reversed
// one ends at its begin and an unconfirmed one gets its seconds. Sound sessions by the thousand
// make the repairs take a while, so that they are still running when the watcher has the item.
TEST_F(TikoraProcessTest, LaunchRepairsRunOnceTheTrayItemIsUp)
{
    const double t = 1.6e9;
    constexpr int soundSessions = 50000;
    fillStore([t](platform::store::Context &context) {
        auto *task = context.insert<Task>();
        task->setName(QStringLiteral("Mended"));
        const auto add
                = [&](Task *owner, double begin, std::optional<double> end, double confirmed) {
                      auto *stored = context.insert<Session>();
                      stored->setBegin(platform::Date(begin));
                      if (end)
                          stored->setEnd(platform::Date(*end));
                      stored->setConfirmedDuration(confirmed);
                      stored->setTask(owner);
                  };
        add(task, t, t - 600, 600);           // reversed
        add(task, t - 3600, t - 3510, 0);     // unconfirmed
        add(nullptr, t - 5000, t - 4000, 0);  // without a task
        add(task, t - 7200, std::nullopt, 0); // left without an end, no mark
        for (int i = 0; i < soundSessions; ++i)
            add(task, t - 1e6 - i * 3600.0, t - 1e6 - i * 3600.0 + 1800, 1800);
    });
    {
        // Past the first run, with automatic backups off: no backup of all that to wait for.
        platform::UserDefaults defaults(applicationName, session.defaultsFile());
        defaults.setValue(QStringLiteral("Prefs.defaultsInited"), true);
        defaults.setValue(QStringLiteral("Prefs.automaticBackupsEnabled"), false);
        defaults.synchronize();
    }
    ASSERT_TRUE(startWatcher());
    // What the program had said when the watcher took its item's registration.
    AppSession::Program *running = nullptr;
    std::optional<QByteArray> logAtRegistration;
    QObject::connect(watcher.get(), &FakeStatusNotifierWatcher::StatusNotifierItemRegistered,
                     watcher.get(), [&] {
                         if (!running || logAtRegistration)
                             return;
                         readLogSoFar(*running);
                         logAtRegistration = running->log;
                     });
    auto app = session.startTikora();
    ASSERT_NE(app, nullptr);
    running = app.get();
    ASSERT_TRUE(itemRegistered()) << app->log.constData();
    ASSERT_TRUE(logAtRegistration.has_value());
    // The repairs' first step ends the session left running and says so; the last says they
    // are done. Neither had been said when the watcher took the item.
    for (const char *line : {"a session left running was ended", "launch repairs done"})
        EXPECT_FALSE(logAtRegistration->contains(line)) << line << "\n" << app->log.constData();
    ASSERT_TRUE(app->says("launch repairs done")) << app->log.constData();
    ASSERT_TRUE(app->log.contains("a session left running was ended")) << app->log.constData();
    ASSERT_TRUE(app->log.contains("launched")) << app->log.constData();
    EXPECT_LT(app->log.indexOf("launched"), app->log.indexOf("launch repairs done"))
            << app->log.constData();
    ::kill(pid_t(app->process->processId()), SIGTERM);
    ASSERT_TRUE(app->ends()) << app->log.constData();

    CoreDataManager manager(QStringLiteral("Wendro"), session.storeDirectory(),
                            QStringLiteral("wendro.storedata"));
    platform::store::Context &context = manager.mainManagedObjectContext();
    const std::vector<Session *> sessions = context.fetch(platform::store::FetchRequest<Session>{});
    std::map<double, const Session *> byBegin;
    for (const Session *stored : sessions) {
        EXPECT_NE(stored->task(), nullptr);
        ASSERT_TRUE(stored->begin() && stored->end());
        EXPECT_GE(*stored->end() - *stored->begin(), 0.0);
        byBegin[stored->begin()->secondsSince1970()] = stored;
    }
    ASSERT_TRUE(byBegin.contains(t));
    EXPECT_EQ(byBegin[t]->end(), byBegin[t]->begin());
    EXPECT_EQ(byBegin[t]->confirmedDuration(), 0.0);
    ASSERT_TRUE(byBegin.contains(t - 3600));
    EXPECT_EQ(byBegin[t - 3600]->confirmedDuration(), 90.0);
    EXPECT_FALSE(byBegin.contains(t - 5000));
}

// A logout, `kill` or Ctrl+C ends the program the way Quit does.
TEST_F(TikoraProcessTest, TerminationSignalsPauseAndSaveTheRunningSession)
{
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        auto app = launchTracking();
        ASSERT_NE(app, nullptr);

        ::kill(pid_t(app->process->processId()), signalNumber);
        ASSERT_TRUE(app->ends()) << app->log.constData();
        EXPECT_EQ(app->process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app->process->exitCode(), 0) << app->log.constData();
        EXPECT_TRUE(app->log.contains("paused the running session at quit"));
        for (const StoredSession &stored : storedSessions(session.storePath()))
            EXPECT_TRUE(stored.end.has_value()) << "a session was left running";
        watcher.reset();
    }
    EXPECT_EQ(storedSessions(session.storePath()).size(), 3u);
}

TEST_F(TikoraProcessTest, ASecondLaunchHandsOverToTheFirstAndEnds)
{
    ASSERT_TRUE(startWatcher());
    auto first = session.startTikora();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(itemRegistered()) << first->log.constData();
    ASSERT_TRUE(first->says("launched"));

    auto second = session.startTikora();
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(second->ends()) << second->log.constData();
    EXPECT_EQ(second->process->exitCode(), 0) << second->log.constData();
    EXPECT_TRUE(second->log.contains("Tikora runs already")) << second->log.constData();
    EXPECT_FALSE(second->log.contains("launched"));

    // The first answers as to a reopen: with no window up, the timer window opens.
    EXPECT_TRUE(first->says("reopen, windows visible: false")) << first->log.constData();
    EXPECT_TRUE(first->says("timer window shown")) << first->log.constData();
    EXPECT_TRUE(first->isRunning());
    EXPECT_EQ(watcher->registrations().size(), 1);
}

// A file where the store's folder belongs: the user is told, then the program ends.
TEST_F(TikoraProcessTest, AFileNamedDataIsReportedAndEndsTheProgram)
{
    QDir().mkpath(QFileInfo(session.storeDirectory()).absolutePath());
    QFile data(session.storeDirectory());
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.close();

    auto app = session.startTikora();
    ASSERT_NE(app, nullptr);
    const QByteArray expected = "Expected a folder to store application data, found a file "
            + QFile::encodeName(session.storeDirectory()) + '.';
    ASSERT_TRUE(app->says(expected.constData())) << app->log.constData();
    EXPECT_TRUE(app->isRunning()) << "the alert waits for the user";
    ASSERT_TRUE(session.dismissAlert()) << app->log.constData();
    ASSERT_TRUE(app->ends()) << app->log.constData();
    EXPECT_TRUE(app->log.contains("[CoreDataManager] Unsresolved error: Expected a folder"))
            << app->log.constData();
    EXPECT_EQ(app->process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app->process->exitCode(), 1);
    EXPECT_FALSE(app->log.contains("launched"));
}

// A damaged store is shown, left as it is and alone, and the program ends with status 1: a
// failure, which desktop crash reporters do not take for a crash as they take an abort.
TEST_F(TikoraProcessTest, ADamagedStoreIsShownThenTheProgramEndsWithStatusOne)
{
    fillStore([](platform::store::Context &context) {
        for (int i = 0; i < 200; ++i)
            context.insert<Folder>()->setName(QStringLiteral("Folder %1").arg(i));
    });
    QFile store(session.storePath());
    ASSERT_TRUE(store.open(QIODevice::ReadWrite));
    ASSERT_GT(store.size(), 4096);
    store.seek(4096);
    store.write(QByteArray(int(store.size() - 4096), '\x5a'));
    store.close();
    const QByteArray damaged = [&] {
        QFile file(session.storePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    auto app = session.startTikora();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(app->says("is damaged and cannot be read")) << app->log.constData();
    ASSERT_TRUE(session.dismissAlert()) << app->log.constData();
    ASSERT_TRUE(app->ends()) << app->log.constData();
    EXPECT_EQ(app->process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app->process->exitCode(), 1) << app->log.constData();
    EXPECT_FALSE(app->log.contains("launched"));
    QFile file(session.storePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), damaged);
    for (const char *suffix : {"-wal", "-shm"})
        EXPECT_FALSE(QFile::exists(session.storePath() + QLatin1String(suffix))) << suffix;
}

// A second process that never asks the bus (another session bus, none at all) still cannot
// share the store: the store's lock names the program that holds it.
TEST_F(TikoraProcessTest, AStoreInUseIsReportedWithItsHolder)
{
    ASSERT_TRUE(startWatcher());
    auto first = session.startTikora();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->says("launched")) << first->log.constData();

    QProcessEnvironment elsewhere = session.environment();
    elsewhere.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                     QStringLiteral("unix:path=/nonexistent"));
    auto second = session.start(QStringLiteral(TIKORA_APP_PATH), {}, elsewhere);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(second->says("is in use by another program, “Tikora” (process "))
            << second->log.constData();
    ASSERT_TRUE(session.dismissAlert());
    ASSERT_TRUE(second->ends());
    EXPECT_FALSE(second->log.contains("launched"));
    EXPECT_TRUE(first->isRunning());
}

// The UI tests' store starts empty at every launch, and the user's store stays untouched.
TEST_F(TikoraProcessTest, UITestStartsFromAnEmptyTestStore)
{
    fillStore(
            [](platform::store::Context &context) {
                context.insert<Folder>()->setName(QStringLiteral("Old"));
            },
            QStringLiteral("wendro-ui-test.storedata"));

    ASSERT_TRUE(startWatcher());
    auto app = session.startTikora({QStringLiteral("UITest")});
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(itemRegistered()) << app->log.constData();
    ASSERT_TRUE(app->says("launched"));
    ::kill(pid_t(app->process->processId()), SIGTERM);
    ASSERT_TRUE(app->ends());

    SQLite::Database db(
            QFile::encodeName(session.storePath(QStringLiteral("wendro-ui-test.storedata")))
                    .toStdString(),
            SQLite::OPEN_READONLY);
    EXPECT_EQ(db.execAndGet("SELECT COUNT(*) FROM Node").getInt(), 0);
    EXPECT_FALSE(QFile::exists(session.storePath())) << "the user's own store was not made";
}

// The login launcher starts the application beside it, and the application sends it away.
TEST_F(TikoraProcessTest, TheLauncherStartsTikoraWhichTellsItToQuit)
{
    ASSERT_TRUE(startWatcher());
    auto launcher = session.start(QStringLiteral(TIKORA_LAUNCHER_PATH));
    ASSERT_NE(launcher, nullptr);
    ASSERT_TRUE(itemRegistered()) << launcher->log.constData();
    ASSERT_TRUE(launcher->ends()) << launcher->log.constData();
    EXPECT_EQ(launcher->process->exitCode(), 0);
    EXPECT_TRUE(launcher->log.contains("Starting")) << launcher->log.constData();
    EXPECT_TRUE(session.bus().hasOwner(applicationName));
    EXPECT_FALSE(session.bus().hasOwner(platform::login_item::launcherIdentifier(applicationName)));
}

// Killed with SIGKILL while a session runs, its settings then replaced by garbage: at the next
// start the session is back, paused, ended at its last sign of life (at most 15 s before the kill).
TEST_F(TikoraProcessTest, AKilledSessionComesBackPausedWhateverBecameOfTheSettings)
{
    auto app = launchTracking();
    ASSERT_NE(app, nullptr);
    // Past the first refresh of the mark, 15 s in.
    ASSERT_TRUE(waitFor([&] { return markedAliveAfterBegin(session.storePath()) >= 15.0; }, 60000))
            << app->log.constData();
    ::kill(pid_t(app->process->processId()), SIGKILL);
    ASSERT_TRUE(app->ends());
    {
        QFile settings(session.defaultsFile());
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(QByteArray(300, '\x07'));
    }

    watcher.reset();
    ASSERT_TRUE(startWatcher());
    auto again = session.startTikora();
    ASSERT_NE(again, nullptr);
    // The damaged settings are reported first; the launch goes on with fresh ones.
    ASSERT_TRUE(again->says("Error: ")) << again->log.constData();
    ASSERT_TRUE(session.dismissAlert()) << again->log.constData();
    ASSERT_TRUE(itemRegistered()) << again->log.constData();
    ASSERT_TRUE(again->says("launched")) << again->log.constData();
    EXPECT_TRUE(again->log.contains("a session left running was ended 15 s after its begin"))
            << again->log.constData();
    // The tray shows it paused, at its 15 s, and it stays there.
    EXPECT_TRUE(waitFor([&] { return label() == QStringLiteral("00:00:15"); }, 30000))
            << label().toStdString();
    waitFor([] { return false; }, 1500);
    EXPECT_EQ(label(), QStringLiteral("00:00:15"));

    ::kill(pid_t(again->process->processId()), SIGTERM);
    ASSERT_TRUE(again->ends()) << again->log.constData();
    const std::vector<StoredSession> sessions = storedSessions(session.storePath());
    ASSERT_EQ(sessions.size(), 1u);
    ASSERT_TRUE(sessions[0].end.has_value());
    EXPECT_GE(*sessions[0].end - sessions[0].begin, 15.0);
    EXPECT_LT(*sessions[0].end - sessions[0].begin, 20.0);
}

// Killed with SIGKILL right after a start: the start's write of the current task and session to
// the settings waits a moment and is not flushed to disk (and here is taken out of them
// altogether), nor is the start's commit to the store; the store, whose commit of the session
// and its rescue mark is in the file system all the same, brings the session back on its own.
TEST_F(TikoraProcessTest, ASessionKilledRightAfterItsStartComesBackFromTheStore)
{
    const QString settingsPath = session.defaultsFile();
    {
        platform::UserDefaults defaults(applicationName, settingsPath);
        defaults.setValue(QStringLiteral("Prefs.dropSessionThreshold"), 7); // never dropped
        defaults.synchronize();
    }
    auto app = launchTracking();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(app->says("the start commits without waiting for the disk"))
            << app->log.constData();
    ::kill(pid_t(app->process->processId()), SIGKILL);
    ASSERT_TRUE(app->ends());
    {
        platform::UserDefaults defaults(applicationName, settingsPath);
        defaults.removeObject(QStringLiteral("WDCurrentSession"));
        defaults.removeObject(QStringLiteral("WDCurrentTask"));
        defaults.synchronize();
    }

    watcher.reset();
    ASSERT_TRUE(startWatcher());
    auto again = session.startTikora();
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(itemRegistered()) << again->log.constData();
    ASSERT_TRUE(again->says("launched")) << again->log.constData();
    EXPECT_TRUE(again->log.contains("a session left running was ended")) << again->log.constData();
    ::kill(pid_t(again->process->processId()), SIGTERM);
    ASSERT_TRUE(again->ends()) << again->log.constData();
    const std::vector<StoredSession> sessions = storedSessions(session.storePath());
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_TRUE(sessions[0].end.has_value());
}

// The display goes away under a running session (the X server dies, the session ends): the
// session is ended and saved before the program ends, as at a quit; also once the timer window
// has shown, whose labels follow the session's end as it is paused on the way out.
TEST_F(TikoraProcessTest, TheDisplayGoingAwayEndsAndSavesTheRunningSession)
{
    for (const bool timerWindowShown : {false, true}) {
        SCOPED_TRACE(timerWindowShown ? "the timer window shown" : "no window shown");
        AppSession display;
        ASSERT_TRUE(display.failure().isEmpty()) << display.failure().toStdString();
        platform::UserDefaults(applicationName, display.defaultsFile())
                .setValue(DesktopEntryOffer::suppressKey, true);
        host = display.bus().connect(QStringLiteral("host"));
        ASSERT_TRUE(startWatcher());
        auto app = display.startTikora();
        ASSERT_NE(app, nullptr);
        ASSERT_TRUE(itemRegistered()) << app->log.constData();
        ASSERT_TRUE(startTracking()) << app->log.constData();
        if (timerWindowShown) {
            callItem(QStringLiteral("Activate"), {0, 0});
            ASSERT_TRUE(app->says("timer window shown")) << app->log.constData();
        }
        waitFor([] { return false; }, 2000);

        ASSERT_TRUE(display.killDisplay());
        ASSERT_TRUE(app->ends()) << app->log.constData();
        EXPECT_EQ(app->process->exitStatus(), QProcess::NormalExit) << app->log.constData();
        EXPECT_EQ(app->process->exitCode(), 1) << app->log.constData();
        EXPECT_TRUE(app->log.contains("paused the running session as the display went away"))
                << app->log.constData();
        const std::vector<StoredSession> sessions = storedSessions(display.storePath());
        ASSERT_EQ(sessions.size(), 1u);
        ASSERT_TRUE(sessions[0].end.has_value()) << "the session was left running";
        EXPECT_GE(*sessions[0].end - sessions[0].begin, 2.0);
        watcher.reset();
    }
}

// A save that fails (here the store refuses new sessions, as a full disk would) shows its alert;
// the panel's clicks are answered all the same, also while the alert is up.
TEST_F(TikoraProcessTest, TheTrayItemAnswersWhileAFailedSaveIsShown)
{
    ASSERT_TRUE(startWatcher());
    auto app = session.startTikora();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(itemRegistered()) << app->log.constData();
    ASSERT_TRUE(app->says("launched")) << app->log.constData();
    refuseAsAFullDisk(session.storePath(), {QStringLiteral("Session")}, Refused::inserts);

    // A call that the item left unanswered would end in the call's time-out, an error reply.
    const QDBusMessage reply = callItem(QStringLiteral("SecondaryActivate"), {0, 0});
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    ASSERT_TRUE(app->says("Your changes could not be saved")) << app->log.constData();
    ASSERT_TRUE(waitFor([&] { return session.alertShown(); }, 30000));

    // While the alert waits for the user, the item still answers.
    for (const char *method : {"SecondaryActivate", "Activate"}) {
        const QDBusMessage again = callItem(QString::fromLatin1(method), {0, 0});
        EXPECT_EQ(again.type(), QDBusMessage::ReplyMessage)
                << method << ": " << again.errorMessage().toStdString();
    }
    EXPECT_TRUE(session.alertShown());
    liftRefusal(session.storePath(), {QStringLiteral("Session")}, Refused::inserts);
    ASSERT_TRUE(session.dismissAlert()) << app->log.constData();
    ::kill(pid_t(app->process->processId()), SIGTERM);
    ASSERT_TRUE(app->ends()) << app->log.constData();
    EXPECT_EQ(app->process->exitCode(), 0) << app->log.constData();
}

// A pause whose save fails (the store refuses it, as a full disk would) keeps its end in memory;
// once the disk has room again, it is saved by itself at the rescue mark's pace while the alert
// is up, with nothing else done, and the alert closes: a SIGKILL then leaves the session ended
// at its pause, not at its last sign of life.
TEST_F(TikoraProcessTest, APauseAFailedSaveLeftIsSavedByItselfOnceTheDiskHasRoom)
{
    {
        platform::UserDefaults defaults(applicationName, session.defaultsFile());
        defaults.setValue(QStringLiteral("Prefs.dropSessionThreshold"), 7); // never dropped
    }
    auto app = launchTracking();
    ASSERT_NE(app, nullptr);
    waitFor([] { return false; }, 3000);
    refuseAsAFullDisk(session.storePath(), {QStringLiteral("Session")});
    const double pausedAt = platform::Date::now().secondsSince1970();
    callItem(QStringLiteral("SecondaryActivate"), {0, 0});
    ASSERT_TRUE(app->says("Your changes could not be saved")) << app->log.constData();
    ASSERT_TRUE(waitFor([&] { return session.alertShown(); }, 30000));
    liftRefusal(session.storePath(), {QStringLiteral("Session")});
    ASSERT_TRUE(app->says("Saved what an earlier save could not write", 45000))
            << app->log.constData();
    // The alert no longer holds: it closes by itself.
    EXPECT_TRUE(waitFor([&] { return !session.alertShown(); }, 15000))
            << "the alert still says the pause is not saved\n"
            << app->log.constData();

    ::kill(pid_t(app->process->processId()), SIGKILL);
    ASSERT_TRUE(app->ends());
    const std::vector<StoredSession> sessions = storedSessions(session.storePath());
    ASSERT_EQ(sessions.size(), 1u);
    ASSERT_TRUE(sessions[0].end.has_value()) << "the pause never reached the file";
    EXPECT_NEAR(*sessions[0].end, pausedAt, 2.0);
}

// A quit whose last save fails (a full disk) says that the changes are not saved yet, not that
// they are lost: while its alert is up the retry goes on. Once the disk has room the retry writes
// them, the alert closes by itself and the program ends, the session ended at the quit. The panel
// still answers meanwhile, but its middle click starts no session that the end would leave
// running, and the menu's jobs put up no file panel that the end would wait for.
TEST_F(TikoraProcessTest, AQuitOnAFullDiskEndsByItselfOnceItsChangesAreSaved)
{
    auto app = launchTracking();
    ASSERT_NE(app, nullptr);
    refuseAsAFullDisk(session.storePath(), {QStringLiteral("Session")});
    const double quitAt = platform::Date::now().secondsSince1970();
    ::kill(pid_t(app->process->processId()), SIGTERM);
    ASSERT_TRUE(app->says("your last changes are not saved yet")) << app->log.constData();
    ASSERT_TRUE(waitFor([&] { return session.alertShown(); }, 30000));
    EXPECT_FALSE(app->log.contains("are lost")) << app->log.constData();
    const QDBusMessage start = callItem(QStringLiteral("SecondaryActivate"), {0, 0});
    EXPECT_EQ(start.type(), QDBusMessage::ReplyMessage) << start.errorMessage().toStdString();
    for (const char *job : {"Create Backup…", "Restore Backup…", "Import CSV…"})
        EXPECT_TRUE(clickMenuItem(QString::fromUtf8(job))) << job;
    waitFor([] { return false; }, 1000);

    // The disk has room again; nobody clicks the alert.
    liftRefusal(session.storePath(), {QStringLiteral("Session")});
    ASSERT_TRUE(app->ends(45000)) << "still waiting for a click\n" << app->log.constData();
    EXPECT_EQ(app->process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app->process->exitCode(), 0) << app->log.constData();
    EXPECT_TRUE(app->log.contains("Saved what an earlier save could not write"))
            << app->log.constData();
    EXPECT_FALSE(app->log.contains("again: ending now")) << app->log.constData();
    const std::vector<StoredSession> sessions = storedSessions(session.storePath());
    ASSERT_EQ(sessions.size(), 1u);
    ASSERT_TRUE(sessions[0].end.has_value()) << "the pause at the quit never reached the file";
    EXPECT_NEAR(*sessions[0].end, quitAt, 5.0);
}

// The quit path's alert (its last save failed) waits for the user; a second SIGTERM or SIGINT
// ends the program without it, after saving what can be saved by then. Nothing needs SIGKILL.
TEST_F(TikoraProcessTest, ASecondSignalEndsTheQuitPathsAlertAfterSavingWhatItCan)
{
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signalNumber);
        auto app = launchTracking();
        ASSERT_NE(app, nullptr);
        refuseAsAFullDisk(session.storePath(), {QStringLiteral("Session")});
        ::kill(pid_t(app->process->processId()), signalNumber);
        ASSERT_TRUE(app->says("your last changes are not saved yet")) << app->log.constData();
        ASSERT_TRUE(waitFor([&] { return session.alertShown(); }, 30000));
        EXPECT_TRUE(app->isRunning()) << "the alert waits for the user";

        // The disk has room again; the user is away.
        liftRefusal(session.storePath(), {QStringLiteral("Session")});
        ::kill(pid_t(app->process->processId()), signalNumber);
        ASSERT_TRUE(app->ends(30000)) << app->log.constData();
        EXPECT_EQ(app->process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app->process->exitCode(), 0) << app->log.constData();
        EXPECT_TRUE(app->log.contains("saved what was unsaved")) << app->log.constData();
        for (const StoredSession &stored : storedSessions(session.storePath()))
            EXPECT_TRUE(stored.end.has_value()) << "a session was left running";
        watcher.reset();
    }
    EXPECT_EQ(storedSessions(session.storePath()).size(), 2u);
}

} // namespace

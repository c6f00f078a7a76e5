// The application delegate in this process: its launch on a store of the test's own and a bus of
// the test's own, and what its quit path leaves behind.
#include "InAppFixture.h"

#include "platform/desktop/DBusCalls.h"
#include "platform/desktop/FakeStatusNotifierWatcher.h"
#include "platform/desktop/XServer.h"

#include "app/AppDelegate.h"
#include "app/DebugWindowController.h"
#include "app/DeveloperTools.h"
#include "app/HUDWindowController.h"
#include "app/WindowController.h"
#include "autotracking/ATPromptHost.h"
#include "autotracking/ATRulesViewController.h"
#include "autotracking/ATRulesWindowController.h"
#include "autotracking/AutoTrackingPrefsViewController.h"
#include "autotracking/FakeActivitySource.h"
#include "autotracking/RuleSetBlockingViewController.h"
#include "engine/ColorSetManager.h"
#include "engine/PrefsManager.h"
#include "engine/SharedInstance.h"
#include "engine/autotracking/AutoTrackingMonitor.h"
#include "engine/autotracking/AutoTrackingSwitch.h"
#include "engine/desktop/SoftwareUpdater.h"
#include "engine/exchange/BaseExporter.h"
#include "engine/exchange/CSVImporter.h"
#include "engine/exchange/ExchangeGuard.h"
#include "engine/timer/WDTimer.h"
#include "exchange/CSVImportViewController.h"
#include "exchange/ImportProgressWindow.h"
#include "model/ColorSet.h"
#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/Session.h"
#include "model/Task.h"
#include "platform/Clock.h"
#include "platform/ErrorPresentation.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/DBusMenuTypes.h"
#include "platform/desktop/LoginItem.h"
#include "platform/desktop/UserNotifications.h"
#include "platform/store/Context.h"
#include "reports/ReportsWindowController.h"
#include "sessions/SessionListModel.h"
#include "sessions/SessionListViewController.h"
#include "sessions/SessionOutlineView.h"
#include "support/PrivateBus.h"
#include "tasks/StartPauseButtonNew.h"
#include "tasks/TaskCellView.h"
#include "tasks/TaskEditViewController.h"
#include "tasks/TaskListOutlineView.h"
#include "tasks/TaskOutlineRowView.h"
#include "timerwindow/AllTaskListViewController.h"
#include "timerwindow/ArchiveViewController.h"
#include "timerwindow/RecentTaskListViewController.h"
#include "timerwindow/StatusBarStartPauseButton.h"
#include "timerwindow/StatusBarView.h"
#include "timerwindow/StatusBarViewController.h"
#include "timerwindow/TimerWindowController.h"
#include "timerwindow/TimerWindowToolbarViewController.h"
#include "ui/Alert.h"
#include "ui/LumoDarkButton.h"
#include "ui/LumoFlatButton.h"
#include "ui/LumoSwitch.h"
#include "ui/Popover.h"
#include "ui/TabViewController.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <csignal>
#include <cstdio>
#include <cstdlib>

using namespace tikora::test;
using platform::Date;

namespace {

const QString notificationsService = QStringLiteral("org.freedesktop.Notifications");

class AppDelegateTest : public InAppFixture
{
protected:
    QString storePath() const { return folder.filePath(QStringLiteral("wendro.storedata")); }
    WDTimer &timer() { return WDTimer::shared(); }

    Task *makeTask(const char *name)
    {
        auto *task = delegate->coreDataManager()->mainManagedObjectContext().insert<Task>();
        task->setName(QString::fromUtf8(name));
        delegate->coreDataManager()->saveChanges();
        return task;
    }

    // "Exported task" with one finished session, saved: what the export tests write.
    void makeExportedTask()
    {
        Task *task = makeTask("Exported task");
        auto *session = delegate->coreDataManager()->mainManagedObjectContext().insert<Session>();
        session->setBegin(Date(1709643600.0 - 3600));
        session->setEnd(Date(1709643600.0 - 600));
        session->setTask(task);
        delegate->coreDataManager()->saveChanges();
    }

    // "Design review", running for ten minutes, its edit popover opened from the timer window's
    // All list.
    void openEditorOfARunningTask(QPointer<Popover> &popover, TaskEditViewController *&editor)
    {
        Task *task = makeTask("Design review");
        timer().startSession(task, clock.now(), false);
        clock.advance(600);
        TimerWindowController &controller = *delegate->popupController();
        controller.showWindow();
        AllTaskListViewController &all = *controller._allTaskListViewController;
        ASSERT_TRUE(waitFor([&] { return all.outlineView()->rowViewAt(all.indexOf(task)); }));
        all.editNode(all.indexOf(task));
        Popover *opened = all.lastOpenedPopover();
        ASSERT_TRUE(opened);
        popover = opened;
        editor = qobject_cast<TaskEditViewController *>(opened->contentViewController());
        ASSERT_NE(editor, nullptr);
    }

    // The arguments of every Notify call the notification server received.
    QList<QVariantList> notifyCalls()
    {
        return mockMethodCalls(peer, notificationsService,
                               QStringLiteral("/org/freedesktop/Notifications"),
                               QStringLiteral("Notify"));
    }

    QDBusConnection peer = bus.connect(QStringLiteral("peer"));
    platform::ManualClock clock{Date(1709643600.0)};
};

// Quitting pauses whatever runs; only an auto-tracked session is announced, and only when the
// user asked for it.
TEST_F(AppDelegateTest, QuitPausesTheRunningSessionAndAnnouncesOnlyAnAutoTrackedOne)
{
    ASSERT_TRUE(bus.startMock(QStringLiteral("notification_daemon"), notificationsService, false));
    struct Case
    {
        bool autotracked;
        bool notifyOnQuit;
        bool announced;
    };
    for (const Case c :
         {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        SCOPED_TRACE(testing::Message()
                     << "autotracked " << c.autotracked << ", notifyOnQuit " << c.notifyOnQuit);
        const qsizetype before = notifyCalls().size();
        launch();
        PrefsManager::shared().setNotifyOnQuit(c.notifyOnQuit);
        Task *task = makeTask("Writing");
        timer().startSession(task, clock.now(), c.autotracked);
        clock.advance(600);
        ASSERT_TRUE(timer().isRunning());

        delegate->runQuitSequence();
        EXPECT_FALSE(timer().isRunning());
        Session *session = timer().currentSession();
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(session->end(), clock.now());
        EXPECT_FALSE(delegate->coreDataManager()->mainManagedObjectContext().hasChanges());
        EXPECT_TRUE(presented.empty());

        // The quit notice; an auto-tracked session paused by hand also gets the notice that
        // auto-tracking leaves its task alone for now.
        QStringList quitNotices;
        int autoTrackingNotices = 0;
        const auto readNotices = [&] {
            quitNotices.clear();
            autoTrackingNotices = 0;
            const QList<QVariantList> calls = notifyCalls();
            for (qsizetype i = before; i < calls.size(); ++i) {
                const QString summary = calls[i].value(3).toString();
                if (summary == QStringLiteral("Timer paused"))
                    quitNotices << calls[i].value(4).toString();
                autoTrackingNotices += summary == QStringLiteral("Auto-tracking session paused");
            }
            return autoTrackingNotices == (c.autotracked ? 1 : 0);
        };
        EXPECT_TRUE(waitFor(readNotices)) << autoTrackingNotices;
        EXPECT_EQ(quitNotices,
                  c.announced ? QStringList{QStringLiteral(
                          "Tikora paused the current auto-tracked session for Writing.")}
                              : QStringList());
        delegate.reset();
        wipePreferences();
        QFile::remove(storePath());
    }
}

// Quitting while a question is open over an editor popover (the rate question of Done) ends the
// program all the same: every event loop ends, the question's included, and the running session
// is paused as at any quit.
TEST_F(AppDelegateTest, QuitEndsWhileAQuestionIsOpenOverAnEditor)
{
    TIKORA_RUN_ON_X_SERVER({.windowManager = true});
    launch();
    QPointer<Popover> popover;
    TaskEditViewController *editor = nullptr;
    openEditorOfARunningTask(popover, editor);
    if (HasFatalFailure())
        return;
    editor->billingRadio(NodeEditViewContoller::billableTag)->click();
    editor->rateField()->setText(QStringLiteral("50.00"));

    // Quit comes once the question is up, and not before.
    bool asked = false;
    QTimer questionWatch;
    questionWatch.setInterval(10);
    QObject::connect(&questionWatch, &QTimer::timeout, [&] {
        if (!QApplication::activeModalWidget())
            return;
        questionWatch.stop();
        asked = true;
        delegate->terminate();
    });
    QTimer::singleShot(20000, [&] {
        if (!asked) { // no question came: quit all the same, and say so below
            questionWatch.stop();
            delegate->terminate();
        }
    });
    QTimer::singleShot(0, [&] {
        questionWatch.start();
        if (popover)
            popover->performClose(); // Done: the question runs modally in here
    });
    QTimer::singleShot(30000, [] {
        std::fputs("the program did not end while the question was open\n", stderr);
        std::_Exit(3);
    });
    QApplication::exec();
    EXPECT_TRUE(asked) << "no question was open";
    EXPECT_FALSE(timer().isRunning());
}

// A second signal while the quit waits for a job ends the program at once, but as any end does:
// the open editor gives its edit back as Escape would, and the running session is paused and
// written, not left running in the file for the next launch to mend.
TEST_F(AppDelegateTest, ASecondSignalWhileTheQuitWaitsForAJobEndsAsAQuitDoes)
{
    TIKORA_RUN_ON_X_SERVER({.windowManager = true});
    launch();
    QPointer<Popover> popover;
    TaskEditViewController *editor = nullptr;
    openEditorOfARunningTask(popover, editor);
    if (HasFatalFailure())
        return;
    editor->nameField()->setText(QStringLiteral("Renamed, never saved"));

    ExchangeGuard job = ExchangeGuard::begin(ExchangeGuard::Activity::backup);
    ASSERT_TRUE(job);
    delegate->terminateOnSignal(SIGTERM);
    EXPECT_TRUE(timer().isRunning()) << "the quit waits for the job first";
    delegate->terminateOnSignal(SIGTERM);

    EXPECT_FALSE(timer().isRunning());
    const Popover *editorNow = popover;
    EXPECT_TRUE(!editorNow || !editorNow->isVisible()) << "the editor is still open";
    SQLite::Database db(QFile::encodeName(storePath()).toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM Session WHERE \"end\" IS NULL").getInt(), 0)
            << "the session was left running in the file";
    EXPECT_EQ(
            db.execAndGet("SELECT count(*) FROM Node WHERE name = 'Renamed, never saved'").getInt(),
            0);
    job.release();
    QCoreApplication::processEvents();
    ExchangeGuard::setEnding(false);
}

// A second signal while a job has not decided whether it keeps its changes (its rows are still
// being written, under its checkpoint) writes nothing: a pause would save, and its save would
// write the job's changes with it. The store keeps the session as it was, for the next launch to
// end at its last mark, and holds nothing of the job.
TEST_F(AppDelegateTest, ASecondSignalWhileAJobDecidesWritesNothingOfTheJob)
{
    // The end leaves this process's event loops ended: a process of its own.
    TIKORA_RUN_ON_X_SERVER({});
    launch();
    Task *task = makeTask("Design");
    timer().startSession(task, clock.now(), false);
    clock.advance(600);
    platform::store::Context &context = delegate->coreDataManager()->mainManagedObjectContext();
    ASSERT_FALSE(context.hasChanges());

    ExchangeGuard job = ExchangeGuard::begin(ExchangeGuard::Activity::csvImport);
    ASSERT_TRUE(job);
    std::optional<platform::store::Context::Checkpoint> undecided(std::in_place, context);
    context.insert<Task>()->setName(QStringLiteral("Imported, undecided"));
    undecided->seal();
    delegate->terminateOnSignal(SIGTERM);
    EXPECT_TRUE(timer().isRunning()) << "the quit waits for the job first";
    delegate->terminateOnSignal(SIGTERM);

    {
        SQLite::Database db(QFile::encodeName(storePath()).toStdString(), SQLite::OPEN_READONLY);
        EXPECT_EQ(db.execAndGet("SELECT count(*) FROM Node WHERE name = 'Imported, undecided'")
                          .getInt(),
                  0)
                << "the job's undecided change was written";
        EXPECT_EQ(db.execAndGet("SELECT count(*) FROM Session WHERE \"end\" IS NULL").getInt(), 1)
                << "the session's end was written, with the job's change in the same save";
    }
    undecided->rollback();
    undecided.reset();
    job.release();
    QCoreApplication::processEvents();
    ExchangeGuard::setEnding(false);
}

// A start asked for while a merge writes its rows waits for them. A quit meanwhile waits for the
// job: the start is done once the rows are in, and the quit's pause ends it, nothing lost. A
// second signal meanwhile ends the program before the merge has finished writing: the start is
// not done then, as the end paused nothing and saves nothing more, and a session begun after it
// would be left running in the file.
TEST_F(AppDelegateTest, AStartThatWaitsForAMergeAtAQuitAndAtASecondSignal)
{
    TIKORA_RUN_ON_X_SERVER({});
    for (const int signalCount : {1, 2}) {
        SCOPED_TRACE(testing::Message() << signalCount << " signals");
        launch();
        Task *task = makeTask("Design");
        timer().startSession(task, clock.now(), false);
        clock.advance(600);
        timer().pauseSession(clock.now(), false);
        platform::store::Context &context = delegate->coreDataManager()->mainManagedObjectContext();
        ASSERT_FALSE(context.hasChanges());

        std::optional<ExchangeGuard> job(ExchangeGuard::begin(ExchangeGuard::Activity::csvImport));
        ASSERT_TRUE(*job);
        std::optional<WDTimer::TrackingHold> merging(std::in_place,
                                                     WDTimer::TrackingHold::Held::starts);
        std::optional<platform::store::Context::Checkpoint> undecided(std::in_place, context);
        context.insert<Task>()->setName(QStringLiteral("Imported"));
        undecided->seal();
        clock.advance(60);
        const platform::Date askedAt = clock.now();
        timer().toggle(); // the shortcut's start
        ASSERT_TRUE(timer().startWaits());
        for (int i = 0; i < signalCount; ++i)
            delegate->terminateOnSignal(SIGTERM);

        // The merge ends (its rows taken back here: the end wrote nothing of them), then its job.
        clock.advance(60);
        undecided->rollback();
        undecided.reset();
        merging.reset();
        job.reset();
        QCoreApplication::processEvents();
        EXPECT_FALSE(timer().isRunning());
        EXPECT_FALSE(timer().startWaits());
        {
            SQLite::Database db(QFile::encodeName(storePath()).toStdString(),
                                SQLite::OPEN_READONLY);
            EXPECT_EQ(db.execAndGet("SELECT count(*) FROM Session WHERE \"end\" IS NULL").getInt(),
                      0)
                    << "a session begun after the end was left running in the file";
            EXPECT_EQ(db.execAndGet("SELECT count(*) FROM Session").getInt(),
                      signalCount == 1 ? 2 : 1);
        }
        if (signalCount == 1) {
            Session *session = timer().currentSession();
            ASSERT_NE(session, nullptr);
            EXPECT_EQ(session->begin(), askedAt);
            EXPECT_EQ(session->end(), clock.now()) << "paused by the quit";
        }
        ExchangeGuard::setEnding(false);
        delegate.reset();
        wipePreferences();
        QFile::remove(storePath());
    }
}

// A save that fails on the way out is shown once, with the retry that goes on meanwhile, before
// the program ends.
TEST_F(AppDelegateTest, ASaveThatFailsAtQuitIsShownBeforeTheEnd)
{
    launch();
    Task *task = makeTask("Writing");
    timer().startSession(task, clock.now(), false);
    clock.advance(600);
    {
        // From now on the store refuses to change a session, as a full disk would.
        SQLite::Database db(QFile::encodeName(storePath()).toStdString(), SQLite::OPEN_READWRITE);
        db.exec("CREATE TRIGGER refuse BEFORE UPDATE ON Session "
                "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;");
    }
    presented.clear();
    delegate->runQuitSequence();
    ASSERT_EQ(presented.size(), 1u);
    EXPECT_EQ(presented[0].domain, CoreDataManager::errorDomain);
    EXPECT_TRUE(presented[0].localizedDescription.startsWith(
            QStringLiteral("Tikora is quitting, but your last changes are not saved yet")))
            << presented[0].localizedDescription.toStdString();
    EXPECT_TRUE(presented[0].localizedDescription.contains(QStringLiteral("disk I/O error")));

    // Asked again (the session's end, the signal after Quit), nothing more happens.
    delegate->runQuitSequence();
    EXPECT_EQ(presented.size(), 1u);
}

// An earlier failed save that a later one made good is nothing to report at quit.
TEST_F(AppDelegateTest, AFailureMadeGoodBeforeTheEndIsNotReported)
{
    launch();
    Task *task = makeTask("Writing");
    const QString path = storePath();
    {
        SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE);
        db.exec("CREATE TRIGGER refuse BEFORE INSERT ON Session "
                "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;");
    }
    timer().startSession(task, clock.now(), false); // its save fails: shown at once
    ASSERT_EQ(presented.size(), 1u);
    {
        SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE);
        db.exec("DROP TRIGGER refuse;");
    }
    clock.advance(600);
    delegate->runQuitSequence();
    EXPECT_EQ(presented.size(), 1u);
    EXPECT_FALSE(delegate->coreDataManager()->mainManagedObjectContext().hasChanges());
}

TEST_F(AppDelegateTest, ResetUserStateForgetsTheListModeOnlyInUITests)
{
    const QString key = QStringLiteral("WDCurrentTaskListContentMode");
    struct Case
    {
        QStringList arguments;
        bool kept;
    };
    for (const Case &c : {Case{{QStringLiteral("resetUserState")}, true},
                          Case{{QStringLiteral("UITest"), QStringLiteral("resetUserState")}, false},
                          Case{{QStringLiteral("UITest")}, true}}) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        platform::UserDefaults::standard().setValue(key, 2);
        launch(c.arguments);
        EXPECT_EQ(platform::UserDefaults::standard().contains(key), c.kept);
        delegate.reset();
    }
}

// A launcher waiting since login hears "killLauncher" from the application; with none waiting,
// nothing is sent.
TEST_F(AppDelegateTest, TellsAWaitingLauncherToQuit)
{
    for (const bool launcherWaits : {true, false}) {
        SCOPED_TRACE(launcherWaits);
        QDBusConnection launcher = bus.connect(QStringLiteral("launcher"));
        const QString launcherName
                = platform::login_item::launcherIdentifier(QStringLiteral("com.tikora.macos"));
        if (launcherWaits) {
            ASSERT_TRUE(launcher.registerService(launcherName));
        }
        SignalRecorder recorder(launcher, QString(), QStringLiteral("/LoginItem"),
                                QStringLiteral("com.tikora.LoginItem"),
                                {QStringLiteral("killLauncher")});
        launch();
        // The bus answers the application's next call only after it has routed the signal.
        callPeer(app, QStringLiteral("org.freedesktop.DBus"),
                 QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
                 QStringLiteral("GetId"));
        waitFor([&] { return !recorder.messages().isEmpty(); }, launcherWaits ? 10000 : 200);
        ASSERT_EQ(recorder.messages().size(), launcherWaits ? 1 : 0);
        if (launcherWaits) {
            EXPECT_EQ(recorder.messages()[0].arguments().value(0).toString(),
                      QStringLiteral("com.tikora.macos"));
        }
        launcher.unregisterService(launcherName);
        delegate.reset();
    }
}

TEST_F(AppDelegateTest, AReopenWithNoWindowShowsTheTimerWindow)
{
    launch();
    TimerWindowController *controller = delegate->popupController();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(delegate->applicationShouldHandleReopen(true));
    EXPECT_FALSE(controller->isWindowVisible()) << "a visible window: nothing happens";
    EXPECT_TRUE(delegate->applicationShouldHandleReopen(false));
    EXPECT_TRUE(controller->isWindowVisible());
}

// The update command is offered, in the tray menu and in the timer window's settings menu, only
// where an update feed is set.
TEST_F(AppDelegateTest, TheUpdateCommandShowsOnlyWithAnUpdateFeed)
{
    launch();
    TimerWindowController *controller = delegate->popupController();
    controller->window();
    QMenu *settings = controller->_toolbarViewController->_settingsMenu;
    const auto updateItems = [&] {
        std::vector<QAction *> items{controller->_checkForUpdatesMenuItem};
        for (QAction *action : delegate->mainMenu()->actions())
            if (action->text() == u"Check for Updates…")
                items.push_back(action);
        return items;
    };
    ASSERT_EQ(updateItems().size(), 2u);
    for (const bool withFeed : {false, true}) {
        platform::UserDefaults::standard().setValue(
                SoftwareUpdater::feedURLKey,
                withFeed ? QStringLiteral("https://example.org/appcast.xml") : QString());
        emit delegate->mainMenu()->aboutToShow();
        emit settings->aboutToShow();
        for (QAction *item : updateItems())
            EXPECT_EQ(item->isVisible(), withFeed) << (withFeed ? "with" : "without") << " a feed";
    }
    // The window's menu runs the application's commands.
    for (QAction *action : settings->actions()) {
        if (!action->isSeparator()) {
            EXPECT_TRUE(action->isVisible()) << action->text().toStdString();
        }
    }
}

// Auto-tracking follows the preference and the permission; a lost permission turns it off once,
// with an alert.
TEST_F(AppDelegateTest, AutoTrackingFollowsThePreferenceAndThePermission)
{
    int state = AutoTrackingSwitch::off;
    int starts = 0;
    int stops = 0;
    const ScopedHook monitor(&AutoTrackingSwitch::installMonitor,
                             {[&] { return state; },
                              [&] {
                                  ++starts;
                                  state = AutoTrackingSwitch::monitoring;
                              },
                              [&] {
                                  ++stops;
                                  state = AutoTrackingSwitch::off;
                              }});
    bool trusted = true;
    const ScopedHook trust(&AutoTrackingSwitch::installTrustCheck, [&] { return trusted; });
    PrefsManager::shared().setAutoTrackingEnabled(true);

    launch();
    EXPECT_EQ(starts, 1);
    delegate->updateAutoTracking(); // monitoring already: it stays
    EXPECT_EQ(starts, 1);
    PrefsManager::shared().setAutoTrackingEnabled(false);
    EXPECT_EQ(state, AutoTrackingSwitch::off);
    PrefsManager::shared().setAutoTrackingEnabled(true);
    EXPECT_EQ(starts, 2);

    // The permission goes: the next activation turns auto-tracking off and says so.
    trusted = false;
    std::optional<bool> answer;
    QObject::connect(delegate.get(), &AppDelegate::accessibilityAlertAnswered,
                     [&](bool startActivation) { answer = startActivation; });
    delegate->applicationDidBecomeActive();
    EXPECT_FALSE(PrefsManager::shared().autoTrackingEnabled());
    EXPECT_EQ(state, AutoTrackingSwitch::off);
    QMessageBox *alert = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QStringLiteral("AccessibilityAlert") && window->isVisible())
            alert = qobject_cast<QMessageBox *>(window);
    }
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("Auto-tracking was deactivated"));
    EXPECT_EQ(alert->informativeText(),
              QStringLiteral("It looks like Tikora has no longer permission"));
    QAbstractButton *later = nullptr;
    for (QAbstractButton *button : alert->buttons()) {
        if (button->text() == QStringLiteral("Later"))
            later = button;
    }
    ASSERT_NE(later, nullptr);
    later->click();
    ASSERT_TRUE(waitFor([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);

    // Off by now: a later activation asks nothing more.
    delegate->applicationDidBecomeActive();
    EXPECT_FALSE(PrefsManager::shared().autoTrackingEnabled());
    EXPECT_EQ(starts, 2);
}

// The same through the application's own monitor (on a stand-in for the activity service): the
// preference and the permission start and stop it, and it connects to the service and leaves it.
TEST_F(AppDelegateTest, TheApplicationsMonitorFollowsThePreferenceAndThePermission)
{
    auto source = std::make_unique<autotracking::test::FakeActivitySource>();
    autotracking::test::FakeActivitySource &service = *source;
    sharedInstanceSlot<AutoTrackingMonitor>()
            = std::make_unique<AutoTrackingMonitor>(std::move(source), nullptr);
    ATPromptHost::installPrompts(AutoTrackingMonitor::shared());
    bool trusted = true;
    const ScopedHook trust(&AutoTrackingSwitch::installTrustCheck, [&] { return trusted; });
    PrefsManager::shared().setAutoTrackingEnabled(true);

    launch();
    const AutoTrackingMonitor &monitor = AutoTrackingMonitor::shared();
    EXPECT_EQ(monitor.activityState(), ATMActivityState::monitoring);
    EXPECT_TRUE(service.connected());
    PrefsManager::shared().setAutoTrackingEnabled(false);
    EXPECT_EQ(monitor.activityState(), ATMActivityState::off);
    EXPECT_FALSE(service.connected());
    PrefsManager::shared().setAutoTrackingEnabled(true);
    EXPECT_EQ(monitor.activityState(), ATMActivityState::monitoring);
    EXPECT_TRUE(service.connected());
    EXPECT_EQ(service.connectCalls, 2);

    // The permission goes: the next activation stops the monitor and asks.
    trusted = false;
    delegate->applicationDidBecomeActive();
    EXPECT_FALSE(PrefsManager::shared().autoTrackingEnabled());
    EXPECT_EQ(monitor.activityState(), ATMActivityState::off);
    EXPECT_FALSE(service.connected());
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QStringLiteral("AccessibilityAlert") && window->isVisible())
            window->close();
    }
}

// The heads-up window of the launched application says what auto-tracking did to the timer.
TEST_F(AppDelegateTest, TheHeadsUpWindowSaysWhatAutoTrackingDid)
{
    launch();
    PrefsManager::shared().setAutoTrackingHUDisHidden(true); // true shows the window
    Task *task = makeTask("Writing");
    const HUDWindowController &hud = delegate->hudWindowController();
    ASSERT_FALSE(hud.isVisible());
    timer().startSession(task, clock.now(), true);
    ASSERT_TRUE(hud.isVisible());
    EXPECT_EQ(hud.titleLabel()->text(), QStringLiteral("Timer automatically started"));
    EXPECT_EQ(hud.subtitleLabel()->text(), QStringLiteral("Writing"));
    clock.advance(120);
    timer().pauseSession(clock.now(), true);
    ASSERT_TRUE(hud.isVisible());
    EXPECT_EQ(hud.titleLabel()->text(), QStringLiteral("Timer automatically paused"));
}

// The start/pause shortcut says what it did, with the task's name and no title; a pause that
// drops the session says nothing of its own (the dropped-session notice speaks for it).
TEST_F(AppDelegateTest, TheStartPauseShortcutAnnouncesWhatItDid)
{
    ASSERT_TRUE(bus.startMock(QStringLiteral("notification_daemon"), notificationsService, false));
    launch();
    PrefsManager::shared().setNotifyOnTimerStartPause(true);
    PrefsManager::shared().setDropSessionThreshold(3); // 30 seconds
    const QString startPause = QStringLiteral("start/pause");
    delegate->performShortcutAction(startPause);
    ASSERT_TRUE(timer().isRunning());
    clock.advance(120);
    delegate->performShortcutAction(startPause);
    ASSERT_FALSE(timer().isRunning());
    delegate->performShortcutAction(startPause);
    clock.advance(5);
    delegate->performShortcutAction(startPause);
    EXPECT_EQ(timer().currentSession(), nullptr) << "the short session was not dropped";

    ASSERT_TRUE(waitFor([&] { return notifyCalls().size() == 4; })) << notifyCalls().size();
    const QList<QVariantList> calls = notifyCalls();
    const auto summaryAndBody = [&](int i) {
        return calls[i].value(3).toString() + u'|' + calls[i].value(4).toString();
    };
    EXPECT_EQ(summaryAndBody(0), QStringLiteral("|Timer started for First task"));
    EXPECT_EQ(summaryAndBody(1), QStringLiteral("|Timer paused for First task"));
    EXPECT_EQ(summaryAndBody(2), QStringLiteral("|Timer started for First task"));
    EXPECT_TRUE(summaryAndBody(3).startsWith(QStringLiteral("Session dropped|")));

    // With the notices off the shortcut only acts.
    PrefsManager::shared().setNotifyOnTimerStartPause(false);
    delegate->performShortcutAction(startPause);
    EXPECT_TRUE(timer().isRunning());
    delegate->userNotifications().deliver(
            {QStringLiteral("probe"), QStringLiteral("probe"), {}, {}, {}, {}, -1});
    ASSERT_TRUE(waitFor([&] { return notifyCalls().size() == 5; }));
    EXPECT_EQ(notifyCalls().constLast().value(3).toString(), QStringLiteral("probe"));
}

// The shortcut tells only what happened. While a merging import writes its rows (starts are
// held), its start waits: no notice then, and "Timer started" once it is done. While starts and
// pauses are held (a replace, the quit), it does nothing and says nothing.
TEST_F(AppDelegateTest, TheStartPauseShortcutAnnouncesNothingThatDidNotHappen)
{
    ASSERT_TRUE(bus.startMock(QStringLiteral("notification_daemon"), notificationsService, false));
    launch();
    PrefsManager::shared().setNotifyOnTimerStartPause(true);
    Task *task = makeTask("Writing");
    const QString startPause = QStringLiteral("start/pause");
    struct Case
    {
        const char *name;
        bool running;
        WDTimer::TrackingHold::Held held;
        bool runningAfterTheHold;
        const char *notice; // once the hold has ended; none while it lasts
        int presses = 1;
    };
    const Case cases[] = {
            {"a start during a merge", false, WDTimer::TrackingHold::Held::starts, true,
             "Timer started for Writing"},
            // The second press is the Pause of the start that waits: it takes it back.
            {"a start during a merge, pressed again", false, WDTimer::TrackingHold::Held::starts,
             false, nullptr, 2},
            {"a pause during a merge", true, WDTimer::TrackingHold::Held::starts, false,
             "Timer paused for Writing"},
            {"a start during a replace", false, WDTimer::TrackingHold::Held::startsAndPauses, false,
             nullptr},
            {"a pause during a replace", true, WDTimer::TrackingHold::Held::startsAndPauses, true,
             nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        timer().startSession(task, clock.now(), false);
        clock.advance(600);
        if (!c.running)
            timer().pauseSession(clock.now(), false);
        clock.advance(60);
        const qsizetype before = notifyCalls().size();
        std::optional<WDTimer::TrackingHold> hold(std::in_place, c.held);
        for (int press = 0; press < c.presses; ++press)
            delegate->performShortcutAction(startPause);
        clock.advance(5);
        // A probe after it: the server has seen whatever the shortcut sent.
        int probes = 0;
        const auto probe = [&] {
            delegate->userNotifications().deliver(
                    {QStringLiteral("probe"), QStringLiteral("probe"), {}, {}, {}, {}, -1});
            ++probes;
            return waitFor([&] {
                const QList<QVariantList> calls = notifyCalls();
                int seen = 0;
                for (qsizetype i = before; i < calls.size(); ++i)
                    seen += calls[i].value(3).toString() == u"probe";
                return seen == probes;
            });
        };
        ASSERT_TRUE(probe());
        QList<QVariantList> calls = notifyCalls();
        const bool pauseGoesThrough = c.running && c.held == WDTimer::TrackingHold::Held::starts;
        EXPECT_EQ(calls.size() - before, pauseGoesThrough ? 2 : 1) << "a notice while held";
        hold.reset();
        EXPECT_EQ(timer().isRunning(), c.runningAfterTheHold);
        ASSERT_TRUE(probe());
        calls = notifyCalls();
        QStringList bodies;
        for (qsizetype i = before; i < calls.size(); ++i)
            if (calls[i].value(3).toString() != u"probe")
                bodies << calls[i].value(4).toString();
        EXPECT_EQ(bodies, c.notice ? QStringList{QString::fromUtf8(c.notice)} : QStringList{});
        if (c.runningAfterTheHold && c.notice) {
            ASSERT_NE(timer().currentSession(), nullptr);
            EXPECT_EQ(*timer().currentSession()->begin(), clock.now().addingTimeInterval(-5))
                    << "begins when it was asked for";
        }
        if (timer().isRunning())
            timer().pauseSession(clock.now(), false);
        clock.advance(600);
    }
}

} // namespace

// A task's rules open in one window per task, from the lists, the prompts' "Edit Rules" and,
// for the permission, the lost-permission alert's "Start Activation".
TEST_F(AppDelegateTest, RulesAndActivationWindowsOpenFromTheirEntryPoints)
{
    const ScopedHook trust(&AutoTrackingSwitch::installTrustCheck, [] { return true; });
    PrefsManager::shared().setAutoTrackingEnabled(true);
    launch();
    Task *task = makeTask("Quarterly report");
    TimerWindowController *timerWindow = delegate->popupController();
    timerWindow->window();
    for (BaseTaskListViewController *list :
         {static_cast<BaseTaskListViewController *>(timerWindow->_allTaskListViewController),
          static_cast<BaseTaskListViewController *>(timerWindow->_recentTaskListViewController),
          static_cast<BaseTaskListViewController *>(timerWindow->_archiveViewController)})
        ASSERT_TRUE(list->showRulesWindow) << "the rows' rules buttons and Edit Rules";
    ASSERT_TRUE(ATPromptHost::shared().showRulesWindow) << "the prompts' Edit Rules";

    timerWindow->_allTaskListViewController->showRulesWindow(task);
    ATRulesWindowController *first = delegate->rulesWindowController(task);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->window()->isVisible());
    ASSERT_NE(first->ruleSetViewController(), nullptr);
    EXPECT_EQ(first->contentViewController(), first->ruleSetViewController());
    ATPromptHost::shared().showRulesWindow(task);
    EXPECT_EQ(delegate->rulesWindowController(task), first) << "one window per task";

    // Closed, it is forgotten; the next request makes a new one.
    QPointer<ATRulesWindowController> closed = first;
    first->ruleSetViewController()->_cancelButton->click();
    EXPECT_EQ(delegate->rulesWindowController(task), nullptr);
    ASSERT_TRUE(waitFor([&] { return closed.isNull(); }));
    delegate->showRulesWindow(task);
    ATRulesWindowController *second = delegate->rulesWindowController(task);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->window()->isVisible());

    // The permission goes; the alert's "Start Activation" opens the activation window.
    const ScopedHook distrust(&AutoTrackingSwitch::installTrustCheck, [] { return false; });
    delegate->applicationDidBecomeActive();
    QMessageBox *alert = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QStringLiteral("AccessibilityAlert") && window->isVisible())
            alert = qobject_cast<QMessageBox *>(window);
    }
    ASSERT_NE(alert, nullptr);
    for (QAbstractButton *button : alert->buttons()) {
        if (button->text() == QStringLiteral("Start Activation"))
            button->click();
    }
    ASSERT_TRUE(waitFor([] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QStringLiteral("ATActivationWindow"))
                return window->isVisible();
        }
        return false;
    }));
    // The rules window that stayed open shows the blocking view now.
    EXPECT_EQ(second->contentViewController(), second->blockingViewController());
}

// The reports window of the launched application lists its sessions by day: the running one
// grows, a pause rebuilds the list, and deleting the running session from the list leaves the
// timer idle on its task without announcing a pause.
TEST_F(AppDelegateTest, TheReportsListFollowsTheTimerAndDeletesTheRunningSession)
{
    launch();
    Task *task = makeTask("Client work");
    timer().startSession(task, clock.now(), false);
    clock.advance(600);
    for (QAction *action : delegate->mainMenu()->actions())
        if (action->text() == u"Reports…")
            action->trigger();
    ReportsWindowController *reports = delegate->reportsWindowController();
    ASSERT_NE(reports, nullptr);
    reports->showRepresentation(RepresentationType::list);
    auto *list = qobject_cast<SessionListViewController *>(reports->currentRepresentation());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([list] { return !list->isLoading(); }, 5000));
    ASSERT_EQ(list->numberOfEntries(), 1);
    const QModelIndex row = list->model()->index(1, 0); // under today's day row
    EXPECT_EQ(list->model()->data(row.siblingAtColumn(4)).toString(), u"00:10:00");

    Session *session = timer().currentSession();
    QSignalSpy loaded(list, &SessionListViewController::sessionsLoaded);
    timer().pauseSession(clock.now(), false);
    ASSERT_TRUE(loaded.wait(5000));
    const QModelIndex pausedRow = list->model()->index(1, 0);
    ASSERT_TRUE(pausedRow.isValid());
    EXPECT_FALSE(list->model()->data(pausedRow).toString().endsWith(u"Now"));
    timer().startSession(task, clock.now(), false); // a new session beside the paused one
    ASSERT_TRUE(loaded.wait(5000));
    Session *running = timer().currentSession();
    ASSERT_NE(running, nullptr);
    ASSERT_NE(running, session);

    int paused = 0;
    const platform::ObservationToken pauses
            = platform::NotificationCenter::defaultCenter().addObserver(
                    WDTimer::NotificationName::paused, nullptr,
                    [&](const platform::Notification &) { ++paused; });
    for (int r = 0; r < list->model()->rowCount(); ++r) {
        const SessionDayPart *part = list->model()->partAt(list->model()->index(r, 0));
        if (part && part->session == running)
            list->_sessionsListView()->selectionModel()->select(
                    list->model()->index(r, 0),
                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    {
        const ScopedHook deleteAnswered(&Alert::setRunner,
                                        [](Alert &) { return Alert::firstButtonReturn; });
        list->confirmDeleteSessions(list->targetRows());
    }
    EXPECT_TRUE(running->isDeleted());
    EXPECT_EQ(timer().currentSession(), nullptr);
    EXPECT_EQ(timer().currentTask(), task);
    EXPECT_FALSE(timer().isRunning());
    EXPECT_EQ(paused, 0);
    ASSERT_TRUE(loaded.wait(5000));
    EXPECT_EQ(list->numberOfEntries(), 1) << "the paused session stays";
}

// The reports window opens from the tray menu, from the timer window's reports button and from a
// task's "Show in Reports", whose scope follows once the window is up; closing the window makes
// the application forget it.
TEST_F(AppDelegateTest, TheReportsWindowOpensFromTheMenuTheTimerWindowAndATask)
{
    launch();
    Task *task = makeTask("Client work");
    QAction *reports = nullptr;
    for (QAction *action : delegate->mainMenu()->actions())
        if (action->text() == u"Reports…")
            reports = action;
    ASSERT_NE(reports, nullptr);
    EXPECT_TRUE(reports->isEnabled());
    reports->trigger();
    ASSERT_NE(delegate->reportsWindowController(), nullptr);
    EXPECT_TRUE(delegate->reportsWindowController()->window()->isVisible());
    delegate->reportsWindowController()->window()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(delegate->reportsWindowController(), nullptr);

    TimerWindowController *controller = delegate->popupController();
    controller->window();
    QAbstractButton *button = controller->_toolbarViewController->_reportsButton;
    EXPECT_TRUE(button->isEnabled());
    button->click();
    ASSERT_NE(delegate->reportsWindowController(), nullptr);
    EXPECT_TRUE(delegate->reportsWindowController()->window()->isVisible());

    ASSERT_TRUE(controller->_allTaskListViewController->showInReports);
    controller->_allTaskListViewController->showInReports({task});
    EXPECT_TRUE(delegate->reportsWindowController()->scope()->includingTasks().empty());
    clock.advance(0.7);
    EXPECT_EQ(delegate->reportsWindowController()->scope()->includingTasks(),
              ReportScope::TaskSet{task});
}

namespace {

QAction *menuAction(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

QWidget *visibleWindow(const QString &objectName)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == objectName && window->isVisible())
            return window;
    }
    return nullptr;
}

// The preferences' third tab is the Auto-tracking pane: its activate button opens the
// activation window while the session cannot be watched, and its switch turns auto-tracking on
// once it can.
TEST_F(AppDelegateTest, TheAutoTrackingPaneIsThePreferencesThirdTab)
{
    bool trusted = false;
    const ScopedHook trust(&AutoTrackingSwitch::installTrustCheck, [&trusted] { return trusted; });
    launch();
    QAction *preferences = menuAction(delegate->mainMenu(), QStringLiteral("Preferences…"));
    ASSERT_NE(preferences, nullptr);
    preferences->trigger();
    ASSERT_NE(delegate->windowController(), nullptr);
    TabViewController *tabs = delegate->windowController()->tabViewController();
    ASSERT_GE(tabs->tabViewItems().size(), 3u);
    EXPECT_EQ(tabs->tabViewItems()[2].label, QStringLiteral("Auto-tracking"));
    auto *pane = qobject_cast<AutoTrackingPrefsViewController *>(
            tabs->tabViewItems()[2].viewController.data());
    ASSERT_NE(pane, nullptr);
    tabs->tabButton(2)->click();
    clock.advance(0.3); // the window's resize to the pane
    ASSERT_TRUE(waitFor([&] { return tabs->visiblePane() == pane && pane->isVisible(); }));
    EXPECT_EQ(pane->state(), ATStatus::off);
    EXPECT_FALSE(pane->_exampleImageView->pixmap().isNull()) << "the example pictures are built in";

    pane->_activateButton->click();
    ASSERT_TRUE(waitFor([] { return visibleWindow(QStringLiteral("ATActivationWindow")); }));

    // The session can be watched now; the preferences window becomes active again.
    trusted = true;
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(delegate->windowController()->window(), &activate);
    ASSERT_EQ(pane->state(), ATStatus::accessibilityActivated);
    pane->_switch->click();
    EXPECT_TRUE(PrefsManager::shared().autoTrackingEnabled());
    EXPECT_EQ(pane->state(), ATStatus::on);
}

// The activity monitor opens from the Help menu and from the developer window, both only where
// the developer tools are enabled.
TEST_F(AppDelegateTest, TheActivityMonitorOpensWhereTheDeveloperToolsAreEnabled)
{
    launch();
    QMenu *help = delegate->mainMenu()->findChild<QMenu *>(QStringLiteral("HelpMenu"));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(menuAction(help, QStringLiteral("Activity Monitor…")), nullptr);
    delegate.reset();

    platform::UserDefaults::standard().setValue(DeveloperTools::enabledKey(), true);
    launch();
    help = delegate->mainMenu()->findChild<QMenu *>(QStringLiteral("HelpMenu"));
    ASSERT_NE(help, nullptr);
    QAction *monitor = menuAction(help, QStringLiteral("Activity Monitor…"));
    ASSERT_NE(monitor, nullptr);
    monitor->trigger();
    ASSERT_TRUE(waitFor([] { return visibleWindow(QStringLiteral("ASMViewController")); }));
    visibleWindow(QStringLiteral("ASMViewController"))->close();
    ASSERT_TRUE(waitFor([] { return !visibleWindow(QStringLiteral("ASMViewController")); }));

    QAction *developer = menuAction(help, QStringLiteral("Developer…"));
    ASSERT_NE(developer, nullptr);
    developer->trigger();
    DebugWindowController *developerWindow = delegate->developerTools().developerWindow();
    ASSERT_NE(developerWindow, nullptr);
    EXPECT_TRUE(developerWindow->window()->isVisible());
    developerWindow->activityMonitorButton()->click();
    EXPECT_TRUE(waitFor([] { return visibleWindow(QStringLiteral("ASMViewController")); }));
}

} // namespace
// The launched application asks for the export's file in its own save dialog (the one that
// answers the file with its extension): the launch installs the real dialogs.
TEST_F(AppDelegateTest, TheExportAsksForItsFileInTheApplicationsSaveDialog)
{
    launch();
    makeExportedTask();

    QString dialogName;
    QTimer driver;
    driver.setInterval(5);
    QObject::connect(&driver, &QTimer::timeout, &driver, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        driver.stop();
        dialogName = dialog->objectName();
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(folder.filePath(QStringLiteral("typed")));
        QTest::keyClick(name, Qt::Key_Return);
        if (dialog->isVisible())
            dialog->reject();
    });
    driver.start();
    delegate->openReportsWindow();
    ASSERT_NE(delegate->reportsWindowController(), nullptr);
    delegate->reportsWindowController()->exportButton()->click();

    EXPECT_EQ(dialogName, QStringLiteral("ExportSavePanel"));
    QFile written(folder.filePath(QStringLiteral("typed.csv")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("\"Exported task\""));
}

// What the reports window's Export writes, the File menu's Import CSV… brings back into an
// emptied store: the same task and session, after the success is told.
TEST_F(AppDelegateTest, AnExportedFileImportsBackThroughTheFileMenu)
{
    launch();
    makeExportedTask();

    const QString file = folder.filePath(QStringLiteral("round trip.csv"));
    {
        const ScopedHook savePanel(
                &BaseExporter::setSavePanel,
                [&](QObject *, const QString &, const QString &) { return std::optional(file); });
        delegate->openReportsWindow();
        ASSERT_NE(delegate->reportsWindowController(), nullptr);
        delegate->reportsWindowController()->exportButton()->click();
    }
    ASSERT_TRUE(QFile::exists(file));

    DataProvider::shared()->deleteAllNodes();
    ASSERT_TRUE(DataProvider::shared()->allSessions().empty());

    QStringList alerts;
    const ScopedHook runner(&Alert::setRunner, [&](Alert &alert) {
        alerts << alert.messageText;
        return Alert::firstButtonReturn;
    });
    const ScopedHook openPanel(&BaseImporter::setOpenPanel,
                               [&](QObject *, const QStringList &extensions) {
                                   EXPECT_EQ(extensions, QStringList{QStringLiteral("csv")});
                                   return std::optional(file);
                               });
    QAction *importItem = nullptr;
    for (QAction *action : delegate->mainMenu()->actions()) {
        if (QMenu *submenu = action->menu()) {
            for (QAction *item : submenu->actions()) {
                if (item->text() == QStringLiteral("Import CSV…"))
                    importItem = item;
            }
        }
    }
    ASSERT_NE(importItem, nullptr);
    EXPECT_TRUE(importItem->isEnabled());
    importItem->trigger();
    CSVImportViewController *window
            = static_cast<CSVImportViewController *>(delegate->csvImporter().viewController());
    ASSERT_NE(window, nullptr);
    window->checkboxCellDidClick(0, false); // the header row
    ASSERT_TRUE(window->importButton()->isEnabled());
    window->importButton()->click();

    EXPECT_EQ(alerts, QStringList{QStringLiteral("Import succeeded!")});
    const std::vector<Session *> sessions = DataProvider::shared()->allSessions();
    ASSERT_EQ(sessions.size(), 1u);
    ASSERT_NE(sessions[0]->task(), nullptr);
    EXPECT_EQ(sessions[0]->task()->name(), QStringLiteral("Exported task"));
    EXPECT_EQ(sessions[0]->begin(), std::optional(Date(1709643600.0 - 3600)));
    EXPECT_EQ(sessions[0]->end(), std::optional(Date(1709643600.0 - 600)));
}

// The rules window opens beside the timer window the user asked from, not at the screen's corner.
TEST_F(AppDelegateTest, TheRulesWindowOpensBesideTheTimerWindow)
{
    const ScopedHook trust(&AutoTrackingSwitch::installTrustCheck, [] { return true; });
    PrefsManager::shared().setAutoTrackingEnabled(true);
    launch();
    Task *task = makeTask("Quarterly report");
    TimerWindowController *timerWindow = delegate->popupController();
    timerWindow->showWindow();
    ASSERT_TRUE(waitFor([&] { return timerWindow->isWindowVisible(); }));
    const QRect timer = timerWindow->lastPlacement();
    ASSERT_TRUE(timer.isValid());

    timerWindow->_allTaskListViewController->showRulesWindow(task);
    ATRulesWindowController *rules = delegate->rulesWindowController(task);
    ASSERT_NE(rules, nullptr);
    QWidget *window = rules->window();
    ASSERT_TRUE(window->isVisible());
    const QRect screen = window->screen()->availableGeometry();
    // Room for the window manager's frame too.
    EXPECT_EQ(
            window->pos(),
            ATRulesWindowController::placementBeside(
                    timer, window->size() + ATRulesWindowController::windowFrameAllowance, screen));
    EXPECT_NE(window->pos(), screen.topLeft());
}

namespace {

// The id of the tray menu's item labelled `text`, in any submenu.
int trayMenuItemId(const platform::DBusMenuLayoutItem &item, const QString &text)
{
    if (item.properties.value(QStringLiteral("label")).toString().remove(u'_') == text)
        return item.id;
    for (const platform::DBusMenuLayoutItem &child : item.children) {
        if (const int id = trayMenuItemId(child, text); id >= 0)
            return id;
    }
    return -1;
}

} // namespace

// The tray menu's commands arrive over D-Bus while an import converts its rows: Import CSV… is
// told that an import runs (no file panel, the running import keeps its rows), and Quit waits
// for the import to be saved before it pauses the timer and ends.
TEST_F(AppDelegateTest, TrayCommandsMidImportWaitForIt)
{
    platform::registerDBusMenuTypes();
    FakeStatusNotifierWatcher watcher(peer);
    ASSERT_TRUE(watcher.start());
    launch();
    ASSERT_TRUE(waitFor([&] { return !watcher.registrations().isEmpty(); }));
    const QString item = watcher.registrations().constFirst().service;
    const QString menuPath
            = peerProperty(peer, item, itemPath, itemInterface, QStringLiteral("Menu"))
                      .value<QDBusObjectPath>()
                      .path();
    const QDBusMessage layout = callPeer(peer, item, menuPath, menuInterface,
                                         QStringLiteral("GetLayout"), {0, -1, QStringList{}});
    ASSERT_GE(layout.arguments().size(), 2);
    const auto root = qdbus_cast<platform::DBusMenuLayoutItem>(layout.arguments().at(1));
    const int importId = trayMenuItemId(root, QStringLiteral("Import CSV…"));
    const int quitId = trayMenuItemId(root, QStringLiteral("Quit Tikora"));
    ASSERT_GE(importId, 0);
    ASSERT_GE(quitId, 0);
    const auto click = [&](int id) {
        peer.asyncCall(QDBusMessage::createMethodCall(item, menuPath, menuInterface,
                                                      QStringLiteral("Event"))
                       << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0))
                       << 0u);
    };

    timer().startSession(makeTask("Running"), clock.now(), false);
    QByteArray bytes = "unix_begin;unix_end;task\n";
    for (int r = 0; r < CSVImporter::progressRowCount; ++r)
        bytes += QByteArray::number(1000 + r) + ';' + QByteArray::number(1010 + r) + ";Bulk\n";
    const QString file = folder.filePath(QStringLiteral("bulk.csv"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    int panels = 0;
    const ScopedHook openPanel(&BaseImporter::setOpenPanel, [&](QObject *, const QStringList &) {
        ++panels;
        return std::optional(file);
    });
    QStringList alerts;
    const ScopedHook runner(&Alert::setRunner, [&](Alert &alert) {
        alerts << alert.messageText;
        return Alert::firstButtonReturn;
    });
    click(importId);
    ASSERT_TRUE(waitFor([&] { return delegate->csvImporter().viewController() != nullptr; }));
    CSVImportViewController *window
            = static_cast<CSVImportViewController *>(delegate->csvImporter().viewController());
    window->checkboxCellDidClick(0, false); // the header row
    ASSERT_TRUE(window->importButton()->isEnabled());

    bool stillRunningMidImport = false;
    {
        const ScopedHook midImport(ImportProgressWindow::onShown(), [&](ImportProgressWindow &) {
            click(importId);
            click(quitId);
            EXPECT_TRUE(waitFor(
                    [&] { return alerts.contains(QStringLiteral("A CSV import is running")); }));
            QCoreApplication::processEvents();
            stillRunningMidImport = timer().isRunning();
        });
        window->importButton()->click();
    }
    EXPECT_TRUE(stillRunningMidImport);
    EXPECT_EQ(panels, 1);
    EXPECT_EQ(alerts,
              (QStringList{QStringLiteral("A CSV import is running"),
                           QStringLiteral("Import succeeded!")}));
    EXPECT_EQ(DataProvider::shared()->allSessions().size(),
              size_t(CSVImporter::progressRowCount) + 1);
    // Then the quit: the timer paused and everything saved.
    EXPECT_TRUE(waitFor([&] { return !timer().isRunning(); }));
    EXPECT_FALSE(delegate->coreDataManager()->mainManagedObjectContext().hasChanges());
    // The quit ended every event loop, as in the program, and outside exec() that stays in force
    // for the loops that later tests of this process run: take it back the way exec() does.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// With a session running on one task, a row's start of another while a merge writes its rows
// waits, and the whole program shows it as the start it will be: the menu offers Pause, the
// tray's button shows Pause in the asked task's colour, and only the asked task's row shows
// Pause. That row's Pause is the program's one Pause: it takes the start back and pauses what
// runs, so that nothing runs (saved at once), the menu offers Start, and the merge's end starts
// nothing.
TEST_F(AppDelegateTest, ARowsPauseOnAStartThatWaitsForAMergePausesWhatRuns)
{
    TIKORA_RUN_ON_X_SERVER({});
    launch();
    Task *running = makeTask("Writing");
    Task *asked = makeTask("Reading");
    running->setColorId(3);
    asked->setColorId(7);
    TimerWindowController &controller = *delegate->popupController();
    controller.showWindow();
    AllTaskListViewController &all = *controller._allTaskListViewController;
    const auto rowShowsPause = [&](Task *task) {
        all.outlineView()->ensureRowViews();
        auto *row = all.outlineView()->rowViewAt(all.indexOf(task));
        auto *cell = row ? qobject_cast<TaskCellView *>(row->cellView()) : nullptr;
        return cell && cell->startPauseButton()->state() == StartPauseButtonState::running;
    };
    const auto menuOffers = [&](const QString &text) {
        emit delegate->mainMenu()->aboutToShow();
        QAction *action = menuAction(delegate->mainMenu(), text);
        return action && action->isEnabled();
    };
    ASSERT_TRUE(waitFor([&] { return all.outlineView()->rowViewAt(all.indexOf(asked)); }));
    all.toggleTask(running);
    Session *ran = timer().currentSession();
    ASSERT_TRUE(timer().isRunning());
    clock.advance(60);

    std::optional<ExchangeGuard> job(ExchangeGuard::begin(ExchangeGuard::Activity::csvImport));
    ASSERT_TRUE(*job);
    std::optional<WDTimer::TrackingHold> merging(std::in_place,
                                                 WDTimer::TrackingHold::Held::starts);
    all.toggleTask(asked);
    ASSERT_TRUE(timer().startWaitsFor(asked));
    EXPECT_TRUE(menuOffers(QStringLiteral("Pause Timer")));
    EXPECT_FALSE(menuOffers(QStringLiteral("Start Timer")));
    StatusBarViewController &tray = *controller._statusBarViewController;
    EXPECT_EQ(tray.view()->startPauseButton()->state(), StartPauseButtonState::running);
    EXPECT_EQ(tray.colorSet().baseColor, ColorSet::forColorId(7).baseColor);
    EXPECT_TRUE(rowShowsPause(asked));
    EXPECT_FALSE(rowShowsPause(running)) << "the task that runs shows Pause beside the tray's";

    clock.advance(10);
    all.toggleTask(asked);
    EXPECT_FALSE(timer().runsOrStartWaits());
    ASSERT_TRUE(ran->end()) << "the session that ran meanwhile still runs";
    EXPECT_EQ(*ran->end(), clock.now());
    EXPECT_TRUE(menuOffers(QStringLiteral("Start Timer")));
    EXPECT_FALSE(rowShowsPause(asked));
    EXPECT_FALSE(rowShowsPause(running));
    {
        SQLite::Database db(QFile::encodeName(storePath()).toStdString(), SQLite::OPEN_READONLY);
        EXPECT_EQ(db.execAndGet("SELECT count(*) FROM Session WHERE \"end\" IS NULL").getInt(), 0)
                << "the pause was not saved";
    }

    clock.advance(30);
    merging.reset();
    job.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(timer().isRunning()) << "the start taken back was done";
}

#pragma once

#include "autotracking/ATRulesWindowControllerDelegate.h"
#include "engine/desktop/DockIconManagerDelegate.h"
#include "engine/desktop/SoftwareUpdater.h"
#include "engine/timer/WDTimer.h"
#include "platform/Clock.h"
#include "platform/ObservationToken.h"

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class ATActivationWindowController;
class DeveloperTools;
class ATRulesWindowController;
class AboutWindowController;
class ApplicationActivation;
class CSVImporter;
class ExchangePresenter;
class CoreDataManager;
class DataProvider;
class DesktopEntryOffer;
class DockIconManager;
class HUDWindowController;
class LoginItemController;
class PrefsManager;
class ReportsWindowController;
class ReportScope;
class Node;
class Session;
class SessionSleepGuard;
class Task;
class UserIdlingModalController;
class QAction;
class QMenu;
class MonitorIndicatorSource;
class TimerWindowController;
class WindowController;

namespace platform {
class UserNotifications;
struct ErrorReport;
} // namespace platform

// Whether the desktop asks applications to be dark (the desktop portal's colour scheme). The
// heads-up window and the status item follow it; the application's own windows are always dark.
bool isDarkMode();

// The application: it owns the top-level controllers, brings the store, the timer engine, the
// tray item and auto-tracking up in a fixed order at launch, follows the launch-at-login and
// auto-tracking preferences, and shuts tracking down cleanly when the program ends, whichever
// way it is asked to (the Quit command, SIGTERM, SIGINT, SIGHUP, the session's end).
//
// Launch, in this order: the dark look; the test arguments ("UITest", "resetUserState"); a waiting
// login launcher is told to quit; "reloadPreferences" is observed; the value transformers; the
// store, the shared data provider and the launch repairs; the automatic backups; the session
// catchers; the timer restores its state; the timer window controller and with it the tray
// item; the launch-at-login and auto-tracking preferences are followed; the idle prompt; the
// user notifications; the Dock icon manager; auto-tracking; the usage events and the crash log;
// a background update check; the second usage-event service.
//
// Quit: every open edit form gives its edits back as Escape does; the main context is saved; a
// running auto-tracked session is paused (and announced when "Prefs.notifyOnQuit" is on); the
// preferences are no longer followed; a session that still runs is paused, and none starts again
// until the program has ended. A save that fails on the way is shown before the program ends;
// the store's retry goes on meanwhile, and once it has written everything the alert is withdrawn
// and the program ends.
class AppDelegate : public QObject,
                    public DockIconManagerDelegate,
                    public ATRulesWindowControllerDelegate
{
    Q_OBJECT
public:
    struct Options
    {
        QStringList arguments;
        QDBusConnection bus = QDBusConnection::sessionBus();
        // The store's folder; empty for the application's own ("Data" in its data folder).
        QString storeDirectory;
        // Where the login launcher lies; empty for the folder of the running executable.
        QString applicationDirectory;
        // Offers and questions that wait for the user (the desktop entry); off in benchmarks.
        bool interactive = true;
        // Sleep and wake from the login manager; off where the system bus must stay untouched.
        bool followSleep = true;
    };

    static inline const QString reloadPreferencesNotification = QStringLiteral("reloadPreferences");
    static constexpr double reloadPreferencesDelay = 1.0;
    // How long the quit path waits for the notification server to take its notice.
    static constexpr int quitNoticeTimeoutMs = 2000;

    explicit AppDelegate(Options options, QObject *parent = nullptr);
    ~AppDelegate() override;

    // The delegate of the running application, through which other parts reach its controllers.
    static AppDelegate *shared();

    // --- Fields -------------------------------------------------------------------------------
    PrefsManager &prefs;
    TimerWindowController *popupController() const { return m_popupController.get(); }
    DataProvider *mainDataProvider = nullptr;
    CoreDataManager *coreDataManager() const { return m_coreDataManager.get(); }
    WindowController *windowController() const { return m_windowController.get(); }
    AboutWindowController *aboutWindowController() const { return m_aboutWindowController.get(); }
    DockIconManager *dockIconManager() const { return m_dockIconManager.get(); }
    platform::UserNotifications &userNotifications();
    HUDWindowController &hudWindowController();
    // The idle prompt, made at launch.
    UserIdlingModalController *idlePrompt() const { return m_idlePrompt.get(); }
    QMenu *mainMenu() const { return m_mainMenu.get(); }
    // The application's folder in the data home; the store lies in its "Data" folder.
    QString applicationDocumentsDirectory() const;
    // The login launcher's identifier ("com.tikora-launcher").
    const QString &_launcherAppId();
    bool isLaunched() const { return m_launched; }
    bool isTerminating() const { return m_terminating; }

    // --- The application's life ----------------------------------------------------------------
    // Before launch: the offer to add Tikora to the applications menu.
    void applicationWillFinishLaunching();
    // The launch sequence.
    void applicationDidFinishLaunching();
    // The application came to the front: the permission check, then a background update check.
    void applicationDidBecomeActive();
    // Another launch or the desktop asked to show the application: with no window visible, the
    // timer window opens. Answers true.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // Saves the main context. The application may always terminate.
    bool applicationShouldTerminate();
    // The quit sequence.
    void applicationWillTerminate();

    // Ends the program the way the Quit command does: the quit path, then the event loop ends.
    // A termination signal comes here too.
    void terminate();
    // A termination signal. A second one while the quit path still runs (in the alert of a
    // failed save, or waiting for the notification server) ends the program at once, after
    // trying once more to save what is unsaved; nothing waits for the user any more.
    void terminateOnSignal(int signalNumber);
    // The quit path alone, once however often it is asked for; a failed save is shown at its end,
    // until the user closes it or the retry has written what it is about.
    void runQuitSequence();
    // The display went away (the X server died, the session ended) and the program ends with
    // it: a running session is paused and everything saved, as at a quit, with no window, alert
    // or event loop (failures go to the log). Nothing when the quit path ran already.
    void saveAsTheDisplayGoes();

    // --- Actions --------------------------------------------------------------------------------
    void showTimerWindow();
    void startTimer();
    void pauseTimer();
    // The tray item and its button take clicks (false while a prompt is up, when the menu's start
    // and pause commands wait too); nothing before the timer window controller exists.
    void setStatusBarItemEnabled(bool enabled);
    void openPreferencesWindow();
    void showAboutWindow();
    // The reports window, made when there is none; a given scope replaces the window's own 0.7 s
    // later, once the window shows.
    void openReportsWindow(std::shared_ptr<const ReportScope> scope = nullptr);
    // The reports of these nodes' tasks, over the window's current period.
    void showInReports(const std::vector<Node *> &nodes);
    ReportsWindowController *reportsWindowController() const
    {
        return m_reportsWindowController.get();
    }
    void saveAction();
    // File → Create Backup…: a backup to a file the user picks. File → Restore Backup…: a
    // backup file the user picks replaces all data, after a confirmation.
    void createBackup();
    void restoreBackup();
    // File → Import CSV… (also the task lists' import item): a CSV file the user picks opens
    // in the import window. One importer for the whole run.
    void performCSVImport();
    CSVImporter &csvImporter();
    void checkForUpdates();
    void showHelp();
    void showWebsite();
    void showAutoTrackingSupport();
    // A support e-mail in the user's mail program.
    void showSupport();
    void performShortcutAction(const QString &action);
    // The global shortcut's notice of a start or pause that happened, where the preferences ask
    // for one.
    void notifyStartPause(Session *session, bool started);
    // A task's rules window: the open one of the task, or a new one.
    void showRulesWindow(Task *task);
    // The open rules window of a task; none when it has none.
    ATRulesWindowController *rulesWindowController(Task *task) const;
    void rulesWindowControllerWillClose(ATRulesWindowController *controller) override;
    // The activation window, made on first use and kept.
    ATActivationWindowController *_atActivationWindowController();
    void showActivationWindow();
    // The developer window and the activity monitor (in the Help menu where enabled).
    DeveloperTools &developerTools();

    // --- Launch steps, for the sequence and for tests
    // -----------------------------------------------
    void setupCoreDataStack();
    void killLauncherIfRunning();
    void updateAutoTracking();
    // The permission auto-tracking needs was lost: auto-tracking goes off, with an alert. While
    // it stays on, but the documents, folders or web sites its rules name cannot be read (the
    // accessibility interface is off), an alert offers to turn that on, once until they can be
    // read again.
    void checkAccessibilityPermission();
    // Auto-tracking stopped because its activity service cannot be reached: the reason goes to
    // the preferences, and the user is told once per reason in a notification.
    void activityServiceUnreachable(const QString &reason);

signals:
    void launchFinished();
    // The alert of a lost permission: "Start Activation" or "Turn On Accessibility" (true), or
    // "Later".
    void accessibilityAlertAnswered(bool startActivation);

private:
    void applyDarkAppearance();
    void startSessionCatchers();
    void createIdlePrompt();
    void becomeUserNotificationDelegate();
    void buildMainMenu();
    void updateMenuItems();
    void startAnalyticsAndCrashLog();
    void observePreferences();
    void updateCheckFinished(const SoftwareUpdater::Result &result);
    void userNotificationActivated(const QString &identifier, const QString &actionKey);
    void deliverQuitNotice(const QString &taskName);
    // `documentsUnseen`: auto-tracking stays on, but what its rules need goes unseen.
    void showAccessibilityAlert(bool documentsUnseen);
    // Whether an active rule of an active rule set names a document, a folder or a web site.
    bool activeRulesNeedDocuments() const;
    // The application's own monitor behind the auto-tracking switch, unless one is there.
    void installAutoTrackingMonitor();
    void startAutoTrackingMonitor();
    void endNow();
    // What every end keeps, the quickest ones included: the open editors give their edits back,
    // the running session is paused (logging `pausedText`) and what is unsaved is saved, unless
    // a job is still deciding whether to keep its changes.
    void saveBeforeTheEnd(const char *pausedText);
    [[noreturn]] static void fail(const QString &message);

    Options m_options;
    std::unique_ptr<CoreDataManager> m_coreDataManager;
    std::unique_ptr<MonitorIndicatorSource> m_autoTrackingIndicators;
    std::unique_ptr<TimerWindowController> m_popupController;
    std::unique_ptr<WindowController> m_windowController;
    std::unique_ptr<AboutWindowController> m_aboutWindowController;
    std::unique_ptr<ReportsWindowController> m_reportsWindowController;
    std::unique_ptr<CSVImporter> _csvImporter;
    platform::Timer m_reportsScopeTimer;
    ReportsWindowController &ensureReportsWindowController();
    std::unique_ptr<HUDWindowController> m_hudWindowController;
    std::unique_ptr<ApplicationActivation> m_activation;
    std::unique_ptr<DockIconManager> m_dockIconManager;
    std::unique_ptr<LoginItemController> m_loginItemController;
    std::unique_ptr<DesktopEntryOffer> m_desktopEntryOffer;
    std::unique_ptr<platform::UserNotifications> m_userNotifications;
    std::unique_ptr<UserIdlingModalController> m_idlePrompt;
    std::unique_ptr<SessionSleepGuard> m_sleepGuard;
    std::unique_ptr<QMenu> m_mainMenu;
    // The open rules windows, by the URI of their task.
    std::map<QString, QPointer<ATRulesWindowController>> m_rulesWindows;
    // Closed ones, until their deferred deletion.
    std::vector<QPointer<ATRulesWindowController>> m_closedRulesWindows;
    std::unique_ptr<ATActivationWindowController> m_activationWindowController;
    std::unique_ptr<DeveloperTools> m_developerTools;
    QPointer<QAction> m_startAction;
    QPointer<QAction> m_pauseAction;
    QPointer<QAction> m_abortCountdownAction;
    QPointer<QAction> m_checkForUpdatesAction;
    std::vector<platform::ObservationToken> m_observations;
    platform::ObservationToken m_autoTrackingObservation;
    QString m_launcherAppId;
    // Whether the switch holds the monitor this delegate installed.
    bool m_installedAutoTrackingMonitor = false;
    // The presenter of backups, imports and exports before this delegate installed the real
    // dialogs; put back when it goes.
    std::unique_ptr<ExchangePresenter> m_previousExchangePresenter;
    // The activity service's program as the last start of auto-tracking found it.
    QString m_activityServiceProgram;
    bool m_activityServiceProgramFound = true;
    // The reasons the user has been told of in this run.
    QStringList m_toldAutoTrackingProblems;
    // Told that documents and web sites go unseen, since they last could be read.
    bool m_toldDocumentsUnseen = false;
    bool m_launched = false;
    bool m_terminating = false;
    bool m_quitSequenceDone = false;
    bool m_endingNow = false;
    // From the quit's pause on, nothing starts a session (the tray, the shortcut, auto-tracking)
    // while its last save or its alert is still to come: the program would end with it running.
    std::optional<WDTimer::TrackingHold> m_quitTrackingHold;
};

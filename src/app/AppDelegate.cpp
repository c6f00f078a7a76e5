#include "app/AppDelegate.h"

#include "reports/ReportsWindowController.h"

#include "app/AboutWindowController.h"
#include "app/DesktopEntryOffer.h"
#include "app/DeveloperTools.h"
#include "app/HUDWindowController.h"
#include "app/PrefsPanes.h"
#include "app/SessionEditorHooks.h"
#include "app/UserIdlingModalController.h"
#include "app/WindowController.h"
#include "autotracking/ATActivationWindowController.h"
#include "autotracking/ATPromptHost.h"
#include "autotracking/ATRulesWindowController.h"
#include "autotracking/AutoTrackingPrefsViewController.h"
#include "autotracking/RuleSetBlockingViewController.h"
#include "engine/AnalyticsService.h"
#include "engine/PrefsManager.h"
#include "engine/SharedInstance.h"
#include "engine/autotracking/ActivityServiceRegistration.h"
#include "engine/autotracking/AutoTrackingMonitor.h"
#include "engine/autotracking/AutoTrackingSwitch.h"
#include "engine/autotracking/MonitorIndicatorSource.h"
#include "engine/desktop/AppBundle.h"
#include "engine/desktop/DesktopApplicationActivation.h"
#include "engine/desktop/DockIconManager.h"
#include "engine/desktop/LoginItemController.h"
#include "engine/desktop/MailComposer.h"
#include "engine/desktop/SoftwareUpdater.h"
#include "engine/exchange/BackupManager.h"
#include "engine/exchange/CSVImporter.h"
#include "engine/exchange/ExchangeGuard.h"
#include "engine/exchange/ExchangePresenter.h"
#include "engine/timer/DroppedSessionCatcher.h"
#include "engine/timer/GlobalShortcutActions.h"
#include "engine/timer/LaunchRepairs.h"
#include "engine/timer/ModelBindings.h"
#include "engine/timer/PausedAutotrackingSessionCatcher.h"
#include "engine/timer/RescueMark.h"
#include "engine/timer/SessionSleepGuard.h"
#include "engine/timer/StatusItemIcon.h"
#include "engine/timer/WDTimer.h"
#include "exchange/ExchangeDialogs.h"
#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/Rule.h"
#include "model/RuleSet.h"
#include "model/Session.h"
#include "model/Task.h"
#include "model/ValueTransformers.h"
#include "platform/CrashLog.h"
#include "platform/ErrorPresentation.h"
#include "platform/NotificationCenter.h"
#include "platform/Observation.h"
#include "platform/Paths.h"
#include "platform/SystemTimeChanges.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/DesktopAppearance.h"
#include "platform/desktop/LoginItem.h"
#include "platform/desktop/LoginManager.h"
#include "platform/desktop/UserNotifications.h"
#include "platform/store/Context.h"
#include "platform/store/StoreLock.h"
#include "timerwindow/StatusBarStartPauseButton.h"
#include "timerwindow/StatusBarView.h"
#include "timerwindow/StatusBarViewController.h"
#include "timerwindow/TimerWindowController.h"
#include "ui/Alert.h"
#include "ui/ErrorAlert.h"
#include "ui/Palette.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcApp, "tikora.app")

AppDelegate *sharedDelegate = nullptr;

QString applicationIdentifier()
{
    return QString::fromUtf16(platform::paths::applicationIdentifier);
}

const QString helpPage = QStringLiteral("https://tikora.app/help");
const QString websitePage = QStringLiteral("https://tikora.app");
const QString autoTrackingGuidePage = QStringLiteral("https://tikora.app/help/auto-tracking");

// A page in the default browser; an address that does not parse opens nothing.
void openPage(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty())
        QDesktopServices::openUrl(url);
}

} // namespace

bool isDarkMode()
{
    return platform::DesktopAppearance::prefersDark();
}

AppDelegate::AppDelegate(Options options, QObject *parent)
    : QObject(parent), prefs(PrefsManager::shared()), m_options(std::move(options))
{
    if (!sharedDelegate)
        sharedDelegate = this;
}

AppDelegate::~AppDelegate()
{
    // The rules windows edit in child contexts of the main context: they go first.
    for (auto &[uri, controller] : m_rulesWindows)
        delete controller.data();
    m_rulesWindows.clear();
    for (const QPointer<ATRulesWindowController> &closed : m_closedRulesWindows)
        delete closed.data();
    m_closedRulesWindows.clear();
    m_activationWindowController.reset();
    if (ATPromptHost::shared().showRulesWindow)
        ATPromptHost::shared().showRulesWindow = {};
    RuleSetBlockingViewController::setShowActivationWindow({});
    AutoTrackingPrefsViewController::setShowActivationWindow({});
    m_developerTools.reset();
    m_observations.clear();
    // A quit refused new exchanges and dismissed alerts for this delegate's run; the next one
    // (tests) starts afresh.
    if (m_terminating) {
        ExchangeGuard::setEnding(false);
        Alert::setDismissingAll(false);
    }
    m_autoTrackingObservation.reset();
    m_sleepGuard.reset();
    m_idlePrompt.reset();
    DroppedSessionCatcher::resetShared();
    PausedAutotrackingSessionCatcher::resetShared();
    m_loginItemController.reset();
    m_desktopEntryOffer.reset();
    m_dockIconManager.reset();
    m_activation.reset();
    m_hudWindowController.reset();
    m_aboutWindowController.reset();
    m_windowController.reset();
    m_popupController.reset();
    m_autoTrackingIndicators.reset();
    m_mainMenu.reset();
    if (m_coreDataManager) {
        AutoTrackingSwitch::stop();
        if (m_installedAutoTrackingMonitor) {
            AutoTrackingSwitch::installMonitor({});
            AutoTrackingSwitch::setProblem(QString());
        }
        // The monitor holds rule sets of this store.
        AutoTrackingMonitor::resetShared();
        BackupManager::resetShared();
        WDTimer::resetShared();
        ModelBindings::uninstall();
        DataProvider::setShared(nullptr);
        mainDataProvider = nullptr;
        m_coreDataManager.reset();
    }
    if (m_launched) {
        AnalyticsService::first().stop();
        AnalyticsService::second().stop();
    }
    if (m_previousExchangePresenter)
        ExchangePresenter::install(std::move(m_previousExchangePresenter));
    if (sharedDelegate == this)
        sharedDelegate = nullptr;
}

AppDelegate *AppDelegate::shared()
{
    return sharedDelegate;
}

QString AppDelegate::applicationDocumentsDirectory() const
{
    return platform::paths::applicationSupportDirectory();
}

const QString &AppDelegate::_launcherAppId()
{
    if (m_launcherAppId.isEmpty())
        m_launcherAppId = platform::login_item::launcherIdentifier(applicationIdentifier());
    return m_launcherAppId;
}

platform::UserNotifications &AppDelegate::userNotifications()
{
    if (!m_userNotifications) {
        m_userNotifications = std::make_unique<platform::UserNotifications>(
                QStringLiteral("Tikora"), m_options.bus);
        // Shown with the application's name and icon, not the server's generic ones.
        m_userNotifications->setDesktopEntry(
                QString::fromUtf16(platform::paths::applicationIdentifier));
        m_userNotifications->setApplicationIcon(StatusItemIcon::applicationIcon(64));
    }
    return *m_userNotifications;
}

HUDWindowController &AppDelegate::hudWindowController()
{
    if (!m_hudWindowController)
        m_hudWindowController = std::make_unique<HUDWindowController>();
    return *m_hudWindowController;
}

// --- Launch ----------------------------------------------------------------------------------

void AppDelegate::applicationWillFinishLaunching()
{
    // In place of moving the application into the Applications folder: an offer to put it into
    // the applications menu. Not in test runs, which must not wait for anyone.
    if (!m_options.interactive || m_options.arguments.contains(QStringLiteral("UITest")))
        return;
    m_desktopEntryOffer
            = std::make_unique<DesktopEntryOffer>(QCoreApplication::applicationFilePath());
    m_desktopEntryOffer->offer();
}

void AppDelegate::applicationDidFinishLaunching()
{
    // 1. The dark look, always.
    applyDarkAppearance();

    // 2. UI tests may ask to forget the task lists' mode.
    if (m_options.arguments.contains(QStringLiteral("UITest"))
        && m_options.arguments.contains(QStringLiteral("resetUserState")))
        platform::UserDefaults::standard().removeObject(
                QStringLiteral("WDCurrentTaskListContentMode"));

    // 3. A launcher still waiting since login can go now.
    killLauncherIfRunning();

    // 4. A request to rebuild the preferences window, a second later.
    m_observations.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            reloadPreferencesNotification, nullptr, [this](const platform::Notification &) {
                QTimer::singleShot(int(reloadPreferencesDelay * 1000), this,
                                   &AppDelegate::openPreferencesWindow);
            }));

    // 5.
    registerValueTransformers();

    // Backups, imports and exports ask for files, questions and progress in the real dialogs.
    if (!m_previousExchangePresenter)
        m_previousExchangePresenter = ExchangeDialogs::install();

    // 6. The store, the shared data provider and the repairs.
    setupCoreDataStack();

    // 8. The catchers must hear the timer before it restores.
    startSessionCatchers();

    // 9.
    WDTimer::shared().restoreState();

    // 10. The timer window controller puts the item in the tray.
    // Its item shows auto-tracking's countdown and blacklist, and its button aborts the countdown.
    m_autoTrackingIndicators
            = std::make_unique<MonitorIndicatorSource>(AutoTrackingMonitor::shared());
    // The same monitor is the one the preference and the permission switch on and off.
    installAutoTrackingMonitor();
    m_popupController = std::make_unique<TimerWindowController>(m_options.bus,
                                                                m_autoTrackingIndicators.get());
    buildMainMenu();
    // The timer window's menus run the application's commands.
    m_popupController->setCommands({[this] { openPreferencesWindow(); },
                                    [this] { checkForUpdates(); },
                                    [this] { showAboutWindow(); },
                                    [this] { terminate(); },
                                    [this] { openReportsWindow(); },
                                    [this] { performCSVImport(); },
                                    [this](Task *task) { showRulesWindow(task); }});
    m_popupController->setShowInReports(
            [this](const std::vector<Node *> &nodes) { showInReports(nodes); });
    // New sessions from the task lists, and the timer panel's notes.
    installSessionEditors(*m_popupController);
    StatusBarViewController *statusBar = m_popupController->_statusBarViewController;
    statusBar->setMenu(m_mainMenu.get());
    // The abort command follows the countdown as the item's button does.
    connect(statusBar, &StatusBarViewController::itemUpdated, this, &AppDelegate::updateMenuItems);
    updateMenuItems();
    // The application's monitor asks its questions in the prompt windows.
    AutoTrackingMonitor::setSharedSetup(&ATPromptHost::installPrompts);
    // Auto-tracking's questions turn the item off while they are up.
    ATPromptHost::shared().setStatusBarItemEnabled = [self = QPointer(this)](bool enabled) {
        if (self)
            self->setStatusBarItemEnabled(enabled);
    };
    // Their "Edit Rules" opens the task's rules window.
    ATPromptHost::shared().showRulesWindow = [self = QPointer(this)](Task *task) {
        if (self)
            self->showRulesWindow(task);
    };
    RuleSetBlockingViewController::setShowActivationWindow([self = QPointer(this)] {
        if (self)
            self->showActivationWindow();
    });
    AutoTrackingPrefsViewController::setShowActivationWindow([self = QPointer(this)] {
        if (self)
            self->showActivationWindow();
    });

    // 7. Once the item is in the tray, since both look at the whole store: the rest of the launch
    // repairs, then automatic backups, when they are on (the first check may back up at once,
    // and the backup holds the repaired sessions).
    QTimer::singleShot(0, this, [this] {
        if (mainDataProvider)
            LaunchRepairs::runAfterLaunch(*mainDataProvider);
        qCInfo(lcApp) << "launch repairs done";
        BackupManager::shared().updateBackupTimer();
    });

    // 11.
    observePreferences();

    // 12.
    createIdlePrompt();

    // 13.
    becomeUserNotificationDelegate();

    // 14. The update and rules commands are in the menu (buildMainMenu).

    // 15. The Dock icon manager: a tray application that shows in the taskbar unless the user
    // hides it.
    m_activation = std::make_unique<DesktopApplicationActivation>(
            ApplicationActivation::Policy::accessory);
    m_dockIconManager = std::make_unique<DockIconManager>(this, *m_activation);

    // The session-wide shortcuts the user recorded.
    GlobalShortcutActions &shortcuts = GlobalShortcutActions::shared();
    connect(&shortcuts, &GlobalShortcutActions::activated, this,
            &AppDelegate::performShortcutAction, Qt::UniqueConnection);
    for (const QString &failure : shortcuts.restore())
        qCWarning(lcApp).noquote() << failure;

    // 16.
    updateAutoTracking();

    // 17. The first usage-event service, with the crash log.
    startAnalyticsAndCrashLog();

    // 18.
    connect(&SoftwareUpdater::shared(), &SoftwareUpdater::checked, this,
            &AppDelegate::updateCheckFinished, Qt::UniqueConnection);
    SoftwareUpdater::shared().checkForUpdatesInBackground();

    // 19. An exception nobody catches ends the program (std::terminate), and the crash log
    // keeps its text: CrashLog put its terminate handler in place at step 17.

    // 20. The second usage-event service, last.
    AnalyticsService::second().start(applicationDocumentsDirectory());

    m_launched = true;
    qCInfo(lcApp) << "launched";
    emit launchFinished();
}

void AppDelegate::applyDarkAppearance()
{
    if (auto *application = qobject_cast<QApplication *>(QCoreApplication::instance()))
        Palette::applyDarkAppearance(*application);
}

void AppDelegate::killLauncherIfRunning()
{
    if (platform::login_item::killLauncherIfRunning(m_options.bus, applicationIdentifier()))
        qCInfo(lcApp).noquote() << "told" << _launcherAppId() << "to quit";
}

void AppDelegate::fail(const QString &message)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(message));
    std::fflush(stdout);
    std::fflush(stderr);
    // A failure, not a crash: the user has seen the alert, and a desktop's crash reporter would
    // log an abort as one. Nothing of this run is left to keep (the settings are written through
    // and no store is open), so the program ends here, with status 1.
    std::_Exit(1);
}

void AppDelegate::setupCoreDataStack()
{
    const QString directory = m_options.storeDirectory.isEmpty()
            ? CoreDataManager::applicationStoreDirectory()
            : m_options.storeDirectory;
    const QString name = CoreDataManager::storeNameForArguments(m_options.arguments);
    if (m_options.arguments.contains(QStringLiteral("UITest"))) {
        const QString path = QDir(directory).filePath(name);
        if (QFile::exists(path)) {
            // Deleting a store that another process has open would pull it from under it.
            platform::store::StoreLock lock(path);
            if (lock.failure() == platform::store::StoreLock::Failure::InUse) {
                const QString message
                        = tr("The test store “%1” is in use by another program.").arg(path);
                platform::presentError({CoreDataManager::errorDomain, 0, message, {}});
                fail(QStringLiteral("Cannot remove existing test-store: ") + message);
            }
        }
        // The test store and its journal files: every test run starts with no data.
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            QFile file(path + suffix);
            if (file.exists() && !file.remove()) {
                platform::presentError({CoreDataManager::errorDomain,
                                        0,
                                        tr("The test store “%1” cannot be removed: %2")
                                                .arg(file.fileName(), file.errorString()),
                                        {}});
                fail(QStringLiteral("Cannot remove existing test-store: ") + file.errorString());
            }
        }
    }

    m_coreDataManager
            = std::make_unique<CoreDataManager>(QStringLiteral("Wendro"), directory, name);
    // What a failed save leaves (a full disk) is saved again as often as the running session's
    // rescue mark is written: what a crash meanwhile costs is no more than it costs anyway.
    m_coreDataManager->retryFailedSavesEvery(RescueMark::refreshInterval);
    DataProvider::setShared(std::make_unique<DataProvider>(
            m_coreDataManager->mainManagedObjectContext(), m_coreDataManager.get()));
    mainDataProvider = DataProvider::shared();
    ModelBindings::install();
    // The session the timer ran comes back paused; the repairs that look at every session wait
    // until the item is in the tray.
    LaunchRepairs::endSessionLeftRunning(*mainDataProvider);
}

void AppDelegate::startSessionCatchers()
{
    // From here on, before the timer restores.
    DroppedSessionCatcher &dropped = DroppedSessionCatcher::shared();
    dropped.setUserNotifications(&userNotifications());
    dropped.startObserving();
    PausedAutotrackingSessionCatcher &paused = PausedAutotrackingSessionCatcher::shared();
    paused.setUserNotifications(&userNotifications());
    paused.setHUDPresenter([this](const QString &title, const QString &subtitle) {
        hudWindowController().show(title, subtitle);
    });
    paused.startObserving();
}

void AppDelegate::createIdlePrompt()
{
    m_idlePrompt = std::make_unique<UserIdlingModalController>();
    // The machine's sleep counts as the user leaving.
    if (m_options.followSleep)
        m_sleepGuard = std::make_unique<SessionSleepGuard>(platform::LoginManager::shared());
    // What waits for a moment of the day (the reports window's midnight) hears of a set clock,
    // a new zone, and of the wake, after which the time of day has moved on unseen.
    platform::SystemTimeChanges &timeChanges = platform::SystemTimeChanges::shared();
    if (m_options.followSleep)
        connect(&platform::LoginManager::shared(), &platform::LoginManager::prepareForSleep,
                &timeChanges, [&timeChanges](bool goingToSleep) {
                    if (!goingToSleep)
                        timeChanges.post(QStringLiteral("woke from sleep"));
                });
}

void AppDelegate::becomeUserNotificationDelegate()
{
    platform::UserNotifications &notifications = userNotifications();
    connect(&notifications, &platform::UserNotifications::actionInvoked, this,
            &AppDelegate::userNotificationActivated, Qt::UniqueConnection);
}

void AppDelegate::userNotificationActivated(const QString &identifier, const QString &actionKey)
{
    // The undo of a dropped session is answered here; other activations are ignored.
    qCInfo(lcApp).noquote() << "notification" << identifier << "activated:" << actionKey;
    DroppedSessionCatcher::shared().handleActivation(identifier, actionKey);
}

void AppDelegate::observePreferences()
{
    // Launch at login: each change writes or removes the launcher's autostart entry.
    m_loginItemController = std::make_unique<LoginItemController>(m_options.applicationDirectory);
    m_autoTrackingObservation
            = platform::observe(prefs, "autoTrackingEnabled",
                                [this](const platform::ObservedChange &) { updateAutoTracking(); });
}

void AppDelegate::startAnalyticsAndCrashLog()
{
    const QString directory = applicationDocumentsDirectory();
    AnalyticsService::first().start(directory);
    const QString version = AppBundle::infoDictionary()
                                    .value(QStringLiteral("CFBundleShortVersionString"))
                                    .toString();
    platform::CrashLog::install(QDir(directory).filePath(QStringLiteral("crashes.jsonl")), version);
}

void AppDelegate::updateCheckFinished(const SoftwareUpdater::Result &result)
{
    using Outcome = SoftwareUpdater::Outcome;
    if (!result.userInitiated) {
        if (result.outcome != Outcome::newerVersion)
            return;
        platform::UserNotification notice;
        notice.identifier = QStringLiteral("UpdateAvailable");
        notice.title = tr("A new version of Tikora is available");
        notice.body = tr("Tikora %1 is available; you have %2.")
                              .arg(result.release->versionText,
                                   SoftwareUpdater::shared().currentVersion());
        userNotifications().deliver(notice);
        return;
    }
    QString text;
    QString details;
    switch (result.outcome) {
    case Outcome::newerVersion:
        text = tr("Tikora %1 is available; you have %2.")
                       .arg(result.release->versionText,
                            SoftwareUpdater::shared().currentVersion());
        if (!result.release->link.isEmpty())
            details = tr("You can get it from %1").arg(result.release->link);
        break;
    case Outcome::upToDate:
        text = tr("Tikora %1 is the newest version.")
                       .arg(SoftwareUpdater::shared().currentVersion());
        break;
    case Outcome::noFeed:
        text = tr("No update feed is set, so Tikora does not look for updates. Updates come "
                  "from where you installed Tikora.");
        break;
    case Outcome::failed:
        text = tr("Tikora could not check for updates: %1").arg(result.error);
        break;
    }
    auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("Tikora"), text);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(details);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// --- Menu and actions --------------------------------------------------------------------------

void AppDelegate::buildMainMenu()
{
    // A tray application has no menu bar: the tray item's menu holds every command, the ones a
    // menu bar would file under File and Help in submenus of those names.
    m_mainMenu = std::make_unique<QMenu>();
    m_mainMenu->setObjectName(QStringLiteral("MainMenu"));
    m_startAction = m_mainMenu->addAction(tr("Start Timer"), this, &AppDelegate::startTimer);
    m_pauseAction = m_mainMenu->addAction(tr("Pause Timer"), this, &AppDelegate::pauseTimer);
    m_abortCountdownAction = m_mainMenu->addAction(tr("Abort Countdown"), this, [this] {
        if (m_popupController)
            m_popupController->statusBarItemDidAbortCountdown();
    });
    m_mainMenu->addAction(tr("Show Timer Window"), this, &AppDelegate::showTimerWindow);
    m_mainMenu->addAction(tr("Reports…"), this, [this] { openReportsWindow(); });
    m_mainMenu->addSeparator();

    QMenu *file = m_mainMenu->addMenu(tr("File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    file->addAction(tr("Import CSV…"), this, &AppDelegate::performCSVImport)
            ->setObjectName(QStringLiteral("ImportCSVMenuItem"));
    file->addSeparator();
    file->addAction(tr("Create Backup…"), this, &AppDelegate::createBackup);
    file->addAction(tr("Restore Backup…"), this, &AppDelegate::restoreBackup);
    file->addSeparator();
    file->addAction(tr("Save"), this, &AppDelegate::saveAction);

    QMenu *help = m_mainMenu->addMenu(tr("Help"));
    help->setObjectName(QStringLiteral("HelpMenu"));
    help->addAction(tr("Tikora Help"), this, &AppDelegate::showHelp);
    help->addAction(tr("Auto-tracking Guide"), this, &AppDelegate::showAutoTrackingSupport);
    help->addAction(tr("Tikora Website"), this, &AppDelegate::showWebsite);
    help->addSeparator();
    help->addAction(tr("Contact Support…"), this, &AppDelegate::showSupport);
    developerTools().addMenuItems(help);

    m_mainMenu->addSeparator();
    m_mainMenu->addAction(tr("Preferences…"), this, &AppDelegate::openPreferencesWindow);
    m_checkForUpdatesAction
            = m_mainMenu->addAction(tr("Check for Updates…"), this, &AppDelegate::checkForUpdates);
    m_mainMenu->addAction(tr("About Tikora"), this, &AppDelegate::showAboutWindow);
    m_mainMenu->addSeparator();
    m_mainMenu->addAction(tr("Quit Tikora"), this, &AppDelegate::terminate);
    connect(m_mainMenu.get(), &QMenu::aboutToShow, this, &AppDelegate::updateMenuItems);
    m_observations.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            WDTimer::NotificationName::stateChanged, nullptr,
            [this](const platform::Notification &) { updateMenuItems(); }));
    updateMenuItems();
}

void AppDelegate::updateMenuItems()
{
    // Only where an update feed is configured: without one the command could only say that
    // there is nothing to check.
    if (m_checkForUpdatesAction)
        m_checkForUpdatesAction->setVisible(!SoftwareUpdater::feedURL().isEmpty());
    // A start that waits for an import's rows shows as the start it will be: Pause takes it back.
    const bool running = WDTimer::shared().runsOrStartWaits();
    const bool enabled
            = !m_popupController || m_popupController->_statusBarViewController->isEnabled();
    if (m_startAction)
        m_startAction->setEnabled(enabled && !running);
    if (m_pauseAction)
        m_pauseAction->setEnabled(enabled && running);
    if (m_abortCountdownAction) {
        const bool countingDown = m_popupController
                && m_popupController->_statusBarViewController->view()->startPauseButton()->state()
                        == StartPauseButtonState::startCountdown;
        m_abortCountdownAction->setVisible(countingDown);
        m_abortCountdownAction->setEnabled(enabled);
    }
}

void AppDelegate::setStatusBarItemEnabled(bool enabled)
{
    if (!m_popupController)
        return;
    m_popupController->_statusBarViewController->setEnabled(enabled);
    updateMenuItems();
}

void AppDelegate::createBackup()
{
    BackupManager::shared().exportBackup();
}

void AppDelegate::performCSVImport()
{
    csvImporter().openFileAndImport();
}

CSVImporter &AppDelegate::csvImporter()
{
    if (!_csvImporter)
        _csvImporter = std::make_unique<CSVImporter>();
    return *_csvImporter;
}

void AppDelegate::restoreBackup()
{
    BackupManager::shared().restoreBackup();
}

void AppDelegate::saveAction()
{
    if (mainDataProvider && mainDataProvider->coreDataManager())
        mainDataProvider->coreDataManager()->saveChanges();
}

void AppDelegate::checkForUpdates()
{
    SoftwareUpdater::shared().checkForUpdates();
}

void AppDelegate::showHelp()
{
    openPage(helpPage);
}

void AppDelegate::showWebsite()
{
    openPage(websitePage);
}

void AppDelegate::showAutoTrackingSupport()
{
    openPage(autoTrackingGuidePage);
}

void AppDelegate::showSupport()
{
    if (!MailComposer::compose({QString::fromLatin1(MailComposer::supportAddress)},
                               QStringLiteral("Hello!"), QString()))
        qCInfo(lcApp) << "no mail program for the support e-mail";
}

void AppDelegate::showTimerWindow()
{
    if (m_popupController)
        m_popupController->toggleWindow();
}

void AppDelegate::startTimer()
{
    if (!WDTimer::shared().runsOrStartWaits())
        WDTimer::shared().requestStart(nullptr, platform::Date::now());
}

void AppDelegate::pauseTimer()
{
    if (WDTimer::shared().runsOrStartWaits())
        WDTimer::shared().pauseSession(platform::Date::now(), false);
}

void AppDelegate::openPreferencesWindow()
{
    m_windowController = std::make_unique<WindowController>();
    m_windowController->setItems(PrefsPanes::tabViewItems());
    m_windowController->showWindow();
}

void AppDelegate::showAboutWindow()
{
    if (!m_aboutWindowController)
        m_aboutWindowController = std::make_unique<AboutWindowController>();
    m_aboutWindowController->showWindow();
}

void AppDelegate::performShortcutAction(const QString &action)
{
    if (action == GlobalShortcutActions::toggleTimerWindowAction()) {
        showTimerWindow();
        return;
    }
    if (action != GlobalShortcutActions::startPauseAction())
        return;
    WDTimer &timer = WDTimer::shared();
    if (timer.runsOrStartWaits()) {
        // A start that waits is taken back, and a running session paused.
        const bool wasRunning = timer.isRunning();
        timer.pauseSession(platform::Date::now(), false);
        // Told only when it paused: nothing pauses while the data is replaced or the program
        // ends, and a start taken back had not begun.
        if (wasRunning && !timer.isRunning())
            notifyStartPause(timer.currentSession(), false);
        return;
    }
    // Told once it has started, at once or, for a start that waits for an import's rows, when
    // it is done; never for a start that was not.
    timer.requestStart(nullptr, platform::Date::now(), [self = QPointer(this)](Session *session) {
        if (self)
            self->notifyStartPause(session, true);
    });
}

void AppDelegate::notifyStartPause(Session *session, bool started)
{
    if (!prefs.notifyOnTimerStartPause() || !session || !session->task())
        return;
    platform::UserNotification notice;
    notice.identifier = QStringLiteral("TimerStartPause");
    notice.body = (started ? tr("Timer started for %1") : tr("Timer paused for %1"))
                          .arg(session->task()->name());
    userNotifications().deliver(notice);
}

// --- Rules and activation windows ---------------------------------------------------------------

void AppDelegate::showRulesWindow(Task *task)
{
    if (!task || task->isDeleted())
        return;
    QPointer<ATRulesWindowController> &kept = m_rulesWindows[task->uriRepresentation()];
    ATRulesWindowController *controller = kept.data();
    if (!controller) {
        controller = new ATRulesWindowController;
        controller->setTask(task);
        controller->setDelegate(this);
        kept = controller;
    }
    // Beside the timer window, where the user asked for the rules.
    controller->showWindow(m_popupController ? m_popupController->lastPlacement() : QRect());
}

ATRulesWindowController *AppDelegate::rulesWindowController(Task *task) const
{
    if (!task)
        return nullptr;
    const auto found = m_rulesWindows.find(task->uriRepresentation());
    return found == m_rulesWindows.end() ? nullptr : found->second.data();
}

void AppDelegate::rulesWindowControllerWillClose(ATRulesWindowController *controller)
{
    for (auto it = m_rulesWindows.begin(); it != m_rulesWindows.end(); ++it) {
        if (it->second == controller) {
            m_rulesWindows.erase(it);
            break;
        }
    }
    // It is closing its window right now: it goes once that is done.
    if (controller) {
        std::erase_if(m_closedRulesWindows,
                      [](const QPointer<ATRulesWindowController> &c) { return c.isNull(); });
        m_closedRulesWindows.emplace_back(controller);
        controller->deleteLater();
    }
}

ATActivationWindowController *AppDelegate::_atActivationWindowController()
{
    if (!m_activationWindowController)
        m_activationWindowController = std::make_unique<ATActivationWindowController>();
    return m_activationWindowController.get();
}

void AppDelegate::showActivationWindow()
{
    _atActivationWindowController()->showWindow();
}

DeveloperTools &AppDelegate::developerTools()
{
    if (!m_developerTools)
        m_developerTools = std::make_unique<DeveloperTools>();
    return *m_developerTools;
}

// --- Activation, reopen, auto-tracking ----------------------------------------------------------

void AppDelegate::applicationDidBecomeActive()
{
    if (!m_launched)
        return;
    checkAccessibilityPermission();
    SoftwareUpdater::shared().checkForUpdatesInBackground();
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    qCInfo(lcApp) << "reopen, windows visible:" << hasVisibleWindows;
    if (!hasVisibleWindows && m_popupController)
        m_popupController->toggleWindow();
    return true;
}

void AppDelegate::installAutoTrackingMonitor()
{
    if (AutoTrackingSwitch::hasMonitor())
        return;
    AutoTrackingSwitch::installMonitor(
            {[] { return int(AutoTrackingMonitor::shared().activityState()); },
             [this] { startAutoTrackingMonitor(); }, [] { AutoTrackingMonitor::shared().stop(); }});
    m_installedAutoTrackingMonitor = true;
    m_observations.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            AutoTrackingMonitor::activityServiceUnreachableNotification(), nullptr,
            [this](const platform::Notification &notification) {
                activityServiceUnreachable(
                        notification.userInfo.value(QStringLiteral("reason")).toString());
            }));
}

void AppDelegate::startAutoTrackingMonitor()
{
    // The bus must know where this Tikora's service lies before the monitor calls it.
    const ActivityServiceRegistration::Result registration
            = ActivityServiceRegistration::ensure(m_options.applicationDirectory);
    m_activityServiceProgram = registration.program;
    m_activityServiceProgramFound = registration.programFound;
    AutoTrackingSwitch::setProblem(QString());
    AutoTrackingMonitor::shared().start();
}

void AppDelegate::activityServiceUnreachable(const QString &reason)
{
    const QString text = m_activityServiceProgramFound
            ? tr("Auto-tracking is off: its activity service could not be started (%1).")
                      .arg(reason)
            : tr("Auto-tracking is off: its activity service, %1, is missing from %2, the folder "
                 "Tikora runs from.")
                      .arg(QString::fromLatin1(ActivityServiceRegistration::programName),
                           QFileInfo(m_activityServiceProgram).absolutePath());
    AutoTrackingSwitch::setProblem(text);
    if (m_toldAutoTrackingProblems.contains(text))
        return;
    m_toldAutoTrackingProblems.append(text);
    qCWarning(lcApp).noquote() << "told the user:" << text;
    platform::UserNotification notice;
    notice.identifier = QStringLiteral("AutoTrackingUnavailable");
    notice.title = tr("Auto-tracking is not available");
    notice.body = text;
    userNotifications().deliver(notice);
}

void AppDelegate::updateAutoTracking()
{
    if (prefs.autoTrackingEnabled() && AutoTrackingSwitch::accessibilityAccessGranted()) {
        // Already monitoring or suspended: it stays as it is.
        if (AutoTrackingSwitch::activityState() == AutoTrackingSwitch::off)
            AutoTrackingSwitch::startMonitoring();
        return;
    }
    AutoTrackingSwitch::stop();
}

void AppDelegate::checkAccessibilityPermission()
{
    if (!prefs.autoTrackingEnabled()) {
        m_toldDocumentsUnseen = false;
        updateAutoTracking();
        return;
    }
    if (!AutoTrackingSwitch::accessibilityAccessGranted()) {
        // The permission is gone: auto-tracking goes off (its observation stops the monitor),
        // and the user learns why.
        prefs.setAutoTrackingEnabled(false);
        showAccessibilityAlert(false);
        return;
    }
    updateAutoTracking();
    // Applications and titles are still followed; documents and web sites are not.
    if (AutoTrackingSwitch::documentsReadable()) {
        m_toldDocumentsUnseen = false;
        return;
    }
    if (m_toldDocumentsUnseen || !activeRulesNeedDocuments())
        return;
    m_toldDocumentsUnseen = true;
    showAccessibilityAlert(true);
}

bool AppDelegate::activeRulesNeedDocuments() const
{
    if (!mainDataProvider)
        return false;
    const auto needsDocuments = [](const RuleBase *item) {
        const auto *rule = dynamic_cast<const Rule *>(item);
        if (!rule || !rule->active())
            return false;
        const std::optional<RuleType> type = rule->type();
        return type == RuleType::fileOpened || type == RuleType::folderOpened
                || type == RuleType::website;
    };
    for (const RuleSet *ruleSet : mainDataProvider->activeRuleSets())
        for (const RuleBase *item : ruleSet->rules()) {
            if (needsDocuments(item))
                return true;
            if (item->active())
                for (const RuleBase *child : item->children())
                    if (needsDocuments(child))
                        return true;
        }
    return false;
}

void AppDelegate::showAccessibilityAlert(bool documentsUnseen)
{
    auto *alert = new QMessageBox(QMessageBox::Information, QStringLiteral("Tikora"),
                                  documentsUnseen ? tr("Documents and web sites go unseen")
                                                  : tr("Auto-tracking was deactivated"));
    alert->setObjectName(QStringLiteral("AccessibilityAlert"));
    alert->setInformativeText(
            documentsUnseen ? tr("Your rules name documents, folders or web sites, which Tikora "
                                 "reads through the desktop's accessibility interface. It is off "
                                 "in this session.")
                            : tr("It looks like Tikora has no longer permission"));
    QPushButton *start = alert->addButton(documentsUnseen ? tr("Turn On Accessibility")
                                                          : tr("Start Activation"),
                                          QMessageBox::AcceptRole);
    alert->addButton(tr("Later"), QMessageBox::RejectRole);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    connect(alert, &QMessageBox::finished, this, [this, alert, start] {
        const bool startActivation = alert->clickedButton() == start;
        if (startActivation)
            showActivationWindow();
        emit accessibilityAlertAnswered(startActivation);
    });
    alert->open();
}

// --- Quit ----------------------------------------------------------------------------------------

bool AppDelegate::applicationShouldTerminate()
{
    if (mainDataProvider && mainDataProvider->coreDataManager())
        mainDataProvider->coreDataManager()->saveChanges();
    return true;
}

void AppDelegate::applicationWillTerminate()
{
    WDTimer &timer = WDTimer::shared();
    // 1. An auto-tracked session is paused, and announced when the user wants to know.
    Session *session = timer.currentSession();
    if (session && timer.isRunning() && session->autotracked() && session->task()) {
        const QString taskName = session->task()->name();
        timer.pauseSession(platform::Date::now(), false);
        qCInfo(lcApp) << "paused the auto-tracked session at quit";
        if (prefs.notifyOnQuit())
            deliverQuitNotice(taskName);
    }
    // 2. The preferences are no longer followed.
    m_loginItemController.reset();
    m_autoTrackingObservation.reset();
    // 3. A manual session is paused without a notice.
    if (timer.isRunning()) {
        timer.pauseSession(platform::Date::now(), false);
        qCInfo(lcApp) << "paused the running session at quit";
    }
}

void AppDelegate::deliverQuitNotice(const QString &taskName)
{
    platform::UserNotification notice;
    notice.identifier = QStringLiteral("TimerPausedOnQuit");
    notice.title = tr("Timer paused");
    notice.body = tr("Tikora paused the current auto-tracked session for %1.").arg(taskName);
    platform::UserNotifications &notifications = userNotifications();
    if (!notifications.deliver(notice)) {
        qCWarning(lcApp).noquote() << "pause notice not shown:" << notifications.lastError();
        return;
    }
    // The program is about to end: wait (briefly) until the server has the notice.
    QEventLoop loop;
    connect(&notifications, &platform::UserNotifications::delivered, &loop, &QEventLoop::quit);
    connect(&notifications, &platform::UserNotifications::deliveryFailed, &loop, &QEventLoop::quit);
    QTimer::singleShot(quitNoticeTimeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
}

void AppDelegate::runQuitSequence()
{
    if (m_quitSequenceDone || !m_launched)
        return;
    m_quitSequenceDone = true;
    qCInfo(lcApp) << "quitting";

    if (m_coreDataManager) {
        // An open editor's edits are given back as its Escape would, before the last save can
        // write what the user never confirmed; from here on nothing takes changes back.
        m_coreDataManager->cancelEditForms();
        m_coreDataManager->setEnding();
    }
    // Errors on the way are held back and shown once, at the end, for what is really lost.
    QList<platform::ErrorReport> failures;
    platform::ErrorPresenter previous = platform::setErrorPresenter(
            [&failures](const platform::ErrorReport &error) { failures.append(error); });
    applicationShouldTerminate();
    applicationWillTerminate();
    // The session is paused: none starts again before the program has ended (while a backup is
    // waited for, or the alert of a failed save is up).
    m_quitTrackingHold.emplace();
    // A backup being written is finished: a quit leaves a whole file or none.
    if (sharedInstanceSlot<BackupManager>())
        BackupManager::shared().waitForBackups();
    platform::ErrorReport lastSaveError;
    bool unsaved = false;
    if (m_coreDataManager) {
        platform::store::Context &context = m_coreDataManager->mainManagedObjectContext();
        if (context.hasChanges()) {
            // The last chance: what does not go now is lost.
            m_coreDataManager->saveChanges([&lastSaveError](const platform::ErrorReport &error) {
                lastSaveError = error;
            });
            unsaved = context.hasChanges();
        }
    }
    platform::setErrorPresenter(std::move(previous));
    // Asked to end at once meanwhile: nothing waits for the user any more.
    const auto present = [this](const platform::ErrorReport &error) {
        if (m_endingNow)
            ErrorAlert::log(error);
        else
            platform::presentError(error);
    };

    for (const platform::ErrorReport &failure : std::as_const(failures)) {
        if (failure.domain == CoreDataManager::errorDomain
            && failure.code == CoreDataManager::saveFailed) {
            if (lastSaveError.localizedDescription.isEmpty())
                lastSaveError = failure;
            continue; // said below when it cost data, not at all when a later save made it
        }
        present(failure);
    }
    if (unsaved) {
        platform::ErrorReport report = lastSaveError;
        report.domain = CoreDataManager::errorDomain;
        report.code = CoreDataManager::saveFailed;
        // While the alert is up the retry goes on (its event loop runs timers); once it has
        // written them the alert is withdrawn and the quit ends by itself.
        report.localizedDescription = m_coreDataManager->retryPending()
                ? tr("Tikora is quitting, but your last changes are not saved yet. %1\n\nWhile "
                     "this message is open, Tikora keeps trying to save them and quits once they "
                     "are saved. OK quits without them.")
                          .arg(lastSaveError.localizedDescription)
                : tr("Tikora could not save your last changes before quitting, and they are "
                     "lost. %1")
                          .arg(lastSaveError.localizedDescription);
        present(report);
    }
}

void AppDelegate::terminate()
{
    if (m_terminating)
        return;
    m_terminating = true;
    // A CSV import, restore or backup that runs finishes first: it saves all of its data or none,
    // and the quit's save must not come in between. A second signal meanwhile ends at once. One
    // that is still asking its questions has changed nothing: the quit closes them, and nothing
    // begins after the quit. The quit waits for the job, never for the user: what the job still
    // shows or asks (a failure it reports once its data is written or rolled back) is closed
    // with the answer of Escape, and what it would show until it ends goes to the log.
    ExchangeGuard::setEnding(true);
    if (ExchangeGuard::running()) {
        qCInfo(lcApp).noquote() << "the quit waits for the job that runs:"
                                << ExchangeGuard::runningText(*ExchangeGuard::running());
        Alert::setDismissingAll(true);
    }
    ExchangeGuard::whenIdle([this] {
        // The quit's own report of what it could not save waits for the user as ever.
        Alert::setDismissingAll(false);
        runQuitSequence();
        // Every event loop ends, the modal ones of an open question included: quit() would
        // first ask each window to close, and a window or question that stays keeps the
        // program running.
        QCoreApplication::exit(0);
    });
}

void AppDelegate::terminateOnSignal(int signalNumber)
{
    if (!m_launched) {
        // Nothing of this run needs keeping yet (the launch stops only in its alerts).
        std::fprintf(stderr, "Tikora: ended by signal %d during launch\n", signalNumber);
        std::fflush(stderr);
        ::_exit(128 + signalNumber);
    }
    if (m_terminating) {
        qCInfo(lcApp) << "signal" << signalNumber << "again: ending now";
        endNow();
        return;
    }
    qCInfo(lcApp) << "signal" << signalNumber << "ends the program";
    terminate();
}

ReportsWindowController &AppDelegate::ensureReportsWindowController()
{
    if (!m_reportsWindowController) {
        m_reportsWindowController = std::make_unique<ReportsWindowController>();
        // Closing the window forgets the controller: the next opening starts from the stored
        // choices.
        m_reportsWindowController->onClose = [this] {
            m_reportsScopeTimer.stop();
            m_reportsWindowController.reset();
        };
    }
    return *m_reportsWindowController;
}

void AppDelegate::openReportsWindow(std::shared_ptr<const ReportScope> scope)
{
    ensureReportsWindowController().showWindow();
    if (!scope)
        return;
    // The window shows first with its own scope; the given one follows once it is up.
    m_reportsScopeTimer.start(0.7, false, [this, scope] {
        if (m_reportsWindowController)
            m_reportsWindowController->applyScope(scope);
    });
}

void AppDelegate::showInReports(const std::vector<Node *> &nodes)
{
    openReportsWindow(ensureReportsWindowController().scope()->includingNodes(nodes));
}

void AppDelegate::endNow()
{
    if (m_endingNow)
        return;
    m_endingNow = true;
    // From here on nothing is shown: an error only goes to the log.
    platform::setErrorPresenter(&ErrorAlert::log);
    if (!m_quitSequenceDone) {
        // The quit still waited for a job: what the quit would have done is done now.
        m_quitSequenceDone = true;
        saveBeforeTheEnd("paused the running session at the second signal");
        // Nothing starts after the end, also not a start that waited for the job's rows: the
        // job finishes writing them after this returns.
        m_quitTrackingHold.emplace();
    } else if (m_coreDataManager && m_coreDataManager->mainManagedObjectContext().hasChanges()) {
        // The quit's save failed; the disk may have room again since its alert came up.
        saveBeforeTheEnd(nullptr);
    }
    // Every event loop ends, the alert's included; one opened after this returns at once.
    QCoreApplication::exit(0);
}

void AppDelegate::saveBeforeTheEnd(const char *pausedText)
{
    if (m_coreDataManager) {
        // As at a quit: an open editor's edits (one whose refused save is still being shown
        // among them) go back as its Escape would, and are not written by the save below.
        m_coreDataManager->cancelEditForms();
        m_coreDataManager->setEnding();
    }
    // Nothing may show or wait now: the notices of a pause stay unsaid.
    DroppedSessionCatcher::resetShared();
    PausedAutotrackingSessionCatcher::resetShared();
    if (m_coreDataManager && m_coreDataManager->mainManagedObjectContext().hasOpenCheckpoints()) {
        // A job has not yet decided whether to keep what it changed (its save is still being
        // written). The pause saves, and its save would write the job's changes along with it:
        // nothing is paused or saved, and the next launch ends the session at its last mark.
        qCWarning(lcApp) << "a job was still deciding: nothing more is saved before the end";
        return;
    }
    WDTimer &timer = WDTimer::shared();
    if (timer.isRunning()) {
        timer.pauseSession(platform::Date::now(), false);
        if (pausedText)
            qCInfo(lcApp) << pausedText;
    }
    if (!m_coreDataManager)
        return;
    platform::store::Context &context = m_coreDataManager->mainManagedObjectContext();
    if (context.hasChanges()) {
        m_coreDataManager->saveChanges();
        if (!context.hasChanges())
            qCInfo(lcApp) << "saved what was unsaved";
    }
}

void AppDelegate::saveAsTheDisplayGoes()
{
    if (!m_launched || m_quitSequenceDone)
        return;
    m_quitSequenceDone = true;
    m_endingNow = true;
    std::fprintf(stderr, "Tikora: the display went away; saving before the program ends\n");
    std::fflush(stderr);
    platform::setErrorPresenter(&ErrorAlert::log);
    saveBeforeTheEnd("paused the running session as the display went away");
    // The program ends without its destructors: the settings' writer must not hold the last
    // change.
    platform::UserDefaults::standard().synchronize();
}

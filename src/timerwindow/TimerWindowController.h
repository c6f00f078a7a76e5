#pragma once

#include "tasks/TaskListViewControllerDelegate.h"
#include "timerwindow/StatusBarItemViewDelegate.h"

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <vector>

class AllTaskListViewController;
class ArchiveViewController;
class AutoTrackingIndicatorSource;
class AutoTrackingMonitor;
class BaseTaskListViewController;
class KeyMainPanel;
class LumoSegmentedControl;
class Node;
class Popover;
class QAction;
class QKeyEvent;
class QStackedWidget;
class QWidget;
class QWindow;
class RecentTaskListViewController;
class Session;
class StatusBarViewController;
class Task;
class TimerViewController;
class TimerWindowBackgroundView;
class TimerWindowToolbarViewController;

// The timer window and the status item that opens it.
//
// Creating the controller puts the item in the tray. A click on the item opens the window under
// it, and the item looks highlighted while the window is open; the item's button starts or
// pauses the timer, or aborts auto-tracking's countdown to a start.
//
// The window, built on first use: the timer panel on top, the All / Recent / Archive switch, the
// chosen list, and a toolbar with the add menu, the reports button and the settings menu. The
// choice of list is kept under "WDCurrentTaskListContentMode" whenever the user makes it (the
// switch, Ctrl+1/2/3, the go-to commands, a new task or folder that needs the All list); showing
// the window never writes it. The window shows on every desktop and closes when another window
// becomes active (unless closesOnKeyResign was turned off while an alert is up over it), on
// Escape and on the close command.
class TimerWindowController : public QObject,
                              public StatusBarItemViewDelegate,
                              public TaskListViewControllerDelegate
{
    Q_OBJECT
public:
    static inline const QString contentModeKey = QStringLiteral("WDCurrentTaskListContentMode");
    enum ContentMode { allTasks = 0, recentTasks = 1, archive = 2 };
    static constexpr int windowWidth = 340;
    static constexpr int windowHeight = 560;
    static constexpr int switchHeight = 36;

    // What the window's menus and buttons run; the application gives them. A command left empty
    // is not offered (its item is hidden, the reports button disabled).
    struct Commands
    {
        std::function<void()> openPreferences;
        std::function<void()> checkForUpdates;
        std::function<void()> showAbout;
        std::function<void()> quit;
        std::function<void()> openReports;
        std::function<void()> importCSV;
        // A task's rules window (the rows' rules buttons and "Edit Rules…").
        std::function<void(Task *)> showRulesWindow;
    };

    // The item goes on `bus` (the session bus by default); `autoTracking` (may be none) gives
    // the countdown and the blacklist the item shows, and takes the abort of a countdown; the
    // timer panel follows `monitor` (the application's when none is given).
    explicit TimerWindowController(QObject *parent = nullptr);
    explicit TimerWindowController(const QDBusConnection &bus,
                                   AutoTrackingIndicatorSource *autoTracking = nullptr,
                                   AutoTrackingMonitor *monitor = nullptr,
                                   QObject *parent = nullptr);
    ~TimerWindowController() override;

    // --- The parts of the window (made with it) ------------------------------------------------
    TimerWindowBackgroundView *_timerBackgroundView = nullptr;
    TimerViewController *_timerViewController = nullptr;
    QStackedWidget *_tabView = nullptr;
    AllTaskListViewController *_allTaskListViewController = nullptr;
    RecentTaskListViewController *_recentTaskListViewController = nullptr;
    ArchiveViewController *_archiveViewController = nullptr;
    TimerWindowToolbarViewController *_toolbarViewController = nullptr;
    LumoSegmentedControl *_contentModeControl = nullptr;
    QAction *_checkForUpdatesMenuItem = nullptr;
    StatusBarViewController *_statusBarViewController = nullptr;
    QPointer<BaseTaskListViewController> currentTaskListViewController;

    void setCommands(Commands commands);
    const Commands &commands() const { return m_commands; }
    // The task lists' "Show in Reports"; without it the item is hidden.
    void setShowInReports(std::function<void(const std::vector<Node *> &)> show);
    // The session editors: the task lists' "New Session" for a row's task beside its cell, and
    // the timer panel's notes of a session beside its button; each returns its popover.
    // Without them the lists hide "New Session" and the notes button does nothing.
    struct SessionEditors
    {
        std::function<Popover *(Task *, QWidget *cell)> newSession;
        std::function<QWidget *(Session &, QWidget *anchor)> notes;
    };
    void setSessionEditors(SessionEditors editors);

    // --- Operations ------------------------------------------------------------------------------
    // The All list makes a task where its selection is, after switching to it (and storing that).
    virtual void newTask();
    // The shown list makes a folder; from the Archive the window switches to All (and stores
    // that) first. The Recent list makes no folders.
    virtual void newFolder();
    virtual void toggleWindow();
    // Shows the list of `mode` (0 All, 1 Recent, 2 Archive; anything else shows All) without
    // storing it.
    virtual void selectContentMode(int mode);
    // Selects and stores.
    void goToAllTasks();
    void goToRecentTasks();
    void goToArchive();
    // The list shown now.
    int contentMode() const { return m_contentMode; }
    // The stored choice, as it is read when the window is made.
    static int storedContentMode();
    // The timer panel's notes of the current session, beside its notes button.
    void editNotes();
    void performClose();
    void cancelOperation();
    // Ctrl with 1, 2 or 3 and no other modifier: that list, stored; true. Any other key: false,
    // for the window's normal handling.
    bool keyDown(QKeyEvent *event);

    // --- The window ------------------------------------------------------------------------------
    // Shows the window under the status item where it was last clicked, else at the cursor.
    void showWindow();
    void closeWindow();
    bool isWindowVisible() const;
    // The window, built on first use.
    KeyMainPanel *window();
    // Where the window went the last time it was shown (its frame, on the screen).
    QRect lastPlacement() const { return m_lastPlacement; }

    // --- The item's clicks -----------------------------------------------------------------------
    // Running: pause now; otherwise start now (the current task again).
    void statusBarItemDidToggleStartPause() override;
    // The window opens under the item (where it was clicked) or closes.
    void statusBarItemDidClick() override;
    void statusBarItemDidAbortCountdown() override;

    // --- The lists' delegate ---------------------------------------------------------------------
    void flashContentModeSegment(int index) override;

signals:
    void windowVisibilityChanged(bool visible);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void buildMenus();
    void storeContentMode(int mode);
    void selectAndStore(int mode);
    void updateMenuItems();
    void windowDidResignKey();
    void windowWillClose();
    BaseTaskListViewController *listForMode(int mode) const;

    QPointer<KeyMainPanel> m_window;
    QPointer<QWidget> m_windowWidget;
    QPointer<QWindow> m_windowHandle;
    AutoTrackingIndicatorSource *m_autoTracking = nullptr;
    AutoTrackingMonitor *m_monitor = nullptr;
    Commands m_commands;
    std::function<void(const std::vector<Node *> &)> m_showInReports;
    SessionEditors m_sessionEditors;
    QAction *m_newTaskItem = nullptr;
    QAction *m_newFolderItem = nullptr;
    QAction *m_importItem = nullptr;
    QAction *m_preferencesItem = nullptr;
    QAction *m_aboutItem = nullptr;
    QAction *m_quitItem = nullptr;
    QRect m_lastPlacement;
    int m_contentMode = allTasks;
    bool m_shown = false;
};

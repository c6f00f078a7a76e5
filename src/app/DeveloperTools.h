#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class ASMViewController;
class ActivitySource;
class DebugWindowController;
class QMenu;

// The developer window and the activity monitor, for people who work on Tikora. They are
// reached from the Help menu only where the user defaults switch them on (enabledKey() true,
// e.g. `defaults`-style in the settings file); the developer window opens the monitor too.
class DeveloperTools : public QObject
{
    Q_OBJECT
public:
    // The user-defaults key that shows the developer commands in the Help menu.
    static QString enabledKey() { return QStringLiteral("DeveloperWindowEnabled"); }
    static bool enabled();

    // `source`: the activity client the monitor reads (none: the application monitor's).
    explicit DeveloperTools(ActivitySource *source = nullptr, QObject *parent = nullptr);
    ~DeveloperTools() override;

    // "Developer…" and "Activity Monitor…" at the end of `help`, where enabled().
    void addMenuItems(QMenu *help);

    void showDeveloperWindow();
    void showActivityMonitor();

    DebugWindowController *developerWindow() const { return m_developerWindow.get(); }
    // The monitor's window, once it has been opened.
    ASMViewController *activityMonitor() const;

private:
    ActivitySource *m_source = nullptr;
    std::unique_ptr<DebugWindowController> m_developerWindow;
    QPointer<ASMViewController> m_activityMonitor;
};

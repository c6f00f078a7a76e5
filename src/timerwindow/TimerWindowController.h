#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <memory>

class KeyPanel;
class QWidget;
class StatusBarViewController;

// The timer window and the status item that opens it. Creating the controller puts the item in
// the tray; a click on the item shows or hides the window next to it. The window is frameless
// and holds nothing yet.
class TimerWindowController : public QObject
{
    Q_OBJECT
public:
    // The item goes on `bus` (the session bus by default).
    explicit TimerWindowController(QObject *parent = nullptr);
    explicit TimerWindowController(const QDBusConnection &bus, QObject *parent = nullptr);
    ~TimerWindowController() override;

    StatusBarViewController *_statusBarViewController = nullptr;

    // Closes the window when it is visible, otherwise shows it (next to `anchor` when given, the
    // point where the status item was clicked).
    void toggleWindow();
    void toggleWindow(const QPoint &anchor);
    void showWindow(const QPoint &anchor = QPoint());
    void closeWindow();
    bool isWindowVisible() const;
    // The window, built on first use.
    QWidget *window();

signals:
    void windowVisibilityChanged(bool visible);

private:
    QPointer<KeyPanel> m_window;
};

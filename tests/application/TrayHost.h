#pragma once

#include "AppSession.h"
#include "platform/desktop/FakeStatusNotifierWatcher.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QImage>
#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>

namespace tikora::test {

// What a user has of the real Tikora launched in an AppSession: a panel that hosts its tray item
// (the fake watcher) and clicks its menu as a panel does, and the X server's keys, clicks and
// windows (xdotool) on the session's display.
class TrayHost
{
public:
    explicit TrayHost(AppSession &session);
    ~TrayHost();
    TrayHost(const TrayHost &) = delete;
    TrayHost &operator=(const TrayHost &) = delete;

    // Starts Tikora with a panel of its own and waits until its item is registered and it says it
    // has launched; nullptr (with the test failed) when it does not.
    // `environment`: the program's, the session's own when empty.
    std::unique_ptr<AppSession::Program> launch(const QStringList &arguments = {},
                                                const QProcessEnvironment &environment
                                                = QProcessEnvironment());

    // The item's label as the panel draws it.
    QString label();
    // The description of the item's tooltip as the item sends it to the panel (which reads it as
    // markup).
    QString toolTipDescription();
    // Clicks the item's menu item labelled `text` (without its mnemonic), in any submenu.
    bool clickMenuItem(const QString &text) { return clickMenuItem(m_host, m_itemService, text); }
    // Whether the item's menu shows an item labelled `text` (without its mnemonic) now.
    bool menuItemShown(const QString &text);
    // Whether it shows it enabled.
    bool menuItemEnabled(const QString &text);
    // A middle click on the item, as a panel sends it (SecondaryActivate); true when answered.
    bool middleClick();
    // The same for the item of `service` that a panel on `host` hosts.
    static bool clickMenuItem(QDBusConnection &host, const QString &service, const QString &text);

    // --- The X server -----------------------------------------------------------------------

    // Runs xdotool on the display; its output, or none when it failed.
    std::optional<QByteArray> xdotool(const QStringList &arguments);
    // How xdotool finds a window titled exactly `title`.
    static QStringList titled(const QString &title);
    // Tikora's windows without a title of their own (alerts and questions), by their class.
    static QStringList untitled();
    // The ids of the windows that show.
    QList<QByteArray> shownIds(const QStringList &which);
    bool windowShown(const QStringList &which) { return !shownIds(which).isEmpty(); }
    bool windowShown(const QString &title) { return windowShown(titled(title)); }
    // Waits until such a window shows.
    bool windowShows(const QStringList &which, int timeoutMs = 60000);
    bool windowShows(const QString &title, int timeoutMs = 60000)
    {
        return windowShows(titled(title), timeoutMs);
    }
    // Whether an alert or question of Tikora's shows: a dialog window titled "Tikora" (the name
    // on its frame; a box with no title of its own carries the application's).
    bool alertShown() { return !alertIds().isEmpty(); }
    QList<QByteArray> alertIds();
    // Whether a menu of Tikora's shows (a context menu, once a right click opened it): a window of
    // its own that the window manager leaves unframed (override-redirect), and no tooltip.
    bool menuShown();
    // Where the first such window is on the screen once the window manager has placed it; empty
    // when none shows.
    QRect windowGeometry(const QStringList &which);
    // What the window manager's frame adds around the first such window (its
    // _NET_FRAME_EXTENTS), once it has framed it; none when it does not say.
    std::optional<QMargins> frameExtents(const QStringList &which);
    // The smallest size the first such window lets the window manager give it (the minimum of
    // its WM_NORMAL_HINTS); none when it sets none.
    std::optional<QSize> minimumSize(const QStringList &which);
    // The whole screen as the X server holds it, for a look by eye; empty when it cannot be read.
    QImage screenshot();
    // The titles of the windows that show, for a failure's message.
    std::string shownWindows();

    // A click of the first button at `at` (screen coordinates).
    bool click(QPoint at);
    // Brings the window to the front and gives it the keyboard's focus.
    bool activate(const QStringList &which);
    // Brings the window to the front and presses keys there.
    bool pressIn(const QStringList &which, const QStringList &keys);
    // Brings the window titled `title` to the front and types `text` there.
    bool typeIn(const QString &title, const QString &text);
    // Types the path of `file` into the file dialog titled `dialog` and presses Return until
    // the dialog takes it (the first Return may only take the completion the dialog offers while
    // typing).
    bool chooseInFileDialog(const QString &dialog, const QString &file);
    // Presses `keys` in the question that shows, once the X server gives it the keyboard's
    // focus, and waits until it is gone. The keys go once: Tab then space, pressed again, would
    // move the focus on from where the first one left it.
    bool answerQuestion(const QStringList &keys);

private:
    // What xprop says of `property` of the first shown window of `which`.
    std::optional<QByteArray> propertyOfShown(const QStringList &which, const QString &property);
    QRect placedWindow(const QStringList &which);
    // The window's _NET_WM_WINDOW_TYPE as xprop tells it; empty when it cannot be read.
    QByteArray windowType(const QByteArray &id);
    // The properties of the menu item labelled `text`, in any submenu; none without one.
    std::optional<QVariantMap> menuItemProperties(const QString &text);

    AppSession &m_session;
    QDBusConnection m_host;
    std::unique_ptr<FakeStatusNotifierWatcher> m_watcher;
    QString m_itemService;
};

} // namespace tikora::test

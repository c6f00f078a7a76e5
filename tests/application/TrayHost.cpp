/*
 * Drives a running Tikora from outside, the way a desktop does: over D-Bus as the host of its tray
 * item, and on the session's display through xdotool, xwininfo, xprop and xcb. A launch puts up a
 * fake watcher and keeps the service name under which the application registers its item; the
 * queries for label, tooltip and menu items go to that name, so they need a successful launch
 * first. Windows are picked by xdotool search arguments, and each answer is a snapshot, which the
 * waiting methods ask for again until it suits. Failure comes back as false, an empty value or
 * nullopt, and launch also records a test failure.
 */
#include "TrayHost.h"

#include "platform/desktop/DBusCalls.h"

#include "app/DesktopEntryOffer.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/DBusMenuTypes.h"
#include "platform/desktop/StatusNotifierTypes.h"

#include <gtest/gtest.h>

#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QHash>
#include <QProcess>
#include <QScopeGuard>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

namespace tikora::test {

namespace {

// The id of the menu item labelled `text` (without its mnemonic), in any submenu.
const platform::DBusMenuLayoutItem *trayMenuItemLabelled(const platform::DBusMenuLayoutItem &item,
                                                         const QString &text)
{
    // Depth first, so an item's whole submenu is searched before its next sibling, and the first
    // match wins. The root itself is not compared. The pointer leads into the caller's tree and is
    // good only as long as that tree.
    for (const platform::DBusMenuLayoutItem &child : item.children) {
        // Underscores are dropped from the label only: "_Quit" is found as "Quit", while a text
        // passed with an underscore in it finds nothing.
        if (child.properties.value(QStringLiteral("label")).toString().remove(u'_') == text)
            return &child;
        if (const platform::DBusMenuLayoutItem *found = trayMenuItemLabelled(child, text))
            return found;
    }
    return nullptr;
}

// Gives the id by value, so the layout may be a temporary, as it is in clickMenuItem.
std::optional<int> trayMenuItemWithLabel(const platform::DBusMenuLayoutItem &item,
                                         const QString &text)
{
    const platform::DBusMenuLayoutItem *found = trayMenuItemLabelled(item, text);
    return found ? std::optional<int>(found->id) : std::nullopt;
}

} // namespace

// Keeps a reference to the session, which must outlive this object, and opens a connection of its
// own to the session's bus. The D-Bus types are registered here, ahead of the first menu or
// tooltip that has to be unpacked.
TrayHost::TrayHost(AppSession &session)
    : m_session(session), m_host(session.bus().connect(QStringLiteral("host")))
{
    platform::registerDBusMenuTypes();
    platform::registerStatusNotifierTypes();
    // The offer to add a menu entry would stand in front of everything else.
    platform::UserDefaults defaults(QStringLiteral("com.tikora.macos"), session.defaultsFile());
    // Written before launch can start the program, so that the setting is already in the session's
    // defaults file when the program comes up.
    defaults.setValue(DesktopEntryOffer::suppressKey, true);
}

TrayHost::~TrayHost() = default;

// Returns null after recording the failure, so a caller has to check the result before using it.
// The item's service name is replaced only at the end, when everything before it went well.
std::unique_ptr<AppSession::Program> TrayHost::launch(const QStringList &arguments,
                                                      const QProcessEnvironment &environment)
{
    // A panel of its own for each launch: the registrations are this launch's.
    m_watcher.reset();
    // The old watcher is gone by now: assigning alone would build the new one while the old one
    // still lived on the same connection.
    m_watcher = std::make_unique<FakeStatusNotifierWatcher>(m_host);
    if (!m_watcher->start()) {
        ADD_FAILURE() << "no tray host";
        return nullptr;
    }
    auto app = m_session.start(QStringLiteral(TIKORA_APP_PATH), arguments, environment);
    if (!app) {
        ADD_FAILURE() << "Tikora did not start";
        return nullptr;
    }
    // The item has to be registered before the log is asked for "launched"; both are needed, since
    // the service name is read from the first registration below.
    if (!waitFor([&] { return !m_watcher->registrations().isEmpty(); }, 60000)
        || !app->says("launched")) {
        ADD_FAILURE() << "no tray item, or no launch\n" << app->log.constData();
        return nullptr;
    }
    m_itemService = m_watcher->registrations().constFirst().service;
    return app;
}

QString TrayHost::label()
{
    return peerProperty(m_host, m_itemService, itemPath, itemInterface,
                        QStringLiteral("XAyatanaLabel"))
            .toString();
}

QString TrayHost::toolTipDescription()
{
    platform::registerStatusNotifierTypes();
    // The tooltip is a D-Bus structure, and qdbus_cast unpacks it into the registered type before
    // the description can be taken from it.
    return qdbus_cast<platform::StatusNotifierToolTip>(peerProperty(m_host, m_itemService, itemPath,
                                                                    itemInterface,
                                                                    QStringLiteral("ToolTip")))
            .description;
}

// No value means either that the menu gave no layout or that no item has this text; the callers
// treat both as an item that is not there.
std::optional<QVariantMap> TrayHost::menuItemProperties(const QString &text)
{
    const QString path
            = peerProperty(m_host, m_itemService, itemPath, itemInterface, QStringLiteral("Menu"))
                      .value<QDBusObjectPath>()
                      .path();
    // From the root (0), to any depth (-1), with every property (an empty list of names). A good
    // reply holds the revision and then the layout, so fewer than two arguments means the call
    // failed.
    const QDBusMessage layout = callPeer(m_host, m_itemService, path, menuInterface,
                                         QStringLiteral("GetLayout"), {0, -1, QStringList{}});
    if (layout.arguments().size() < 2)
        return std::nullopt;
    const auto root = qdbus_cast<platform::DBusMenuLayoutItem>(layout.arguments().at(1));
    const platform::DBusMenuLayoutItem *item = trayMenuItemLabelled(root, text);
    // Copied out, because the item belongs to the local layout.
    return item ? std::optional(item->properties) : std::nullopt;
}

bool TrayHost::menuItemShown(const QString &text)
{
    // A hidden item says so; one that shows may leave the property out.
    const std::optional<QVariantMap> item = menuItemProperties(text);
    return item && item->value(QStringLiteral("visible"), true).toBool();
}

bool TrayHost::menuItemEnabled(const QString &text)
{
    const std::optional<QVariantMap> item = menuItemProperties(text);
    // A hidden item counts as not enabled, whatever its own "enabled" says. As with "visible", a
    // property left out stands for true.
    return item && item->value(QStringLiteral("visible"), true).toBool()
            && item->value(QStringLiteral("enabled"), true).toBool();
}

bool TrayHost::middleClick()
{
    // True means that the item answered the call without an error, not that the click had its
    // effect already.
    return callPeer(m_host, m_itemService, itemPath, itemInterface,
                    QStringLiteral("SecondaryActivate"), {0, 0})
                   .type()
            == QDBusMessage::ReplyMessage;
}

// Works from its arguments alone and not from the launched item, so it serves any connection and
// service the caller names.
bool TrayHost::clickMenuItem(QDBusConnection &host, const QString &service, const QString &text)
{
    const QString path
            = peerProperty(host, service, itemPath, itemInterface, QStringLiteral("Menu"))
                      .value<QDBusObjectPath>()
                      .path();
    const QDBusMessage layout = callPeer(host, service, path, menuInterface,
                                         QStringLiteral("GetLayout"), {0, -1, QStringList{}});
    if (layout.arguments().size() < 2)
        return false;
    const std::optional<int> id = trayMenuItemWithLabel(
            qdbus_cast<platform::DBusMenuLayoutItem>(layout.arguments().at(1)), text);
    if (!id)
        return false;
    // The event's data has to travel as a D-Bus variant, hence the QDBusVariant inside the
    // QVariant, and the timestamp as an unsigned number, hence 0u.
    const QDBusMessage reply
            = callPeer(host, service, path, menuInterface, QStringLiteral("Event"),
                       {*id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
    return reply.type() == QDBusMessage::ReplyMessage;
}

// --- The X server -----------------------------------------------------------------------------

std::optional<QByteArray> TrayHost::xdotool(const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(m_session.environment());
    process.start(QStringLiteral("xdotool"), arguments);
    // A search that matches nothing also ends with a non-zero code, so no value can mean "no such
    // window" as well as a tool that did not run.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

QStringList TrayHost::titled(const QString &title)
{
    // Anchored, so that "Import" does not also find "Import finished". The title is read as a
    // regular expression, where characters such as "(" or "." have their special meaning.
    return {QStringLiteral("--name"), u'^' + title + u'$'};
}

QStringList TrayHost::untitled()
{
    // Goes by the window class whatever the title, so titled windows of the program match too;
    // alertIds and menuShown narrow the result down themselves.
    return {QStringLiteral("--class"), QStringLiteral("Tikora")};
}

QList<QByteArray> TrayHost::shownIds(const QStringList &which)
{
    QList<QByteArray> ids
            = xdotool(QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")}
                      + which)
                      .value_or(QByteArray())
                      .split('\n');
    // The output ends in a newline: "12\n34\n" splits into "12", "34" and an empty piece. A failed
    // search leaves just the empty piece, and so an empty list.
    ids.removeAll(QByteArray());
    return ids;
}

bool TrayHost::windowShows(const QStringList &which, int timeoutMs)
{
    return waitFor([&] { return windowShown(which); }, timeoutMs);
}

QList<QByteArray> TrayHost::alertIds()
{
    QList<QByteArray> alerts;
    for (const QByteArray &id : shownIds(untitled())) {
        const QByteArray name = xdotool({QStringLiteral("getwindowname"), QString::fromLatin1(id)})
                                        .value_or(QByteArray())
                                        .trimmed();
        // A window that closed since the search has no name any more and drops out here.
        if (name == "Tikora" && windowType(id).contains("_DIALOG"))
            alerts << id;
    }
    return alerts;
}

bool TrayHost::menuShown()
{
    const QList<QByteArray> ids = shownIds(untitled());
    // A menu is placed past the window manager (override redirect), and so is a tooltip, which the
    // window type tells apart. Ordinary windows and dialogs fail the first test.
    return std::any_of(ids.begin(), ids.end(), [this](const QByteArray &id) {
        QProcess xwininfo;
        xwininfo.setProcessEnvironment(m_session.environment());
        xwininfo.start(QStringLiteral("xwininfo"),
                       {QStringLiteral("-id"), QString::fromLatin1(id)});
        return xwininfo.waitForFinished(60000)
                && xwininfo.readAllStandardOutput().contains("Override Redirect State: yes")
                && !windowType(id).contains("_TOOLTIP");
    });
}

QByteArray TrayHost::windowType(const QByteArray &id)
{
    QProcess xprop;
    xprop.setProcessEnvironment(m_session.environment());
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::fromLatin1(id),
                 QStringLiteral("_NET_WM_WINDOW_TYPE")});
    // The raw line from xprop. Callers look for an ending such as "_DIALOG" in it, which the
    // property's own name, _NET_WM_WINDOW_TYPE, does not contain.
    return xprop.waitForFinished(60000) ? xprop.readAllStandardOutput() : QByteArray();
}

QRect TrayHost::windowGeometry(const QStringList &which)
{
    // Once the window manager has placed it: the same place twice in a row.
    QRect placed;
    QRect now = placedWindow(which);
    // With readings at x = 0, 100 and 100 the third one ends the loop. Validity is tested too,
    // because two readings of a window not there yet are equal as well. The 50 pauses of 200 ms
    // make about ten seconds, plus the time the tools take.
    for (int attempt = 0; attempt < 50 && (!now.isValid() || now != placed); ++attempt) {
        placed = now;
        // A condition that never holds makes this a plain pause between two readings.
        waitFor([] { return false; }, 200);
        now = placedWindow(which);
    }
    return now == placed ? now : QRect();
}

QRect TrayHost::placedWindow(const QStringList &which)
{
    const QList<QByteArray> ids = shownIds(which);
    if (ids.isEmpty())
        return {};
    // xwininfo, not xdotool: xdotool counts a window manager's frame twice into the position.
    QProcess xwininfo;
    xwininfo.setProcessEnvironment(m_session.environment());
    xwininfo.start(QStringLiteral("xwininfo"),
                   {QStringLiteral("-id"), QString::fromLatin1(ids.constFirst())});
    if (!xwininfo.waitForFinished(60000) || xwininfo.exitCode() != 0)
        return {};
    QHash<QByteArray, int> values; // "  Absolute upper-left X:  131" and the like
    // Split at the last colon: "  Width: 640" is stored as "Width" with 640. Values that are not
    // numbers become 0 and are not looked up. If the size is missing, the rectangle comes out
    // invalid, which windowGeometry takes as not placed yet.
    for (const QByteArray &line : xwininfo.readAllStandardOutput().split('\n'))
        if (const qsizetype colon = line.lastIndexOf(':'); colon > 0)
            values.insert(line.left(colon).trimmed(), line.mid(colon + 1).trimmed().toInt());
    return QRect(values.value("Absolute upper-left X"), values.value("Absolute upper-left Y"),
                 values.value("Width"), values.value("Height"));
}

std::optional<QByteArray> TrayHost::propertyOfShown(const QStringList &which,
                                                    const QString &property)
{
    const QList<QByteArray> ids = shownIds(which);
    if (ids.isEmpty())
        return std::nullopt;
    QProcess xprop;
    xprop.setProcessEnvironment(m_session.environment());
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::fromLatin1(ids.constFirst()), property});
    if (!xprop.waitForFinished(60000) || xprop.exitCode() != 0)
        return std::nullopt;
    // Unparsed, and a value even when the window lacks the property: xprop then says "not found"
    // and still succeeds, so callers must check the form of the text.
    return xprop.readAllStandardOutput();
}

std::optional<QMargins> TrayHost::frameExtents(const QStringList &which)
{
    const std::optional<QByteArray> said
            = propertyOfShown(which, QStringLiteral("_NET_FRAME_EXTENTS"));
    if (!said)
        return std::nullopt;
    // "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 23, 4": left, right, top, bottom.
    const QByteArray line = said->trimmed();
    const qsizetype equals = line.indexOf('=');
    // No equals sign: the window has no such property.
    if (equals < 0)
        return std::nullopt;
    const QList<QByteArray> values = line.mid(equals + 1).split(',');
    if (values.size() != 4)
        return std::nullopt;
    // QMargins takes left, top, right, bottom, so the two middle values change places: 1, 1, 23, 4
    // becomes QMargins(1, 23, 1, 4).
    return QMargins(values[0].trimmed().toInt(), values[2].trimmed().toInt(),
                    values[1].trimmed().toInt(), values[3].trimmed().toInt());
}

std::optional<QSize> TrayHost::minimumSize(const QStringList &which)
{
    const std::optional<QByteArray> said
            = propertyOfShown(which, QStringLiteral("WM_NORMAL_HINTS"));
    if (!said)
        return std::nullopt;
    // "\t\tprogram specified minimum size: 640 by 400", among the other hints.
    for (const QByteArray &line : said->split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.startsWith("program specified minimum size:"))
            continue;
        // "640 by 400" gives three words and QSize(640, 400).
        const QList<QByteArray> words = trimmed.mid(trimmed.indexOf(':') + 1).trimmed().split(' ');
        if (words.size() == 3 && words[1] == "by")
            return QSize(words[0].toInt(), words[2].toInt());
    }
    return std::nullopt;
}

QImage TrayHost::screenshot()
{
    const QByteArray display
            = m_session.environment().value(QStringLiteral("DISPLAY")).toLocal8Bit();
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(display.constData(), &screenNumber);
    // Set up before the error check, because xcb_connect returns an object that has to be
    // disconnected even when the connection failed.
    const auto disconnect = qScopeGuard([connection] { xcb_disconnect(connection); });
    if (xcb_connection_has_error(connection))
        return {};
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // The display name may end in a screen number, which xcb_connect has put into screenNumber;
    // the iterator starts at screen 0 and is moved on that many times.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    // Format_RGB32 below expects 24-bit colour in four bytes a pixel, so another depth is refused.
    if (screens.rem <= 0 || screens.data->root_depth != 24)
        return {};
    const xcb_screen_t &screen = *screens.data;
    const auto cookie = xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen.root, 0, 0,
                                      screen.width_in_pixels, screen.height_in_pixels, ~0u);
    // The reply is allocated with malloc and belongs to the caller. An error gives a null reply,
    // which is caught below.
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
            xcb_get_image_reply(connection, cookie, nullptr), &std::free);
    const int width = screen.width_in_pixels;
    const int height = screen.height_in_pixels;
    // A screen of 1280 by 800 needs 4,096,000 bytes; with fewer, QImage would read past the end of
    // the reply.
    if (!reply || xcb_get_image_data_length(reply.get()) < width * height * 4)
        return {};
    // This QImage only refers to the reply's memory, which is freed on return, so the caller gets
    // a deep copy.
    return QImage(xcb_get_image_data(reply.get()), width, height, QImage::Format_RGB32).copy();
}

std::string TrayHost::shownWindows()
{
    QStringList titles;
    // The pattern "." matches any title of at least one character.
    for (const QByteArray &id : shownIds({QStringLiteral("--name"), QStringLiteral(".")}))
        titles << QString::fromUtf8(
                xdotool({QStringLiteral("getwindowname"), QString::fromLatin1(id)})
                        .value_or(QByteArray())
                        .trimmed());
    return (QStringLiteral("windows: ") + titles.join(QStringLiteral(" | "))).toStdString();
}

bool TrayHost::click(QPoint at)
{
    // True says that xdotool did its part, not that something took the click. The point is in
    // screen coordinates.
    return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                    QStringLiteral("click"), QStringLiteral("1")})
            .has_value();
}

bool TrayHost::activate(const QStringList &which)
{
    // One chained command: windowactivate names no window and so takes the first that the search
    // found. With --sync it returns once the window is active, so that keys sent next arrive
    // there.
    return xdotool(QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")} + which
                   + QStringList{QStringLiteral("windowactivate"), QStringLiteral("--sync")})
            .has_value();
}

// Keys go to the focused window as a keyboard's do, in a command of their own: one that also
// names the window stops between a key's press and its release when the key closes that window
// (Return in a dialog), and the key stays held, repeating into whatever has the focus next.
bool TrayHost::pressIn(const QStringList &which, const QStringList &keys)
{
    // Without the activation no keys are sent, since they would go to whatever window has the
    // focus.
    return activate(which)
            && xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers")}
                       + keys)
                       .has_value();
}

bool TrayHost::typeIn(const QString &title, const QString &text)
{
    return activate(titled(title))
            && xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                        text})
                       .has_value();
}

bool TrayHost::chooseInFileDialog(const QString &dialog, const QString &file)
{
    // The dialog itself, by its window: what the accepted file opens may carry the same title
    // (the import's "Import" progress window while a large file is read), and a Return pressed
    // into that one is its Cancel.
    const QList<QByteArray> ids = shownIds(titled(dialog));
    if (ids.isEmpty())
        return false;
    // Of several dialogs with this title the last one listed is taken, and everything below keeps
    // to its id.
    const QString id = QString::fromLatin1(ids.constLast());
    const auto shown = [&] { return shownIds(titled(dialog)).contains(id.toLatin1()); };
    const auto activated = [&] {
        return xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id})
                .has_value();
    };
    // The file name is typed once only; the loop below repeats just the Return, so a second try
    // does not add the name again.
    if (!activated()
        || !xdotool(
                {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), file}))
        return false;
    // One that goes on showing for a while after a Return did not take the file.
    for (int attempt = 0; attempt < 5 && shown(); ++attempt) {
        // Activating fails when the dialog has closed in the meantime, and then no Return goes out
        // to the window that came after it.
        if (activated())
            xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                     QStringLiteral("Return")});
        waitFor([&] { return !shown(); }, 10000);
    }
    return !shown();
}

bool TrayHost::answerQuestion(const QStringList &keys)
{
    // The question, and not another untitled window of the program that may still show as it
    // comes (a file dialog's completion list): it may come a while after what asked for it.
    QList<QByteArray> asking;
    // The assignment inside the condition keeps the ids of the reading that ended the wait, so the
    // list is not empty afterwards.
    if (!waitFor([&] { return !(asking = alertIds()).isEmpty(); }, 20000))
        return false;
    // The last one listed gets the keys, but all that showed must go before the question counts as
    // answered.
    const QByteArray id = asking.constLast();
    // Gone once none of the windows that showed is there (what follows, such as a progress
    // window, is another one).
    const auto stillAsking = [&] {
        const QList<QByteArray> shown = shownIds(untitled());
        return std::any_of(asking.begin(), asking.end(),
                           [&](const QByteArray &asked) { return shown.contains(asked); });
    };
    // Keys pressed before the X server gives it the focus go elsewhere.
    const auto focused = [&] {
        const std::optional<QByteArray> focus = xdotool({QStringLiteral("getwindowfocus")});
        return focus && focus->trimmed() == id;
    };
    // Activation is asked for up to ten times, with up to a second each time for the focus to
    // arrive; a question that already has it is left alone.
    for (int attempt = 0; attempt < 10 && !focused(); ++attempt) {
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                 QString::fromLatin1(id)});
        waitFor(focused, 1000);
    }
    if (!focused())
        return false;
    // The keys go out once, in one command and 100 ms apart. Its result is not looked at: what
    // counts is whether the question goes away.
    xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                        QStringLiteral("--delay"), QStringLiteral("100")}
            + keys);
    return waitFor([&] { return !stillAsking(); }, 20000);
}

} // namespace tikora::test

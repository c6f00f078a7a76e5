#include "platform/desktop/WindowSystem.h"

#include "platform/desktop/x11/X11WindowHints.h"
#include "platform/desktop/x11/XcbConnection.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace platform {

using x11::X11WindowHints;
using x11::XcbConnection;
using x11::XcbPointer;

namespace {

constexpr uint32_t everyDesktopIndex = 0xFFFFFFFF;

bool isWaylandPlatform()
{
    return QGuiApplication::platformName().startsWith(u"wayland");
}

bool compositorOn(XcbConnection &connection)
{
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(connection.screenNumber());
    const xcb_atom_t selection = connection.atom(name.constData());
    XcbPointer<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
            connection.get(), xcb_get_selection_owner(connection.get(), selection), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

std::optional<WindowSystem::WindowManager> windowManagerOn(XcbConnection &connection)
{
    const std::optional<xcb_window_t> check = connection.windowManagerCheckWindow();
    if (!check)
        return std::nullopt;
    QByteArray name = connection.propertyBytes(*check, connection.atom("_NET_WM_NAME"),
                                               connection.atom("UTF8_STRING"));
    if (name.isEmpty())
        name = connection.propertyBytes(*check, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
    return WindowSystem::WindowManager{QString::fromUtf8(name)};
}

// Asks `display` through a connection of our own, opened for the one question.
template<typename Answer>
Answer askX11(const X11Display &display, Answer unavailable,
              Answer (*ask)(XcbConnection &connection))
{
    ServiceAvailability failure;
    // Unlike idle time and key grabs, these answers are true of Xwayland too.
    const X11Display target(display.name(), false);
    std::unique_ptr<XcbConnection> own = XcbConnection::open(target, &failure);
    return own ? ask(*own) : unavailable;
}

} // namespace

bool WindowSystem::isX11()
{
    return XcbConnection::qt() != nullptr;
}

bool WindowSystem::setOnAllDesktops(QWindow *window, bool allDesktops)
{
    if (!window || !isX11())
        return false;
    X11WindowHints::keepOnAllDesktops(window, allDesktops);
    X11WindowHints::setStates(window, {"_NET_WM_STATE_STICKY"}, allDesktops);
    if (allDesktops)
        return X11WindowHints::setDesktop(window, everyDesktopIndex);
    // Back to one desktop: the one in view.
    XcbConnection *connection = XcbConnection::qt();
    const auto current = connection->property32(
            connection->root(), connection->atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL);
    return X11WindowHints::setDesktop(window, current && !current->empty() ? (*current)[0] : 0);
}

bool WindowSystem::setSkipTaskbar(QWindow *window, bool skip)
{
    if (!window || !isX11())
        return false;
    X11WindowHints::keepSkipTaskbar(window, skip);
    return X11WindowHints::setStates(
            window, {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}, skip);
}

QRect WindowSystem::placementUnder(QRect item, QSize size, QRect available)
{
    // Edges as one past the last pixel, so that an empty item (a point) works the same way.
    const int itemRight = item.x() + item.width();
    const int itemBottom = item.y() + item.height();
    const int areaRight = available.x() + available.width();
    const int areaBottom = available.y() + available.height();
    QRect rect(QPoint(item.x(), itemBottom), size);
    if (rect.x() + rect.width() > areaRight)
        rect.moveLeft(itemRight - size.width());
    if (rect.y() + rect.height() > areaBottom && item.y() - size.height() >= available.y())
        rect.moveTop(item.y() - size.height());
    // Inside the area; where it does not fit, the top left corner stays visible.
    rect.moveLeft(std::max(available.x(), std::min(rect.x(), areaRight - rect.width())));
    rect.moveTop(std::max(available.y(), std::min(rect.y(), areaBottom - rect.height())));
    return rect;
}

QRect WindowSystem::itemAround(QPoint point, QSize size, QRect screen, QRect available)
{
    QRect item(point.x() - size.width() / 2, point.y() - size.height() / 2, size.width(),
               size.height());
    const int areaBottom = available.y() + available.height();
    if (point.y() < available.y()) {
        item.setTop(std::min(screen.y(), available.y() - 1));
        item.setBottom(available.y() - 1);
    } else if (point.y() >= areaBottom) {
        item.setTop(areaBottom);
        item.setBottom(std::max(screen.y() + screen.height() - 1, areaBottom));
    }
    return item;
}

QRect WindowSystem::placeUnder(QWindow *window, QRect item)
{
    QScreen *screen = QGuiApplication::screenAt(item.center());
    if (!screen)
        screen = window->screen();
    const QMargins frame = window->frameMargins();
    const QRect target
            = placementUnder(item, window->frameGeometry().size(), screen->availableGeometry());
    window->setPosition(target.topLeft() + QPoint(frame.left(), frame.top()));
    return target;
}

bool WindowSystem::canMoveWindows()
{
    return !isWaylandPlatform();
}

bool WindowSystem::moveTo(QWindow *window, QPoint position)
{
    if (!window || !canMoveWindows())
        return false;
    // The window's own position, not its frame's: until the window manager confirms a move,
    // Qt on X11 keeps the requested rectangle as the window's, and a frame position would be
    // taken for the window's. Reading the margins first also refreshes them, which Qt needs
    // to tell the window manager where the frame goes.
    window->frameMargins();
    window->setPosition(position);
    return true;
}

bool WindowSystem::moveBy(QWindow *window, QPoint offset)
{
    return window && moveTo(window, window->position() + offset);
}

Qt::WindowFlags WindowSystem::headsUpWindowFlags()
{
    // On X11 the window manager is bypassed (override-redirect): no frame of its own that
    // would catch the clicks the window lets through, no focus, no taskbar entry, and no
    // desktop, so it shows on every one.
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
            | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput
            | Qt::BypassWindowManagerHint | Qt::NoDropShadowWindowHint;
}

bool WindowSystem::compositorPresent()
{
    if (isWaylandPlatform())
        return true;
    if (XcbConnection *connection = XcbConnection::qt())
        return compositorOn(*connection);
    return compositorPresent(X11Display::fromEnvironment());
}

bool WindowSystem::compositorPresent(const X11Display &display)
{
    return askX11<bool>(display, false, [](XcbConnection &c) { return compositorOn(c); });
}

std::optional<WindowSystem::WindowManager> WindowSystem::windowManager()
{
    if (XcbConnection *connection = XcbConnection::qt())
        return windowManagerOn(*connection);
    return windowManager(X11Display::fromEnvironment());
}

std::optional<WindowSystem::WindowManager> WindowSystem::windowManager(const X11Display &display)
{
    return askX11<std::optional<WindowManager>>(display, std::nullopt, &windowManagerOn);
}

} // namespace platform

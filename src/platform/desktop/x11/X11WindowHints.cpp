#include "platform/desktop/x11/X11WindowHints.h"

#include "platform/desktop/x11/XcbConnection.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QVariant>
#include <QWindow>

#include <algorithm>

namespace platform::x11 {

namespace {

constexpr char skipTaskbarProperty[] = "_tikora_skipTaskbar";
constexpr char allDesktopsProperty[] = "_tikora_allDesktops";
constexpr uint32_t netWmStateRemove = 0;
constexpr uint32_t netWmStateAdd = 1;
constexpr uint32_t sourceApplication = 1; // EWMH source indication: a normal application
constexpr uint32_t everyDesktop = 0xFFFFFFFF;

constexpr char checkPendingProperty[] = "_tikora_checkHintsWhenMapped";
constexpr const char *skipStates[] = {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"};

// Applies kept hints when a window is about to be mapped: Qt sends QEvent::Show after the
// native window exists and before it maps it, so the properties are there when the window
// manager looks. A window hidden and shown again quickly may be mapped before the window
// manager has finished withdrawing it, and withdrawing drops the properties written for the
// new show; so the first exposure after each show checks what the window manager made of
// them and asks again where they were lost.
class HintKeeper : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWindowType())
            return false;
        auto *window = static_cast<QWindow *>(watched);
        if (event->type() == QEvent::Show) {
            const QVariant skip = window->property(skipTaskbarProperty);
            if (skip.isValid())
                X11WindowHints::setStates(window, {skipStates[0], skipStates[1]}, skip.toBool());
            if (X11WindowHints::wantsOnAllDesktops(window)) {
                X11WindowHints::setStates(window, {"_NET_WM_STATE_STICKY"}, true);
                X11WindowHints::setDesktop(window, everyDesktop);
            }
            if (skip.isValid() || X11WindowHints::wantsOnAllDesktops(window))
                window->setProperty(checkPendingProperty, true);
        } else if (event->type() == QEvent::Expose && window->isExposed()
                   && window->property(checkPendingProperty).toBool()) {
            window->setProperty(checkPendingProperty, QVariant());
            X11WindowHints::ensureKept(window);
        }
        return false;
    }
};

} // namespace

bool X11WindowHints::isManaged(XcbConnection &connection, uint32_t window)
{
    // A managed window is viewable once the window manager has mapped it; before that (and
    // without a window manager) nobody would answer a message.
    XcbPointer<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            connection.get(), xcb_get_window_attributes(connection.get(), window), nullptr));
    if (!attributes || attributes->map_state == XCB_MAP_STATE_UNMAPPED)
        return false;
    return connection.windowManagerCheckWindow().has_value();
}

bool X11WindowHints::setStates(QWindow *window, std::initializer_list<const char *> states, bool on)
{
    XcbConnection *connection = XcbConnection::qt();
    if (!connection || !window)
        return false;
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t stateAtom = connection->atom("_NET_WM_STATE");
    std::vector<xcb_atom_t> atoms;
    for (const char *state : states)
        atoms.push_back(connection->atom(state));

    if (isManaged(*connection, id)) {
        // One message carries up to two states.
        for (std::size_t i = 0; i < atoms.size(); i += 2) {
            const xcb_atom_t second
                    = i + 1 < atoms.size() ? atoms[i + 1] : xcb_atom_t(XCB_ATOM_NONE);
            connection->sendToRoot(id, stateAtom,
                                   {on ? netWmStateAdd : netWmStateRemove, atoms[i], second,
                                    sourceApplication, 0});
        }
        return true;
    }
    std::vector<uint32_t> current = connection->property32(id, stateAtom, XCB_ATOM_ATOM)
                                            .value_or(std::vector<uint32_t>());
    for (xcb_atom_t atom : atoms) {
        auto found = std::find(current.begin(), current.end(), atom);
        if (on && found == current.end())
            current.push_back(atom);
        else if (!on && found != current.end())
            current.erase(found);
    }
    if (current.empty()) {
        xcb_delete_property(connection->get(), id, stateAtom);
    } else {
        xcb_change_property(connection->get(), XCB_PROP_MODE_REPLACE, id, stateAtom, XCB_ATOM_ATOM,
                            32, uint32_t(current.size()), current.data());
    }
    connection->flush();
    return true;
}

bool X11WindowHints::setDesktop(QWindow *window, uint32_t desktop)
{
    XcbConnection *connection = XcbConnection::qt();
    if (!connection || !window)
        return false;
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t desktopAtom = connection->atom("_NET_WM_DESKTOP");
    if (isManaged(*connection, id)) {
        connection->sendToRoot(id, desktopAtom, {desktop, sourceApplication, 0, 0, 0});
    } else {
        xcb_change_property(connection->get(), XCB_PROP_MODE_REPLACE, id, desktopAtom,
                            XCB_ATOM_CARDINAL, 32, 1, &desktop);
        connection->flush();
    }
    return true;
}

void X11WindowHints::ensureKept(QWindow *window)
{
    XcbConnection *connection = XcbConnection::qt();
    if (!connection)
        return;
    const auto id = xcb_window_t(window->winId());
    const QVariant skip = window->property(skipTaskbarProperty);
    if (skip.isValid()) {
        const std::vector<uint32_t> states
                = connection->property32(id, connection->atom("_NET_WM_STATE"), XCB_ATOM_ATOM)
                          .value_or(std::vector<uint32_t>());
        const bool lost
                = std::any_of(std::begin(skipStates), std::end(skipStates), [&](const char *state) {
                      const bool has
                              = std::find(states.begin(), states.end(), connection->atom(state))
                              != states.end();
                      return has != skip.toBool();
                  });
        if (lost)
            setStates(window, {skipStates[0], skipStates[1]}, skip.toBool());
    }
    if (wantsOnAllDesktops(window)) {
        const auto desktop = connection->property32(id, connection->atom("_NET_WM_DESKTOP"),
                                                    XCB_ATOM_CARDINAL);
        if (!desktop || desktop->empty() || (*desktop)[0] != everyDesktop)
            setDesktop(window, everyDesktop);
    }
}

void X11WindowHints::keepSkipTaskbar(QWindow *window, bool skip)
{
    installKeeper();
    window->setProperty(skipTaskbarProperty, skip);
}

void X11WindowHints::keepOnAllDesktops(QWindow *window, bool allDesktops)
{
    installKeeper();
    window->setProperty(allDesktopsProperty, allDesktops);
}

bool X11WindowHints::wantsOnAllDesktops(const QWindow *window)
{
    return window->property(allDesktopsProperty).toBool();
}

void X11WindowHints::installKeeper()
{
    static QPointer<HintKeeper> keeper;
    if (keeper || !QCoreApplication::instance())
        return;
    keeper = new HintKeeper(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(keeper);
}

} // namespace platform::x11

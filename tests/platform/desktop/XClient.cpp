/*
 * Drives and inspects an X server from a plain xcb connection of its own, so that what it reads is
 * what the server holds rather than what Qt believes. Requests go out over one shared connection
 * and are mostly followed by sync(), while the reading methods wait for a reply. Input is faked
 * through XTEST at the root window. Changes that a window manager has to carry out arrive later
 * than these calls return, so a test pairs them with waitUntil(), which keeps Qt's events running
 * while it polls.
 */
#include "XClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace tikora::test {

namespace {

struct Free
{
    // xcb hands out replies, errors and keycode lists allocated with malloc, so they must go back
    // through free, not delete.
    void operator()(void *p) const { std::free(p); }
};
template<typename T>
using Reply = std::unique_ptr<T, Free>;

} // namespace

XClient::XClient(const QString &display)
{
    m_connection = xcb_connect(display.toLatin1().constData(), nullptr);
    // xcb_connect returns an object even when it fails, so the error has to be asked for. The root
    // taken is that of the first screen, whichever screen the display string names.
    if (!xcb_connection_has_error(m_connection))
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
}

XClient::~XClient()
{
    // Needed after a failed connect too. The server then drops what this client made, so its
    // windows, struts, selections and key grabs last no longer than this object.
    xcb_disconnect(m_connection);
}

bool XClient::isConnected() const
{
    return !xcb_connection_has_error(m_connection);
}

// The server handles one client's requests in order, so the reply to this cheap query proves that
// all earlier ones were processed. It says nothing about whether another client, such as the
// window manager, has reacted yet.
void XClient::sync()
{
    Reply<xcb_get_input_focus_reply_t> reply(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

xcb_atom_t XClient::atom(const char *name)
{
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name),
            nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_keycode_t XClient::keycode(uint32_t keysym)
{
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_connection);
    // The list is an allocation of its own and outlives the symbol table. A keysym can sit on
    // several keys; the first is taken, and 0 means that the keyboard map has none.
    Reply<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(symbols, keysym));
    xcb_key_symbols_free(symbols);
    return codes ? codes.get()[0] : xcb_keycode_t(0);
}

void XClient::keyDown(uint32_t keysym)
{
    xcb_test_fake_input(m_connection, XCB_KEY_PRESS, keycode(keysym), XCB_CURRENT_TIME, XCB_NONE, 0,
                        0, 0);
    sync();
}

void XClient::keyUp(uint32_t keysym)
{
    xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, keycode(keysym), XCB_CURRENT_TIME, XCB_NONE,
                        0, 0, 0);
    sync();
}

void XClient::typeChord(const std::vector<uint32_t> &modifiers, uint32_t keysym)
{
    for (uint32_t modifier : modifiers)
        keyDown(modifier);
    tap(keysym);
    // Released in reverse, as a hand would: Control, Shift and K go down in that order, then Shift
    // comes up before Control.
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        keyUp(*it);
}

void XClient::moveTo(int x, int y)
{
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, int16_t(x),
                        int16_t(y), 0);
    sync();
}

void XClient::click(int x, int y)
{
    // Button events carry no position of their own; they land wherever the pointer is.
    moveTo(x, y);
    xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

std::vector<uint32_t> XClient::property32(xcb_window_t window, const char *name, xcb_atom_t type)
{
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, atom(name), type, 0, 1024),
            nullptr));
    // A missing property comes back with format 0, one of another type with its real type and no
    // data. Both give an empty list, as does a window that is gone.
    if (!reply || reply->format != 32 || reply->type != type)
        return {};
    const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 4 bytes make one value. The request asks for at most 1024 values,
    // and a longer property is cut there.
    return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

std::vector<QByteArray> XClient::atomNames(xcb_window_t window, const char *name)
{
    std::vector<QByteArray> names;
    for (uint32_t value : property32(window, name, XCB_ATOM_ATOM)) {
        Reply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(
                m_connection, xcb_get_atom_name(m_connection, value), nullptr));
        if (reply) {
            // The name in the reply has no terminating zero, hence the explicit length.
            names.emplace_back(xcb_get_atom_name_name(reply.get()),
                               xcb_get_atom_name_name_length(reply.get()));
        }
    }
    return names;
}

QRect XClient::geometry(xcb_window_t window)
{
    Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    // A window manager puts the window inside a frame, and the position from the geometry reply is
    // relative to that frame. Translating the window's own corner to the root gives the screen
    // position: at (1, 20) in a borderless frame at (199, 130), it is (200, 150).
    Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr));
    if (!geometry || !origin)
        return QRect();
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

std::optional<xcb_window_t> XClient::activeWindow()
{
    const std::vector<uint32_t> active = property32(m_root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    if (active.empty() || active[0] == XCB_WINDOW_NONE)
        return std::nullopt;
    return active[0];
}

bool XClient::isViewable(xcb_window_t window)
{
    Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    // Viewable means that the window and its ancestors are mapped, so a window in an unmapped
    // frame does not count. One covered by others still does.
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool XClient::isOverrideRedirect(xcb_window_t window)
{
    Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    return attributes && attributes->override_redirect;
}

void XClient::switchToDesktop(uint32_t desktop)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = m_root;
    event.type = atom("_NET_CURRENT_DESKTOP");
    event.data.data32[0] = desktop;
    event.data.data32[1] = XCB_CURRENT_TIME;
    // Sent to the root with these masks, the message reaches the window manager, which does the
    // switching in its own time.
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    sync();
}

uint8_t XClient::grabKey(uint32_t keysym, uint16_t modifiers)
{
    // The checked request waits for the server's verdict, so no sync() is needed. A combination
    // that another client already holds gives BadAccess, 10.
    Reply<xcb_generic_error_t> error(xcb_request_check(
            m_connection,
            xcb_grab_key_checked(m_connection, 0, m_root, modifiers, keycode(keysym),
                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
    return error ? error->error_code : 0;
}

void XClient::ungrabKey(uint32_t keysym, uint16_t modifiers)
{
    xcb_ungrab_key(m_connection, keycode(keysym), m_root, modifiers);
    sync();
}

void XClient::ownSelection(const char *name)
{
    // A selection needs a window as its owner; this one is never mapped.
    const xcb_window_t owner = xcb_generate_id(m_connection);
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, owner, m_root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(m_connection, owner, atom(name), XCB_CURRENT_TIME);
    sync();
}

xcb_window_t XClient::createWindow(QRect geometry)
{
    const xcb_window_t window = xcb_generate_id(m_connection);
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, int16_t(geometry.x()),
                      int16_t(geometry.y()), uint16_t(geometry.width()),
                      uint16_t(geometry.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(m_connection, window);
    sync();
    return window;
}

xcb_window_t XClient::createTopStrut(int width, int height)
{
    const xcb_window_t window = xcb_generate_id(m_connection);
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, uint16_t(width),
                      uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0,
                      nullptr);
    const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
    // Type and struts are set before mapping, so that the window manager finds them when it first
    // manages the window.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 1, &dock);
    // left, right, top, bottom, then the start and end of each edge's reserved span
    const uint32_t strut[12]
            = {0, 0, uint32_t(height), 0, 0, 0, 0, 0, 0, uint32_t(width - 1), 0, 0};
    // The end of the span is inclusive: a panel 1280 wide and 40 high reserves 40 at the top from
    // x 0 to 1279. The older property below takes the first four values of the same array.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_STRUT_PARTIAL"),
                        XCB_ATOM_CARDINAL, 32, 12, strut);
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_STRUT"),
                        XCB_ATOM_CARDINAL, 32, 4, strut);
    xcb_map_window(m_connection, window);
    sync();
    return window;
}

bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout)
{
    QDeadlineTimer deadline(timeout);
    while (!condition()) {
        // One last look, since the condition may have come true between the check above and the
        // deadline.
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

} // namespace tikora::test

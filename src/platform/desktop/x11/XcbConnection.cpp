/*
 * Wraps an xcb connection for requests, property reads and event delivery. open() makes a
 * connection that the wrapper closes, while qt() borrows the application's and leaves it open.
 * Calls that need an answer block for the reply, and a failed request shows up only as a missing
 * or empty result, because its error is dropped. On an owned connection, setEventHandler() watches
 * the socket, and dispatchEvents() drains xcb's queue into the handler and then reports a lost
 * server.
 */
#include "platform/desktop/x11/XcbConnection.h"

#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>

namespace platform::x11 {

namespace {

// Steps through the screens the server listed at connection setup, so screen 1 is reached after
// one step. A number past the last screen gives XCB_WINDOW_NONE, which open() treats as an
// unreachable display.
xcb_window_t rootOf(xcb_connection_t *connection, int screenNumber)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; it.rem > 0; ++i, xcb_screen_next(&it)) {
        if (i == screenNumber)
            return it.data->root;
    }
    return XCB_WINDOW_NONE;
}

} // namespace

XcbConnection::XcbConnection(xcb_connection_t *connection, int screenNumber, bool owned,
                             const QString &displayName)
    : m_connection(connection), m_screenNumber(screenNumber),
      m_root(rootOf(connection, screenNumber)), m_owned(owned), m_displayName(displayName)
{ }

XcbConnection::~XcbConnection()
{
    // The notifier watches the descriptor that xcb_disconnect() closes, so it has to go first.
    m_notifier.reset();
    if (m_owned)
        xcb_disconnect(m_connection);
}

std::unique_ptr<XcbConnection> XcbConnection::open(const X11Display &display,
                                                   ServiceAvailability *failure)
{
    ServiceAvailability session = display.sessionAvailability();
    if (!session.isAvailable()) {
        *failure = session;
        return nullptr;
    }
    int screen = 0;
    xcb_connection_t *connection = xcb_connect(display.name().toLocal8Bit().constData(), &screen);
    // xcb_connect() returns an object even on failure, and that object must still be disconnected.
    // The check comes before the wrapper is built because rootOf() reads setup data that a failed
    // connection lacks.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        *failure = ServiceAvailability::unavailable(ServiceAvailability::Reason::DisplayUnreachable,
                                                    display.name());
        return nullptr;
    }
    std::unique_ptr<XcbConnection> result(
            new XcbConnection(connection, screen, true, display.name()));
    // The wrapper owns the connection by now, so returning here closes it through the destructor.
    if (result->m_root == XCB_WINDOW_NONE) {
        *failure = ServiceAvailability::unavailable(ServiceAvailability::Reason::DisplayUnreachable,
                                                    display.name());
        return nullptr;
    }
    *failure = ServiceAvailability();
    return result;
}

// Compares the kept wrapper's connection with the current one on each call. A pointer returned
// earlier is no longer valid once a later call finds the connection gone or replaced, so ask again
// rather than store it.
XcbConnection *XcbConnection::qt()
{
    // The wrapper follows Qt's connection: a new application object has a new one.
    static std::unique_ptr<XcbConnection> borrowed;
    auto *application = qGuiApp;
    auto *native = application ? application->nativeInterface<QNativeInterface::QX11Application>()
                               : nullptr;
    xcb_connection_t *connection = native ? native->connection() : nullptr;
    if (!connection) {
        borrowed.reset();
        return nullptr;
    }
    if (!borrowed || borrowed->m_connection != connection) {
        // Qt opens the default screen of DISPLAY (or of -display, which names the same
        // server); the screen number comes from the name.
        int screen = 0;
        char *host = nullptr;
        int displayNumber = 0;
        const QByteArray name = qgetenv("DISPLAY");
        // xcb_parse_display() returns 0 on failure. A name such as ":1.2" gives display 1 and
        // screen 2, and only the screen is used.
        if (xcb_parse_display(name.constData(), &host, &displayNumber, &screen) == 0)
            screen = 0;
        std::free(host);
        borrowed.reset(new XcbConnection(connection, screen, false, QString::fromLocal8Bit(name)));
    }
    return borrowed.get();
}

bool XcbConnection::hasError() const
{
    return xcb_connection_has_error(m_connection) != 0;
}

xcb_atom_t XcbConnection::atom(const char *name)
{
    const QByteArray key(name);
    auto it = m_atoms.constFind(key);
    if (it != m_atoms.constEnd())
        return *it;
    XcbPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(key.size()), key.constData()),
            nullptr));
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    // The server creates a missing atom on request, so XCB_ATOM_NONE means the request failed. It
    // is not cached, and the next call asks again.
    if (atom != XCB_ATOM_NONE)
        m_atoms.insert(key, atom);
    return atom;
}

void XcbConnection::flush()
{
    xcb_flush(m_connection);
}

void XcbConnection::sync()
{
    // The focus itself is of no interest: what counts is waiting for a reply, since the server
    // handles a connection's requests in order.
    XcbPointer<xcb_get_input_focus_reply_t> reply(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

std::optional<std::vector<uint32_t>> XcbConnection::property32(xcb_window_t window,
                                                               xcb_atom_t property, xcb_atom_t type)
{
    // The length counts four-byte units, so at most 4096 items (16 KiB) are read. The 0 before the
    // window leaves the property in place.
    XcbPointer<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 4096),
            nullptr));
    // An unset property comes back with type None and format 0, and a vanished window gives no
    // reply at all.
    if (!reply || reply->type != type || reply->format != 32)
        return std::nullopt;
    const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 12 bytes make 3 items.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::vector<uint32_t>(values, values + count);
}

QByteArray XcbConnection::propertyBytes(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    XcbPointer<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 4096),
            nullptr));
    // A caller testing for emptiness gets the same answer for an unset property, a wrong type and
    // a value of zero bytes.
    if (!reply || reply->type != type || reply->format != 8)
        return QByteArray();
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

void XcbConnection::sendToRoot(xcb_window_t window, xcb_atom_t type,
                               const std::array<uint32_t, 5> &data)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    for (std::size_t i = 0; i < data.size(); ++i)
        event.data.data32[i] = data[i];
    // The root is the destination, while event.window names the window the message is about. The
    // masks pick the clients that selected substructure events on the root, as a window manager
    // does.
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(m_connection);
}

std::optional<xcb_window_t> XcbConnection::windowManagerCheckWindow()
{
    // A window manager that died leaves the root's property behind; its check window is then
    // gone (or reused), so it must name itself too.
    const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
    const auto onRoot = property32(m_root, check, XCB_ATOM_WINDOW);
    if (!onRoot || onRoot->empty() || (*onRoot)[0] == XCB_WINDOW_NONE)
        return std::nullopt;
    const xcb_window_t window = (*onRoot)[0];
    // If the window is gone, property32() gets an error instead of a reply and returns nothing, so
    // the stale root property is ignored.
    const auto onChild = property32(window, check, XCB_ATOM_WINDOW);
    if (!onChild || onChild->empty() || (*onChild)[0] != window)
        return std::nullopt;
    return window;
}

void XcbConnection::setEventHandler(EventHandler handler, std::function<void()> lost)
{
    Q_ASSERT(m_owned);
    m_handler = std::move(handler);
    m_lost = std::move(lost);
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection),
                                                   QSocketNotifier::Read);
    // The notifier is also the context object, so the lambda and its captured pointer go away with
    // it, at the latest in the destructor.
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { dispatchEvents(); });
}

void XcbConnection::dispatchEvents()
{
    if (!m_handler || m_dispatching)
        return;
    // The handler may call back into its owner, which may dispatch again: one loop at a time.
    m_dispatching = true;
    // Null means either an empty queue or a broken connection; hasError() below tells them apart.
    while (xcb_generic_event_t *raw = xcb_poll_for_event(m_connection)) {
        XcbPointer<xcb_generic_event_t> event(raw);
        m_handler(*event);
    }
    m_dispatching = false;
    if (hasError() && m_notifier) {
        // A closed socket stays readable and would keep waking the event loop.
        m_notifier->setEnabled(false);
        // Emptying m_lost before the call keeps a later dispatch from reporting the loss again.
        if (auto lost = std::exchange(m_lost, nullptr))
            lost();
    }
}

} // namespace platform::x11

#pragma once

// Internal to the desktop services: the only header besides the x11/ sources that sees xcb.

#include "platform/desktop/ServiceAvailability.h"
#include "platform/desktop/X11Display.h"

#include <QByteArray>
#include <QHash>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;

namespace platform::x11 {

struct FreeDeleter
{
    void operator()(void *pointer) const { std::free(pointer); }
};
// xcb hands out replies, errors and events allocated with malloc.
template<typename T>
using XcbPointer = std::unique_ptr<T, FreeDeleter>;

// One connection to an X server: either one of our own (opened here, closed when destroyed,
// with its events delivered on the Qt event loop) or Qt's own connection on the xcb platform,
// borrowed for requests about Qt's windows so that they stay ordered with Qt's requests.
class XcbConnection
{
public:
    using EventHandler = std::function<void(const xcb_generic_event_t &event)>;

    // A connection of our own to `display`. Nothing, with the reason in `failure`, when the
    // session or the display does not allow it.
    static std::unique_ptr<XcbConnection> open(const X11Display &display,
                                               ServiceAvailability *failure);
    // Qt's connection while the application runs on the xcb platform; not owned.
    static XcbConnection *qt();

    ~XcbConnection();
    XcbConnection(const XcbConnection &) = delete;
    XcbConnection &operator=(const XcbConnection &) = delete;

    xcb_connection_t *get() const { return m_connection; }
    xcb_window_t root() const { return m_root; }
    int screenNumber() const { return m_screenNumber; }
    const QString &displayName() const { return m_displayName; }
    bool hasError() const;

    // Interned once per connection.
    xcb_atom_t atom(const char *name);

    void flush();
    // A round trip: every request sent before it has been handled by the server.
    void sync();

    // The 32-bit items of a property (atoms, cardinals, windows); nothing when it is not set
    // or has another type.
    std::optional<std::vector<uint32_t>> property32(xcb_window_t window, xcb_atom_t property,
                                                    xcb_atom_t type);
    QByteArray propertyBytes(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);

    // A client message to the root window, as EWMH requests of window managers are sent.
    void sendToRoot(xcb_window_t window, xcb_atom_t type, const std::array<uint32_t, 5> &data);

    // The window manager's check window when an EWMH window manager runs (the root's
    // _NET_SUPPORTING_WM_CHECK names a window that names itself), else nothing.
    std::optional<xcb_window_t> windowManagerCheckWindow();

    // Own connections only: `handler` receives every event, on the Qt event loop of the
    // thread that set it; `lost` is called once when the server goes away.
    void setEventHandler(EventHandler handler, std::function<void()> lost = {});
    // Hands every event already read or readable to the handler. Call it after requests with
    // replies, which may have read events into xcb's queue without waking the socket.
    void dispatchEvents();

private:
    XcbConnection(xcb_connection_t *connection, int screenNumber, bool owned,
                  const QString &displayName);

    xcb_connection_t *m_connection = nullptr;
    int m_screenNumber = 0;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    bool m_owned = false;
    QString m_displayName;
    QHash<QByteArray, xcb_atom_t> m_atoms;
    EventHandler m_handler;
    std::function<void()> m_lost;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_dispatching = false;
};

} // namespace platform::x11

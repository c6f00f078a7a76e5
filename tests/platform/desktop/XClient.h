#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace tikora::test {

// The keysyms the tests type.
namespace keysym {
constexpr uint32_t a = 0x61;
constexpr uint32_t c = 0x63;
constexpr uint32_t k = 0x6b;
constexpr uint32_t t = 0x74;
constexpr uint32_t digit2 = 0x32;
constexpr uint32_t digit3 = 0x33;
constexpr uint32_t f8 = 0xffc5;
constexpr uint32_t escape = 0xff1b;
constexpr uint32_t controlL = 0xffe3;
constexpr uint32_t shiftL = 0xffe1;
constexpr uint32_t altL = 0xffe9;
constexpr uint32_t superL = 0xffeb;
constexpr uint32_t numLock = 0xff7f;
constexpr uint32_t capsLock = 0xffe5;
} // namespace keysym

// Another client of an X server, as a test plays it: sends input through XTEST, reads and
// writes the properties that windows and window managers exchange, grabs keys and owns
// selections. Every call that changes something waits until the server has handled it.
class XClient
{
public:
    explicit XClient(const QString &display);
    ~XClient();
    XClient(const XClient &) = delete;
    XClient &operator=(const XClient &) = delete;

    bool isConnected() const;
    xcb_connection_t *connection() const { return m_connection; }
    xcb_window_t root() const { return m_root; }
    void sync();

    xcb_atom_t atom(const char *name);
    xcb_keycode_t keycode(uint32_t keysym);

    // XTEST input.
    void keyDown(uint32_t keysym);
    void keyUp(uint32_t keysym);
    void tap(uint32_t keysym) { keyDown(keysym), keyUp(keysym); }
    // Presses the modifiers, taps the key, releases them.
    void typeChord(const std::vector<uint32_t> &modifiers, uint32_t keysym);
    void moveTo(int x, int y);
    void click(int x, int y);

    std::vector<uint32_t> property32(xcb_window_t window, const char *name, xcb_atom_t type);
    std::vector<QByteArray> atomNames(xcb_window_t window, const char *name);
    // Frame-independent: the window's own rectangle in root coordinates.
    QRect geometry(xcb_window_t window);
    std::optional<xcb_window_t> activeWindow();
    bool isViewable(xcb_window_t window);
    bool isOverrideRedirect(xcb_window_t window);
    // Asks the window manager to show another virtual desktop.
    void switchToDesktop(uint32_t desktop);

    // A passive grab of our own; returns the X error code (0 when granted).
    uint8_t grabKey(uint32_t keysym, uint16_t modifiers);
    void ungrabKey(uint32_t keysym, uint16_t modifiers);
    // Takes a selection such as _NET_WM_CM_S0 with a window of our own.
    void ownSelection(const char *name);
    // A normal window of this client, mapped (the window manager gives it the focus).
    xcb_window_t createWindow(QRect geometry);
    // A dock window along the top edge that reserves `height` pixels (_NET_WM_STRUT_PARTIAL).
    xcb_window_t createTopStrut(int width, int height);

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
};

// Waits until `condition` holds, running the Qt event loop meanwhile: true when it did
// within `timeout`.
bool waitUntil(const std::function<bool()> &condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace tikora::test

#pragma once

#include <cstdint>
#include <initializer_list>

class QWindow;

namespace platform::x11 {

class XcbConnection;

// Window-manager hints of Qt's own windows on the xcb platform (EWMH). A window that the
// window manager manages is asked through a message to the root window; one that is not
// mapped (or with no window manager running) gets the property itself, which the window
// manager reads when the window is mapped. Window managers drop these properties when a
// window is withdrawn, so what a window keeps is applied again at every show, and checked
// once the window manager has mapped it.
class X11WindowHints
{
public:
    // Adds or removes _NET_WM_STATE atoms. False when not on the xcb platform.
    static bool setStates(QWindow *window, std::initializer_list<const char *> states, bool on);
    // _NET_WM_DESKTOP; 0xFFFFFFFF is every desktop.
    static bool setDesktop(QWindow *window, uint32_t desktop);

    // What a window wants, kept on the window and applied again before each show.
    static void keepSkipTaskbar(QWindow *window, bool skip);
    static void keepOnAllDesktops(QWindow *window, bool allDesktops);
    static bool wantsOnAllDesktops(const QWindow *window);
    // Asks the window manager again for what a shown window keeps and does not have.
    static void ensureKept(QWindow *window);
    // Makes sure that the filter that re-applies kept hints on show is installed.
    static void installKeeper();

private:
    static bool isManaged(XcbConnection &connection, uint32_t window);
};

} // namespace platform::x11

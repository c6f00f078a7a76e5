#pragma once

#include "platform/desktop/X11Display.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QWidget;
class QWindow;

namespace platform {

// What the application asks of the window system for its own windows, with the answers it
// needs to choose another way where the window system refuses (Wayland does not let a
// client place its windows). Main thread only.
class WindowSystem
{
public:
    // Qt runs on X11 (the xcb platform): the hints below reach a window manager.
    static bool isX11();

    // Shows the window on every virtual desktop (_NET_WM_DESKTOP 0xFFFFFFFF, with the sticky
    // state, so that it also keeps its place where a desktop is larger than the screen and
    // scrolls), now and each time it is shown again; false moves it back to the current
    // desktop only. False when the window system offers no such thing.
    static bool setOnAllDesktops(QWindow *window, bool allDesktops = true);
    // Keeps the window out of the taskbar and the window switcher (_NET_WM_STATE_SKIP_TASKBAR
    // and _NET_WM_STATE_SKIP_PAGER), now and each time it is shown again.
    static bool setSkipTaskbar(QWindow *window, bool skip);

    // Where a window of `size` drops down from `item`, the on-screen rectangle of what opened
    // it (a status item; an empty rectangle at the cursor when nothing better is known): its
    // top left corner under the item's bottom left corner, or its right edge aligned with the
    // item's right edge when it would pass the right side of `available`; above the item when
    // it does not fit below but fits above (a panel along the bottom); then moved inside
    // `available` (a window larger than the area keeps its top left corner inside).
    static QRect placementUnder(QRect item, QSize size, QRect available);
    // The rectangle of a tray item of `size` that a host reported only as a point (where it was
    // clicked), on a screen of `screen` with the free area `available`: centred on the point
    // across, and up and down reaching from the panel's inner edge to the screen's edge where
    // the point lies in a panel that reserves its room (above or below `available`); centred
    // on the point where it does not.
    static QRect itemAround(QPoint point, QSize size, QRect screen, QRect available);
    // Moves the window (its frame) to placementUnder() in the available geometry of the screen
    // that holds the item's centre (the window's screen when no screen does).
    static QRect placeUnder(QWindow *window, QRect item);

    // Whether the window system lets the application move its own windows. Wayland does not:
    // a shake then has to move the window's contents instead.
    static bool canMoveWindows();
    // Moves the window (its position(), without the frame) to `position`; false, and nothing
    // moves, where moves are refused. A series of moves (a shake) computes every step from
    // one origin, so that confirmations of earlier moves arriving late cannot make it drift,
    // and ends exactly at that origin.
    static bool moveTo(QWindow *window, QPoint position);
    // Moves the window by `offset` from where it is now; false where moves are refused.
    static bool moveBy(QWindow *window, QPoint offset);

    // The flags of a heads-up window: no frame, above other windows, never takes the focus,
    // clicks pass through it to the windows below, on every desktop, not in the taskbar.
    static Qt::WindowFlags headsUpWindowFlags();
    // Gives a top-level widget those flags and shows it without activating it. Call before
    // the first show.
    static void prepareHeadsUpWindow(QWidget *widget);

    // Whether a compositing manager runs (it owns the _NET_WM_CM_S<screen> selection): only
    // then can a window fade or have translucent parts. Always true on Wayland.
    static bool compositorPresent();
    static bool compositorPresent(const X11Display &display);

    // The EWMH window manager (_NET_SUPPORTING_WM_CHECK), with the name it gives itself;
    // nothing when none is reachable.
    struct WindowManager
    {
        QString name;
    };
    static std::optional<WindowManager> windowManager();
    static std::optional<WindowManager> windowManager(const X11Display &display);
};

} // namespace platform

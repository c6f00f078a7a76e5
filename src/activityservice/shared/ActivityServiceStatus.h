#pragma once

// What the activity service can see of the desktop. Sent as an integer by getServiceStatus.
enum class ActivityServiceStatus : int {
    available = 0,       // an X11 display with an EWMH window manager
    noDisplay = 1,       // no X11 display could be reached (or it went away)
    wayland = 2,         // a Wayland session: other applications' windows cannot be seen
    noWindowManager = 3, // an X11 display without an EWMH window manager
};

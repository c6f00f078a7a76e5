#pragma once

#include <functional>

namespace platform {

// When the connection to the X server breaks (the server died, or the desktop session ended with
// it), Qt's xcb platform ends the program with exit(1) from inside its event processing on the
// main thread: the program never gets back to its event loop, and nothing of its quit path runs.
// A handler set here runs first, on the main thread, while the application's objects still live:
// the one chance to save. It runs as Qt says the connection broke, before exit() begins, so that
// every static object is still there (should Qt end without saying so, it runs among exit()'s
// handlers, after the static objects made after it was set have gone). Then the program ends at
// once, with Qt's status 1.
class DisplayLoss
{
public:
    // `handler` (an empty one removes it) runs once, when the program exits on the main thread
    // while Qt's X connection is broken; not on any other exit.
    static void setHandler(std::function<void()> handler);
};

} // namespace platform

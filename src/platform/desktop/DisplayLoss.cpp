#include "platform/desktop/DisplayLoss.h"

#include <QGuiApplication>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

// Plain storage: it must still be there when the exit handler runs, after static objects made
// later than the handler's registration have gone.
std::function<void()> *handlerSlot = nullptr;

bool qtDisplayBroken()
{
    auto *application = qGuiApp;
    auto *native = application ? application->nativeInterface<QNativeInterface::QX11Application>()
                               : nullptr;
    xcb_connection_t *connection = native ? native->connection() : nullptr;
    return connection && xcb_connection_has_error(connection) != 0;
}

extern "C" void runDisplayLossHandler()
{
    if (!handlerSlot || !*handlerSlot)
        return;
    // Only where Qt ends the program for a broken display, and only on the thread that owns
    // the application's objects.
    if (!qGuiApp || QThread::currentThread() != qGuiApp->thread() || !qtDisplayBroken())
        return;
    const std::function<void()> handler = std::move(*handlerSlot);
    *handlerSlot = nullptr;
    handler();
    // What is left to tear down is a GUI without its display: the program ends here, with the
    // status Qt gave, rather than run the static destructors of objects that still live.
    std::fflush(nullptr);
    std::_Exit(1);
}

} // namespace

void DisplayLoss::setHandler(std::function<void()> handler)
{
    if (!handlerSlot) {
        handlerSlot = new std::function<void()>(); // lives as long as the process
        std::atexit(&runDisplayLossHandler);
    }
    *handlerSlot = std::move(handler);
}

} // namespace platform

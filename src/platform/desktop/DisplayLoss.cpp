#include "platform/desktop/DisplayLoss.h"

#include <QGuiApplication>
#include <QString>
#include <QThread>
#include <QtGlobal>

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

// Runs the handler and ends the program, where Qt ends it for a broken display; nothing
// elsewhere.
void runHandlerAndEnd()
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

QtMessageHandler previousMessageHandler = nullptr;

// Qt says why it ends the program just before its exit(1): the handler runs there, while every
// object of the program still lives. By the time exit() runs the exit handlers, it has destroyed
// the static objects made after the handler was set (caches of formatters, made on first use),
// which the handler's pause and save still reach through the windows that follow the session.
void displayLossMessageHandler(QtMsgType type, const QMessageLogContext &context,
                               const QString &message)
{
    previousMessageHandler(type, context, message);
    if (type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke")))
        runHandlerAndEnd();
}

extern "C" void runDisplayLossHandler()
{
    // Where Qt ended the program without saying so first.
    runHandlerAndEnd();
}

} // namespace

void DisplayLoss::setHandler(std::function<void()> handler)
{
    if (!handlerSlot) {
        handlerSlot = new std::function<void()>(); // lives as long as the process
        previousMessageHandler = qInstallMessageHandler(&displayLossMessageHandler);
        std::atexit(&runDisplayLossHandler);
    }
    *handlerSlot = std::move(handler);
}

} // namespace platform

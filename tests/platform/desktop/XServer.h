#pragma once

#include "platform/desktop/X11Display.h"

#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

namespace tikora::test {

// An X server of the test's own (Xvfb), with the openbox window manager when asked: tests
// that send input or read the server's state never share a server with tests running beside
// them. Started and ready when constructed (bounded waits), ended by its process id when
// destroyed.
class XServer
{
public:
    struct Options
    {
        bool windowManager = false;
        int width = 1280;
        int height = 800;
        // Qt's scale factor (QT_SCALE_FACTOR) in the child of runCurrentTestInChild; the
        // server's size stays in device pixels.
        int scale = 1;
        // The session and system buses of the child of runCurrentTestInChild; empty for this
        // process's own.
        QString sessionBusAddress = QString();
        QString systemBusAddress = QString();
    };

    explicit XServer(Options options);
    XServer() : XServer(Options{}) { }
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    // Empty when the server (and the window manager) came up; else what went wrong.
    const QString &failure() const { return m_failure; }
    QString display() const { return m_display; }
    platform::X11Display x11Display() const { return platform::X11Display(m_display, false); }

    // Ends the window manager and the server now (a server that goes away under a client).
    void stop();

    // Runs the current test again in a child process, on a fresh server with `options`, with
    // Qt on the xcb platform; returns true in this process (after checking that the child
    // passed) and false in the child, where the test's body goes on. Qt picks its platform
    // once per process, and the suite's own runs offscreen.
    static bool runCurrentTestInChild(Options options);
    static bool isChild();

private:
    bool waitForWindowManager();

    QTemporaryDir m_logs;
    QString m_display;
    QString m_failure;
    pid_t m_server = -1;
    pid_t m_windowManager = -1;
};

} // namespace tikora::test

// The rest of the test runs in a child process with Qt on X11 (see runCurrentTestInChild).
#define TIKORA_RUN_ON_X_SERVER(...) \
    if (::tikora::test::XServer::runCurrentTestInChild(__VA_ARGS__)) \
    return

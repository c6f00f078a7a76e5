// A part of a window as the screen shows it, as the X server holds it and as the window paints it
// now, for the tests that read back a screen drawn by a compositing manager
// (application/list-on-gnome-shell.sh).
#pragma once

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

namespace tikora::test {

// Whether the X screen the tests run on is drawn by a compositing manager.
inline bool onCompositedScreen()
{
    return QGuiApplication::platformName() == u"xcb"
            && !qEnvironmentVariableIsEmpty("TIKORA_COMPOSITED_SCREEN");
}

// The pixels of `painted` that `screen` shows otherwise (any channel off by more than
// `tolerance`): how many, and the rectangle around them.
struct ScreenDifference
{
    int pixels = 0;
    QRect bounds;
};

inline ScreenDifference screenDifference(const QImage &painted, const QImage &screen, int tolerance)
{
    if (painted.size() != screen.size())
        return {painted.width() * painted.height(), painted.rect()};
    ScreenDifference differing;
    for (int y = 0; y < painted.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(painted.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(screen.constScanLine(y));
        for (int x = 0; x < painted.width(); ++x)
            if (std::abs(qRed(a[x]) - qRed(b[x])) > tolerance
                || std::abs(qGreen(a[x]) - qGreen(b[x])) > tolerance
                || std::abs(qBlue(a[x]) - qBlue(b[x])) > tolerance) {
                ++differing.pixels;
                differing.bounds |= QRect(x, y, 1, 1);
            }
    }
    return differing;
}

// `area` of `window` (in its own coordinates) as the screen shows it, in device pixels.
inline QImage windowOnScreen(const QWidget *window, const QRect &area)
{
    const QPoint origin = window->mapToGlobal(area.topLeft());
    return window->screen()
            ->grabWindow(0, origin.x(), origin.y(), area.width(), area.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
}

// `area` of the window's own contents on the X server, before any compositing.
inline QImage windowOnServer(const QWidget *window, const QRect &area)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return {};
    xcb_connection_t *connection = x11->connection();
    const double scale = window->devicePixelRatio();
    const QRect device(area.topLeft() * scale, area.size() * scale);
    const auto cookie
            = xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_drawable_t(window->winId()),
                            int16_t(device.x()), int16_t(device.y()), uint16_t(device.width()),
                            uint16_t(device.height()), ~0u);
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
            xcb_get_image_reply(connection, cookie, nullptr), &std::free);
    if (!reply || reply->depth != 24
        || xcb_get_image_data_length(reply.get()) < device.width() * device.height() * 4)
        return {};
    return QImage(xcb_get_image_data(reply.get()), device.width(), device.height(),
                  QImage::Format_RGB32)
            .copy();
}

// `area` of `window` as it paints itself now, in device pixels.
inline QImage windowPainted(QWidget *window, const QRect &area)
{
    return window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace tikora::test

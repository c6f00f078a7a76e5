/*
 * Pictures the announcement window for two texts. Each entry returns a finished image, not a
 * widget, because the window belongs to a controller that lives only inside announcement(); the
 * window is grabbed and painted onto a grey desktop there, before the controller goes.
 */
#include "Gallery.h"

#include "app/HUDWindowController.h"

#include <QCoreApplication>
#include <QPainter>

namespace {

// The window as it shows, over a mid-grey desktop so that its rounded, translucent plate can be
// seen.
QImage announcement(const QString &title, const QString &subtitle)
{
    HUDWindowController hud;
    // Whether fading is possible is answered with a fixed yes, so the picture does not depend on
    // the desktop it runs on.
    hud.setCanFade([] { return true; });
    hud.show(title, subtitle);
    // Pending layout and paint events run before the window is grabbed.
    QCoreApplication::processEvents();
    const QImage window = hud.window()->grab().toImage();
    // The extra 40 leaves 20 pixels on every side: a window of 200 by 60 gives a desktop of 240 by
    // 100.
    QImage desktop(window.size() + QSize(40, 40), QImage::Format_ARGB32_Premultiplied);
    desktop.fill(QColor(0x6b, 0x72, 0x80));
    QPainter painter(&desktop);
    painter.drawImage(20, 20, window);
    return desktop;
}

const GalleryRegistration hUDWindowRegistration{
        {QStringLiteral("app"), QStringLiteral("HUDWindowController"),
         QStringLiteral("auto-tracking started"),
         QStringLiteral("On a grey desktop: the dark plate with corners rounded by 10, the title "
                        "bold 15 px and the task under it, both centred in 200 px"),
         [] {
             return GalleryItem{nullptr,
                                announcement(QStringLiteral("Auto-tracking started"),
                                             QStringLiteral("Writing the report")),
                                {}};
         }},
        {QStringLiteral("app"), QStringLiteral("HUDWindowController"), QStringLiteral("long title"),
         QStringLiteral("A title wider than 200 px widens the plate around its centre (at most "
                        "400 px of text)"),
         [] {
             return GalleryItem{
                     nullptr,
                     announcement(QStringLiteral("Auto-tracking paused the timer after 5 minutes"),
                                  QStringLiteral("Writing the report")),
                     {}};
         }},
};

} // namespace

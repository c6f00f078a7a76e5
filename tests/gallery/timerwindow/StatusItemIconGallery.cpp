/*
 * Draws the icon from StatusItemIcon::render() for three cases, idle, running and a long session,
 * and registers them with the gallery. Every lambda picks a text and a colour, and onPanel()
 * paints the result twice side by side.
 */
#include "Gallery.h"

#include "engine/timer/StatusItemIcon.h"
#include "model/ColorSet.h"

#include <QPainter>

namespace {

// The icon at the size panels ask for most (22 px) and larger, on a dark panel.
QImage onPanel(const QString &text, const QColor &color)
{
    // Across: 10 margin, 22 icon, 10 gap, 64 icon, 10 margin, 116 in all. The height of 84 is 64
    // plus two margins.
    QImage panel(22 + 10 + 64 + 20, 84, QImage::Format_ARGB32_Premultiplied);
    panel.fill(QColor(0x1d, 0x1d, 0x1d));
    QPainter painter(&panel);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Scaled into 22 px and centred: (84 - 22) / 2 = 31. The second icon is drawn unscaled, from x
    // = 10 + 22 + 10.
    painter.drawImage(QRect(10, 31, 22, 22), StatusItemIcon::render(text, color));
    painter.drawImage(42, 10, StatusItemIcon::render(text, color));
    return panel;
}

const GalleryRegistration statusItemIconRegistration{
        {QStringLiteral("timerwindow"), QStringLiteral("StatusItemIcon"), QStringLiteral("idle"),
         QStringLiteral("No session: the play triangle in white on the blue #116cd6 square, at 22 "
                        "and 64 px"),
         [] {
             // An empty text stands for no session and gives the play triangle.
             return GalleryItem{nullptr, onPanel(QString(), StatusItemIcon::neutralColor()), {}};
         }},
        {QStringLiteral("timerwindow"), QStringLiteral("StatusItemIcon"), QStringLiteral("running"),
         QStringLiteral("A session of 1 h 5 min: \"1:05\" in bold white on the task's colour"),
         [] {
             return GalleryItem{nullptr,
                                onPanel(QStringLiteral("1:05"), ColorSet::forColorId(6).baseColor),
                                {}};
         }},
        {QStringLiteral("timerwindow"), QStringLiteral("StatusItemIcon"),
         QStringLiteral("long session, light colour"),
         QStringLiteral("\"112:40\" shrunk to fit; on a light task colour the ink turns dark"),
         [] {
             return GalleryItem{
                     nullptr, onPanel(QStringLiteral("112:40"), QColor(0xf5, 0xd0, 0x3b)), {}};
         }},
};

} // namespace

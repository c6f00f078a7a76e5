#include "tasks/TaskListImages.h"

#include "tasks/CircledStartPauseButton.h"
#include "ui/ImageTint.h"

#include <QLabel>

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPair>

#include <algorithm>
#include <cmath>

namespace {

QImage canvas(QSizeF size, double ratio)
{
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

QImage folderIcon(double ratio)
{
    const QSizeF size(16.0, 13.0);
    QImage image = canvas(size, ratio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // The tab on the top left, then the body below it with rounded corners.
    QPainterPath tab;
    tab.addRoundedRect(QRectF(0.5, 0.5, 7.0, 4.0), 1.5, 1.5);
    QPainterPath body;
    body.addRoundedRect(QRectF(0.5, 2.5, 15.0, 10.0), 1.8, 1.8);
    painter.drawPath(tab.united(body));
    return image;
}

QImage rulesIcon(double ratio)
{
    const BezierPath glyph = CircledStartPauseButton::autoTrackingGlyph();
    const QRectF bounds = glyph.bounds();
    const QSizeF size(8.0, 11.0);
    QImage image = canvas(size, ratio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The glyph is written y up: turn it upright and fit it into the image.
    const double scale = std::min(size.width() / bounds.width(), size.height() / bounds.height());
    painter.translate((size.width() - bounds.width() * scale) / 2.0,
                      (size.height() + bounds.height() * scale) / 2.0);
    painter.scale(scale, -scale);
    painter.translate(-bounds.left(), -bounds.top());
    painter.fillPath(glyph.cgPath(), Qt::white);
    return image;
}

} // namespace

QImage TaskListImages::image(const QString &name, double devicePixelRatio)
{
    // Every row asks for these: drawn once per name and scale, then shared (images are
    // implicitly shared, so a copy costs nothing). Only the GUI thread draws rows.
    static QHash<QPair<QString, double>, QImage> cache;
    const QPair<QString, double> key(name, devicePixelRatio);
    if (const auto it = cache.constFind(key); it != cache.cend())
        return *it;
    QImage drawn;
    if (name == u"FolderIcon")
        drawn = folderIcon(devicePixelRatio);
    else if (name == u"AutoTrackingRules")
        drawn = rulesIcon(devicePixelRatio);
    else
        return {};
    cache.insert(key, drawn);
    return drawn;
}

void TaskListImages::showFolderIcon(QLabel *label, const QColor &tint)
{
    if (!label)
        return;
    // Drawn at least at 2x, sharper where the screen needs it.
    const double scale = std::max(2.0, std::ceil(label->devicePixelRatioF()));
    // A label given a pixmap asks its parent for a layout pass even when the pixmap looks the
    // same, and the rows set their icon in their layout passes: the icon the label already shows
    // is not set again, or the row would lay itself out without end.
    const char *const tintKey = "folderIconTint";
    const char *const scaleKey = "folderIconScale";
    if (label->property(tintKey).value<QColor>() == tint
        && label->property(scaleKey).toDouble() == scale && !label->pixmap().isNull())
        return;
    label->setProperty(tintKey, tint);
    label->setProperty(scaleKey, scale);
    label->setPixmap(QPixmap::fromImage(
            ImageTint::tinted(image(QStringLiteral("FolderIcon"), scale), tint)));
}

#include "ui/Corners.h"

#include <QTransform>

QPainterPath roundedRectWithCorners(const QRectF &rect, Corners corners, double radius, YAxis yAxis)
{
    // Built in y-up coordinates, where the corner names are literal; a y-down rectangle is
    // mirrored afterwards so that "min y" stays the lower edge on screen.
    const double minX = rect.left();
    const double maxX = rect.right();
    const double minY = rect.top();
    const double maxY = rect.bottom();
    const double r = radius;
    const double k = 0.44 * r;

    QPainterPath path;
    if (corners.contains(Corners::maxXMinY)) {
        path.moveTo(maxX - r, minY);
        path.cubicTo(maxX - k, minY, maxX, minY + k, maxX, minY + r);
    } else {
        path.moveTo(maxX, minY);
    }
    if (corners.contains(Corners::maxXMaxY)) {
        path.lineTo(maxX, maxY - r);
        path.cubicTo(maxX, maxY - k, maxX - k, maxY, maxX - r, maxY);
    } else {
        path.lineTo(maxX, maxY);
    }
    if (corners.contains(Corners::minXMaxY)) {
        path.lineTo(minX + r, maxY);
        path.cubicTo(minX + k, maxY, minX, maxY - k, minX, maxY - r);
    } else {
        path.lineTo(minX, maxY);
    }
    if (corners.contains(Corners::minXMinY)) {
        path.lineTo(minX, minY + r);
        path.cubicTo(minX, minY + k, minX + k, minY, minX + r, minY);
    } else {
        path.lineTo(minX, minY);
    }
    path.closeSubpath();

    if (yAxis == YAxis::up)
        return path;
    // y ↦ top + bottom − y maps the rectangle onto itself with its edges swapped.
    return QTransform(1, 0, 0, -1, 0, rect.top() + rect.bottom()).map(path);
}

#pragma once

#include <QPointF>
#include <QSizeF>

class QWidget;

// One coordinate or dimension of a widget's frame (in its parent's coordinates), read or changed
// while the rest of the frame stays: layout code of the custom views places widgets by edges.
// maxX and maxY move the widget so that its right or bottom edge lands at the value; the width
// and height setters keep the origin. Values are rounded to whole pixels when set.
class ViewGeometry
{
public:
    static double x(const QWidget &view);
    static void setX(QWidget &view, double x);
    static double y(const QWidget &view);
    static void setY(QWidget &view, double y);
    static double width(const QWidget &view);
    static void setWidth(QWidget &view, double width);
    static double height(const QWidget &view);
    static void setHeight(QWidget &view, double height);
    static QPointF origin(const QWidget &view);
    static void setOrigin(QWidget &view, QPointF origin);
    static QSizeF size(const QWidget &view);
    static void setSize(QWidget &view, QSizeF size);
    static double maxX(const QWidget &view);
    static void setMaxX(QWidget &view, double maxX);
    static double maxY(const QWidget &view);
    static void setMaxY(QWidget &view, double maxY);
};

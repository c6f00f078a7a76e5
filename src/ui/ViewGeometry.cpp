/*
 * Reads and changes single values of a widget's geometry. The basic setters copy the current
 * rectangle, alter one aspect and apply it whole, while the setters for the far edges go through
 * setX() and setY().
 */
#include "ui/ViewGeometry.h"

#include <QRect>
#include <QWidget>

#include <cmath>

namespace {

// Halves round away from zero: 10.5 becomes 11 and -10.5 becomes -11.
int rounded(double value)
{
    return static_cast<int>(std::lround(value));
}

} // namespace

double ViewGeometry::x(const QWidget &view)
{
    return view.geometry().x();
}

void ViewGeometry::setX(QWidget &view, double x)
{
    QRect frame = view.geometry();
    // moveLeft() shifts the rectangle; QRect::setLeft() would keep the right edge and change the
    // width.
    frame.moveLeft(rounded(x));
    view.setGeometry(frame);
}

double ViewGeometry::y(const QWidget &view)
{
    return view.geometry().y();
}

void ViewGeometry::setY(QWidget &view, double y)
{
    QRect frame = view.geometry();
    frame.moveTop(rounded(y));
    view.setGeometry(frame);
}

double ViewGeometry::width(const QWidget &view)
{
    return view.geometry().width();
}

void ViewGeometry::setWidth(QWidget &view, double width)
{
    QRect frame = view.geometry();
    frame.setWidth(rounded(width));
    view.setGeometry(frame);
}

double ViewGeometry::height(const QWidget &view)
{
    return view.geometry().height();
}

void ViewGeometry::setHeight(QWidget &view, double height)
{
    QRect frame = view.geometry();
    frame.setHeight(rounded(height));
    view.setGeometry(frame);
}

QPointF ViewGeometry::origin(const QWidget &view)
{
    return view.geometry().topLeft();
}

void ViewGeometry::setOrigin(QWidget &view, QPointF origin)
{
    QRect frame = view.geometry();
    frame.moveTopLeft(QPoint(rounded(origin.x()), rounded(origin.y())));
    view.setGeometry(frame);
}

QSizeF ViewGeometry::size(const QWidget &view)
{
    return view.geometry().size();
}

void ViewGeometry::setSize(QWidget &view, QSizeF size)
{
    QRect frame = view.geometry();
    frame.setSize(QSize(rounded(size.width()), rounded(size.height())));
    view.setGeometry(frame);
}

double ViewGeometry::maxX(const QWidget &view)
{
    const QRect frame = view.geometry();
    // Not QRect::right(), which is one less for historical reasons: x 10 and width 20 give 30
    // here, but right() returns 29.
    return frame.x() + frame.width();
}

void ViewGeometry::setMaxX(QWidget &view, double maxX)
{
    // The inverse of maxX(): for a width of 30, a value of 100 puts x at 70. Rounding is left to
    // setX(), so it happens once.
    setX(view, maxX - view.geometry().width());
}

double ViewGeometry::maxY(const QWidget &view)
{
    const QRect frame = view.geometry();
    return frame.y() + frame.height();
}

void ViewGeometry::setMaxY(QWidget &view, double maxY)
{
    // Uses the current height, so when both change, set the height first.
    setY(view, maxY - view.geometry().height());
}

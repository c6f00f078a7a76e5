/*
 * Draws the window background with rounded bottom corners and, where the window is not
 * translucent, cuts the window to the same shape. The painting and the mask both take their path
 * from outline(), and the mask is set again on every resize and show.
 */
#include "timerwindow/TimerWindowBackgroundView.h"

#include "ui/Corners.h"
#include "ui/Palette.h"

#include <QPainter>
#include <QRegion>

TimerWindowBackgroundView::TimerWindowBackgroundView(QWidget *parent) : QWidget(parent) { }

QPainterPath TimerWindowBackgroundView::outline(const QRectF &rect)
{
    return roundedRectWithCorners(rect, Corners{Corners::minXMinY, Corners::maxXMinY},
                                  cornerRadius);
}

void TimerWindowBackgroundView::updateMask()
{
    QWidget *top = window();
    if (top == this || top->testAttribute(Qt::WA_TranslucentBackground))
        return;
    if (top->size() != size() || mapTo(top, QPoint(0, 0)) != QPoint(0, 0))
        return; // only a view that fills its window gives it its shape
    // A region has no partly covered pixels, so the mask's corners are stepped where the painted
    // ones are smooth.
    top->setMask(QRegion(outline(rect()).toFillPolygon().toPolygon()));
}

void TimerWindowBackgroundView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(outline(rect()), Palette::windowBackgroundColor());
}

void TimerWindowBackgroundView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateMask();
}

void TimerWindowBackgroundView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateMask();
}

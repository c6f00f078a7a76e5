/*
 * Paints a one-pixel horizontal line across the middle of the widget, with a pen built afresh from
 * isRunning at each paint.
 */
#include "timerwindow/StartEndTimelineView.h"

#include <QPainter>
#include <QPen>

StartEndTimelineView::StartEndTimelineView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QPen StartEndTimelineView::linePen() const
{
    QColor color(Qt::white);
    color.setAlphaF(float(isRunning ? runningAlpha : stoppedAlpha));
    QPen pen(color);
    pen.setWidthF(1.0);
    if (isRunning) {
        // Any other cap would lengthen each dash by half a pen width at either end and eat into
        // the gaps.
        pen.setCapStyle(Qt::FlatCap);
        // Qt counts dashes in pen widths: 1 on, 2 off at width 1.
        pen.setDashPattern({1.0, 2.0});
        pen.setDashOffset(0.0);
    }
    return pen;
}

void StartEndTimelineView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(linePen());
    // The half point centres the line on a pixel row: height 11 gives y 5, and the line fills row
    // 5.
    const int y = height() / 2;
    painter.drawLine(QPointF(0, y + 0.5), QPointF(width(), y + 0.5));
}

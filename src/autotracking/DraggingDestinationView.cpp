#include "autotracking/DraggingDestinationView.h"

#include "ui/Palette.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

DraggingDestinationView::DraggingDestinationView(QWidget *parent) : QWidget(parent)
{
    setAcceptDrops(true);
}

void DraggingDestinationView::setPlaceholderBorderIsVisible(bool visible)
{
    m_placeholderBorderIsVisible = visible;
    update();
}

void DraggingDestinationView::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    update();
}

void DraggingDestinationView::setLineWidth(double width)
{
    m_lineWidth = width;
    update();
}

bool DraggingDestinationView::offersAcceptedType(const QMimeData *data)
{
    return data && data->hasUrls();
}

bool DraggingDestinationView::draggingEntered(const QMimeData *data)
{
    m_isReceivingDrag = offersAcceptedType(data);
    update();
    return m_isReceivingDrag;
}

void DraggingDestinationView::draggingExited()
{
    m_isReceivingDrag = false;
    update();
}

bool DraggingDestinationView::prepareForDragOperation(const QMimeData *data) const
{
    return offersAcceptedType(data);
}

bool DraggingDestinationView::performDragOperation(const QMimeData *data)
{
    m_isReceivingDrag = false;
    update();
    if (!offersAcceptedType(data))
        return false;
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty())
        return false;
    for (const QUrl &url : urls) {
        if (!url.isValid())
            return false;
    }
    if (DraggingDestinationViewDelegate *d = delegate())
        d->draggingDestinationViewDidReceiveWithUrls(urls);
    return true;
}

void DraggingDestinationView::dragEnterEvent(QDragEnterEvent *event)
{
    if (draggingEntered(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void DraggingDestinationView::dragMoveEvent(QDragMoveEvent *event)
{
    if (m_isReceivingDrag) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void DraggingDestinationView::dragLeaveEvent(QDragLeaveEvent *)
{
    draggingExited();
}

void DraggingDestinationView::dropEvent(QDropEvent *event)
{
    if (prepareForDragOperation(event->mimeData()) && performDragOperation(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void DraggingDestinationView::paintEvent(QPaintEvent *)
{
    QColor stroke;
    if (m_isReceivingDrag)
        stroke = Palette::paletteAccent();
    else if (m_placeholderBorderIsVisible)
        stroke = Palette::tertiaryLabelColor();
    else
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(stroke, m_lineWidth);
    // 4 on, 4 off, in pixels (Qt counts dashes in line widths).
    pen.setDashPattern({4.0 / m_lineWidth, 4.0 / m_lineWidth});
    pen.setDashOffset(0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF box
            = QRectF(rect()).adjusted(borderInset, borderInset, -borderInset, -borderInset);
    painter.drawRoundedRect(box, m_cornerRadius, m_cornerRadius);
}

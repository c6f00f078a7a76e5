#include "ui/DraggableSplitView.h"

#include <QMouseEvent>
#include <QWindow>

void DraggableSplitView::mousePressEvent(QMouseEvent *event)
{
    // Presses on the dividers go to the handles, which are child widgets: only the background
    // arrives here.
    if (event->button() == Qt::LeftButton && mouseDownCanMoveWindow() && startWindowMove()) {
        event->accept();
        return;
    }
    QSplitter::mousePressEvent(event);
}

bool DraggableSplitView::startWindowMove()
{
    QWindow *handle = window() ? window()->windowHandle() : nullptr;
    return handle && handle->startSystemMove();
}

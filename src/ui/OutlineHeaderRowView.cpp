/*
 * Keeps a group row down to its cell views: layout() hides each direct child that is not a
 * TableCellView, and runs again on a resize, a show or a layout request, which catches children
 * added in between.
 */
#include "ui/OutlineHeaderRowView.h"

#include "ui/TableCellView.h"

#include <QEvent>

OutlineHeaderRowView::OutlineHeaderRowView(QWidget *parent) : QWidget(parent) { }

void OutlineHeaderRowView::layout()
{
    // Direct children only, so widgets nested inside a cell view keep their visibility.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!qobject_cast<TableCellView *>(child))
            child->hide();
}

bool OutlineHeaderRowView::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        layout();
        return true;
    }
    return QWidget::event(event);
}

void OutlineHeaderRowView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layout();
}

void OutlineHeaderRowView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    layout();
}

void OutlineHeaderRowView::paintEvent(QPaintEvent *)
{
    // Nothing: neither a background nor a selection shows behind a group row.
}

/*
 * Keeps a one-pixel separator along the cell's bottom edge. Resizing, showing and a posted
 * LayoutRequest all end in the virtual layout(), so an override runs on the same occasions and
 * must call this one to keep the line in place.
 */
#include "tasks/TaskListOutlineCellView.h"

#include "ui/Palette.h"

#include <QCoreApplication>
#include <QEvent>

TaskListOutlineCellView::TaskListOutlineCellView(QWidget *parent)
    : TableCellView(parent), m_separatorView(new QWidget(this))
{
    m_separatorView->setObjectName(QStringLiteral("separator"));
    m_separatorView->setAutoFillBackground(true);
}

void TaskListOutlineCellView::awakeFromNib() { }

void TaskListOutlineCellView::setNeedsLayout()
{
    // The event queue takes ownership of the event and deletes it.
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

void TaskListOutlineCellView::layout()
{
    // A cell 49 px high gets the line at y = 48.
    m_separatorView->setGeometry(0, height() - 1, width(), 1);
    m_separatorColor = Palette::paletteSeparator();
    QPalette palette = m_separatorView->palette();
    palette.setColor(QPalette::Window, m_separatorColor);
    m_separatorView->setPalette(palette);
}

bool TaskListOutlineCellView::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        layout();
        return true;
    }
    return TableCellView::event(event);
}

void TaskListOutlineCellView::resizeEvent(QResizeEvent *event)
{
    TableCellView::resizeEvent(event);
    layout();
}

void TaskListOutlineCellView::showEvent(QShowEvent *event)
{
    TableCellView::showEvent(event);
    layout();
}

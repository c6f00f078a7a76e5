#include "ui/WDFocusRobberView.h"

#include <QMouseEvent>

void WDFocusRobberView::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // The robber lives in the timer window: no widget of it keeps the focus.
    if (QWidget *focused = window()->focusWidget())
        focused->clearFocus();
}

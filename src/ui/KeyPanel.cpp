/*
 * Makes a top-level window that accepts focus and turns its deactivation event into a signal.
 */
#include "ui/KeyPanel.h"

#include <QEvent>

KeyPanel::KeyPanel(QWidget *parent, Qt::WindowFlags flags) : QWidget(parent, flags | Qt::Window)
{
    setFocusPolicy(Qt::StrongFocus);
}

bool KeyPanel::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate)
        emit resignedKey();
    return QWidget::event(event);
}

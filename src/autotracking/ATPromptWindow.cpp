#include "autotracking/ATPromptWindow.h"

#include "autotracking/ATPromptHost.h"
#include "ui/Palette.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

ATPromptWindow::ATPromptWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowModality(Qt::ApplicationModal);
}

ATPromptWindow::~ATPromptWindow()
{
    // A window that goes away in its run leaves the status item usable.
    if (m_runningModal)
        setStatusBarItemEnabled(true);
}

void ATPromptWindow::setStatusBarItemEnabled(bool enabled)
{
    if (ATPromptHost::shared().setStatusBarItemEnabled)
        ATPromptHost::shared().setStatusBarItemEnabled(enabled);
}

void ATPromptWindow::runModal()
{
    if (m_runningModal)
        return;
    setStatusBarItemEnabled(false);
    m_runningModal = true;
    exec();
}

void ATPromptWindow::endModal()
{
    if (!m_runningModal && !isVisible())
        return;
    setStatusBarItemEnabled(true);
    m_runningModal = false;
    done(QDialog::Accepted);
}

void ATPromptWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 8.0, 8.0);
    painter.fillPath(box, Palette::paletteDark272727());
}

void ATPromptWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragOffset = event->globalPosition().toPoint() - pos();
    }
    QDialog::mousePressEvent(event);
}

void ATPromptWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - m_dragOffset);
    QDialog::mouseMoveEvent(event);
}

void ATPromptWindow::reject()
{
    if (onCancel)
        onCancel();
    else
        QDialog::reject();
}

void ATPromptWindow::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && onReturn) {
        event->accept();
        onReturn();
        return;
    }
    QDialog::keyPressEvent(event);
}

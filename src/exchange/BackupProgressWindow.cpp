/*
 * Polls a progress function every 100 ms and hands the value to ImportProgressWindow; the timer
 * runs from showEvent to hideEvent, and a cancel request is passed on to the function given.
 */
#include "exchange/BackupProgressWindow.h"

#include <QTimer>

#include <utility>

BackupProgressWindow::BackupProgressWindow(const QString &text, std::function<double()> progress,
                                           std::function<void()> cancel, QWidget *parent)
    : ImportProgressWindow(tr("Backup"), text, bool(cancel), parent), m_read(std::move(progress))
{
    setObjectName(QStringLiteral("BackupProgressWindow"));
    if (cancel) {
        connect(this, &ImportProgressWindow::cancelRequested, this,
                [cancel = std::move(cancel)] { cancel(); });
    }
    m_timer = new QTimer(this);
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &BackupProgressWindow::refresh);
}

std::function<void(BackupProgressWindow &)> &BackupProgressWindow::onShown()
{
    // Empty until someone assigns through the returned reference, hence the test before the call
    // in showEvent.
    static std::function<void(BackupProgressWindow &)> hook;
    return hook;
}

void BackupProgressWindow::showEvent(QShowEvent *event)
{
    ImportProgressWindow::showEvent(event);
    // Without this first reading the window would show no current value until the timer's first
    // tick.
    refresh();
    m_timer->start();
    if (onShown())
        onShown()(*this);
}

void BackupProgressWindow::hideEvent(QHideEvent *event)
{
    m_timer->stop();
    ImportProgressWindow::hideEvent(event);
}

void BackupProgressWindow::refresh()
{
    setProgress(m_read ? m_read() : 0.0);
}

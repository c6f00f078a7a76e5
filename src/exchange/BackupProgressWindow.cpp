#include "exchange/BackupProgressWindow.h"

#include "ui/LumoProgressBar.h"
#include "ui/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

BackupProgressWindow::BackupProgressWindow(const QString &text, std::function<double()> progress,
                                           std::function<void()> cancel, QWidget *parent)
    : QWidget(parent, Qt::Dialog), m_read(std::move(progress))
{
    setObjectName(QStringLiteral("BackupProgressWindow"));
    setWindowTitle(tr("Backup"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Palette::paletteDark222222());
    palette.setColor(QPalette::WindowText, Palette::paletteLabel());
    setPalette(palette);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    m_label = new QLabel(text, this);
    m_label->setObjectName(QStringLiteral("BackupProgressText"));
    layout->addWidget(m_label);
    m_bar = new LumoProgressBar(this);
    m_bar->setObjectName(QStringLiteral("BackupProgressBar"));
    m_bar->setFixedHeight(6);
    m_bar->setBackgroundColor(Palette::withAlpha(Palette::paletteLabel(), 0.12));
    layout->addWidget(m_bar);
    if (cancel) {
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        m_cancelButton = new QPushButton(tr("Cancel"), this);
        m_cancelButton->setObjectName(QStringLiteral("BackupProgressCancel"));
        connect(m_cancelButton, &QPushButton::clicked, this,
                [this, cancel = std::move(cancel)] {
                    m_cancelButton->setEnabled(false);
                    m_label->setText(tr("Cancelling…"));
                    cancel();
                });
        buttons->addWidget(m_cancelButton);
        layout->addLayout(buttons);
    }
    setFixedWidth(360);
    m_timer = new QTimer(this);
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &BackupProgressWindow::refresh);
}

QString BackupProgressWindow::text() const
{
    return m_label->text();
}

std::function<void(BackupProgressWindow &)> &BackupProgressWindow::onShown()
{
    static std::function<void(BackupProgressWindow &)> hook;
    return hook;
}

void BackupProgressWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refresh();
    m_timer->start();
    if (onShown())
        onShown()(*this);
}

void BackupProgressWindow::hideEvent(QHideEvent *event)
{
    m_timer->stop();
    QWidget::hideEvent(event);
}

void BackupProgressWindow::refresh()
{
    m_progress = std::clamp(m_read ? m_read() : 0.0, 0.0, 1.0);
    m_bar->setProgress(float(m_progress));
    m_bar->updateProgress(false);
}

#include "exchange/ImportProgressWindow.h"

#include "ui/LumoProgressBar.h"
#include "ui/Palette.h"

#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <atomic>
#include <thread>

ImportProgressWindow::ImportProgressWindow(const QString &text, QWidget *parent)
    : QWidget(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("ImportProgressWindow"));
    setWindowTitle(tr("Import"));
    setWindowModality(Qt::ApplicationModal);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Palette::paletteDark222222());
    palette.setColor(QPalette::WindowText, Palette::paletteLabel());
    setPalette(palette);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 20);
    layout->setSpacing(10);
    m_label = new QLabel(text, this);
    m_label->setObjectName(QStringLiteral("ImportProgressText"));
    layout->addWidget(m_label);
    m_bar = new LumoProgressBar(this);
    m_bar->setObjectName(QStringLiteral("ImportProgressBar"));
    m_bar->setFixedHeight(6);
    m_bar->setBackgroundColor(Palette::withAlpha(Palette::paletteLabel(), 0.12));
    layout->addWidget(m_bar);
    setFixedSize(360, 84);
}

void ImportProgressWindow::setText(const QString &text)
{
    m_label->setText(text);
}

QString ImportProgressWindow::text() const
{
    return m_label->text();
}

void ImportProgressWindow::setProgress(double progress)
{
    m_progress = std::clamp(progress, 0.0, 1.0);
    m_bar->setProgress(float(m_progress));
    m_bar->updateProgress(false);
}

std::function<void(ImportProgressWindow &)> &ImportProgressWindow::onShown()
{
    static std::function<void(ImportProgressWindow &)> hook;
    return hook;
}

void ImportProgressWindow::runInBackground(
        const QString &text, QWidget *parent,
        const std::function<void(const std::function<void(double)> &)> &work)
{
    ImportProgressWindow window(text, parent);
    window.show();
    if (onShown())
        onShown()(window);
    QEventLoop loop;
    QPointer<ImportProgressWindow> guard(&window);
    std::atomic<bool> done = false;
    std::thread worker([&] {
        work([&](double progress) {
            QMetaObject::invokeMethod(
                    &loop,
                    [guard, progress] {
                        if (ImportProgressWindow *shown = guard.data())
                            shown->setProgress(progress);
                    },
                    Qt::QueuedConnection);
        });
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    // Progress reports still queued die with the loop.
}

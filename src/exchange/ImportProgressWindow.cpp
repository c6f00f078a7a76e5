/*
 * Shows the progress of a long job and collects the wish to cancel it, and can run such a job on a
 * worker thread. The Cancel button, Escape and closing the window all lead to cancel(), which
 * records the wish and emits cancelRequested; the window stays open until finish(). In
 * runInBackground() the worker never touches the widget: its reports are queued to a local event
 * loop, and the wish to cancel reaches it through an atomic flag.
 */
#include "exchange/ImportProgressWindow.h"

#include "engine/exchange/ExchangePresenter.h"
#include "ui/LumoDarkButton.h"
#include "ui/LumoProgressBar.h"
#include "ui/Palette.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <atomic>
#include <exception>
#include <new>
#include <thread>

ImportProgressWindow::ImportProgressWindow(const QString &text, QWidget *parent)
    : ImportProgressWindow(tr("Import"), text, true, parent)
{
    // Set before the window is shown, since a change of modality does not take effect on a visible
    // window.
    setWindowModality(Qt::ApplicationModal);
}

// Qt::Dialog makes this a window of its own even with a parent, instead of a child drawn inside
// it.
ImportProgressWindow::ImportProgressWindow(const QString &title, const QString &text,
                                           bool cancellable, QWidget *parent)
    : QWidget(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("ImportProgressWindow"));
    setWindowTitle(title);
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
    // Without the button, m_cancelButton stays null, which cancel() and setCancellable() test. The
    // height differs by 36: the button's 26 plus the layout spacing of 10.
    if (!cancellable) {
        setFixedSize(360, 86);
        return;
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new LumoDarkButton(this);
    cancel->awakeFromNib();
    cancel->setObjectName(QStringLiteral("ImportProgressCancel"));
    cancel->setTitle(tr("Cancel"));
    cancel->setFixedSize(90, 26);
    m_cancelButton = cancel;
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(cancel, &QAbstractButton::clicked, this, &ImportProgressWindow::cancel);
    setFixedSize(360, 122);
}

void ImportProgressWindow::cancel()
{
    // The wish is taken once: later clicks, Escape or closing emit nothing more. Without a Cancel
    // button, or while it is disabled, it is ignored.
    if (!m_cancelButton || !m_cancelButton->isEnabled() || m_cancelled)
        return;
    m_cancelled = true;
    m_cancelButton->setEnabled(false);
    setText(tr("Cancelling…"));
    emit cancelRequested();
}

void ImportProgressWindow::setCancellable(bool cancellable)
{
    // Once cancelled, the button stays disabled even if the work allows cancelling again.
    if (m_cancelButton)
        m_cancelButton->setEnabled(cancellable && !m_cancelled);
}

void ImportProgressWindow::finish()
{
    // Must be set first: close() calls closeEvent() at once, which refuses while this is false.
    m_finished = true;
    close();
}

void ImportProgressWindow::closeEvent(QCloseEvent *event)
{
    // The window goes when the work is over; closing it before asks to cancel.
    if (m_finished) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    cancel();
}

void ImportProgressWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

QString ImportProgressWindow::outOfMemoryText()
{
    return ExchangePresenter::outOfMemoryText();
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
    // Values out of range are pulled in: 1.2 becomes 1.0 and -0.1 becomes 0.0.
    m_progress = std::clamp(progress, 0.0, 1.0);
    m_bar->setProgress(float(m_progress));
    m_bar->updateProgress(false);
}

std::function<void(ImportProgressWindow &)> &ImportProgressWindow::onShown()
{
    // One hook for the whole process, empty until somebody assigns through the returned reference.
    static std::function<void(ImportProgressWindow &)> hook;
    return hook;
}

std::optional<QString> ImportProgressWindow::runInBackground(
        const QString &text, QWidget *parent,
        const std::function<void(const std::function<bool(double)> &)> &work, const QString &title)
{
    ImportProgressWindow window(text, parent);
    if (!title.isEmpty())
        window.setWindowTitle(title);
    QEventLoop loop;
    QPointer<ImportProgressWindow> guard(&window);
    // Both flags are written on one thread and read on the other, hence atomic; the window's own
    // m_cancelled is a plain bool and stays with the GUI thread.
    std::atomic<bool> done = false;
    std::atomic<bool> cancelled = false;
    QObject::connect(&window, &ImportProgressWindow::cancelRequested, &loop,
                     [&cancelled] { cancelled = true; });
    window.show();
    if (onShown())
        onShown()(window);
    std::optional<QString> failure;
    std::thread worker([&] {
        // An exception leaving a std::thread's function would terminate the program; here it
        // becomes the text in `failure`.
        failure = ExchangePresenter::failureOf([&] {
            work([&](double progress) {
                // Queued, so the bar is updated on the loop's thread; the value is captured by
                // copy as the worker has moved on by then.
                QMetaObject::invokeMethod(
                        &loop,
                        [guard, progress] {
                            if (ImportProgressWindow *shown = guard.data())
                                shown->setProgress(progress);
                        },
                        Qt::QueuedConnection);
                return !cancelled.load();
            });
        });
        // Set before quit is posted. If the worker ends before the test below, the loop is not
        // entered; if it ends just after, the queued quit is delivered inside exec() and ends it.
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // The window is modal: input reaches it (its Cancel button) and no other window.
    if (!done)
        loop.exec();
    // The worker uses locals of this function by reference, so it must end before they go. The
    // join also makes `failure` ready to read here.
    worker.join();
    // Progress reports still queued die with the loop.
    return failure;
}

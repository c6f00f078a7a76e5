/*
 * Turns the engine's requests for file names, answers and progress into Qt windows. The caller's
 * window comes in as a plain QObject, is cast to a widget and becomes the parent of the dialog
 * shown. Messages become an Alert whose response code is turned back into a button position
 * counted from 0, whether the call waits for the answer or takes it through a callback. Progress
 * windows leave here wrapped in a handle that follows the window's life, so the engine can go on
 * reporting after the window has been destroyed.
 */
#include "exchange/ExchangeDialogs.h"

#include "exchange/BackupProgressWindow.h"
#include "exchange/CSVImportViewController.h"
#include "exchange/ImportProgressWindow.h"
#include "ui/Alert.h"
#include "ui/SaveFileDialog.h"

#include <QFileDialog>
#include <QPointer>

namespace {

// A progress window that the handle owns: it goes with the handle at the latest.
class ProgressWindowHandle final : public ExchangePresenter::Progress
{
public:
    // Takes over a heap-allocated window. Its parent may still delete it first, which is why the
    // handle watches it instead of trusting a bare pointer.
    explicit ProgressWindowHandle(ImportProgressWindow *window, bool tellShown)
        : m_window(window), m_tellShown(tellShown)
    { }
    ~ProgressWindowHandle() override
    {
        // Already null when the parent went first or the window deleted itself on closing, so it
        // is never deleted twice.
        if (ImportProgressWindow *window = m_window.data())
            delete window;
    }
    // With a copy, the first handle to go would take the window away from the other.
    ProgressWindowHandle(const ProgressWindowHandle &) = delete;
    ProgressWindowHandle &operator=(const ProgressWindowHandle &) = delete;

    void show() override
    {
        ImportProgressWindow *window = m_window.data();
        if (!window)
            return;
        window->show();
        // The hook runs after show(), so it receives a visible window. It is tested first because
        // calling an empty std::function throws.
        if (m_tellShown && ImportProgressWindow::onShown())
            ImportProgressWindow::onShown()(*window);
    }
    void setText(const QString &text) override
    {
        if (ImportProgressWindow *window = m_window.data())
            window->setText(text);
    }
    void setProgress(double progress) override
    {
        if (ImportProgressWindow *window = m_window.data())
            window->setProgress(progress);
    }
    void setCancellable(bool cancellable) override
    {
        if (ImportProgressWindow *window = m_window.data())
            window->setCancellable(cancellable);
    }
    // Answers false once the window is gone, even if it had been cancelled before.
    bool isCancelled() const override
    {
        const ImportProgressWindow *window = m_window.data();
        return window && window->isCancelled();
    }
    // A window with WA_DeleteOnClose is destroyed after this; later calls on the handle then find
    // a null pointer and do nothing.
    void finish() override
    {
        if (ImportProgressWindow *window = m_window.data())
            window->finish();
    }

private:
    // Becomes null by itself when the window is destroyed; each method tests it before use.
    QPointer<ImportProgressWindow> m_window;
    // The backup's window tells its own hook when it shows.
    bool m_tellShown;
};

// The switch has no default, so a compiler can warn about an enumerator added later; the return
// after it covers a value outside the enumeration.
Alert::Style alertStyle(ExchangePresenter::Message::Style style)
{
    switch (style) {
    case ExchangePresenter::Message::Style::warning:
        return Alert::Style::warning;
    case ExchangePresenter::Message::Style::informational:
        return Alert::Style::informational;
    case ExchangePresenter::Message::Style::critical:
        return Alert::Style::critical;
    }
    return Alert::Style::warning;
}

} // namespace

// The replaced presenter belongs to the caller: keep it to install it again, as dropping the
// result destroys it.
std::unique_ptr<ExchangePresenter> ExchangeDialogs::install()
{
    return ExchangePresenter::install(std::make_unique<ExchangeDialogs>());
}

// A null window gives null as well, and the dialog then opens without a parent.
QWidget *ExchangeDialogs::widget(QObject *window)
{
    return qobject_cast<QWidget *>(window);
}

// Name filters and proposed name are set only when the request has them; otherwise the dialog
// keeps its own defaults.
std::unique_ptr<SaveFileDialog> ExchangeDialogs::makeSaveDialog(QWidget *parent,
                                                                const SaveFile &request)
{
    auto dialog = std::make_unique<SaveFileDialog>(parent, request.title, request.directory,
                                                   request.extension);
    if (!request.objectName.isEmpty())
        dialog->setObjectName(request.objectName);
    if (!request.nameFilters.isEmpty())
        dialog->setNameFilters(request.nameFilters);
    if (!request.proposedName.isEmpty())
        dialog->selectFile(request.proposedName);
    return dialog;
}

std::optional<QString> ExchangeDialogs::chooseFileToSave(QObject *window, const SaveFile &request)
{
    // It answers the file that will be written, and asks before replacing that one.
    const std::unique_ptr<SaveFileDialog> dialog = makeSaveDialog(widget(window), request);
    // Accepting without a file name counts as cancelling.
    if (dialog->exec() != QDialog::Accepted || dialog->chosenFile().isEmpty())
        return std::nullopt;
    return dialog->chosenFile();
}

std::optional<QString> ExchangeDialogs::chooseFileToOpen(QObject *window, const OpenFile &request)
{
    QFileDialog dialog(widget(window), request.title, request.directory);
    if (!request.objectName.isEmpty())
        dialog.setObjectName(request.objectName);
    // Set before the other properties, as Qt asks for this option: it decides which kind of dialog
    // those properties apply to.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Both modes select a single existing entry, so the first selected path is the whole answer.
    dialog.setFileMode(request.folder ? QFileDialog::Directory : QFileDialog::ExistingFile);
    if (request.folder)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    if (!request.nameFilters.isEmpty())
        dialog.setNameFilters(request.nameFilters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

// The order of message.buttons fixes the meaning of the answer: callers get the position in that
// list, so reordering the buttons changes what each number stands for.
std::unique_ptr<Alert> ExchangeDialogs::makeAlert(const Message &message)
{
    auto alert = std::make_unique<Alert>();
    alert->alertStyle = alertStyle(message.style);
    alert->messageText = message.text;
    alert->informativeText = message.informativeText;
    for (const QString &button : message.buttons)
        alert->addButton(button);
    return alert;
}

int ExchangeDialogs::ask(QObject *window, const Message &message)
{
    // A response of firstButtonReturn + 1 comes back as 1, the second button.
    return makeAlert(message)->runModal(widget(window)) - Alert::firstButtonReturn;
}

void ExchangeDialogs::show(QObject *window, const Message &message,
                           std::function<void(int)> answered)
{
    std::shared_ptr<Alert> alert = makeAlert(message);
    // The handler shares ownership of the alert, which therefore outlives this call for as long as
    // the handler is kept.
    alert->beginSheetModal(widget(window), [alert, answered = std::move(answered)](int response) {
        if (answered)
            answered(response - Alert::firstButtonReturn);
    });
}

std::unique_ptr<ExchangePresenter::Progress> ExchangeDialogs::importProgress(QObject *window,
                                                                             const QString &text)
{
    // The window is not shown yet; that waits for show() on the handle, which also calls the
    // onShown hook.
    return std::make_unique<ProgressWindowHandle>(new ImportProgressWindow(text, widget(window)),
                                                  true);
}

std::unique_ptr<ExchangePresenter::Progress>
ExchangeDialogs::backupProgress(QObject *window, const QString &text,
                                std::function<double()> progress, std::function<void()> cancel,
                                bool modal)
{
    auto *shown = new BackupProgressWindow(text, std::move(progress), std::move(cancel),
                                           widget(window));
    // A modal window survives its closing, hidden, until the handle deletes it. One that isn't
    // modal is deleted when it closes, possibly before the handle goes.
    if (modal)
        shown->setWindowModality(Qt::ApplicationModal);
    else
        shown->setAttribute(Qt::WA_DeleteOnClose);
    return std::make_unique<ProgressWindowHandle>(shown, false);
}

std::optional<QString> ExchangeDialogs::runInBackground(QObject *window, const QString &text,
                                                        const Work &work, const QString &title)
{
    return ImportProgressWindow::runInBackground(text, widget(window), work, title);
}

CSVImportView *ExchangeDialogs::makeCsvImportView(CSVImporter &importer,
                                                  std::function<void()> closed)
{
    auto *controller = new CSVImportViewController;
    // The view keeps the importer's address, so the importer must outlive it. No parent is set
    // here: the caller receives a bare pointer.
    controller->importer = &importer;
    controller->onClose = std::move(closed);
    return controller;
}

#pragma once

#include "engine/exchange/ExchangePresenter.h"
#include "ui/Alert.h"
#include "ui/SaveFileDialog.h"

#include <memory>

class QWidget;

// The presenter of backups, imports and exports with the real dialogs: the save dialog that
// answers the final file name (ui/SaveFileDialog), the open dialog, the alerts (ui/Alert, so
// that an installed Alert runner answers them), the progress windows and the CSV import window.
// The application installs it at launch.
class ExchangeDialogs : public ExchangePresenter
{
public:
    // Installs the real dialogs; returns the presenter they replace.
    static std::unique_ptr<ExchangePresenter> install();

    std::optional<QString> chooseFileToSave(QObject *window, const SaveFile &request) override;
    std::optional<QString> chooseFileToOpen(QObject *window, const OpenFile &request) override;
    int ask(QObject *window, const Message &message) override;
    void show(QObject *window, const Message &message,
              std::function<void(int)> answered = {}) override;
    std::unique_ptr<Progress> importProgress(QObject *window, const QString &text) override;
    std::unique_ptr<Progress> backupProgress(QObject *window, const QString &text,
                                             std::function<double()> progress,
                                             std::function<void()> cancel, bool modal) override;
    std::optional<QString> runInBackground(QObject *window, const QString &text, const Work &work,
                                           const QString &title = {}) override;
    CSVImportView *makeCsvImportView(CSVImporter &importer, std::function<void()> closed) override;

    // The save dialog of `request` over `parent`, not run yet.
    static std::unique_ptr<SaveFileDialog> makeSaveDialog(QWidget *parent, const SaveFile &request);
    // The alert of `message`, not run yet.
    static std::unique_ptr<Alert> makeAlert(const Message &message);
    // The widget of a window given as an object (none when it is no widget).
    static QWidget *widget(QObject *window);
};

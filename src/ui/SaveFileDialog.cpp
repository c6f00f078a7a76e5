/*
 * Makes the name checked for an existing file the same as the one the caller gets. Both come from
 * chosenFile(), which adds the extension to the first selected path; accept() asks through
 * confirmReplacing() before it lets the base dialog finish.
 */
#include "ui/SaveFileDialog.h"

#include "engine/exchange/ExchangePresenter.h"
#include "ui/Alert.h"

#include <QDir>
#include <QFileInfo>

SaveFileDialog::SaveFileDialog(QWidget *parent, const QString &caption, const QString &directory,
                               QString extension)
    : QFileDialog(parent, caption, directory), m_extension(std::move(extension))
{
    setOption(QFileDialog::DontUseNativeDialog);
    // The question is asked in accept(), about the file that will be written.
    setOption(QFileDialog::DontConfirmOverwrite);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setDefaultSuffix(m_extension);
}

QString SaveFileDialog::withExtension(const QString &path, const QString &extension)
{
    return ExchangePresenter::withExtension(path, extension);
}

QString SaveFileDialog::chosenFile() const
{
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : withExtension(files.constFirst(), m_extension);
}

void SaveFileDialog::accept()
{
    // The folder test needs the raw selection: with the extension "csv", chosenFile() would turn
    // the folder "reports" into "reports.csv" and hide that it is one.
    const QStringList files = selectedFiles();
    // A folder typed or picked is opened by the dialog itself.
    if (files.isEmpty() || QFileInfo(files.constFirst()).isDir()) {
        QFileDialog::accept();
        return;
    }
    const QString path = chosenFile();
    // Returning without the base accept() keeps the dialog open, so another name can be chosen.
    if (QFileInfo::exists(path) && !confirmReplacing(path))
        return;
    QFileDialog::accept();
}

bool SaveFileDialog::confirmReplacing(const QString &path)
{
    const QFileInfo info(path);
    Alert alert;
    alert.alertStyle = Alert::Style::warning;
    alert.messageText = tr("“%1” already exists. Do you want to replace it?").arg(info.fileName());
    alert.informativeText
            = tr("A file with the same name already exists in “%1”. Replacing it will overwrite "
                 "its contents.")
                      .arg(QDir::toNativeSeparators(info.absolutePath()));
    alert.addButton(tr("Cancel"));
    alert.addButton(tr("Replace"));
    // Cancel is added first and Replace second, hence the + 1; the order of the addButton() calls
    // must match.
    return alert.runModal(this) == Alert::firstButtonReturn + 1;
}

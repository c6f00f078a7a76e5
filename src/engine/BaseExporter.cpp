/*
 * Carries an export from the choice of sessions to the call that writes them. exportSessions
 * collects the sessions and stops with an alert when there are none; chooseExportFile then asks
 * for a path through the replaceable save panel and passes both to writeSessions, which is empty
 * here and left to the exporter of a format. The alert helpers at the end serve both the empty
 * case and failures while writing.
 */
#include "exchange/BaseExporter.h"

#include "model/DataProvider.h"
#include "model/DateFormatterCache.h"
#include "model/Session.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "ui/Alert.h"
#include "ui/SaveFileDialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

std::optional<QString> runSaveDialog(QWidget *parent, const QString &proposedName,
                                     const QString &fileType)
{
    const std::unique_ptr<SaveFileDialog> dialog
            = BaseExporter::makeSaveDialog(parent, proposedName, fileType);
    // An accepted dialog without a file counts as cancelled, so callers have one case to handle.
    if (dialog->exec() != QDialog::Accepted || dialog->chosenFile().isEmpty())
        return std::nullopt;
    return dialog->chosenFile();
}

// Holds the function that asks for a path, shared by all exporters. It starts as the real dialog
// and setSavePanel never leaves it empty, so it can be called without a check.
BaseExporter::SavePanel &savePanel()
{
    static BaseExporter::SavePanel panel = runSaveDialog;
    return panel;
}

} // namespace

BaseExporter::BaseExporter(QString fileType) : m_fileType(std::move(fileType)) { }

BaseExporter::~BaseExporter() = default;

void BaseExporter::exportSessions(const ReportScope *scope, QWidget *parent)
{
    DataProvider *provider = DataProvider::shared();
    // Without a data provider the export ends silently, with neither an alert nor a dialog.
    if (!provider)
        return;
    std::vector<Session *> sessions;
    // A null scope means no filtering at all: every session the provider returns is exported,
    // whatever its date, task or billable state.
    if (scope) {
        const std::vector<const Task *> included(scope->includingTasks().begin(),
                                                 scope->includingTasks().end());
        const std::vector<const Task *> excluded(scope->excludingTasks().begin(),
                                                 scope->excludingTasks().end());
        sessions = provider->sessionsInRange(scope->from(), scope->to(), included, excluded,
                                             scope->includingArchived(), scope->billableState());
    } else {
        sessions = provider->allSessions();
    }
    // Checked before the dialog, so nobody picks a file for an export that would have no content.
    if (sessions.empty()) {
        showExportAlert(tr("There is no data to export"),
                        tr("Please change the time range and/or filters to get the data you want "
                           "to export and try again."),
                        parent);
        return;
    }
    chooseExportFile(sessions, parent);
}

void BaseExporter::chooseExportFile(const std::vector<Session *> &sessions, QWidget *parent)
{
    // Kept before the panel runs, so the window is known by the time writeSessions is called.
    m_window = parent;
    const QString proposed = proposedFileName(platform::Clock::current().now());
    const std::optional<QString> path = savePanel()(parent, proposed, m_fileType);
    // A panel put in by setSavePanel may return an empty path as well as none; both mean
    // cancelled, and nothing is written.
    if (!path || path->isEmpty())
        return;
    writeSessions(sessions, SaveFileDialog::withExtension(*path, m_fileType));
}

void BaseExporter::writeSessions(const std::vector<Session *> &, const QString &) { }

// Gives a name such as "Tikora Export 2024-03-05 14.07.09", in local time. Dots separate the time
// because a colon is not allowed in file names on Windows. The name has no extension; the file
// type is applied to the chosen path afterwards.
QString BaseExporter::proposedFileName(platform::Date now)
{
    return QStringLiteral("Tikora Export ")
            + DateFormatterCache::shared()
                      .formatter(QStringLiteral("yyyy-MM-dd HH.mm.ss"),
                                 platform::TimeZone::current(), platform::Locale::current())
                      .format(now);
}

std::unique_ptr<SaveFileDialog>
BaseExporter::makeSaveDialog(QWidget *parent, const QString &proposedName, const QString &fileType)
{
    auto dialog = std::make_unique<SaveFileDialog>(parent, tr("Export"),
                                                   platform::paths::homeDirectory(), fileType);
    dialog->setObjectName(QStringLiteral("ExportSavePanel"));
    // For the type "csv" the filter reads "CSV files (*.csv)".
    dialog->setNameFilters({tr("%1 files (*.%2)").arg(fileType.toUpper(), fileType)});
    dialog->selectFile(proposedName);
    return dialog;
}

BaseExporter::SavePanel BaseExporter::setSavePanel(SavePanel panel)
{
    SavePanel previous = savePanel();
    // An empty panel brings the real dialog back. The old panel was copied out first, since this
    // line overwrites it.
    savePanel() = panel ? std::move(panel) : SavePanel(runSaveDialog);
    return previous;
}

void BaseExporter::showExportAlert(const QString &title, const QString &message, QWidget *parent)
{
    Alert alert;
    alert.alertStyle = Alert::Style::warning;
    alert.messageText = title;
    alert.informativeText = message;
    alert.addButton(tr("Close"));
    alert.runModal(parent);
}

void BaseExporter::presentExportError(const std::optional<QString> &detail, QWidget *parent)
{
    QString message = tr("An error occurred during the export");
    if (detail)
        message = QStringLiteral("%1: %2").arg(message, *detail);
    showExportAlert(tr("Export failed"), message, parent);
}

/*
 * Takes an export from a report's scope to a file path: the sessions are collected, a dated name
 * is proposed, the save panel is run, and the path it answers goes with the sessions to the
 * virtual writeSessions(). A missing data provider or a cancelled panel ends the run silently,
 * while an empty result is told to the user. The save panel is one function shared by all
 * exporters, so replacing it affects each later export.
 */
#include "engine/exchange/BaseExporter.h"

#include "model/DataProvider.h"
#include "model/DateFormatterCache.h"
#include "model/Session.h"
#include "platform/Clock.h"
#include "platform/Paths.h"

namespace {

std::optional<QString> runSaveDialog(QObject *parent, const QString &proposedName,
                                     const QString &fileType)
{
    return ExchangePresenter::current().chooseFileToSave(
            parent, BaseExporter::saveFileRequest(proposedName, fileType));
}

// The static is set up at the first call, and the reference lets setSavePanel() swap it in place.
BaseExporter::SavePanel &savePanel()
{
    static BaseExporter::SavePanel panel = runSaveDialog;
    return panel;
}

} // namespace

BaseExporter::BaseExporter(QString fileType) : m_fileType(std::move(fileType)) { }

BaseExporter::~BaseExporter() = default;

void BaseExporter::exportSessions(const ReportScope *scope, QObject *parent)
{
    DataProvider *provider = DataProvider::shared();
    if (!provider)
        return;
    std::vector<Session *> sessions;
    if (scope) {
        // The scope's tasks are copied into vectors of const pointers for the query.
        const std::vector<const Task *> included(scope->includingTasks().begin(),
                                                 scope->includingTasks().end());
        const std::vector<const Task *> excluded(scope->excludingTasks().begin(),
                                                 scope->excludingTasks().end());
        sessions = provider->sessionsInRange(scope->from(), scope->to(), included, excluded,
                                             scope->includingArchived(), scope->billableState());
    } else {
        sessions = provider->allSessions();
    }
    if (sessions.empty()) {
        showExportAlert(tr("There is no data to export"),
                        tr("Please change the time range and/or filters to get the data you want "
                           "to export and try again."),
                        parent);
        return;
    }
    chooseExportFile(sessions, parent);
}

void BaseExporter::chooseExportFile(const std::vector<Session *> &sessions, QObject *parent)
{
    // Kept before the panel runs, because writeSessions() has no parent argument and reads it
    // through window(). As a QPointer it turns null if the window is destroyed meanwhile.
    m_window = parent;
    const QString proposed = proposedFileName(platform::Clock::current().now());
    const std::optional<QString> path = savePanel()(parent, proposed, m_fileType);
    if (!path || path->isEmpty())
        return;
    writeSessions(sessions, ExchangePresenter::withExtension(*path, m_fileType));
}

void BaseExporter::writeSessions(const std::vector<Session *> &, const QString &) { }

QString BaseExporter::proposedFileName(platform::Date now)
{
    // 5 March 2024, 14:07:09 gives "Tikora Export 2024-03-05 14.07.09"; the dots stand in for
    // colons, which Windows does not allow in file names.
    return QStringLiteral("Tikora Export ")
            + DateFormatterCache::shared()
                      .formatter(QStringLiteral("yyyy-MM-dd HH.mm.ss"),
                                 platform::TimeZone::current(), platform::Locale::current())
                      .format(now);
}

ExchangePresenter::SaveFile BaseExporter::saveFileRequest(const QString &proposedName,
                                                          const QString &fileType)
{
    ExchangePresenter::SaveFile request;
    request.title = tr("Export");
    request.directory = platform::paths::homeDirectory();
    request.proposedName = proposedName;
    request.extension = fileType;
    // "csv" gives "CSV files (*.csv)".
    request.nameFilters = QStringList{tr("%1 files (*.%2)").arg(fileType.toUpper(), fileType)};
    request.objectName = QStringLiteral("ExportSavePanel");
    return request;
}

BaseExporter::SavePanel BaseExporter::setSavePanel(SavePanel panel)
{
    // Copied before the slot is overwritten, so a caller can put the earlier panel back by passing
    // the returned one in again.
    SavePanel previous = savePanel();
    savePanel() = panel ? std::move(panel) : SavePanel(runSaveDialog);
    return previous;
}

void BaseExporter::showExportAlert(const QString &title, const QString &message, QObject *parent)
{
    ExchangePresenter::current().ask(
            parent, {ExchangePresenter::Message::Style::warning, title, message, {tr("Close")}});
}

void BaseExporter::presentExportError(const std::optional<QString> &detail, QObject *parent)
{
    QString message = tr("An error occurred during the export");
    // Both arguments are filled in one pass, so a "%1" inside the detail stays as it is.
    if (detail)
        message = QStringLiteral("%1: %2").arg(message, *detail);
    showExportAlert(tr("Export failed"), message, parent);
}

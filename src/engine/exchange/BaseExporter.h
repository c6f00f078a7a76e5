#pragma once

#include "engine/exchange/ExchangePresenter.h"
#include "engine/reports/ReportScope.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Session;

// The base of the exporters of a report's sessions: it collects the sessions of a scope, says
// when there are none, asks for the file in a save panel and hands the sessions to
// writeSessions(), which writes them in the exporter's format.
class BaseExporter
{
    Q_DECLARE_TR_FUNCTIONS(BaseExporter)
public:
    explicit BaseExporter(QString fileType = QStringLiteral("txt"));
    virtual ~BaseExporter();
    BaseExporter(const BaseExporter &) = delete;
    BaseExporter &operator=(const BaseExporter &) = delete;

    // The only file type the save panel offers.
    const QString &fileType() const { return m_fileType; }
    void setFileType(const QString &fileType) { m_fileType = fileType; }

    // The sessions of `scope` (every session without one); the "no data" alert when there are
    // none, else the save panel.
    void exportSessions(const ReportScope *scope, QObject *parent = nullptr);
    // Shows the save panel; a confirmed file gets the sessions.
    virtual void chooseExportFile(const std::vector<Session *> &sessions, QObject *parent);
    // Writes `sessions` into `path`; nothing in the base.
    virtual void writeSessions(const std::vector<Session *> &sessions, const QString &path);
    // The window the export was asked from (its alerts and progress come over it); may be none.
    QObject *window() const { return m_window; }

    // "Tikora Export " and the date and time of `now` ("yyyy-MM-dd HH.mm.ss", local zone).
    static QString proposedFileName(platform::Date now);

    // The save panel's request: the proposed name, offering `fileType` only; it answers the file
    // with the extension and asks before replacing that file.
    static ExchangePresenter::SaveFile saveFileRequest(const QString &proposedName,
                                                       const QString &fileType);

    // The save panel, replaceable where no user can answer it (tests): it gets the proposed
    // name and the file type and answers a path, or none for a cancel. Returns the previous one;
    // an empty function puts back the panel of the installed ExchangePresenter.
    using SavePanel
            = std::function<std::optional<QString>(QObject *, const QString &, const QString &)>;
    static SavePanel setSavePanel(SavePanel panel);

    // An alert in warning style with one button "Close", run modally.
    static void showExportAlert(const QString &title, const QString &message,
                                QObject *parent = nullptr);
    // "Export failed" with "An error occurred during the export", followed by `detail` when
    // there is one.
    static void presentExportError(const std::optional<QString> &detail, QObject *parent = nullptr);

private:
    QString m_fileType;
    QPointer<QObject> m_window;
};

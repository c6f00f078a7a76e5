#pragma once

#include "engine/exchange/BaseImporter.h"
#include "engine/exchange/ColumnMappingRecognizer.h"
#include "engine/exchange/CsvReader.h"
#include "engine/exchange/DataMappingType.h"
#include "engine/exchange/ExchangeGuard.h"
#include "engine/exchange/ExchangePresenter.h"
#include "engine/exchange/StringToDateParser.h"

#include "platform/Date.h"
#include "platform/ErrorPresentation.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <memory>
#include <optional>
#include <vector>

class CSVImportView;

// The CSV import: reads a file into rows of texts with the chosen delimiter, shows them in the
// import window, checks single cells by the meaning of their column, converts the included rows
// into sessions of tasks under folder paths and hands those trees to the node-tree importer,
// after a backup of the present data.
//
// One importer for the whole run of the application; main thread. Reading a large file shows a
// progress window while a worker thread reads it. Its window and messages come from the installed
// ExchangePresenter.
class CSVImporter : public QObject, public BaseImporter
{
    Q_OBJECT
public:
    static inline const QString errorDomain = QStringLiteral("WDCSVImporterErrorDomain");
    enum ErrorCode { noBegin = 0, noEnd = 1, noTaskColumn = 2, folderTooDeep = 3 };
    // Dates are read from 1970 to the end of 9999, durations and times of day from 0 to a year:
    // anything beyond is a typing error or a hostile number.
    static constexpr double earliestDate = 0.0;
    static constexpr double latestDate = 253402300799.0; // 9999-12-31 23:59:59 UTC
    static constexpr double longestDuration = 366.0 * 86400.0;
    // Folder paths deeper than this are refused: no real tree is, and a backup must be able to
    // hold every tree.
    static constexpr int deepestFolderPath = 64;
    // Files from this size on are read by a worker thread under a progress window.
    static constexpr qint64 progressFileSize = 4 * 1024 * 1024;
    // Row counts from this size on are imported under a progress window.
    static constexpr qsizetype progressRowCount = 20000;

    CSVImporter();
    ~CSVImporter() override;

    QStringList allowedFileTypes() const override { return {QStringLiteral("csv")}; }
    // Reads the file and opens the import window (a window still open is closed first); a file
    // that cannot be read is reported and no window opens.
    void importFile(const QString &path) override;

    const std::optional<QString> &fileUrl() const { return m_fileUrl; }
    QChar delimeter() const { return m_delimeter; }
    // Reads the file again with the new delimiter; the window rebuilds its columns.
    void setDelimeter(QChar delimeter);
    const std::vector<QStringList> &rows() const { return m_rows; }
    // The records whose quoted fields hold line breaks, by ascending row.
    const std::vector<CsvReader::LineSpan> &multiLineRows() const { return m_multiLineRows; }
    // Whether a file is being read or imported (the window cannot be closed meanwhile).
    bool isBusy() const { return bool(m_guard); }

    // Whether a cell's text can be read as its column's type.
    bool isValid(const QString &text, DataMappingType type);
    // Cell `column` of every row; the empty text for short rows.
    QStringList columnValues(int column) const;
    std::optional<platform::Date> beginDate(const QStringList &row,
                                            const QList<DataMappingType> &mapping);
    std::optional<platform::Date> endDate(const QStringList &row,
                                          const QList<DataMappingType> &mapping,
                                          std::optional<platform::Date> begin);
    // Adds the row's session under its task and folders in `nodes`; the row's error otherwise.
    std::optional<platform::ErrorReport> importRow(const QStringList &row,
                                                   const QList<DataMappingType> &mapping);

    // The import run of the window's Import button: every row but `disabledRows`, merged
    // (mergeIndex 0) or replacing all data (1). True when the data was saved.
    bool runImport(const QList<DataMappingType> &mapping, const QSet<int> &disabledRows,
                   int mergeIndex);

    // `backupWritten`: whether the backup of the previous data was made.
    void showImportSucceeded(bool backupWritten = true);
    // Says that the import was cancelled and nothing changed.
    void showImportCancelled();
    // Says that there is nothing to import, and why.
    void showNothingToImport(const QString &reason);
    void showImportFailed(const QString &description);
    // Forgets the window, the rows and the file; the delimiter goes back to ";".
    void reset();

    // The import window, while it is open.
    CSVImportView *viewController() const;
    // Its window (the parent of the importer's messages and progress); none without one.
    QObject *window() const;

    // The text of the first column of `type`, or none; the texts of all such columns.
    static std::optional<QString>
    cellText(DataMappingType type, const QList<DataMappingType> &mapping, const QStringList &row);
    static QStringList cellTexts(DataMappingType type, const QList<DataMappingType> &mapping,
                                 const QStringList &row);
    // A whole text as a finite number under the C locale.
    static std::optional<double> number(const QString &text);
    // Whether a date (seconds since 1970) or a duration lies in the range read.
    static bool isDateInRange(double seconds);
    static bool isDurationInRange(double seconds);
    // The folder names of one cell ("/" between them, blanks trimmed, empty parts skipped).
    static QStringList folderParts(const QString &text);
    // The leading number of a text, 0 when there is none (as a rate is read).
    static float leadingNumber(const QString &text);
    // "true", "yes", "1" / "false", "no", "0", in any case.
    static std::optional<bool> boolFromText(const QString &text);

private:
    bool convertAndImport(const QList<DataMappingType> &mapping, const QSet<int> &disabledRows,
                          int mergeIndex);
    void showMessage(const QString &title, const QString &text);
    void tell(const ExchangePresenter::Message &message);
    // Reads the file into rows; false (reported) when it cannot be read.
    bool readRows(bool reportInWindow);
    std::optional<platform::Date> dateWithTime(DataMappingType dateType, DataMappingType timeType,
                                               const QList<DataMappingType> &mapping,
                                               const QStringList &row);

    std::optional<QString> m_fileUrl;
    QChar m_delimeter = QLatin1Char(';');
    std::vector<QStringList> m_rows;
    std::vector<CsvReader::LineSpan> m_multiLineRows;
    // The window the installed ExchangePresenter made; gone when m_viewObject is.
    CSVImportView *_viewController = nullptr;
    QPointer<QObject> m_viewObject;
    ExchangeGuard m_guard;
    StringToDateParser _string2DateParser;
    bool m_closing = false;
};

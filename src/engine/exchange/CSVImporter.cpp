/*
 * Turns delimited text into trees of folders, tasks and sessions in two stages, with the user's
 * choices in between. importFile and setDelimeter go through readRows, which fills m_rows with
 * plain cell texts; the window then supplies a mapping, a list with one meaning per column, and
 * runImport feeds the included rows through importRow into the inherited `nodes`. Those trees
 * reach the store in a single importNodes call at the end, so an error or a cancel before it costs
 * no more than the collected nodes. m_guard marks the importer as busy while it reads or converts,
 * and is released before the window has to close. The window can vanish on its own, so it is
 * looked up through viewController() each time it is needed.
 */
#include "engine/exchange/CSVImporter.h"

#include "engine/exchange/CSVImportView.h"
#include "engine/exchange/CsvReader.h"
#include "engine/exchange/ExchangePresenter.h"
#include "engine/exchange/NodesImporter.h"
#include "model/FolderVO.h"
#include "model/SessionVO.h"
#include "model/TaskVO.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <new>

namespace {

// Number parsing must not follow the user's locale: under one with a decimal comma, strtod would
// stop at the dot of "1.5" and yield 1.
locale_t cLocale()
{
    // Made once, on first use, and kept for the whole run; the initialisation of a local static is
    // thread-safe.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

platform::ErrorReport rowError(int code)
{
    // Indexed by the ErrorCode value, so the order here must match the enum: a new code needs its
    // text at the same position. QT_TRANSLATE_NOOP merely marks the texts for translation; tr()
    // below looks them up when the error is made.
    static const char *const texts[]
            = {QT_TRANSLATE_NOOP("CSVImporter", "The data for begin field couldn't be found"),
               QT_TRANSLATE_NOOP("CSVImporter",
                                 "The data for end field or duration couldn't be found"),
               QT_TRANSLATE_NOOP("CSVImporter", "The column for task name is not assigned"),
               QT_TRANSLATE_NOOP("CSVImporter", "The folder path is deeper than %1 levels")};
    QString text = CSVImporter::tr(texts[code]);
    // This text alone has a placeholder; with the present limit it reads "deeper than 64 levels".
    if (code == CSVImporter::folderTooDeep)
        text = text.arg(CSVImporter::deepestFolderPath);
    return {CSVImporter::errorDomain, code, text, {}};
}

// Folds "unreadable" and "out of range" into the same empty result, so callers have one case to
// test. An empty input passes through as it is.
std::optional<platform::Date> dateInRange(std::optional<platform::Date> date)
{
    if (date && !CSVImporter::isDateInRange(date->secondsSince1970()))
        return std::nullopt;
    return date;
}

// The counterpart of dateInRange for lengths of time: 0 and exactly 366 days (31,622,400 seconds)
// still pass, -1 becomes empty.
std::optional<double> durationInRange(std::optional<double> seconds)
{
    if (seconds && !CSVImporter::isDurationInRange(*seconds))
        return std::nullopt;
    return seconds;
}

} // namespace

CSVImporter::CSVImporter() = default;

CSVImporter::~CSVImporter()
{
    // Must be set before the delete: the callback handed to makeCsvImportView calls reset() unless
    // this flag is set, and reset() would call release() on a view that is already being
    // destroyed.
    m_closing = true;
    if (CSVImportView *controller = viewController())
        delete controller;
}

CSVImportView *CSVImporter::viewController() const
{
    // _viewController is a raw pointer and keeps its old value after the view is destroyed,
    // whereas the QPointer turns null by itself. Read the pointer through this method, not
    // directly.
    return m_viewObject ? _viewController : nullptr;
}

QObject *CSVImporter::window() const
{
    CSVImportView *controller = viewController();
    return controller ? controller->windowObject() : nullptr;
}

std::optional<double> CSVImporter::number(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // Needed because strtod_l reads nothing from an empty text and leaves `end` at its start,
    // which is also its end: the test below would take it for a valid 0.
    if (bytes.isEmpty())
        return std::nullopt;
    char *end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, cLocale());
    // The whole text must have been used up, so "12abc" and "1,5" are refused. Overflow such as
    // "1e999" gives infinity and is refused as well, as are "inf" and "nan".
    if (end != bytes.constData() + bytes.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

float CSVImporter::leadingNumber(const QString &text)
{
    // Only a decimal number counts: no hexadecimal, no infinity, no NaN.
    const QByteArray bytes = text.trimmed().toUtf8();
    // Measures the longest prefix of an optional sign, digits and dots, and parses that alone.
    // "12.50 EUR" gives 12.5, "12,50" gives 12, and "1e3" gives 1 because the "e" ends the prefix.
    qsizetype length = 0;
    if (length < bytes.size() && (bytes[length] == '+' || bytes[length] == '-'))
        ++length;
    bool digits = false;
    while (length < bytes.size() && (std::isdigit(uchar(bytes[length])) || bytes[length] == '.')) {
        // A dot alone is no number: "-", "." and "-." leave this false and yield 0.
        digits = digits || bytes[length] != '.';
        ++length;
    }
    if (!digits)
        return 0.0F;
    const QByteArray prefix = bytes.left(length);
    // The prefix may hold several dots; strtod_l stops at the second, so "1.2.3" gives 1.2.
    const double value = strtod_l(prefix.constData(), nullptr, cLocale());
    return std::isfinite(value) ? float(value) : 0.0F;
}

bool CSVImporter::isDateInRange(double seconds)
{
    // Both limits are included. NaN fails both comparisons and so counts as out of range.
    return seconds >= earliestDate && seconds <= latestDate;
}

bool CSVImporter::isDurationInRange(double seconds)
{
    // Negative durations would be sessions ending before they begin.
    return seconds >= 0.0 && seconds <= longestDuration;
}

QStringList CSVImporter::folderParts(const QString &text)
{
    // For example, "/Work / Client A//" gives "Work" and "Client A", and a cell of blanks and
    // slashes gives an empty list, which means no folder.
    QStringList parts;
    for (const QString &part : text.split(QLatin1Char('/'))) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            parts << name;
    }
    return parts;
}

std::optional<bool> CSVImporter::boolFromText(const QString &text)
{
    // The text is compared whole and not trimmed, so "YES" is true while "yes " has no value.
    const QString lower = text.toLower();
    if (lower == QLatin1String("true") || lower == QLatin1String("yes")
        || lower == QLatin1String("1"))
        return true;
    if (lower == QLatin1String("false") || lower == QLatin1String("no")
        || lower == QLatin1String("0"))
        return false;
    return std::nullopt;
}

std::optional<QString> CSVImporter::cellText(DataMappingType type,
                                             const QList<DataMappingType> &mapping,
                                             const QStringList &row)
{
    // The first column wins when several carry the same type. Callers rely on the two kinds of
    // nothing: no value means that no column has this type, while an empty text means that the
    // column exists but the cell is empty or the row too short.
    const qsizetype column = mapping.indexOf(type);
    if (column < 0)
        return std::nullopt;
    return row.value(column);
}

QStringList CSVImporter::cellTexts(DataMappingType type, const QList<DataMappingType> &mapping,
                                   const QStringList &row)
{
    // Keeps the order of the columns and adds an empty text for a short row, so the result has one
    // entry per matching column. For folders that order becomes the nesting, outermost first.
    QStringList texts;
    for (qsizetype column = 0; column < mapping.size(); ++column) {
        if (mapping[column] == type)
            texts << row.value(column);
    }
    return texts;
}

// Judges one cell on its own with the same parsers and limits as the import. Rules that span
// several cells, such as a begin plus a duration leaving the date range, show up only in
// importRow. Types without a check here accept any text.
bool CSVImporter::isValid(const QString &text, DataMappingType type)
{
    const platform::TimeZone zone = platform::TimeZone::current();
    const platform::Locale locale = platform::Locale::current();
    if (dataMappingType::isDateType(type))
        return dateInRange(_string2DateParser.dateFromString(text, zone, locale)).has_value();
    if (dataMappingType::isTimestampType(type)) {
        const std::optional<double> seconds = number(text);
        return seconds && isDateInRange(*seconds);
    }
    if (dataMappingType::isTimeType(type))
        return durationInRange(_string2DateParser.timeIntervalFromString(text, zone, locale))
                .has_value();
    if (type == DataMappingType::isArchived)
        return boolFromText(text).has_value();
    if (type == DataMappingType::folder)
        return folderParts(text).size() <= deepestFolderPath;
    return true;
}

QStringList CSVImporter::columnValues(int column) const
{
    // Short rows contribute an empty text instead of being left out, so an index into the result
    // is also the row's index in m_rows.
    QStringList values;
    values.reserve(qsizetype(m_rows.size()));
    for (const QStringList &row : m_rows)
        values << row.value(column);
    return values;
}

// Precondition: `mapping` contains `dateType`, since the cell is dereferenced without a test;
// beginDate and endDate check this before they call. The time column is optional.
std::optional<platform::Date> CSVImporter::dateWithTime(DataMappingType dateType,
                                                        DataMappingType timeType,
                                                        const QList<DataMappingType> &mapping,
                                                        const QStringList &row)
{
    const platform::TimeZone zone = platform::TimeZone::current();
    const platform::Locale locale = platform::Locale::current();
    const std::optional<platform::Date> day = dateInRange(
            _string2DateParser.dateFromString(*cellText(dateType, mapping, row), zone, locale));
    if (const std::optional<QString> time = cellText(timeType, mapping, row)) {
        if (const std::optional<double> seconds
            = durationInRange(_string2DateParser.timeIntervalFromString(*time, zone, locale))) {
            // The time is added as seconds to the parsed date: "01:30" read as 5400 seconds moves
            // midnight to half past one. The sum is checked again because a date near the upper
            // limit can pass it.
            return day ? dateInRange(day->addingTimeInterval(*seconds)) : std::nullopt;
        }
    }
    // Reached without a time column, or with a time that cannot be read or is out of range: the
    // date then stands alone and the row is not refused for its time.
    return day;
}

std::optional<platform::Date> CSVImporter::beginDate(const QStringList &row,
                                                     const QList<DataMappingType> &mapping)
{
    // A mapped timestamp column decides alone. If its cell is unreadable the result is empty, even
    // when a date column could have supplied the begin.
    if (const std::optional<QString> text
        = cellText(DataMappingType::beginTimestamp, mapping, row)) {
        const std::optional<double> seconds = number(*text);
        return seconds ? dateInRange(platform::Date(*seconds)) : std::nullopt;
    }
    if (mapping.contains(DataMappingType::beginDate))
        return dateWithTime(DataMappingType::beginDate, DataMappingType::beginTime, mapping, row);
    return std::nullopt;
}

std::optional<platform::Date> CSVImporter::endDate(const QStringList &row,
                                                   const QList<DataMappingType> &mapping,
                                                   std::optional<platform::Date> begin)
{
    // The sources are tried in a fixed order: timestamp, then end date with time, then duration.
    // The first one that is mapped decides, and an unreadable cell there does not fall through to
    // the next.
    if (const std::optional<QString> text = cellText(DataMappingType::endTimestamp, mapping, row)) {
        const std::optional<double> seconds = number(*text);
        return seconds ? dateInRange(platform::Date(*seconds)) : std::nullopt;
    }
    if (mapping.contains(DataMappingType::endDate))
        return dateWithTime(DataMappingType::endDate, DataMappingType::endTime, mapping, row);
    if (const std::optional<QString> text = cellText(DataMappingType::duration, mapping, row)) {
        // The duration is the one source that needs the begin. With a begin of 1,700,000,000 and a
        // duration of 5400 seconds, the end is 1,700,005,400.
        if (!begin)
            return std::nullopt;
        const std::optional<double> seconds
                = durationInRange(_string2DateParser.timeIntervalFromString(
                        *text, platform::TimeZone::current(), platform::Locale::current()));
        return seconds ? dateInRange(begin->addingTimeInterval(*seconds)) : std::nullopt;
    }
    return std::nullopt;
}

// Converts one row in the order begin, end, notes and rate, folders, task, and stops at the first
// error. An error can come after folders were already added to `nodes`, so a caller that gets one
// has to discard them, as convertAndImport does.
std::optional<platform::ErrorReport> CSVImporter::importRow(const QStringList &row,
                                                            const QList<DataMappingType> &mapping)
{
    SessionVO session;
    const std::optional<platform::Date> begin = beginDate(row, mapping);
    if (!begin)
        return rowError(noBegin);
    session.begin = *begin;
    const std::optional<platform::Date> end = endDate(row, mapping, begin);
    if (!end)
        return rowError(noEnd);
    session.end = *end;
    // Nothing rounded it: the end it had is its end.
    session.originalEnd = *end;
    session.notes = cellText(DataMappingType::notes, mapping, row);
    if (const std::optional<QString> rate = cellText(DataMappingType::rate, mapping, row)) {
        const float value = leadingNumber(*rate);
        // leadingNumber gives 0 for a text without a number, so missing, zero and negative rates
        // all leave hourlyRate and billableState at their defaults.
        if (value > 0.0F) {
            session.hourlyRate = value;
            session.billableState = 3;
        }
    }

    // One folder column is read as a path, several as one level per column. "Work/A" in a single
    // column makes two folders; with "Work" and "A/B" in two columns the slash stays part of the
    // second name. Without a folder column the list stays empty.
    const QStringList folderTexts = cellTexts(DataMappingType::folder, mapping, row);
    QStringList parts;
    if (folderTexts.size() == 1) {
        parts = folderParts(folderTexts.constFirst());
    } else {
        for (const QString &text : folderTexts) {
            if (const QString name = text.trimmed(); !name.isEmpty())
                parts << name;
        }
    }
    // Checked before the first addFolder call, so a row that is refused for its depth adds no
    // folders.
    if (parts.size() > deepestFolderPath)
        return rowError(folderTooDeep);
    // Walks down the path: the folder returned for one name is the parent of the next. A null
    // parent stands for the top level, and the task gets it too when there are no folders.
    FolderVO *parent = nullptr;
    for (const QString &name : parts)
        parent = addFolder(name, parent);
    const std::optional<QString> taskName = cellText(DataMappingType::task, mapping, row);
    // Only a missing task column is an error; an empty cell is passed on as an empty name.
    if (!taskName)
        return rowError(noTaskColumn);
    addTask(*taskName, parent)->sessions.push_back(session);
    return std::nullopt;
}

// Replaces m_rows and m_multiLineRows together, and only after a complete read. On failure both
// keep their old content, which lets setDelimeter go on with the previous rows.
bool CSVImporter::readRows(bool reportInWindow)
{
    const QString path = m_fileUrl.value_or(QString());
    const QChar delimiter = m_delimeter;
    CsvReader::Result result;
    std::optional<QString> failure;
    if (QFileInfo(path).size() >= progressFileSize) {
        // The worker's lambda refers to `path`, `delimiter` and `result` in this stack frame, so
        // runInBackground must not return before the lambda has finished.
        failure = ExchangePresenter::current().runInBackground(
                window(), tr("Reading “%1”…").arg(QFileInfo(path).fileName()),
                [&](const std::function<bool(double)> &report) {
                    result = CsvReader::readFile(path, delimiter, report);
                });
    } else {
        try {
            result = CsvReader::readFile(path, delimiter);
        } catch (const std::bad_alloc &) {
            failure = ExchangePresenter::outOfMemoryText();
        }
    }
    // A failure outside the reader, such as running out of memory, is turned into a reader error,
    // so that everything is reported in one place below. Rows that were read in part are dropped.
    if (failure) {
        result.rows.clear();
        result.error = CsvReader::Error{CsvReader::Error::Kind::cannotOpen, 0, *failure};
    }
    if (result.error) {
        if (!reportInWindow) {
            // Forgetting the window makes viewController() null, so the message below is shown on
            // its own rather than over a window of an earlier file.
            _viewController = nullptr;
            m_viewObject.clear();
        }
        if (result.error->kind == CsvReader::Error::Kind::cancelled)
            showImportCancelled();
        else
            showImportFailed(result.error->description);
        return false;
    }
    m_rows = std::move(result.rows);
    m_multiLineRows = std::move(result.multiLineRows);
    return true;
}

void CSVImporter::importFile(const QString &path)
{
    // Another import, a restore or a backup runs: this one waits for the user to ask again.
    ExchangeGuard guard = ExchangeGuard::begin(ExchangeGuard::Activity::csvImport, window());
    if (!guard)
        return;
    if (CSVImportView *open = viewController())
        open->closeWindow(); // resets
    // Clears what an earlier import left behind, also when no window was open. It has to come
    // before m_fileUrl is set, because it empties that too. The guard stays in the local variable
    // until here: isBusy() looks at m_guard, and a busy importer's window cannot be closed.
    reset();
    m_guard = std::move(guard);
    m_fileUrl = path;
    const bool read = readRows(false);
    m_guard.release();
    if (!read) {
        reset();
        return;
    }
    // An empty file is not a read error, so it is caught here, before a window is made for it.
    if (m_rows.empty()) {
        reset();
        showNothingToImport(tr("The file holds no rows."));
        return;
    }
    // The callback lets the view make the importer drop its rows and file. During the importer's
    // own destruction it does nothing.
    CSVImportView *controller = ExchangePresenter::current().makeCsvImportView(*this, [this] {
        if (!m_closing)
            reset();
    });
    if (!controller)
        return;
    _viewController = controller;
    m_viewObject = controller->viewObject();
    controller->reloadColumns();
    controller->updateState();
    controller->showWindow();
}

void CSVImporter::setDelimeter(QChar delimeter)
{
    // Without a file there is nothing to read again, and the new delimiter is not stored either.
    if (!m_fileUrl)
        return;
    ExchangeGuard guard = ExchangeGuard::begin(ExchangeGuard::Activity::csvImport, window());
    if (!guard)
        return;
    m_guard = std::move(guard);
    const QChar previous = m_delimeter;
    // Set before the read because readRows takes the delimiter from this member.
    m_delimeter = delimeter;
    // On failure the rows stay as they were, and so does the delimiter they were read with.
    if (!readRows(true))
        m_delimeter = previous;
    m_guard.release();
    // Also runs after a failed read, so that the window shows the restored delimiter and rows. The
    // view is looked up only now, since it may have gone in the meantime.
    if (CSVImportView *controller = viewController()) {
        controller->reloadColumns();
        controller->updateState();
    }
}

// Holds the guard around the conversion. convertAndImport already releases it before showing its
// messages, so the release here is often the second one and has to be harmless when repeated.
bool CSVImporter::runImport(const QList<DataMappingType> &mapping, const QSet<int> &disabledRows,
                            int mergeIndex)
{
    ExchangeGuard guard = ExchangeGuard::begin(ExchangeGuard::Activity::csvImport, window());
    if (!guard)
        return false;
    m_guard = std::move(guard);
    const bool imported = convertAndImport(mapping, disabledRows, mergeIndex);
    m_guard.release();
    return imported;
}

bool CSVImporter::convertAndImport(const QList<DataMappingType> &mapping,
                                   const QSet<int> &disabledRows, int mergeIndex)
{
    // Any other index than 1 merges.
    const bool replaceAll = mergeIndex == 1;
    // Trees left over from an earlier run would otherwise be imported a second time.
    clearNodes();
    const qsizetype count = qsizetype(m_rows.size());
    qsizetype included = 0;
    // `disabledRows` holds indexes into m_rows, counted from 0. Indexes beyond the last row have
    // no effect on the count.
    for (qsizetype r = 0; r < count; ++r)
        included += disabledRows.contains(int(r)) ? 0 : 1;
    if (included == 0) {
        m_guard.release();
        showNothingToImport(tr("Every row is excluded. Include the rows to import."));
        return false;
    }
    std::unique_ptr<ExchangePresenter::Progress> progress;
    // The threshold looks at all rows, including the excluded ones: 20,000 rows get a progress
    // window even if few of them are imported.
    if (count >= progressRowCount) {
        progress = ExchangePresenter::current().importProgress(
                window(), tr("Importing %n rows…", nullptr, int(count)));
        progress->show();
    }
    // The work is over before the user is told: the window may close then.
    const auto stop = [&] {
        discardNodes();
        progress.reset();
        m_guard.release();
    };
    try {
        for (qsizetype r = 0; r < count; ++r) {
            // Excluded rows are skipped before any parsing, so their errors cannot stop the
            // import.
            if (disabledRows.contains(int(r)))
                continue;
            if (const std::optional<platform::ErrorReport> error
                = importRow(m_rows[size_t(r)], mapping)) {
                stop();
                // Users count rows from 1: an error at index 0 is reported as "Row 1".
                showImportFailed(tr("Row %1: %2").arg(r + 1).arg(error->localizedDescription));
                return false;
            }
            if (progress && r % 5000 == 0) {
                // Conversion takes the first 80 percent of the bar and leaves the rest to saving.
                // Row 5,000 of 20,000 shows 0.8 × 0.25 = 0.2.
                progress->setProgress(0.8 * double(r) / double(count));
                // The progress window is modal: its Cancel button takes input, no other window.
                QCoreApplication::processEvents();
                if (progress->isCancelled()) {
                    stop();
                    showImportCancelled();
                    return false;
                }
            }
        }
    } catch (const std::bad_alloc &) {
        stop();
        showImportFailed(ExchangePresenter::outOfMemoryText());
        return false;
    }
    if (progress) {
        // Picks up a cancel clicked since the last check in the loop. This is the last point at
        // which the import can still be cancelled.
        QCoreApplication::processEvents();
        if (progress->isCancelled()) {
            stop();
            showImportCancelled();
            return false;
        }
        // The save is one transaction: it cannot stop halfway.
        progress->setCancellable(false);
        progress->setText(tr("Saving…"));
        progress->setProgress(0.8);
        // Lets the new text be painted while leaving clicks and keys unprocessed.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // The node-tree importer writes the backup first; success is told only once the store has
    // saved the data. A failed save has been shown by the store and leaves the data as it was.
    NodesImporter importer;
    const std::optional<platform::ErrorReport> failed
            = importer.importNodes(nodes, replaceAll, true);
    if (failed)
        discardNodes(); // nothing of the import stays, its colours neither
    else
        clearNodes();
    // The progress window is modal and the guard marks the importer as busy, so both must go
    // before a message appears or the import window closes.
    progress.reset();
    m_guard.release();
    if (failed) {
        showImportFailed(failed->localizedDescription);
        return false;
    }
    showImportSucceeded(importer.backupWritten());
    return true;
}

void CSVImporter::showImportSucceeded(bool backupWritten)
{
    // Closing the window resets the importer, so its rows and file must not be needed after this.
    // The message therefore has no parent window.
    if (CSVImportView *controller = viewController())
        controller->closeWindow();
    ExchangePresenter::current().ask(
            nullptr,
            {ExchangePresenter::Message::Style::informational,
             tr("Import succeeded!"),
             backupWritten ? tr("All data has been successfully imported. An automatic backup of "
                                "the previous data has been created.")
                           : tr("All data has been successfully imported. No backup of the "
                                "previous data could be made."),
             {tr("OK")}});
}

void CSVImporter::showImportCancelled()
{
    showMessage(tr("Import cancelled"), tr("Nothing was imported; your data is as it was."));
}

void CSVImporter::showNothingToImport(const QString &reason)
{
    showMessage(tr("There is nothing to import"), reason);
}

void CSVImporter::showMessage(const QString &title, const QString &text)
{
    tell({ExchangePresenter::Message::Style::informational, title, text, {tr("Close")}});
}

void CSVImporter::showImportFailed(const QString &description)
{
    tell({ExchangePresenter::Message::Style::warning,
          tr("Import failed"),
          description,
          {tr("Close")}});
}

void CSVImporter::tell(const ExchangePresenter::Message &message)
{
    // Over the import window while it shows (the user goes on with it), else on its own.
    ExchangePresenter &presenter = ExchangePresenter::current();
    // A view may exist without being visible; its window is then no use as a parent, and the
    // message is shown without one.
    if (CSVImportView *controller = viewController(); controller && controller->isWindowVisible())
        presenter.show(controller->windowObject(), message);
    else
        presenter.ask(nullptr, message);
}

void CSVImporter::reset()
{
    if (CSVImportView *controller = viewController()) {
        // The members are cleared before release(), so that a callback arriving during that call
        // finds no view and cannot release it twice. The local pointer keeps the view reachable
        // for the call itself.
        _viewController = nullptr;
        m_viewObject.clear();
        controller->release();
    }
    clearNodes();
    m_rows.clear();
    m_multiLineRows.clear();
    m_fileUrl.reset();
    // The next file starts with ";" again, whatever delimiter was chosen for this one.
    m_delimeter = QLatin1Char(';');
}

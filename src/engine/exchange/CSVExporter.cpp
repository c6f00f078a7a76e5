/*
 * Writes sessions as semicolon-separated rows in two stages. First snapshot() copies what the rows
 * need out of the model on the calling thread; then write() formats that copy into a device, which
 * lets it run on a worker without touching a Session or Task. writeSessions() joins the two behind
 * a progress window, and the worker leaves its result in local variables that are turned into an
 * alert, or into silence, once the work has returned.
 */
#include "engine/exchange/CSVExporter.h"

#include "engine/PrefsManager.h"
#include "engine/exchange/CsvWriter.h"
#include "model/Folder.h"
#include "model/Session.h"
#include "model/Task.h"
#include "model/TimeInterval.h"
#include "platform/Clock.h"
#include "platform/DateFormatter.h"
#include "platform/FileErrors.h"

#include <QSaveFile>

#include <cerrno>
#include <cmath>
#include <unordered_map>

namespace {

// Whole seconds since 1970, halves away from zero (std::round), without a decimal point.
QString unixSeconds(platform::Date date)
{
    // The 'f' format keeps large values out of exponent notation: 1700000000.5 becomes
    // "1700000001".
    return QString::number(std::round(date.secondsSince1970()), 'f', 0);
}

QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

// The rate times the whole hours, minutes and seconds of `duration`, in 32-bit arithmetic.
float amountOf(double duration, float rate)
{
    // At a rate of 60, 5430.9 seconds count as 5430, that is 1 hour, 30 minutes and 30 seconds:
    // 0.5 + 30 + 60 = 90.5. The fraction of a second is dropped before anything is multiplied.
    const double whole = std::floor(duration);
    const auto hours = static_cast<float>(std::floor(whole / 3600.0));
    const auto minutes = static_cast<float>(std::fmod(std::floor(whole / 60.0), 60.0));
    const auto seconds = static_cast<float>(std::fmod(whole, 60.0));
    float amount = rate * seconds / 3600.0F;
    amount += rate * minutes / 60.0F;
    if (hours >= 1.0F)
        amount += rate * hours;
    return amount;
}

// "Tikora cannot write the file." and the cause ("The disk is full.").
QString cannotWriteText(const QString &cause)
{
    return QCoreApplication::translate("CSVExporter", "Tikora cannot write the file.")
            + QLatin1Char(' ') + cause;
}

} // namespace

// The order is matched by position with the fields built in write() and with quotedColumns, so a
// column added, removed or moved here has to change in all three.
const QStringList CSVExporter::header = {QStringLiteral("unix_begin"),
                                         QStringLiteral("unix_end"),
                                         QStringLiteral("date"),
                                         QStringLiteral("begin"),
                                         QStringLiteral("end"),
                                         QStringLiteral("folder"),
                                         QStringLiteral("task"),
                                         QStringLiteral("duration"),
                                         QStringLiteral("duration_decimal"),
                                         QStringLiteral("rounding_to"),
                                         QStringLiteral("rounding_method"),
                                         QStringLiteral("original_end"),
                                         QStringLiteral("notes"),
                                         QStringLiteral("rate"),
                                         QStringLiteral("sum")};

// The true entries fall on folder, task and notes, the columns holding free text. The header row
// is written without these flags.
const std::vector<bool> CSVExporter::quotedColumns
        = {false, false, false, false, false, true,  true, false,
           false, false, false, false, true,  false, false};

CSVExporter::CSVExporter() : BaseExporter(QStringLiteral("csv")) { }

// Empty unless something is assigned through the reference; writeSessions() calls it on the worker
// before the file is opened.
std::function<void()> &CSVExporter::onWorkerStarted()
{
    static std::function<void()> hook;
    return hook;
}

// Null sessions are skipped, so there can be fewer rows than sessions. `now` stands in for a
// missing begin; a missing end stays missing, and write() shows such a session as running.
CSVExporter::Snapshot CSVExporter::snapshot(const std::vector<Session *> &sessions,
                                            platform::Date now)
{
    Snapshot snapshot;
    snapshot.methodLabels = PrefsManager::shared()._roundingMethodLabels;
    snapshot.rows.reserve(sessions.size());
    // Each task's names once, however many sessions it has.
    std::unordered_map<const Task *, int> taskIndex;
    for (const Session *session : sessions) {
        if (!session)
            continue;
        Snapshot::Row row;
        row.begin = session->begin().value_or(now);
        row.end = session->end();
        // The original end is the end as tracked, before any rounding; older records without
        // one show the end.
        if (row.end)
            row.originalEnd = session->originalEnd().value_or(*row.end);
        row.duration = session->effectiveDuration();
        row.rate = session->hourlyRate();
        row.roundingTo = session->roundingTo();
        row.roundingMethod = session->roundingMethod();
        row.notes = session->notes();
        if (Task *task = session->task()) {
            // The index offered is the size of the list before the push below, so the first task
            // gets 0 and the next new one 1. A task already known keeps its index and its
            // ancestors are not walked again.
            const auto [found, added] = taskIndex.try_emplace(task, int(snapshot.tasks.size()));
            if (added) {
                QStringList names;
                const std::vector<Folder *> ancestors = task->ancestors(); // the parent first
                // Walked backwards to put the outermost folder first: a parent "Web" inside
                // "Clients" gives "Clients / Web".
                for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
                    names << (*it)->name();
                snapshot.tasks.push_back({names.join(QStringLiteral(" / ")), task->name()});
            }
            row.task = found->second;
        }
        snapshot.rows.push_back(std::move(row));
    }
    return snapshot;
}

// Stops at the first row the writer cannot put out, or when `progress` answers false. The rows
// already sent stay in the device, so discarding them is up to the caller.
CSVExporter::WriteResult CSVExporter::write(const Snapshot &snapshot, QIODevice &device,
                                            const std::function<bool(double)> &progress)
{
    // Formatters of this export's own: the shared cache belongs to the main thread.
    platform::DateFormatter dayFormatter(QStringLiteral("yyyy-MM-dd"), snapshot.timeZone,
                                         snapshot.locale);
    platform::DateFormatter timeFormatter(platform::DateFormatter::Style::None,
                                          platform::DateFormatter::Style::Short, false,
                                          snapshot.timeZone, snapshot.locale);
    timeFormatter.setLenient(true);
    static const QString running = QStringLiteral("Running");
    const QStringList &methods = snapshot.methodLabels;
    static const Snapshot::TaskNames noTask;

    CsvWriter writer(device, QLatin1Char(';'));
    if (!writer.writeRow(header))
        return WriteResult::cannotWrite;
    const std::size_t count = snapshot.rows.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Asked at row 0 and then every 4096 rows, so a cancel can take effect before the first
        // data row. With 10000 rows the calls report 0, about 0.41 and about 0.82.
        if (progress && i % 4096 == 0 && !progress(double(i) / double(count)))
            return WriteResult::cancelled;
        const Snapshot::Row &row = snapshot.rows[i];
        // A negative index means the session has no task, and both name columns come out empty.
        const Snapshot::TaskNames &task
                = row.task >= 0 ? snapshot.tasks[std::size_t(row.task)] : noTask;
        const int method = row.roundingMethod;
        // One field per header column, in the same order. A running session has 0 as unix_end and
        // "Running" in both end columns; 5400 seconds give a decimal duration of "1.50"; a
        // rounding method without a label is written as its number; without a rate, rate and sum
        // are "0.00".
        const QStringList fields = {
                unixSeconds(row.begin),
                row.end ? unixSeconds(*row.end) : QStringLiteral("0"),
                dayFormatter.format(row.begin),
                timeFormatter.format(row.begin),
                row.end ? timeFormatter.format(*row.end) : running,
                task.folderPath,
                task.name,
                TimeInterval::durationString(row.duration),
                twoDecimals(row.duration / 60.0 / 60.0),
                QString::number(row.roundingTo),
                method >= 0 && method < methods.size() ? methods[method] : QString::number(method),
                row.originalEnd ? timeFormatter.format(*row.originalEnd) : running,
                row.notes,
                twoDecimals(row.rate.value_or(0.0F)),
                twoDecimals(row.rate ? amountOf(row.duration, *row.rate) : 0.0F)};
        if (!writer.writeRow(fields, quotedColumns))
            return WriteResult::cannotWrite;
    }
    // The answer is ignored here: all rows are out, so there is nothing left to stop.
    if (progress)
        progress(1.0);
    return WriteResult::written;
}

// Runs wholly on the calling thread and passes no progress function, so it cannot be cancelled.
CSVExporter::WriteResult CSVExporter::write(const std::vector<Session *> &sessions,
                                            QIODevice &device, platform::Date now)
{
    return write(snapshot(sessions, now), device);
}

void CSVExporter::writeSessions(const std::vector<Session *> &sessions, const QString &path)
{
    QObject *parent = window();
    if (path.isEmpty()) {
        showExportAlert(tr("CSV Export failed"), tr("Data could not be written."), parent);
        return;
    }
    // Taken before the worker starts, while the model may still be read on this thread.
    Snapshot rows = snapshot(sessions, platform::Clock::current().now());
    enum class Outcome { written, cannotOpen, cannotWrite, cancelled };
    // Starts as the failure, so the worker's error paths need only set `cause`; success, a cancel
    // and a failed open are set explicitly.
    Outcome outcome = Outcome::cannotWrite;
    QString cause; // of a failed write
    // The work captures these locals by reference and they are read right after the call, which
    // therefore has to return only when the work has ended.
    const std::optional<QString> failure = ExchangePresenter::current().runInBackground(
            parent,
            rows.rows.size() == 1 ? tr("Exporting 1 session…")
                                  : tr("Exporting %1 sessions…").arg(rows.rows.size()),
            [&](const std::function<bool(double)> &progress) {
                if (onWorkerStarted())
                    onWorkerStarted()();
                // Written beside the file and put in its place at once: a cancel or a failure,
                // a full disk included, leaves the file it would replace as it was.
                QSaveFile file(path);
                if (!file.open(QIODevice::WriteOnly)) {
                    outcome = Outcome::cannotOpen;
                    return;
                }
                // Cleared so that a value left by some earlier call is not taken for the cause of
                // a failed write.
                errno = 0;
                const WriteResult result = write(rows, file, progress);
                if (result == WriteResult::cancelled) {
                    file.cancelWriting();
                    outcome = Outcome::cancelled;
                    return;
                }
                // The device's own error is checked too, in case it recorded one although each row
                // was reported as written.
                if (result == WriteResult::cannotWrite || file.error() != QFileDevice::NoError) {
                    cause = platform::fileWriteErrorText(file, errno);
                    file.cancelWriting();
                    return;
                }
                // Buffered bytes meet the disk here; a full disk may show only now.
                if (const std::optional<QString> failed = platform::commitSaveFile(file))
                    cause = *failed;
                else
                    outcome = Outcome::written;
            },
            tr("Export"));
    // A failure reported by the background run itself takes precedence, and `outcome` is then not
    // looked at.
    if (failure) {
        presentExportError(failure, parent);
        return;
    }
    switch (outcome) {
    case Outcome::written:
    // A cancel was the user's own choice, so it ends as quietly as a success.
    case Outcome::cancelled:
        return;
    case Outcome::cannotOpen:
        showExportAlert(tr("CSV Export failed"), tr("Tikora cannot open the file."), parent);
        return;
    case Outcome::cannotWrite:
        showExportAlert(tr("CSV Export failed"), cannotWriteText(cause), parent);
        return;
    }
}

/*
 * Turns sessions into rows for CsvWriter and puts the finished file in place through QSaveFile.
 * writeSessions deals with the path, the errors and the alerts, and passes the open file to write,
 * which works on any QIODevice. write empties the folder path cache and calls prepare, so that all
 * rows share the same formatters and labels, then sends each session through rowFields. The
 * header, quotedColumns and the list in rowFields are matched by position alone: a column added or
 * moved must change in all three.
 */
#include "exchange/CSVExporter.h"

#include "app/PrefsManager.h"
#include "exchange/CsvWriter.h"
#include "model/DateFormatterCache.h"
#include "model/Folder.h"
#include "model/Session.h"
#include "model/Task.h"
#include "model/TimeInterval.h"
#include "platform/Clock.h"
#include "platform/FileErrors.h"

#include <QSaveFile>

#include <cerrno>
#include <cmath>

namespace {

// Whole seconds since 1970, halves away from zero (std::round), without a decimal point.
QString unixSeconds(platform::Date date)
{
    // The 'f' format matters: the default 'g' format with six digits would write 1700000000 as
    // 1.7e+09.
    return QString::number(std::round(date.secondsSince1970()), 'f', 0);
}

// QString::number writes a point in every locale: 1.5 gives "1.50".
QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

// The rate times the whole hours, minutes and seconds of `duration`, in 32-bit arithmetic.
float amountOf(double duration, float rate)
{
    // For 5430.7 seconds at a rate of 60: whole is 5430, which makes 1 hour, 30 minutes and 30
    // seconds. The seconds add 0.5, the minutes 30 and the hour 60, so the amount is 90.5.
    const double whole = std::floor(duration);
    const auto hours = static_cast<float>(std::floor(whole / 3600.0));
    const auto minutes = static_cast<float>(std::fmod(std::floor(whole / 60.0), 60.0));
    const auto seconds = static_cast<float>(std::fmod(whole, 60.0));
    // Float sums depend on their order; adding hours before seconds could change the last digits
    // of a large amount.
    float amount = rate * seconds / 3600.0F;
    amount += rate * minutes / 60.0F;
    if (hours >= 1.0F)
        amount += rate * hours;
    return amount;
}

// "Tikora cannot write the file." and the cause ("The disk is full.").
QString cannotWriteText(const QString &cause)
{
    // A free function has no tr() of the class, so the translation context is named by hand.
    return QCoreApplication::translate("CSVExporter", "Tikora cannot write the file.")
            + QLatin1Char(' ') + cause;
}

} // namespace

// Column names are fixed and not translated, so a file has the same header in every language.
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

// True at positions 5, 6 and 12, counted from 0.
const std::vector<bool> CSVExporter::quotedColumns
        = {false, false, false, false, false, true,  true, false,
           false, false, false, false, true,  false, false};

CSVExporter::CSVExporter() : BaseExporter(QStringLiteral("csv")) { }

// Joins the names from the outermost folder down to the parent: ancestors "Web", "Clients" give
// "Clients / Web". The text is built once per task and kept; the returned reference stays valid as
// the map grows, until write clears it.
const QString &CSVExporter::folderPath(Task *task)
{
    auto found = m_folderPaths.find(task);
    if (found != m_folderPaths.end())
        return found->second;
    QStringList names;
    const std::vector<Folder *> ancestors = task->ancestors(); // the parent first
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
        names << (*it)->name();
    return m_folderPaths.emplace(task, names.join(QStringLiteral(" / "))).first->second;
}

void CSVExporter::prepare()
{
    const platform::TimeZone zone = platform::TimeZone::current();
    const platform::Locale locale = platform::Locale::current();
    auto &cache = DateFormatterCache::shared();
    // The date has a fixed pattern, while the times below follow the locale's short style. Only
    // the addresses are kept here; the formatters belong to the cache.
    m_dayFormatter = &cache.formatter(QStringLiteral("yyyy-MM-dd"), zone, locale);
    m_timeFormatter
            = &cache.styleFormatter(platform::DateFormatter::Style::None,
                                    platform::DateFormatter::Style::Short, false, zone, locale);
    m_methodLabels = PrefsManager::shared()._roundingMethodLabels;
}

QStringList CSVExporter::rowFields(const Session &session, platform::Date now)
{
    // For a caller that uses rowFields without write. Formatters already set by an earlier export
    // are used again as they are.
    if (!m_dayFormatter || !m_timeFormatter)
        prepare();
    const platform::DateFormatter &dayFormatter = *m_dayFormatter;
    const platform::DateFormatter &timeFormatter = *m_timeFormatter;
    // Stands in both the end and the original end of a session that has not ended; its unix_end is
    // "0".
    static const QString running = QStringLiteral("Running");

    const platform::Date begin = session.begin().value_or(now);
    const std::optional<platform::Date> end = session.end();
    // The original end is the end as tracked, before any rounding; older records without one
    // show the end.
    const std::optional<platform::Date> originalEnd
            = end ? std::optional(session.originalEnd().value_or(*end)) : std::nullopt;
    Task *task = session.task();
    const double duration = session.effectiveDuration();
    const std::optional<float> rate = session.hourlyRate();
    const QStringList &methods = m_methodLabels;
    const int method = session.roundingMethod();

    // Same order as the header. A duration of 5400 seconds gives "1.50" in duration_decimal; a
    // rounding method outside the label list is written as its number; without a rate, both rate
    // and sum are "0.00".
    return {unixSeconds(begin),
            end ? unixSeconds(*end) : QStringLiteral("0"),
            dayFormatter.format(begin),
            timeFormatter.format(begin),
            end ? timeFormatter.format(*end) : running,
            task ? folderPath(task) : QString(),
            task ? task->name() : QString(),
            TimeInterval::durationString(duration),
            twoDecimals(duration / 60.0 / 60.0),
            QString::number(session.roundingTo()),
            method >= 0 && method < methods.size() ? methods[method] : QString::number(method),
            originalEnd ? timeFormatter.format(*originalEnd) : running,
            session.notes(),
            twoDecimals(rate.value_or(0.0F)),
            twoDecimals(rate ? amountOf(duration, *rate) : 0.0F)};
}

CSVExporter::WriteResult CSVExporter::write(const std::vector<Session *> &sessions,
                                            QIODevice &device, platform::Date now)
{
    // The cache is keyed by task address. Between two exports a folder may be renamed or a task
    // deleted and its address used again, so old paths must not survive.
    m_folderPaths.clear();
    prepare();
    CsvWriter writer(device, QLatin1Char(';'));
    if (!writer.writeRow(header))
        return WriteResult::cannotWrite;
    for (const Session *session : sessions) {
        // A null entry gives no row and does not stop the export.
        if (!session)
            continue;
        if (!writer.writeRow(rowFields(*session, now), quotedColumns))
            return WriteResult::cannotWrite;
    }
    return WriteResult::written;
}

void CSVExporter::writeSessions(const std::vector<Session *> &sessions, const QString &path)
{
    if (path.isEmpty()) {
        showExportAlert(tr("CSV Export failed"), tr("Data could not be written."));
        return;
    }
    // Written beside the file and put in its place at once: a failure, a full disk included,
    // leaves the file it would replace as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        showExportAlert(tr("CSV Export failed"), tr("Tikora cannot open the file."));
        return;
    }
    // Cleared so that an error number left by some earlier call is not taken for the cause of this
    // failure.
    errno = 0;
    // A refused row and an error recorded on the file both count as failure.
    if (write(sessions, file, platform::Clock::current().now()) == WriteResult::cannotWrite
        || file.error() != QFileDevice::NoError) {
        // The cause is read before cancelWriting, which makes further calls on the file and could
        // disturb errno.
        const QString cause = platform::fileWriteErrorText(file, errno);
        // After this the temporary file can no longer replace the one at `path`.
        file.cancelWriting();
        showExportAlert(tr("CSV Export failed"), cannotWriteText(cause));
        return;
    }
    // Buffered bytes meet the disk here; a full disk may show only now.
    if (const std::optional<QString> cause = platform::commitSaveFile(file))
        showExportAlert(tr("CSV Export failed"), cannotWriteText(*cause));
}

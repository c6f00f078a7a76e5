#pragma once

#include "engine/exchange/BaseExporter.h"

#include "platform/Date.h"
#include "platform/Locale.h"
#include "platform/TimeZone.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QIODevice;

// Writes sessions as ";"-separated rows under a fixed header of 15 columns: the Unix times, the
// date, begin and end times, the folder path and task, the duration, the rounding, the original
// end, the notes, the rate and the sum. UTF-8 without a byte order mark; LF between rows and
// none after the last.
class CSVExporter : public BaseExporter
{
    Q_DECLARE_TR_FUNCTIONS(CSVExporter)
public:
    static const QStringList header;
    // The always-quoted columns of a data row: folder, task and notes.
    static const std::vector<bool> quotedColumns;

    // What the rows of an export need, copied out of the store on the main thread, so that the
    // rows can be formatted and written on a worker while the store goes on changing.
    struct Snapshot
    {
        struct Row
        {
            platform::Date begin; // `now` for a session without one
            std::optional<platform::Date> end;
            std::optional<platform::Date> originalEnd;
            double duration = 0.0;
            std::optional<float> rate;
            int roundingTo = 0;
            int roundingMethod = 0;
            int task = -1; // into `tasks`; none for a session without a task
            QString notes;
        };
        struct TaskNames
        {
            QString folderPath;
            QString name;
        };
        std::vector<Row> rows;
        std::vector<TaskNames> tasks;
        QStringList methodLabels;
        platform::TimeZone timeZone = platform::TimeZone::current();
        platform::Locale locale = platform::Locale::current();
    };

    CSVExporter();

    // Takes the rows of `sessions` now; formats and writes them into `path` on a worker behind a
    // progress window with Cancel. The file is replaced whole once everything is written, or
    // not at all: a cancel or a failure leaves an older file as it was. Failures are shown.
    void writeSessions(const std::vector<Session *> &sessions, const QString &path) override;

    // Main thread: the rows of `sessions`; `now` stands for a missing begin.
    static Snapshot snapshot(const std::vector<Session *> &sessions, platform::Date now);

    // Outcome of writing to a device.
    enum class WriteResult { written, cannotWrite, cancelled };
    // Any thread: the header and one row per snapshot row. Stops at the first refused write, or
    // when `progress` (told the share written, 0 to 1, now and then) answers false.
    static WriteResult write(const Snapshot &snapshot, QIODevice &device,
                             const std::function<bool(double)> &progress = {});
    // The header and one row per session, on this thread.
    WriteResult write(const std::vector<Session *> &sessions, QIODevice &device,
                      platform::Date now);

    // Runs on the worker before its first row (tests hold the export there).
    static std::function<void()> &onWorkerStarted();
};

#pragma once

#include "exchange/BaseExporter.h"

#include "platform/DateFormatter.h"

#include <QStringList>

#include <unordered_map>

class QIODevice;
class Task;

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

    CSVExporter();

    void writeSessions(const std::vector<Session *> &sessions, const QString &path) override;

    // Outcome of writing to a device.
    enum class WriteResult { written, cannotWrite };
    // The header and one row per session; `now` stands for a missing begin. Stops at the first
    // refused write.
    WriteResult write(const std::vector<Session *> &sessions, QIODevice &device,
                      platform::Date now);

    // The 15 fields of one session's row.
    QStringList rowFields(const Session &session, platform::Date now);

private:
    const QString &folderPath(Task *task);
    // The formatters and labels of one export, taken once for all its rows.
    void prepare();

    std::unordered_map<const Task *, QString> m_folderPaths;
    const platform::DateFormatter *m_dayFormatter = nullptr;
    const platform::DateFormatter *m_timeFormatter = nullptr;
    QStringList m_methodLabels;
};

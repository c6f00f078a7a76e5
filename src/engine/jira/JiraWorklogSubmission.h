#pragma once

#include "engine/jira/JiraResult.h"

#include <QString>

#include <functional>
#include <optional>

class Folder;

// Sends the unsent time of a Jira folder's tasks as work logs, one per task: the total of the
// task's finished sessions not sent yet, starting at the earliest of them. A task under a minute
// waits for more. Each task's sessions are marked sent and saved once its work log succeeded.
// Both Jira clients submit this way; they differ only in how one work log is sent.
class JiraWorklogSubmission
{
public:
    // Called with (false, text) for each problem and with (true, none) once every work log of
    // the submission has been sent.
    using Completion = std::function<void(bool succeeded, const std::optional<QString> &message)>;
    using WorklogDone = std::function<void(const JiraResult &)>;
    // Sends one work log as part of submission `group` (a failure cancels the rest of it).
    using SendWorklog
            = std::function<void(double seconds, const QString &issueId, const QString &started,
                                 quint64 group, WorklogDone done)>;

    // The shortest total that is sent, in seconds.
    static constexpr double minimumSeconds = 60.0;

    // Runs the submission of `folder` at once; `group` names its work logs on the client's queue.
    static void run(Folder *folder, quint64 group, const SendWorklog &send, Completion completion);
};

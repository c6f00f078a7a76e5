/*
 * Turns a folder's finished, unsent sessions into one work log per task and passes each to the
 * `send` function. As each answer comes in, the sessions of an accepted work log are marked and
 * saved, independently of the others. The answers share one SubmissionState, which holds the
 * completion and decides when the whole submission has succeeded. The completion can be called
 * several times, once for each failure, so the caller has to cope with repeats.
 */
#include "engine/jira/JiraWorklogSubmission.h"

#include "engine/jira/JiraEncoding.h"
#include "model/CoreDataManager.h"
#include "model/DataProvider.h"
#include "model/Folder.h"
#include "model/Session.h"
#include "model/Task.h"

#include <QCoreApplication>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct SubmissionState
{
    // Work logs not accepted yet. A refused one is never subtracted, so after a refusal this
    // cannot reach 0.
    int pending = 0;
    bool failed = false;
    JiraWorklogSubmission::Completion completion;
};

// The task's sessions that are finished and not sent yet, earliest first. A running session
// belongs to the next submission after it ends.
std::vector<Session *> unsentSessions(const Task *task)
{
    std::vector<Session *> unsent;
    for (Session *session : task->sessions()) {
        if (!session || session->isDeleted() || session->hasIntegrated())
            continue;
        if (!session->end() || session->isRunning())
            continue;
        unsent.push_back(session);
    }
    // The earliest session must be in front: run() takes the start of the work log from it, and
    // needs to look only there for a missing begin.
    std::stable_sort(unsent.begin(), unsent.end(), [](const Session *a, const Session *b) {
        if (a->begin().has_value() != b->begin().has_value())
            return !a->begin().has_value(); // one without a begin comes first and stops the run
        return a->begin() && *a->begin() < *b->begin();
    });
    return unsent;
}

QString failureText(const JiraResult &result)
{
    // A 401 with the text "Unauthorized" gives "401 - Unauthorized"; 0 stands in where there was
    // no status.
    return QString::number(result.code.value_or(0)) + QLatin1String(" - ")
            + result.message.value_or(QString());
}

void saveSentSessions(const std::shared_ptr<SubmissionState> &state)
{
    DataProvider *provider = DataProvider::shared();
    CoreDataManager *manager = provider ? provider->coreDataManager() : nullptr;
    if (!manager)
        return;
    // What was sent is saved at once: a later failure or a quit must not send it twice.
    manager->saveChanges([state](const platform::ErrorReport &error) {
        if (state->completion)
            state->completion(false, error.localizedDescription);
        // Keeps a later answer from reporting success after a failed save.
        state->failed = true;
    });
}

} // namespace

void JiraWorklogSubmission::run(Folder *folder, quint64 group, const SendWorklog &send,
                                Completion completion)
{
    // Shared with the answer callbacks, which may run long after this function has returned.
    auto state = std::make_shared<SubmissionState>();
    state->completion = std::move(completion);
    auto report = [state](bool succeeded, const std::optional<QString> &message) {
        if (state->completion)
            state->completion(succeeded, message);
    };
    if (!folder || folder->isDeleted()) {
        report(false, QCoreApplication::translate("JiraWorklogSubmission", "The folder is gone."));
        return;
    }

    struct Candidate
    {
        Task *task;
        std::vector<Session *> unsent;
    };
    std::vector<Candidate> candidates;
    for (Task *task : folder->allTasks()) {
        auto unsent = unsentSessions(task);
        if (!unsent.empty())
            candidates.push_back({task, std::move(unsent)});
    }

    // Every work log is counted before any can answer.
    struct Send
    {
        double seconds;
        QString issueId;
        QString started;
        std::vector<Session *> sessions;
    };
    std::vector<Send> sends;
    std::optional<QString> stopText;
    for (const Candidate &candidate : candidates) {
        double total = 0;
        for (const Session *session : candidate.unsent)
            total += session->confirmedDuration();
        // Checked before the minute threshold, so a task without an issue stops the collecting
        // even with 10 s of unsent time. Tasks collected before it are still sent.
        if (candidate.task->issueId().isEmpty()) {
            stopText = QStringLiteral("issueId nil");
            break;
        }
        const Session *first = candidate.unsent.front();
        if (!first->begin()) {
            stopText = QStringLiteral("begin date nil");
            break;
        }
        // Too little is not lost: the sessions stay unmarked and add up, so 40 s now and 30 s
        // later go out together as 70 s.
        if (total < minimumSeconds)
            continue;
        // One work log covers all the sessions: 1800 s from 09:00 and 3600 s from 14:00 are sent
        // as 5400 s started at 09:00.
        sends.push_back({total, candidate.task->issueId(),
                         JiraEncoding::worklogStarted(*first->begin()), candidate.unsent});
    }
    state->pending = int(sends.size());
    if (stopText)
        report(false, stopText);
    if (sends.empty()) {
        if (!stopText)
            report(true,
                   QCoreApplication::translate(
                           "JiraWorklogSubmission",
                           "Nothing to send: no task has a minute of unsent time."));
        return;
    }
    for (Send &one : sends) {
        send(one.seconds, one.issueId, one.started, group,
             [state, sessions = std::move(one.sessions)](const JiraResult &result) {
                 // The sessions stay unmarked, so the next submission includes them again. The
                 // other work logs carry on.
                 if (!result.success) {
                     state->failed = true;
                     if (state->completion)
                         state->completion(false, failureText(result));
                     return;
                 }
                 --state->pending;
                 for (Session *session : sessions) {
                     // The session may have been deleted or marked while the request was under
                     // way.
                     if (!session->isDeleted() && !session->hasIntegrated())
                         session->setHasIntegrated(true);
                 }
                 saveSentSessions(state);
                 // With three work logs and the second refused, the first and third are marked and
                 // saved, `pending` ends at 1 and no success is reported. The next submission then
                 // holds only the second task's sessions and newer ones.
                 if (state->pending == 0 && !state->failed && state->completion)
                     state->completion(true, std::nullopt);
             });
    }
}

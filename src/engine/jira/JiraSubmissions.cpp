/*
 * Keeps one running submission per marker and remembers how the last one ended. submit() enters a
 * run, starts its progress timer and hands the folder to the sender or client; the completion
 * leads to end(), which replaces the run with its outcome and emits the signals. entry() joins
 * both for display, working out from the sessions whether there is anything to send.
 */
#include "engine/jira/JiraSubmissions.h"

#include "engine/SharedInstance.h"
#include "engine/jira/JiraClient.h"
#include "engine/jira/JiraCloudClient.h"
#include "model/Folder.h"
#include "model/Session.h"
#include "model/Task.h"

#include <QPointer>

namespace {

const QString cloudMarker = QStringLiteral("JiraCloudIntegrateFolder");
const QString serverMarker = QStringLiteral("JiraIntegrateFolder");

} // namespace

JiraSubmissions &JiraSubmissions::shared()
{
    return sharedInstance<JiraSubmissions>(nullptr, nullptr);
}

void JiraSubmissions::resetShared(JiraCloudClient *cloud, JiraClient *server)
{
    // Replacing the instance destroys the old one with its runs, so a reference from an earlier
    // shared() must not be used any more. Answers still on their way find a null QPointer and are
    // dropped.
    sharedInstanceSlot<JiraSubmissions>() = std::make_unique<JiraSubmissions>(cloud, server);
}

JiraSubmissions::JiraSubmissions(JiraCloudClient *cloud, JiraClient *server)
    : m_cloud(cloud), m_server(server)
{
}

JiraSubmissions::~JiraSubmissions() = default;

int JiraSubmissions::unsentTaskCount(Folder *folder)
{
    if (!folder)
        return 0;
    int count = 0;
    for (Task *task : folder->allTasks()) {
        double unsent = 0.0;
        for (Session *session : task->sessions()) {
            // A running session goes with the next submission after it ends.
            if (!session->hasIntegrated() && session->end())
                unsent += session->confirmedDuration();
        }
        // The minute applies to the task's sum: sessions of 40 s and 30 s make 70 s and count, a
        // single one of 59 s does not.
        if (unsent >= minimumSeconds)
            ++count;
    }
    return count;
}

bool JiraSubmissions::isRunning(const QString &marker) const
{
    return m_runs.contains(marker);
}

JiraSubmissions::Entry JiraSubmissions::entry(Folder *folder)
{
    if (!folder)
        return {};
    const QString marker = folder->issueId();
    if (const auto run = m_runs.find(marker); run != m_runs.end())
        return {State::loading, run->second.progress, std::nullopt};
    Entry last = m_last[marker];
    // Worked out anew on each call; the state stored in m_last is not used.
    last.state = unsentTaskCount(folder) > 0 ? State::enabled : State::disabled;
    return last;
}

bool JiraSubmissions::submit(Folder *folder)
{
    if (!folder)
        return false;
    const QString marker = folder->issueId();
    if ((marker != cloudMarker && marker != serverMarker) || isRunning(marker))
        return false;
    Run &run = m_runs[marker];
    run.generation = ++m_generation;
    // Counted before sending, because accepted sessions are marked as sent and would no longer be
    // found at the end.
    run.taskCount = unsentTaskCount(folder);
    run.timer = std::make_unique<platform::Timer>();
    const quint64 generation = run.generation;
    run.timer->start(stepInterval, true, [this, marker] {
        const auto found = m_runs.find(marker);
        if (found == m_runs.end())
            return;
        // Reaches the cap after 99 steps, about 30 s, and stays there.
        found->second.progress = std::min(0.99, found->second.progress + 0.01);
        emit changed(marker);
    });
    m_last.erase(marker);
    emit changed(marker);

    QPointer<JiraSubmissions> self(this);
    auto completion = [self, marker, generation](bool ok, const std::optional<QString> &message) {
        if (self)
            self->end(marker, generation, ok, message.value_or(QString()));
    };
    // The completion may be called before the sender returns, and end() then erases the run: `run`
    // must not be used from here on.
    if (m_sender)
        m_sender(marker, folder, completion);
    else if (marker == cloudMarker)
        (m_cloud ? *m_cloud : JiraCloudClient::shared()).submitWorklogs(folder, completion);
    else
        (m_server ? *m_server : JiraClient::shared()).submitWorklogs(folder, completion);
    return true;
}

void JiraSubmissions::end(const QString &marker, quint64 generation, bool accepted,
                          const QString &error)
{
    const auto found = m_runs.find(marker);
    // A later call of a submission that has already ended is not news.
    if (found == m_runs.end() || found->second.generation != generation)
        return;
    const int taskCount = found->second.taskCount;
    // Erased before the signals, so that a slot finds the marker free and may submit again.
    m_runs.erase(found);
    Entry &last = m_last[marker];
    last.progress = accepted ? 1.0 : 0.0;
    last.error = accepted ? std::nullopt : std::optional<QString>(error);
    if (accepted && !error.isEmpty())
        last.progress = 0.0; // nothing went out
    emit changed(marker);
    emit finished(marker, accepted, error, taskCount);
}

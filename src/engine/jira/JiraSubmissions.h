#pragma once

#include "platform/Clock.h"

#include <QObject>
#include <QString>

#include <functional>

#include <map>
#include <memory>
#include <optional>

class Folder;
class JiraClient;
class JiraCloudClient;

// The work-log submissions of the Jira integration folders, shared by every row that shows such
// a folder (rows come and go as the lists scroll; a submission outlives them). Each folder is
// known by its marker ("JiraCloudIntegrateFolder" or "JiraIntegrateFolder"), never by its name,
// which the user may change: the marker also chooses the client.
//
// While a submission runs its progress grows by a hundredth every 0.3 s (on the application's
// clock), up to 99 %: only the client's answer ends it. "Synced" follows only when every work log
// was accepted; a refused one ends the submission with its error, and the next one starts from 0.
class JiraSubmissions : public QObject
{
    Q_OBJECT
public:
    enum class State { enabled, loading, disabled };
    static constexpr double stepInterval = 0.3;
    static constexpr double minimumSeconds = 60.0;

    struct Entry
    {
        State state = State::disabled;
        double progress = 0.0; // 0...1
        std::optional<QString> error;
    };

    // What sends a folder's work logs: the client the marker names (Jira itself lies outside;
    // the gallery puts a stand-in here).
    using Completion = std::function<void(bool, const std::optional<QString> &)>;
    using Sender = std::function<void(const QString &marker, Folder *folder, Completion)>;

    static JiraSubmissions &shared();
    // Forgets every submission and uses these clients from now on (the shared ones when none).
    static void resetShared(JiraCloudClient *cloud = nullptr, JiraClient *server = nullptr);

    JiraSubmissions(JiraCloudClient *cloud, JiraClient *server);
    ~JiraSubmissions() override;

    // The folder's tasks with at least 60 s of unsent time.
    static int unsentTaskCount(Folder *folder);
    // The folder's state: loading while a submission runs, else enabled (unsent time) or
    // disabled ("Synced").
    Entry entry(Folder *folder);
    bool isRunning(const QString &marker) const;

    // Sends the folder's unsent time as work logs through the client its marker names. False
    // when the folder is not an integration folder or a submission of it already runs.
    bool submit(Folder *folder);
    void setSender(Sender sender) { m_sender = std::move(sender); }

signals:
    void changed(const QString &marker);
    // The end of a submission: accepted (every work log) or refused with `error`; accepted with
    // a text when there was nothing to send (the text says so).
    void finished(const QString &marker, bool accepted, const QString &error, int taskCount);

private:
    struct Run
    {
        std::unique_ptr<platform::Timer> timer;
        double progress = 0.0;
        quint64 generation = 0;
        int taskCount = 0;
    };
    void end(const QString &marker, quint64 generation, bool accepted, const QString &error);

    JiraCloudClient *m_cloud;
    JiraClient *m_server;
    Sender m_sender;
    std::map<QString, Run> m_runs;
    std::map<QString, Entry> m_last;
    quint64 m_generation = 0;
};

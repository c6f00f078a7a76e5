#pragma once

#include "engine/reports/ReportHelper.h"
#include "engine/reports/ReportScope.h"

#include "platform/Date.h"

#include <QString>

#include <optional>
#include <vector>

class Node;
class Session;
class Task;

// The figures of one report scope that the reports window shows beside its representation: the
// scope's total time and money, and the time and money of every task and folder with sessions in
// the scope's period (the numbers beside the nodes of the task filter). Main thread.
//
// Built with one walk over the period's sessions; the window builds a new one when the scope or
// the store changes. The running session is kept apart from that walk: while the timer ticks,
// advance() adds its share as of now to the running task's and its folders' entries and touches
// nothing else, so a tick costs the same over a year of a large store as over an empty day. The
// figures after an advance() are those a new summary would have at that moment.
class ReportSummary
{
public:
    explicit ReportSummary(ReportScopePtr scope);

    const ReportScopePtr &scope() const { return m_scope; }
    // Seconds and money per task and folder: every task with a session in the period in the
    // scope's billing state (0 for a task that the task or archived filter leaves out), and every
    // folder above such a task, holding the sum of the tasks below it. The running session counts
    // until the build or the last advance().
    const ReportHelper::NodeTable &nodesReport() const { return m_nodesReport; }
    const ReportHelper::NodeTable &nodesReportRate() const { return m_nodesReportRate; }
    // The finished sessions of the scope, with its filters, as the store held them at the build.
    const ReportHelper::Totals &totals() const { return m_totals; }
    // The period's total as the window shows it: totals() and the running session's part inside
    // the period, when its task passes the task and archived filters and the session is in the
    // billing state asked for. The running part is read at each call.
    ReportHelper::Totals totalsWithRunningSession() const;

    struct Advance
    {
        // The running task and its folders, whose entries may have changed.
        std::vector<Node *> nodes;
        // Whether one of them gained or lost its entry (the running session met the period
        // for the first time).
        bool entriesChanged = false;
    };
    // Brings the running session's share up to now. None when the summary no longer stands for
    // the scope, and a new one has to be built: the period's bounds have moved (a floating scope
    // after midnight), the timer runs another session than at the build (or none, or one on
    // another task), a session other than the running one has no end (its share grows too), or
    // the store holds changes that no save has announced yet, or held them at the build (they
    // may have been taken back since, unannounced).
    std::optional<Advance> advance();

    QString description() const;

private:
    // A task's seconds in the period and the money they earn, summed in single precision as
    // the sessions come.
    struct TaskTotal
    {
        double seconds = 0.0;
        float amount = 0.0f;
    };
    // A folder above the running task with the sums of the other tasks below it.
    struct FolderBase
    {
        Node *folder = nullptr;
        bool listed = false;
        double seconds = 0.0;
        double amount = 0.0;
    };

    // Whether the task and archived filters let `task` through.
    bool countsTask(const Task *task) const;
    // Whether `session` is in the billing state asked for (any, when it is 0).
    bool inBillingState(const Session &session) const;
    // Adds `session`'s part of the period to its task's total, when the task and archived
    // filters let its task through.
    void count(TaskTotal &total, const Session &session, platform::Date now) const;
    // Whether the running session meets the period at `now`, as the period's walk would find it.
    bool runningMeetsPeriod(platform::Date now) const;
    // The running task's and its folders' entries with its share at `now`; whether one of them
    // gained or lost its entry.
    bool applyRunningShare(platform::Date now);

    ReportScopePtr m_scope;
    // The bounds the summary was built for: a floating scope's move with the clock.
    platform::Date m_from;
    platform::Date m_to;
    ReportHelper::Totals m_totals;
    ReportHelper::NodeTable m_nodesReport;
    ReportHelper::NodeTable m_nodesReportRate;
    // The running session at the build and its task; the task's total from its other sessions
    // (none when it had none in the period) and the sums of its folders without it.
    Session *m_running = nullptr;
    Task *m_runningTask = nullptr;
    std::optional<TaskTotal> m_runningTaskBase;
    std::vector<FolderBase> m_runningFolders;
    // Another session without an end met the period: every figure follows the clock.
    bool m_otherSessionRuns = false;
    // Built while the store held unsaved changes or could still take changes back.
    bool m_builtOverChanges = false;
};

#include "engine/reports/ReportSummary.h"

#include "model/DataProvider.h"
#include "model/Folder.h"
#include "model/Session.h"
#include "model/SessionTotals.h"
#include "model/Task.h"
#include "model/TimeInterval.h"
#include "platform/store/Context.h"

#include <array>
#include <unordered_map>

using platform::Date;

ReportSummary::ReportSummary(ReportScopePtr scope)
    : m_scope(std::move(scope)), m_from(m_scope->from()), m_to(m_scope->to())
{
    const std::vector<const Task *> included(m_scope->includingTasks().begin(),
                                             m_scope->includingTasks().end());
    const std::vector<const Task *> excluded(m_scope->excludingTasks().begin(),
                                             m_scope->excludingTasks().end());
    m_totals = ReportHelper::completedSessionsTotals(m_from, m_to, included, excluded,
                                                     m_scope->includingArchived(),
                                                     m_scope->billableState());

    // Changes no save has announced yet may still be taken back (a checkpoint's rollback), and
    // no notice tells of that: what the walk reads of them holds only until the next tick.
    if (const DataProvider *provider = DataProvider::shared())
        m_builtOverChanges
                = provider->context().hasChanges() || provider->context().hasOpenCheckpoints();

    const Date now = Date::now();
    m_running = ReportHelper::runningSession();
    m_runningTask = m_running ? m_running->task() : nullptr;

    // One walk over the period's sessions in the chosen billing state: every task found gets
    // an entry, also the ones the task and archived filters leave out (they keep 0). The running
    // session stays out of it: its share is added last, and again at every advance().
    std::unordered_map<Task *, TaskTotal> tasks;
    for (const Session *session :
         ReportHelper::sessionsMeeting(m_from, m_to, {}, {}, true, m_scope->billableState())) {
        Task *task = session->task();
        if (session == m_running || !task)
            continue;
        if (!session->end())
            m_otherSessionRuns = true;
        count(tasks[task], *session, now);
    }
    if (const auto found = tasks.find(m_runningTask); found != tasks.end()) {
        m_runningTaskBase = found->second;
        tasks.erase(found);
    }

    m_nodesReport.reserve(tasks.size() * 2 + 8);
    m_nodesReportRate.reserve(tasks.size() * 2 + 8);
    for (const auto &[task, total] : tasks) {
        m_nodesReport[task] = total.seconds;
        m_nodesReportRate[task] = double(total.amount);
    }
    // A folder holds the sum of the tasks below it that had sessions in the period; the running
    // task comes last, onto the sums of the others, as every advance() adds it.
    for (const auto &[task, total] : tasks) {
        for (Folder *folder : task->ancestors()) {
            m_nodesReport[folder] += total.seconds;
            m_nodesReportRate[folder] += double(total.amount);
        }
    }
    if (m_runningTask) {
        for (Folder *folder : m_runningTask->ancestors()) {
            FolderBase base{folder};
            if (const auto found = m_nodesReport.find(folder); found != m_nodesReport.end()) {
                base.listed = true;
                base.seconds = found->second;
                base.amount = m_nodesReportRate[folder];
            }
            m_runningFolders.push_back(base);
        }
    }
    applyRunningShare(now);
}

void ReportSummary::count(TaskTotal &total, const Session &session, Date now) const
{
    if (!countsTask(session.task()))
        return;
    const std::optional<double> seconds = SessionTotals::secondsInRange(
            session.begin().value_or(now), session.end().value_or(now), m_from, m_to);
    if (!seconds)
        return;
    total.seconds += *seconds;
    if (const std::optional<float> rate = session.hourlyRate())
        total.amount += SessionTotals::amountFor(*seconds, *rate);
}

bool ReportSummary::countsTask(const Task *task) const
{
    return m_scope->includesTask(task) && (m_scope->includingArchived() || !task->archived());
}

bool ReportSummary::inBillingState(const Session &session) const
{
    const std::int16_t billableState = m_scope->billableState();
    return billableState == 0 || session.billableState() == billableState;
}

bool ReportSummary::runningMeetsPeriod(Date now) const
{
    // As ReportHelper::sessionsMeeting finds it: by its begin inside the period, or, begun
    // before it, once now has reached the period; and only in the billing state asked for.
    if (!inBillingState(*m_running))
        return false;
    const Date begin = *m_running->begin();
    return begin < m_to.addingTimeInterval(1.0) && (begin >= m_from || now >= m_from);
}

bool ReportSummary::applyRunningShare(Date now)
{
    if (!m_runningTask)
        return false;
    std::optional<TaskTotal> total = m_runningTaskBase;
    if (runningMeetsPeriod(now)) {
        if (!total)
            total.emplace();
        count(*total, *m_running, now);
    }
    bool entriesChanged = false;
    if (!total) {
        // Neither the task's finished sessions nor the running one meet the period: the task has
        // no entry, and its folders only those the other tasks give them.
        entriesChanged |= m_nodesReport.erase(m_runningTask) > 0;
        m_nodesReportRate.erase(m_runningTask);
        for (const FolderBase &base : m_runningFolders) {
            if (base.listed) {
                m_nodesReport[base.folder] = base.seconds;
                m_nodesReportRate[base.folder] = base.amount;
            } else {
                entriesChanged |= m_nodesReport.erase(base.folder) > 0;
                m_nodesReportRate.erase(base.folder);
            }
        }
        return entriesChanged;
    }
    const auto set = [&](Node *node, double seconds, double amount) {
        const auto [entry, added] = m_nodesReport.insert_or_assign(node, seconds);
        entriesChanged |= added;
        m_nodesReportRate[node] = amount;
    };
    set(m_runningTask, total->seconds, double(total->amount));
    for (const FolderBase &base : m_runningFolders)
        set(base.folder, base.seconds + total->seconds, base.amount + double(total->amount));
    return entriesChanged;
}

std::optional<ReportSummary::Advance> ReportSummary::advance()
{
    DataProvider *provider = DataProvider::shared();
    // The running session first: once it is no longer the timer's, it may be gone.
    if (m_otherSessionRuns || m_builtOverChanges || !provider
        || ReportHelper::runningSession() != m_running
        || (m_running && m_running->task() != m_runningTask) || provider->context().hasChanges()
        || m_scope->from() != m_from || m_scope->to() != m_to)
        return std::nullopt;
    Advance advance;
    advance.entriesChanged = applyRunningShare(Date::now());
    if (m_runningTask) {
        advance.nodes.reserve(m_runningFolders.size() + 1);
        advance.nodes.push_back(m_runningTask);
        for (const FolderBase &base : m_runningFolders)
            advance.nodes.push_back(base.folder);
    }
    return advance;
}

ReportHelper::Totals ReportSummary::totalsWithRunningSession() const
{
    ReportHelper::Totals totals = m_totals;
    // The running session: its part inside the period, when the filters let it through.
    Session *running = ReportHelper::runningSession();
    if (running && running->task() && countsTask(running->task()) && inBillingState(*running)) {
        const std::array<Session *, 1> one{running};
        const ReportHelper::Totals share = ReportHelper::durationAndAmount(
                one, m_scope->from(), m_scope->to(), m_scope->billableState());
        totals.duration += share.duration;
        totals.amount += share.amount;
    }
    return totals;
}

QString ReportSummary::description() const
{
    QString text = QStringLiteral("ReportSummary: (NodesReport)\n");
    for (const auto &[node, seconds] : m_nodesReport)
        text += node->name() + QStringLiteral(":       ") + TimeInterval::durationString(seconds)
                + QLatin1Char('\n');
    return text;
}

#pragma once

#include "engine/reports/ReportHelper.h"
#include "engine/reports/ReportScope.h"

#include <QString>

// The figures of one report scope that the reports window shows beside its representation: the
// scope's total time and money, and the time and money of every task and folder with sessions in
// the scope's period (the numbers beside the nodes of the task filter). Computed once, when it is
// built; the window builds a new one whenever it refreshes. Main thread.
class ReportSummary
{
public:
    explicit ReportSummary(ReportScopePtr scope);

    const ReportScopePtr &scope() const { return m_scope; }
    // Seconds and money per task and folder (ReportHelper::nodesReport, nodesReportRate).
    const ReportHelper::NodeTable &nodesReport() const { return m_nodesReport; }
    const ReportHelper::NodeTable &nodesReportRate() const { return m_nodesReportRate; }
    // The finished sessions of the scope, with its filters; read from the store at each call.
    // The running session is not in it: the window adds it.
    ReportHelper::Totals totals() const;

    QString description() const;

private:
    ReportScopePtr m_scope;
    ReportHelper::NodeTable m_nodesReport;
    ReportHelper::NodeTable m_nodesReportRate;
};

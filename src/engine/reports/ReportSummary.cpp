#include "engine/reports/ReportSummary.h"

#include "model/Node.h"
#include "model/TimeInterval.h"

ReportSummary::ReportSummary(ReportScopePtr scope) : m_scope(std::move(scope))
{
    ReportHelper::NodeTables tables = ReportHelper::nodesReports(*m_scope);
    m_nodesReport = std::move(tables.durations);
    m_nodesReportRate = std::move(tables.amounts);
}

ReportHelper::Totals ReportSummary::totals() const
{
    return ReportHelper::completedSessionsTotals(*m_scope);
}

QString ReportSummary::description() const
{
    QString text = QStringLiteral("ReportSummary: (NodesReport)\n");
    for (const auto &[node, seconds] : m_nodesReport)
        text += node->name() + QStringLiteral(":       ") + TimeInterval::durationString(seconds)
                + QLatin1Char('\n');
    return text;
}

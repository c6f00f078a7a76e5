#include "reports/ReportHelper.h"

using platform::Date;

ReportHelper::Totals ReportHelper::durationAndAmount(std::span<Session *const> sessions, Date from,
                                                     Date to, std::int16_t billableState)
{
    return SessionTotals::durationAndAmount(sessions, from, to, billableState);
}

ReportHelper::Totals
ReportHelper::completedSessionsTotals(Date from, Date to,
                                      std::span<const Task *const> includedTasks,
                                      std::span<const Task *const> excludedTasks,
                                      bool includeArchived, std::int16_t billableState)
{
    return SessionTotals::completedSessionsTotals(from, to, includedTasks, excludedTasks,
                                                  includeArchived, billableState);
}

#pragma once

// The period of one bar of the report chart, and of one bucket of ReportHelper::sessionSets.
enum class ReportChartGranularity : int {
    daily = 0,
    monthly = 1,
};

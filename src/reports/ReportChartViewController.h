#pragma once

#include "engine/reports/ReportChartGranularity.h"
#include "reports/CustomBarChartView.h"
#include "tasks/ReportRepresentationViewController.h"

#include "model/SessionSet.h"
#include "platform/ObservationToken.h"
#include "ui/LumoDarkSegmentedControl.h"
#include "ui/TransientPopover.h"

#include <QPointer>

#include <optional>
#include <vector>

// The chart representation of the reports window: one stacked bar per day (or per month of a
// year) of the scope, one segment per task, the bar's total above it, an hour scale on the left
// and the dates below. Pointing at a segment, or clicking it, shows the task's part of the bar
// in a popover. A yearly scope offers a Daily / Monthly switch, kept in the user defaults.
//
// The buckets are computed away from the main thread from a snapshot taken on it; every load
// takes a generation, and a result that a newer load (or a new scope) has overtaken is dropped,
// so an older store state never replaces a newer one.
class ReportChartViewController : public ReportRepresentationViewController,
                                  public CustomBarChartViewDelegate,
                                  public CustomXAxisRendererDelegate
{
    Q_OBJECT
public:
    static inline const QString granularityKey = QStringLiteral("WDChartViewYearlyGranularity");

    explicit ReportChartViewController(ReportScopePtr scope, QWidget *parent = nullptr);
    ~ReportChartViewController() override;

    ReportChartGranularity granularity() const { return m_granularity; }
    CustomBarChartView *chartView() const { return _chartView; }
    // The buckets of the last load, in period order; none before the first.
    const std::optional<std::vector<SessionSet>> &sessionSets() const { return _sessionSets; }
    TransientPopover *popover() const { return m_popover; }

    // Starts a load of the scope's buckets.
    void reload();
    // Rebuilds the chart from the buckets.
    void updateChart();
    // Called by the Daily / Monthly control: stores the choice and reloads.
    void setGranularity(int index);
    // The Daily / Monthly control (made once).
    LumoDarkSegmentedControl *granularityControl();
    // The labelled values of the duration axis for the largest bar total (seconds).
    static std::vector<double> yAxisValues(double maximum);
    // Opens the popover for one segment.
    void showSessionGroupPopover(const BarChartEntry &entry, const ChartHighlight &highlight);

    int numberOfEntries() const override;
    void updateLoadingState() override;
    QWidget *representationCustomView() override;

    void didHoverBar(CustomBarChartView &chart, const BarChartEntry &entry,
                     const ChartHighlight &highlight) override;
    void didHoverNothing(CustomBarChartView &chart) override;
    void chartValueSelected(CustomBarChartView &chart, const BarChartEntry &entry,
                            const ChartHighlight &highlight) override;
    std::vector<double> specialValues(const std::vector<double> &values) override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyResult(std::uint64_t generation, std::vector<SessionSet> sets);
    void onManagedContextChanged(const QVariantMap &userInfo);

    ReportChartGranularity m_granularity = ReportChartGranularity::daily;
    CustomBarChartView *_chartView = nullptr;
    std::optional<std::vector<SessionSet>> _sessionSets;
    std::optional<ChartHighlight> _lastHoveredHighlight;
    QPointer<TransientPopover> m_popover;
    QPointer<LumoDarkSegmentedControl> m_granularityControl;
    platform::ObservationToken m_changeObserver;
};
